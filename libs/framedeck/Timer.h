#pragma once

#include "LoopThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace framedeck {

class H264VideoRender;

// The render timer: a thread that calls its renderer's tick once per wait.
// Ticks fall on absolute deadlines of the monotonic clock, so time spent in a
// tick does not add up; a tick late by a whole wait or more starts the
// schedule again instead of catching up in a burst.
class CTimer
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::int64_t kMinWaitUs = 1000;

    explicit CTimer(H264VideoRender *owner);
    CTimer(H264VideoRender *owner, std::int64_t seconds, std::int64_t microseconds);
    virtual ~CTimer();
    CTimer(const CTimer &) = delete;
    CTimer &operator=(const CTimer &) = delete;

    void SetTimer(std::int64_t seconds, std::int64_t microseconds);
    // 0 started; -1 when already running or the thread cannot start.
    int StartTimer();
    // Ends the ticks: no tick starts after this returns. From another thread
    // it waits for the tick in progress; from a tick (a hook that stops the
    // timer) it returns at once and the thread ends when the tick returns.
    void StopTimer();
    // Ticks at once (or as soon as the tick in progress has returned) and
    // starts the schedule again from that tick.
    void Wake() { m_loop.Poke(); }
    bool running() { return m_loop.running(); }
    // Ticks so far, paused ones included.
    std::uint64_t ticks() const { return m_ticks; }

    // The deadline of the tick after one whose deadline was `previous`, at
    // `now`, for a wait of waitUs (at least kMinWaitUs).
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now,
                                          std::int64_t waitUs);

private:
    void Loop(CLoopControl &control, std::uint64_t run);

    H264VideoRender *m_owner;
    std::atomic<std::int64_t> m_waitUs{0};
    std::atomic<std::uint64_t> m_ticks{0};
    CLoopThread m_loop;
};

} // namespace framedeck
