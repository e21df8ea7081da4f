#pragma once

#include "AppClock.h"

#include <QDateTime>

// A fixed time installed as the program's clock while the object lives. Read
// only after construction, so any thread may read it.
class ScopedClock : public IClock
{
public:
    explicit ScopedClock(const QDateTime &now) : m_now(now) { CAppClock::Set(this); }
    ~ScopedClock() override { CAppClock::Set(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

    QDateTime Now() const override { return m_now; }

private:
    const QDateTime m_now;
};
