#pragma once

#include <cstdint>
#include <optional>

// A date and time as calendar fields.
struct CalendarTime {
    int year = 0;  // four digits
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
};

// Conversions between calendar fields and seconds since 1970-01-01 00:00 UTC.
// Any thread.
//
// Local: the fields are a wall-clock time in the process's time zone (TZ), as
// the operator reads it. A time that a clock change skips or repeats, and
// fields out of range, are resolved as the C library's mktime resolves them.
// nullopt when the C library cannot represent the instant.
std::optional<int64_t> LocalCalendarSeconds(const CalendarTime &time);
std::optional<CalendarTime> LocalCalendarTime(int64_t seconds);

// UTC: the fields are a plain calendar with no clock changes, whatever TZ is
// (a device's own calendar, where its zone is not known here).
std::optional<int64_t> UtcCalendarSeconds(const CalendarTime &time);
std::optional<CalendarTime> UtcCalendarTime(int64_t seconds);
