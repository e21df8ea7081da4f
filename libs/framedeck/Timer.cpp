#include "Timer.h"

#include "H264VideoRender.h"

namespace framedeck {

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
    return m_loop.Start([this](CLoopControl &control, std::uint64_t run) { Loop(control, run); });
}

void CTimer::StopTimer()
{
    m_loop.Stop();
}

CTimer::Clock::time_point CTimer::NextDeadline(Clock::time_point previous, Clock::time_point now,
                                               std::int64_t waitUs)
{
    const auto wait = std::chrono::microseconds(waitUs < kMinWaitUs ? kMinWaitUs : waitUs);
    const auto next = previous + wait;
    // A whole wait behind (a slow hook, a stall): start again from now.
    return next <= now ? now + wait : next;
}

void CTimer::Loop(CLoopControl &control, std::uint64_t run)
{
    auto deadline = Clock::now();
    std::uint64_t pokes = control.Pokes();
    while (control.Running(run)) {
        ++m_ticks;
        m_owner->OnTimer();
        // The tick may have stopped the timer and destroyed its owner: look
        // at nothing else before the run is known to go on.
        if (!control.Running(run))
            break;
        deadline = NextDeadline(deadline, Clock::now(), m_waitUs);
        const std::uint64_t seen = pokes;
        control.WaitUntil(run, deadline, &pokes);
        if (pokes != seen)
            deadline = Clock::now();
    }
}

} // namespace framedeck
