#include "CalendarTime.h"

#include <ctime>

namespace {

std::tm ToTm(const CalendarTime &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return tm;
}

CalendarTime FromTm(const std::tm &tm)
{
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// mktime and timegm answer -1 both for failure and for 1969-12-31 23:59:59
// UTC; a field they set to a value out of its range tells the two apart.
std::optional<int64_t> Checked(std::time_t seconds, const std::tm &tm)
{
    if (seconds == std::time_t(-1) && tm.tm_wday == -1)
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

} // namespace

std::optional<int64_t> LocalCalendarSeconds(const CalendarTime &time)
{
    std::tm tm = ToTm(time);
    tm.tm_wday = -1;
    const std::time_t seconds = std::mktime(&tm);
    return Checked(seconds, tm);
}

std::optional<CalendarTime> LocalCalendarTime(int64_t seconds)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&instant, &tm))
        return std::nullopt;
    return FromTm(tm);
}

std::optional<int64_t> UtcCalendarSeconds(const CalendarTime &time)
{
    std::tm tm = ToTm(time);
    tm.tm_isdst = 0;
    tm.tm_wday = -1;
    const std::time_t seconds = timegm(&tm);
    return Checked(seconds, tm);
}

std::optional<CalendarTime> UtcCalendarTime(int64_t seconds)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&instant, &tm))
        return std::nullopt;
    return FromTm(tm);
}
