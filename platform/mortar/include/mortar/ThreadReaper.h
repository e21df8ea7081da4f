#pragma once
// Threads that cannot be joined where they are stopped: a thread that stops
// itself (a close from inside one of its own calls), or one that did not end
// within the bound of its stop. Such a thread is never detached: it is handed
// to the reaper and joined later by another thread. Whoever retires a thread
// has first made sure that it calls nobody back any more and touches nothing
// that its owner frees.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace KQ_LIB {

// Marked by a thread as its very last act.
class CThreadEnd {
public:
    void Mark();
    bool Marked() const;
    // True when marked within timeout_ms.
    bool Wait(unsigned long timeout_ms) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    bool m_marked = false;
};
using ThreadEnd = std::shared_ptr<CThreadEnd>;

// Hands a thread that has not been joined to the reaper.
void RetireThread(std::thread &&thread, ThreadEnd end);
// Joins the thread once it has ended, waiting up to timeout_ms for that. The
// calling thread itself, or a thread that has not ended in time, is retired
// instead (the latter with a line on the standard error stream). True when
// joined here.
bool JoinWithin(std::thread &thread, ThreadEnd end, unsigned long timeout_ms);
// Joins the retired threads that have ended; never waits for one.
void ReapFinishedThreads();
// Waits up to timeout_ms in all for the retired threads other than the
// calling one and joins those that end. Returns how many stay retired.
size_t ReapRetiredThreads(unsigned long timeout_ms);

} // namespace KQ_LIB
