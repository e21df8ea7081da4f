#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace framedeck {

class H264VideoRender;

// The render timer: a thread that calls its renderer's tick once per wait.
// Ticks fall on absolute deadlines of the monotonic clock, so time spent in a
// tick does not add up; a wait is never zero or negative (at least 1 ms), so
// a late tick never makes the thread spin.
class CTimer
{
public:
    explicit CTimer(H264VideoRender *owner);
    CTimer(H264VideoRender *owner, std::int64_t seconds, std::int64_t microseconds);
    virtual ~CTimer();
    CTimer(const CTimer &) = delete;
    CTimer &operator=(const CTimer &) = delete;

    void SetTimer(std::int64_t seconds, std::int64_t microseconds);
    // 0 started; -1 when already running or the thread cannot start.
    int StartTimer();
    // Stops the thread and waits for it to end.
    void StopTimer();

private:
    void Loop(std::uint64_t run);

    H264VideoRender *m_owner;
    std::atomic<std::int64_t> m_waitUs{0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_run = 0;  // the loop of this start runs while it is unchanged
};

} // namespace framedeck
