#pragma once

#include <QDateTime>

#include <cstdint>

// The local date and time.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
    // 1 Monday ... 7 Sunday, as QDate::dayOfWeek.
    int Weekday() const { return Now().date().dayOfWeek(); }
};

// The program's one "now", for every time it shows or records: the wall
// clock, unless a test installs its own (CSeams::SetClock does). Any thread.
// Lengths of time are measured with a steady clock instead, which this one
// is not.
class CAppClock
{
public:
    static QDateTime Now();
    // Seconds and milliseconds since 1970-01-01 00:00 UTC; with the wall
    // clock, without the time-zone work of Now().
    static int64_t Seconds();
    static int64_t MSecs();
    // The installed clock, or one that reads the wall clock.
    static IClock &Get();
    // The object stays the caller's and must outlive its use; null restores
    // the wall clock.
    static void Set(IClock *clock);
};
