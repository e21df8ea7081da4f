#pragma once

#include <cstdint>
#include <string>

// Settings of one alarm type for every source. Held in memory only:
// alarmlink.xml does not store them.
struct XMLAlarmGlobal
{
    explicit XMLAlarmGlobal(int alarmType = 0) : m_alarmType(static_cast<std::int16_t>(alarmType)) {}

    std::int16_t m_alarmType = 0;
    std::int16_t m_enable = 0;
    std::int16_t m_sound = 0;
    std::string m_soundPath;
    std::int16_t m_capture = 0;
};
