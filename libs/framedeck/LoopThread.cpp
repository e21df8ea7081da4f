#include "LoopThread.h"

namespace framedeck {

std::uint64_t CLoopControl::Begin()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_run;
}

void CLoopControl::End()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_run;
    }
    m_wake.notify_all();
}

bool CLoopControl::Running(std::uint64_t run)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run == run;
}

bool CLoopControl::WaitUntil(std::uint64_t run, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_until(lock, deadline, [this, run] { return m_run != run; });
}

namespace {

struct Launch
{
    CLoopThread::Body body;
    std::shared_ptr<CLoopControl> control;
    std::uint64_t run;
};

void *RunLoop(void *arg)
{
    std::unique_ptr<Launch> launch(static_cast<Launch *>(arg));
    launch->body(*launch->control, launch->run);
    return nullptr;
}

} // namespace

int CLoopThread::Start(Body body)
{
    // Held until the thread is recorded, so a first pass that stops the loop
    // at once finds its own thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.valid())
        return -1;
    std::unique_ptr<Launch> launch(new Launch{std::move(body), m_control, m_control->Begin()});
    if (CreateThreadEx(m_thread, &RunLoop, launch.get()) != 0) {
        m_control->End();
        return -1;
    }
    launch.release();
    return 0;
}

void CLoopThread::Stop()
{
    COSThread thread;
    std::vector<std::shared_ptr<detail::ThreadEnd>> earlier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.valid()) {
            m_control->End();
            thread = std::move(m_thread);
        }
        if (thread.valid() && thread.isCurrent()) {
            m_selfStopped.push_back(thread.end());
        } else {
            earlier.swap(m_selfStopped);
        }
    }
    if (thread.valid() && thread.isCurrent()) {
        CloseThreadEx(thread);
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kThreadStopWaitMs);
    auto leftMs = [&giveUp] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        return static_cast<unsigned>(left.count() > 0 ? left.count() : 0);
    };
    bool ended = !thread.valid() || WaitForSingleObjectEx(thread, leftMs()) == 0;
    for (const auto &end : earlier)
        ended = WaitThreadEnd(end, leftMs()) && ended;
    if (!ended)
        DebugLog("a play thread is still in a host callback; left to the reaper");
    CloseThreadEx(thread);
}

bool CLoopThread::running()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.valid();
}

} // namespace framedeck
