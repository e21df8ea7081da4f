/*
 * Gives the current time from an installed clock or, when there is none, from Qt's system clock.
 * The readers share one atomic pointer, which Set replaces.
 */
#include "AppClock.h"

#include <atomic>

namespace {

class WallClock : public IClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

WallClock g_wallClock;
// Constant-initialised: read before any constructor runs and after every
// destructor, by a log line written then.
std::atomic<IClock *> g_installed{nullptr};

} // namespace

QDateTime CAppClock::Now()
{
    // Loaded once into a local, so a concurrent Set(nullptr) cannot make it null between the test
    // and the call.
    IClock *installed = g_installed.load(std::memory_order_acquire);
    return installed ? installed->Now() : QDateTime::currentDateTime();
}

int64_t CAppClock::Seconds()
{
    IClock *installed = g_installed.load(std::memory_order_acquire);
    return installed ? installed->Now().toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

int64_t CAppClock::MSecs()
{
    IClock *installed = g_installed.load(std::memory_order_acquire);
    return installed ? installed->Now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

IClock &CAppClock::Get()
{
    IClock *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_wallClock;
}

void CAppClock::Set(IClock *clock)
{
    // Release pairs with the readers' acquire: whoever sees the pointer also sees the clock's
    // earlier initialisation.
    g_installed.store(clock, std::memory_order_release);
}
