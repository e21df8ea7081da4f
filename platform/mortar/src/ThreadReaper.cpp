/*
 * Keeps threads that could not be joined where they were stopped, until another thread can join
 * them. RetireThread puts them in one shared graveyard; the reap functions take them out under its
 * mutex and join them after releasing it. ThreadEnd marks tell whether a join will be short.
 */
#include <mortar/ThreadReaper.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace KQ_LIB {

namespace {

// A null end means that nothing tells when the thread ends; the reap functions then join it
// without a bound.
struct Retired {
    std::thread thread;
    ThreadEnd end;
};

struct Graveyard {
    std::mutex mutex;
    std::vector<Retired> retired;
};

// Made on first use; constant-initialised, so usable from any static
// constructor or destructor.
std::atomic<Graveyard *> g_graveyard{nullptr};

Graveyard &TheGraveyard()
{
    Graveyard *graveyard = g_graveyard.load(std::memory_order_acquire);
    if (graveyard)
        return *graveyard;
    auto *fresh = new Graveyard;
    // Two threads may both get here. The loser's exchange loads the winner's pointer into
    // graveyard, so it deletes its own and uses the other.
    if (g_graveyard.compare_exchange_strong(graveyard, fresh, std::memory_order_acq_rel))
        return *fresh;
    delete fresh;
    return *graveyard;
}

// When the library is unloaded or the program ends, an empty graveyard goes
// with it. One that still holds a thread stays: a joinable thread must never
// be destroyed.
struct GraveyardKeeper {
    ~GraveyardKeeper();
} g_keeper;

GraveyardKeeper::~GraveyardKeeper()
{
    Graveyard *graveyard = g_graveyard.load(std::memory_order_acquire);
    if (!graveyard)
        return;
    ReapFinishedThreads();
    {
        // The inner scope releases the lock before the graveyard, and the mutex in it, is deleted.
        std::lock_guard<std::mutex> lock(graveyard->mutex);
        if (!graveyard->retired.empty())
            return;
    }
    g_graveyard.store(nullptr, std::memory_order_release);
    delete graveyard;
}

// Takes the retired threads that `take` selects out of the graveyard.
template <class Take>
std::vector<Retired> TakeRetired(Take take)
{
    std::vector<Retired> taken;
    // Reaping makes no graveyard: only a retired thread needs one.
    Graveyard *graveyard = g_graveyard.load(std::memory_order_acquire);
    if (!graveyard)
        return taken;
    Graveyard &g = *graveyard;
    std::lock_guard<std::mutex> lock(g.mutex);
    for (auto it = g.retired.begin(); it != g.retired.end();) {
        // The calling thread is left in place, as a thread cannot join itself.
        if (it->thread.get_id() != std::this_thread::get_id() && take(*it)) {
            taken.push_back(std::move(*it));
            it = g.retired.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

} // namespace

void CThreadEnd::Mark()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The mark is not taken back, so a Wait that begins later returns at once.
    m_marked = true;
    m_cond.notify_all();
}

bool CThreadEnd::Marked() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_marked;
}

bool CThreadEnd::Wait(unsigned long timeout_ms) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_marked; });
}

void RetireThread(std::thread &&thread, ThreadEnd end)
{
    if (!thread.joinable())
        return;
    Graveyard &g = TheGraveyard();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.retired.push_back({std::move(thread), std::move(end)});
}

// The mark is waited for before joining, which keeps the wait bounded; without a mark the join has
// no bound. After either outcome the caller's thread object is empty and can be destroyed.
bool JoinWithin(std::thread &thread, ThreadEnd end, unsigned long timeout_ms)
{
    if (!thread.joinable())
        return true;
    if (thread.get_id() != std::this_thread::get_id()) {
        if (!end || end->Wait(timeout_ms)) {
            thread.join();
            return true;
        }
        std::fprintf(stderr, "mortar: a thread did not end within %lu ms; left to the reaper\n", timeout_ms);
    }
    RetireThread(std::move(thread), std::move(end));
    return false;
}

void ReapFinishedThreads()
{
    // The selected threads have already left the graveyard, so the joins hold no lock, and two
    // callers cannot join the same thread.
    for (Retired &r : TakeRetired([](const Retired &r) { return !r.end || r.end->Marked(); }))
        r.thread.join();
}

size_t ReapRetiredThreads(unsigned long timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The time-out is shared: with 1000 ms, if the first thread takes 700, the next gets about
    // 300. Once it is used up, the wait is 0 and only checks the mark. Threads still running go
    // back to the graveyard.
    for (Retired &r : TakeRetired([](const Retired &) { return true; })) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!r.end || r.end->Wait(left.count() > 0 ? static_cast<unsigned long>(left.count()) : 0))
            r.thread.join();
        else
            RetireThread(std::move(r.thread), std::move(r.end));
    }
    Graveyard *graveyard = g_graveyard.load(std::memory_order_acquire);
    if (!graveyard)
        return 0;
    // Counted afresh, so it includes the calling thread if retired and any thread retired in the
    // meantime.
    std::lock_guard<std::mutex> lock(graveyard->mutex);
    return graveyard->retired.size();
}

} // namespace KQ_LIB
