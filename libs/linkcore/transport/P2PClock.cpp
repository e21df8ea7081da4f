/*
 * Reads a steady clock unless a test function is set; the pointer is atomic, so it can change
 * while threads read the time.
 */
#include "transport/P2PClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<int64_t (*)()> g_clock{nullptr};

} // namespace

int64_t P2PNowMs()
{
    if (int64_t (*now)() = g_clock.load())
        return now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetP2PClockForTest(int64_t (*now)())
{
    g_clock.store(now);
}
