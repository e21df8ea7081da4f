#pragma once
// A thread running a plain procedure. Threads are never killed nor detached:
// a thread that does not end in time is handed to the reaper (ThreadReaper.h),
// which joins it once it has ended.

#include <mortar/ThreadReaper.h>

#include <thread>

namespace KQ_LIB {

using ThreadProc = unsigned long (*)(void *);

class COSThread {
public:
    COSThread() = default;
    ~COSThread();
    COSThread(const COSThread &) = delete;
    COSThread &operator=(const COSThread &) = delete;

private:
    friend int CreateThreadEx(COSThread &, unsigned long, ThreadProc, void *, unsigned long,
                              unsigned long *);
    friend int WaitForSingleObjectEx(COSThread &, unsigned long);
    friend int TerminateThreadEx(COSThread &, unsigned long);
    friend int CloseThreadEx(COSThread &);

    std::thread m_thread;
    ThreadEnd m_end;
};

// (thread, stack size (ignored), procedure, argument, flags (ignored), thread id
// out or null). 0 on success, negative when the thread could not be started or
// the object already holds one.
int CreateThreadEx(COSThread &thread, unsigned long stackSize, ThreadProc proc, void *arg,
                   unsigned long flags, unsigned long *threadId);
// 0 when the thread has ended within timeout_ms (it is then joined), 1 when it
// is still running, -1 for an object without a thread. A thread waiting for
// itself gets 1 at once.
int WaitForSingleObjectEx(COSThread &thread, unsigned long timeout_ms);
// Does not kill: logs the thread that did not end and hands it to the reaper.
int TerminateThreadEx(COSThread &thread, unsigned long exitCode);
// Releases the object; a thread that has ended is joined, one still running
// (or the calling thread itself) is handed to the reaper.
int CloseThreadEx(COSThread &thread);

} // namespace KQ_LIB
