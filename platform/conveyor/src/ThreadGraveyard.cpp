/*
 * Keeps threads that could not join themselves in one mutex-guarded list until another thread
 * calls a reap function, which moves them out under the lock and joins them after releasing it, so
 * RetireThread is not blocked by a long join.
 */
#include "ThreadGraveyard.h"

#include <mutex>
#include <vector>

namespace detail {

namespace {
struct Retired {
    std::thread thread;
    ThreadDone done;
};
// Never destroyed: a library's static destructors may still close
// connections at exit.
struct Graveyard {
    std::mutex mutex;
    std::vector<Retired> retired;
};
Graveyard &TheGraveyard()
{
    static Graveyard *graveyard = new Graveyard;
    return *graveyard;
}

void Reap(bool finishedOnly)
{
    std::vector<Retired> reap;
    {
        Graveyard &g = TheGraveyard();
        std::lock_guard<std::mutex> lock(g.mutex);
        for (auto it = g.retired.begin(); it != g.retired.end();) {
            // An entry without a flag counts as running: ReapFinishedThreads leaves it,
            // ReapRetiredThreads joins it.
            const bool running = !it->done || !it->done->load();
            // The calling thread's own entry stays listed, since a thread cannot join itself.
            if (it->thread.get_id() == std::this_thread::get_id() || (finishedOnly && running)) {
                ++it;
                continue;
            }
            reap.push_back(std::move(*it));
            it = g.retired.erase(it);
        }
    }
    for (auto &entry : reap)
        entry.thread.join();
}
} // namespace

void RetireThread(std::thread &&thread, ThreadDone done)
{
    if (!thread.joinable())
        return;
    Graveyard &g = TheGraveyard();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.retired.push_back({std::move(thread), std::move(done)});
}

void ReapFinishedThreads()
{
    Reap(true);
}

void ReapRetiredThreads()
{
    Reap(false);
}

} // namespace detail
