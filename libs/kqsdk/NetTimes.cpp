/*
 * Converts between seconds since 1970 and the device's calendar structures by way of std::tm. The
 * offsets of std::tm, years from 1900 and months from 0, are added on the way out and removed on
 * the way back.
 */
#include "NetTimes.h"

#include <cstring>
#include <ctime>

namespace kq {

namespace {

std::tm Local(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The reentrant form, as the record search converts times on its own thread.
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

void LongToNetSDKTime(int64_t seconds, NET_SDK_TIME *out)
{
    const std::tm tm = Local(seconds);
    *out = NET_SDK_TIME{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void LongToNetSDKSystemTime(int64_t seconds, NET_SDK_SYSTEM_TIME *out)
{
    const std::tm tm = Local(seconds);
    std::memset(out, 0, sizeof *out);
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
}

int64_t NetSDKSystemTimeToLong(const NET_SDK_SYSTEM_TIME &time)
{
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

} // namespace kq
