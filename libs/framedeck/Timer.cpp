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
    if (m_thread.joinable())
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
    }
    try {
        m_thread = std::thread(&CTimer::Loop, this);
    } catch (const std::system_error &) {
        return -1;
    }
    return 0;
}

void CTimer::StopTimer()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Stopped from its own tick (a hook that stops the port): the loop ends
    // after this tick, and the thread cannot wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void CTimer::Loop()
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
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
        m_wake.wait_until(lock, deadline, [this] { return m_stop; });
    }
}

} // namespace framedeck
