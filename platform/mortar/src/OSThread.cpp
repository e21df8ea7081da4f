#include <mortar/OSThread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

namespace KQ_LIB {

namespace detail {
struct ThreadState {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
};
} // namespace detail

COSThread::~COSThread()
{
    CloseThreadEx(*this);
}

int CreateThreadEx(COSThread &thread, unsigned long, ThreadProc proc, void *arg, unsigned long,
                   unsigned long *threadId)
{
    if (!proc || thread.m_thread.joinable())
        return -1;
    auto state = std::make_shared<detail::ThreadState>();
    try {
        thread.m_thread = std::thread([state, proc, arg] {
            proc(arg);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->cond.notify_all();
        });
    } catch (...) {
        return -1;
    }
    thread.m_state = state;
    if (threadId)
        *threadId = static_cast<unsigned long>(std::hash<std::thread::id>()(thread.m_thread.get_id()));
    return 0;
}

int WaitForSingleObjectEx(COSThread &thread, unsigned long timeout_ms)
{
    if (!thread.m_thread.joinable() || !thread.m_state)
        return -1;
    if (thread.m_thread.get_id() == std::this_thread::get_id())
        return 1;
    {
        std::unique_lock<std::mutex> lock(thread.m_state->mutex);
        auto done = [&thread] { return thread.m_state->done; };
        if (timeout_ms == 0xFFFFFFFFul)
            thread.m_state->cond.wait(lock, done);
        else if (!thread.m_state->cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), done))
            return 1;
    }
    thread.m_thread.join();
    return 0;
}

int TerminateThreadEx(COSThread &thread, unsigned long)
{
    if (!thread.m_thread.joinable())
        return -1;
    std::fprintf(stderr, "mortar: a thread did not end in time; left to finish on its own\n");
    thread.m_thread.detach();
    thread.m_state.reset();
    return 0;
}

int CloseThreadEx(COSThread &thread)
{
    if (thread.m_thread.joinable()) {
        bool done = false;
        if (thread.m_state) {
            std::lock_guard<std::mutex> lock(thread.m_state->mutex);
            done = thread.m_state->done;
        }
        if (done && thread.m_thread.get_id() != std::this_thread::get_id())
            thread.m_thread.join();
        else
            thread.m_thread.detach();
    }
    thread.m_state.reset();
    return 0;
}

} // namespace KQ_LIB
