#pragma once

// The play SDK's small portability layer: threads, events, the recursive
// mutex, dynamic loading and processor features. Internal to the library;
// nothing here is exported (the device SDK has a layer with the same names).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace framedeck {

constexpr unsigned kInfinite = 0xFFFFFFFFu;

// How long a stop waits for one of the library's threads to end. The loops
// themselves end within one wait step (15 ms at most); only a host callback
// in progress can hold a thread longer.
constexpr unsigned kThreadStopWaitMs = 10000;

namespace detail {

// Set once the thread's procedure has returned.
struct ThreadEnd
{
    std::mutex mutex;
    std::condition_variable cond;
    bool ended = false;
};

} // namespace detail

// A thread of the library. It is never detached: CloseThreadEx hands a thread
// that is still running to the reaper, which joins it once it has ended.
class COSThread
{
public:
    COSThread() = default;
    ~COSThread();
    COSThread(COSThread &&) = default;
    COSThread &operator=(COSThread &&other);
    COSThread(const COSThread &) = delete;
    COSThread &operator=(const COSThread &) = delete;

    bool valid() const { return m_thread.joinable(); }
    bool isCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }
    std::thread::id id() const { return m_thread.get_id(); }
    // What tells that the thread's procedure has returned (null without a thread).
    std::shared_ptr<detail::ThreadEnd> end() const { return m_end; }

private:
    friend int CreateThreadEx(COSThread &, void *(*)(void *), void *);
    friend int WaitForSingleObjectEx(COSThread &, unsigned);
    friend int CloseThreadEx(COSThread &);

    std::thread m_thread;
    std::shared_ptr<detail::ThreadEnd> m_end;
};

using ThreadProc = void *(*)(void *);

// Starts proc(arg) on a new thread. 0, or -1 when the object already holds a
// thread or none can be started.
int CreateThreadEx(COSThread &thread, ThreadProc proc, void *arg);
// Waits up to timeoutMs (kInfinite: without limit) for the thread to end and
// joins it: 0. -1 without a thread; 1 when it is still running after the
// timeout, or when called on the thread itself (it cannot wait for itself).
int WaitForSingleObjectEx(COSThread &thread, unsigned timeoutMs);
// Waits up to timeoutMs for a thread's procedure to return; true when it has.
bool WaitThreadEnd(const std::shared_ptr<detail::ThreadEnd> &end, unsigned timeoutMs);
// Lets go of the thread: one that has ended is joined; one still running
// (the caller's own thread included) goes to the reaper. The object is then
// empty. 1.
int CloseThreadEx(COSThread &thread);

// Joins threads that were let go of while still running, once they end.
class CThreadReaper
{
public:
    // Created on first use by any thread, once.
    static CThreadReaper &Instance();

    void Adopt(std::thread thread, std::shared_ptr<detail::ThreadEnd> end);
    // Waits up to timeoutMs until every adopted thread has been joined.
    bool WaitIdle(unsigned timeoutMs);

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<detail::ThreadEnd> end;
    };

    CThreadReaper();
    ~CThreadReaper();
    void Loop();
    bool JoinEnded();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Entry> m_entries;
    bool m_stopping = false;
    std::thread m_thread;
};

// An unnamed event over a mutex and a condition variable, counting like a
// semaphore: each SetEventEx lets one wait through (a manual-reset event lets
// every wait through until ResetEventEx).
class COSEvent
{
public:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    unsigned m_count = 0;
    bool m_valid = false;
    bool m_manualReset = false;
};

// Events. CreateEventEx: 0 on success. WaitForSingleObjectEx: 0 when
// signalled, -1 on timeout or for an event that is not open.
int CreateEventEx(COSEvent &event, bool manualReset, bool signalled);
int SetEventEx(COSEvent &event);
int WaitForSingleObjectEx(COSEvent &event, unsigned timeoutMs);
int ResetEventEx(COSEvent &event);
int CloseEventEx(COSEvent &event);

// A recursive mutex: the port locks and the graph pool.
class RecursiveMutex
{
public:
    void Lock() { m_mutex.lock(); }
    void UnLock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

void *LoadLibraryEx(const char *path);
void *GetProcAddressEx(void *library, const char *name);
int FreeLibraryEx(void *library);

// Processor features, read once.
int CPU_HasMMX();
int CPU_HasSSE();

// Diagnostics for the developer; the library never writes to standard output.
void DebugLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace framedeck
