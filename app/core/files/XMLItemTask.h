#pragma once

#include <cstdint>
#include <memory>

// One timed entry of a tour project: a task and a time of day.
struct XMLItemTask
{
    XMLItemTask(int taskId = 0, std::uint64_t beginTime = 0, std::uint64_t endTime = 0)
        : m_taskId(taskId), m_beginTime(beginTime), m_endTime(endTime)
    {
    }

    std::unique_ptr<XMLItemTask> clone() const { return std::make_unique<XMLItemTask>(*this); }

    int m_taskId;
    std::uint64_t m_beginTime; // minutes after midnight, 0-1439
    std::uint64_t m_endTime;
};
