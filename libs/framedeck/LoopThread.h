#pragma once

#include "OSLayer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

// Which run of a loop thread is current. The thread holds it too, so it can
// still look at it after a callback that stopped, or destroyed, its owner.
class CLoopControl
{
public:
    // A new run; the loop of an earlier run ends at its next check.
    std::uint64_t Begin();
    // Ends the current run and wakes its loop.
    void End();
    bool Running(std::uint64_t run);
    // Sleeps until the deadline or until the run ends; false when it ended.
    // With pokes, a Poke made after *pokes was read also ends the sleep, and
    // *pokes is brought up to date.
    bool WaitUntil(std::uint64_t run, std::chrono::steady_clock::time_point deadline,
                   std::uint64_t *pokes = nullptr);
    // Wakes a loop sleeping in WaitUntil with pokes.
    void Poke();
    std::uint64_t Pokes();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::uint64_t m_run = 0;
    std::uint64_t m_pokes = 0;
};

// A thread that runs a loop until stopped. The loop must look at its run
// (CLoopControl::Running) after every callback and touch nothing of its owner
// once the run has ended.
class CLoopThread
{
public:
    using Body = std::function<void(CLoopControl &control, std::uint64_t run)>;

    CLoopThread() = default;
    ~CLoopThread() { Stop(); }
    CLoopThread(const CLoopThread &) = delete;
    CLoopThread &operator=(const CLoopThread &) = delete;

    // 0 started; -1 when a loop already runs or no thread can start.
    int Start(Body body);
    // Ends the loop; no pass of it starts after this returns. From another
    // thread it waits (up to kThreadStopWaitMs) for the callback in progress
    // to return and for the thread, and any thread of an earlier run, to end.
    // From the loop's own thread (a callback that stops it) it returns at
    // once: the loop ends when the callback returns, the reaper joins the
    // thread, and any later Stop from another thread (the destructor's)
    // waits for it.
    void Stop();
    bool running();
    // Wakes the loop from a WaitUntil that watches pokes.
    void Poke() { m_control->Poke(); }

private:
    std::mutex m_mutex;
    std::shared_ptr<CLoopControl> m_control = std::make_shared<CLoopControl>();
    COSThread m_thread;
    struct Ending
    {
        std::thread::id id;
        std::shared_ptr<detail::ThreadEnd> end;
    };
    // Threads whose run has ended and that may still be returning from a
    // callback.
    std::vector<Ending> m_ending;
};

} // namespace framedeck
