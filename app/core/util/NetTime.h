#pragma once

#include "CalendarTime.h"

#include <cstdint>

// A local date and time.
using YWNET_TIME = CalendarTime;

// Conversions between YWNET_TIME in the local time zone (the TZ of the
// process) and seconds since 1970-01-01 00:00 UTC, unsigned 32-bit. A local
// time that a clock change skips or repeats is resolved as the C library's
// mktime resolves it. Any thread.

// Seconds of the local date and time; kNetTimeInvalid when the record holds
// no valid date and time or the instant lies outside 1970-2106.
constexpr uint32_t kNetTimeInvalid = 0xFFFFFFFFu;
uint32_t NetTimeToLong(const YWNET_TIME &time);

// The local date and time of the instant.
void LongToNetTime(YWNET_TIME &out, uint32_t seconds);

// The local date and time 86,400 s after in. 0; -1 with out untouched when
// in holds no valid date and time or the result would leave the range.
int GetNextDay(YWNET_TIME in, YWNET_TIME &out);
