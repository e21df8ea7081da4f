#pragma once

#include <cstdint>
#include <memory>

// One entry of a tour window's cycle: a channel and how long it stays.
struct XMLChannel
{
    XMLChannel(int64_t deviceId = 0, int channel = -1, int subStream = 0, int timeSpan = 0, int presetPos = -1)
        : m_deviceId(deviceId), m_channel(channel), m_subStream(subStream), m_timeSpan(timeSpan),
          m_presetPos(presetPos)
    {
    }

    std::unique_ptr<XMLChannel> clone() const { return std::make_unique<XMLChannel>(*this); }

    int64_t m_deviceId;
    int m_channel;   // from 0
    int m_subStream; // stream type the tour opens the channel with
    int m_timeSpan;  // stay time, seconds
    int m_presetPos;
};
