#include "CalendarTime.h"

#include <ctime>
#include <limits>

namespace {

using ToSeconds = std::time_t (*)(std::tm *);
using ToFields = std::tm *(*)(const std::time_t *, std::tm *);

std::optional<int64_t> Seconds(const CalendarTime &t, ToSeconds convert)
{
    // A year or month the C library's fields cannot hold (any 32-bit value
    // may come from a device or a file) is no instant.
    constexpr int kLowest = std::numeric_limits<int>::min();
    if (t.year < kLowest + 1900 || t.month < kLowest + 1)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    // -1 is both the failure and 1969-12-31 23:59:59 UTC; only a success
    // sets the day of the week.
    tm.tm_wday = -1;
    const std::time_t seconds = convert(&tm);
    if (seconds == std::time_t(-1) && tm.tm_wday == -1)
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

std::optional<CalendarTime> Fields(int64_t seconds, ToFields convert)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!convert(&instant, &tm) || tm.tm_year > std::numeric_limits<int>::max() - 1900)
        return std::nullopt;
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace

std::optional<int64_t> LocalCalendarSeconds(const CalendarTime &time)
{
    return Seconds(time, std::mktime);
}

std::optional<CalendarTime> LocalCalendarTime(int64_t seconds)
{
    return Fields(seconds, localtime_r);
}

std::optional<int64_t> UtcCalendarSeconds(const CalendarTime &time)
{
    return Seconds(time, timegm);
}

std::optional<CalendarTime> UtcCalendarTime(int64_t seconds)
{
    return Fields(seconds, gmtime_r);
}
