#include "NetTime.h"

#include "LocalTimeLock.h"

#include <ctime>

namespace {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValid(const YWNET_TIME &t)
{
    return t.year >= 1969 && t.year <= 2106 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
        t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
        t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

} // namespace

uint32_t NetTimeToLong(const YWNET_TIME &time)
{
    if (!IsValid(time))
        return kNetTimeInvalid;
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    tm.tm_isdst = -1;
    std::time_t seconds = 0;
    {
        std::lock_guard<std::mutex> lock(LocalTimeMutex());
        seconds = std::mktime(&tm);
    }
    // mktime's -1 is also its failure; that instant lies before 1970 anyway.
    if (seconds < 0 || seconds >= static_cast<std::time_t>(kNetTimeInvalid))
        return kNetTimeInvalid;
    return static_cast<uint32_t>(seconds);
}

void LongToNetTime(YWNET_TIME &out, uint32_t seconds)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm tm{};
    {
        std::lock_guard<std::mutex> lock(LocalTimeMutex());
        if (!localtime_r(&instant, &tm))
            return;
    }
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
}

int GetNextDay(YWNET_TIME in, YWNET_TIME &out)
{
    const uint32_t seconds = NetTimeToLong(in);
    if (seconds == kNetTimeInvalid || seconds > kNetTimeInvalid - 1 - 86400)
        return -1;
    LongToNetTime(out, seconds + 86400);
    return 0;
}
