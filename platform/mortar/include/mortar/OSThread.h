#pragma once
// A thread running a plain procedure. Threads are never killed: a thread that
// does not end in time is logged and detached, and keeps running to its end.

#include <memory>
#include <thread>

namespace KQ_LIB {

namespace detail {
struct ThreadState;
}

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
    std::shared_ptr<detail::ThreadState> m_state;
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
// Does not kill: logs the thread that did not end and detaches it.
int TerminateThreadEx(COSThread &thread, unsigned long exitCode);
// Releases the object; a thread still running is detached.
int CloseThreadEx(COSThread &thread);

} // namespace KQ_LIB
