#include "ThreadGraveyard.h"

#include <mutex>
#include <vector>

namespace detail {

namespace {
std::mutex g_mutex;
std::vector<std::thread> g_retired;
} // namespace

void RetireThread(std::thread &&thread)
{
    if (!thread.joinable())
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_retired.push_back(std::move(thread));
}

void ReapRetiredThreads()
{
    std::vector<std::thread> reap;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_retired.begin(); it != g_retired.end();) {
            if (it->get_id() == std::this_thread::get_id()) {
                ++it;
                continue;
            }
            reap.push_back(std::move(*it));
            it = g_retired.erase(it);
        }
    }
    for (auto &thread : reap)
        thread.join();
}

} // namespace detail
