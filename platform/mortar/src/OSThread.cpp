/*
 * Runs a procedure on a std::thread and pairs it with a ThreadEnd mark, since std::thread has no
 * timed join. Waiting watches the mark and joins only once it is set; closing or terminating hands
 * a running thread to the reaper.
 */
#include <mortar/OSThread.h>

#include <cstdio>
#include <functional>

namespace KQ_LIB {

COSThread::~COSThread()
{
    CloseThreadEx(*this);
}

int CreateThreadEx(COSThread &thread, unsigned long, ThreadProc proc, void *arg, unsigned long,
                   unsigned long *threadId)
{
    // A thread that has ended but was not joined still counts as held; wait for it or close it
    // first.
    if (!proc || thread.m_thread.joinable())
        return -1;
    auto end = std::make_shared<CThreadEnd>();
    try {
        // The thread shares the mark by value, so it can still set it after the COSThread is gone.
        // The procedure's return value is dropped.
        thread.m_thread = std::thread([end, proc, arg] {
            proc(arg);
            end->Mark();
        });
    } catch (...) {
        return -1;
    }
    thread.m_end = std::move(end);
    // A hash of the thread's ID, not the number the system knows it by.
    if (threadId)
        *threadId = static_cast<unsigned long>(std::hash<std::thread::id>()(thread.m_thread.get_id()));
    return 0;
}

int WaitForSingleObjectEx(COSThread &thread, unsigned long timeout_ms)
{
    if (!thread.m_thread.joinable() || !thread.m_end)
        return -1;
    if (thread.m_thread.get_id() == std::this_thread::get_id())
        return 1;
    if (!thread.m_end->Wait(timeout_ms))
        return 1;
    // Leaves the object without a thread: a second wait returns -1, and CreateThreadEx works
    // again.
    thread.m_thread.join();
    return 0;
}

int TerminateThreadEx(COSThread &thread, unsigned long)
{
    if (!thread.m_thread.joinable())
        return -1;
    std::fprintf(stderr, "mortar: a thread did not end in time; left to the reaper\n");
    RetireThread(std::move(thread.m_thread), std::move(thread.m_end));
    thread.m_end.reset();
    return 0;
}

int CloseThreadEx(COSThread &thread)
{
    if (thread.m_thread.joinable()) {
        // Without the mark a join could block, so close does not wait for a running thread.
        if (thread.m_end && thread.m_end->Marked() &&
            thread.m_thread.get_id() != std::this_thread::get_id())
            thread.m_thread.join();
        else
            RetireThread(std::move(thread.m_thread), std::move(thread.m_end));
    }
    thread.m_end.reset();
    ReapFinishedThreads();
    return 0;
}

} // namespace KQ_LIB
