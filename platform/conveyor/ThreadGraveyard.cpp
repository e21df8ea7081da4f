/*
 * Parks threads that cannot join themselves in one process-wide list guarded by a mutex, until a
 * later reap moves them out and joins them.
 */
#include "ThreadGraveyard.h"

#include <mutex>
#include <vector>

namespace detail {

namespace {
// Never destroyed: a library's static destructors may still close
// connections at exit.
struct Graveyard {
    std::mutex mutex;
    std::vector<std::thread> retired;
};
Graveyard &TheGraveyard()
{
    static Graveyard *graveyard = new Graveyard;
    return *graveyard;
}
} // namespace

void RetireThread(std::thread &&thread)
{
    if (!thread.joinable())
        return;
    Graveyard &g = TheGraveyard();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.retired.push_back(std::move(thread));
}

void ReapRetiredThreads()
{
    std::vector<std::thread> reap;
    {
        Graveyard &g = TheGraveyard();
        std::lock_guard<std::mutex> lock(g.mutex);
        for (auto it = g.retired.begin(); it != g.retired.end();) {
            // Joining itself would deadlock, so the caller's own entry stays listed for a reap
            // made by another thread.
            if (it->get_id() == std::this_thread::get_id()) {
                ++it;
                continue;
            }
            reap.push_back(std::move(*it));
            it = g.retired.erase(it);
        }
    }
    // Joined with the mutex released, so RetireThread is not blocked while a thread finishes.
    for (auto &thread : reap)
        thread.join();
}

} // namespace detail
