/*
 * Runs a loop body on a thread of its own and ends it by run number: starting and ending both move
 * one counter on, and a run is current only while its number matches. Start gives the new thread
 * the body and a share of the control, so both outlast the owner. Stop ends the run, then waits
 * without the lock for the threads of ended runs, all within one time limit.
 */
#include "LoopThread.h"

namespace framedeck {

// End moves the counter too, so an old number does not come back: Begin gives 1, End makes it 2,
// the next Begin gives 3, and a loop holding 1 stays ended.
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

bool CLoopControl::WaitUntil(std::uint64_t run, std::chrono::steady_clock::time_point deadline,
                             std::uint64_t *pokes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Checked before the first sleep as well, so an End or a watched Poke that came just before
    // the wait is not missed.
    m_wake.wait_until(lock, deadline, [this, run, pokes] {
        return m_run != run || (pokes && *pokes != m_pokes);
    });
    if (pokes)
        *pokes = m_pokes;
    return m_run == run;
}

void CLoopControl::Poke()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_pokes;
    }
    m_wake.notify_all();
}

std::uint64_t CLoopControl::Pokes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pokes;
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
    // The thread owns the launch by now and may have deleted it already; this gives up the pointer
    // without reading through it.
    launch.release();
    return 0;
}

void CLoopThread::Stop()
{
    const std::thread::id self = std::this_thread::get_id();
    COSThread thread;
    std::vector<std::shared_ptr<detail::ThreadEnd>> waits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.valid()) {
            m_control->End();
            m_ending.push_back(Ending{m_thread.id(), m_thread.end()});
            // Moved out so that the waits below run without m_mutex, which a callback still in
            // progress may need for running() or Stop().
            thread = std::move(m_thread);
        }
        for (const Ending &e : m_ending)
            if (e.id != self)
                waits.push_back(e.end);
    }
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kThreadStopWaitMs);
    bool ended = true;
    for (const auto &end : waits) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        // The wait comes before && so that it is made even after an earlier one timed out; with no
        // time left it just looks.
        ended = WaitThreadEnd(end, static_cast<unsigned>(left.count() > 0 ? left.count() : 0))
                && ended;
    }
    if (!ended)
        DebugLog("a play thread is still in a host callback; left to the reaper");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_ending.begin(); it != m_ending.end();)
            it = WaitThreadEnd(it->end, 0) ? m_ending.erase(it) : it + 1;
    }
    // Joined at once when it has ended; otherwise (the caller's own thread, or
    // a callback past the wait) the reaper joins it.
    CloseThreadEx(thread);
}

bool CLoopThread::running()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.valid();
}

} // namespace framedeck
