#pragma once
// The two forms of time the API takes for records and searches.

#include <LinkCore.h>

#include <cstdint>

inline NET_SDK_SYSTEM_TIME ToSystemTime(const NET_SDK_TIME &t)
{
    NET_SDK_SYSTEM_TIME s{};
    s.year = t.year;
    s.month = t.month;
    s.day = t.day;
    s.hour = t.hour;
    s.minute = t.minute;
    s.second = t.second;
    return s;
}

inline NET_SDK_TIME ToTime(const NET_SDK_SYSTEM_TIME &s)
{
    return NET_SDK_TIME{s.year, s.month, s.day, s.hour, s.minute, s.second};
}

// A number that orders calendar times, of either form.
template <class Time>
int64_t CalendarOrder(const Time &t)
{
    return ((((int64_t(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}
