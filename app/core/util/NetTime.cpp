/*
 * Checks calendar fields before the time-zone conversion and the 32-bit range after it, so both
 * kinds of failure come back as the same mark.
 */
#include "NetTime.h"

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
    // 1969 is let in because local time may lag UTC: at UTC-5, second 0 is 1969-12-31 19:00.
    return t.year >= 1969 && t.year <= 2106 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
        t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
        t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

} // namespace

uint32_t NetTimeToLong(const YWNET_TIME &time)
{
    if (!IsValid(time))
        return kNetTimeInvalid;
    const std::optional<int64_t> seconds = LocalCalendarSeconds(time);
    if (!seconds || *seconds < 0 || *seconds >= int64_t(kNetTimeInvalid))
        return kNetTimeInvalid;
    return static_cast<uint32_t>(*seconds);
}

void LongToNetTime(YWNET_TIME &out, uint32_t seconds)
{
    if (const std::optional<CalendarTime> local = LocalCalendarTime(seconds))
        out = *local;
}

int GetNextDay(YWNET_TIME in, YWNET_TIME &out)
{
    const uint32_t seconds = NetTimeToLong(in);
    // The bound keeps the sum at 0xFFFFFFFE or below, so it neither wraps nor equals the invalid
    // mark.
    if (seconds == kNetTimeInvalid || seconds > kNetTimeInvalid - 1 - 86400)
        return -1;
    LongToNetTime(out, seconds + 86400);
    return 0;
}
