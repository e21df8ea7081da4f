#include "Timer.h"

#include "H264VideoRender.h"

#include <chrono>
#include <system_error>

namespace framedeck {

namespace {
constexpr std::int64_t kMinWaitUs = 1000;
}

CTimer::CTimer(H264VideoRender *owner) : m_owner(owner) {}

CTimer::CTimer(H264VideoRender *owner, std::int64_t seconds, std::int64_t microseconds)
    : m_owner(owner)
{
    SetTimer(seconds, microseconds);
}

CTimer::~CTimer()
{
    StopTimer();
}

void CTimer::SetTimer(std::int64_t seconds, std::int64_t microseconds)
{
    m_waitUs = seconds * 1000000 + microseconds;
}

int CTimer::StartTimer()
{
    // Held until the thread is recorded: the loop's first tick waits for it,
    // so a hook that stops the timer at once finds its own thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return -1;
    try {
        m_thread = std::thread(&CTimer::Loop, this, ++m_run);
    } catch (const std::system_error &) {
        return -1;
    }
    return 0;
}

void CTimer::StopTimer()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        ++m_run;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    // Stopped from its own tick (a hook that stops the port): the loop ends
    // after this tick, even when the hook starts the timer again, and the
    // thread cannot wait for itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    thread.join();
}

void CTimer::Loop(std::uint64_t run)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_run == run) {
        lock.unlock();
        m_owner->OnTimer();
        lock.lock();
        std::int64_t waitUs = m_waitUs;
        if (waitUs < kMinWaitUs)
            waitUs = kMinWaitUs;
        deadline += std::chrono::microseconds(waitUs);
        const auto now = Clock::now();
        // Behind schedule (a slow hook, a stall): start again from now rather
        // than firing a burst of ticks to catch up.
        if (deadline <= now)
            deadline = now + std::chrono::microseconds(kMinWaitUs);
        m_wake.wait_until(lock, deadline, [this, run] { return m_run != run; });
    }
}

} // namespace framedeck
