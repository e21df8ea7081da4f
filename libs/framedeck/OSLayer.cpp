#include "OSLayer.h"

#include <codecbridge/LibraryPin.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace framedeck {

namespace {

// How long the reaper waits, when the library unloads, for threads it still
// holds; a host callback that never returns is not waited for beyond it.
constexpr auto kReaperUnloadWait = std::chrono::milliseconds(kThreadStopWaitMs);
constexpr auto kReaperPoll = std::chrono::milliseconds(10);

// Keeps this library mapped for the rest of the process once it is loaded
// (its destructors run at the program's end, not at an unload): a play
// thread left in a host callback that never returned returns into this
// code. Taken as the library loads; at an unload, under the loader's lock,
// it could not be.
struct LibraryPinned
{
    LibraryPinned() { PinLibraryHolding(reinterpret_cast<const void *>(&CreateThreadEx)); }
} g_libraryPinned;

bool Ended(const std::shared_ptr<detail::ThreadEnd> &end)
{
    std::lock_guard<std::mutex> lock(end->mutex);
    return end->ended;
}

} // namespace

COSThread::~COSThread()
{
    CloseThreadEx(*this);
}

COSThread &COSThread::operator=(COSThread &&other)
{
    if (this != &other) {
        CloseThreadEx(*this);
        m_thread = std::move(other.m_thread);
        m_end = std::move(other.m_end);
    }
    return *this;
}

int CreateThreadEx(COSThread &thread, ThreadProc proc, void *arg)
{
    if (!proc || thread.m_thread.joinable())
        return -1;
    auto end = std::make_shared<detail::ThreadEnd>();
    try {
        thread.m_thread = std::thread([end, proc, arg] {
            proc(arg);
            std::lock_guard<std::mutex> lock(end->mutex);
            end->ended = true;
            end->cond.notify_all();
        });
    } catch (const std::system_error &) {
        return -1;
    }
    thread.m_end = std::move(end);
    return 0;
}

int WaitForSingleObjectEx(COSThread &thread, unsigned timeoutMs)
{
    if (!thread.m_thread.joinable())
        return -1;
    if (thread.isCurrent())
        return 1;
    {
        std::unique_lock<std::mutex> lock(thread.m_end->mutex);
        auto ended = [&thread] { return thread.m_end->ended; };
        if (timeoutMs == kInfinite)
            thread.m_end->cond.wait(lock, ended);
        else if (!thread.m_end->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended))
            return 1;
    }
    thread.m_thread.join();
    thread.m_end.reset();
    return 0;
}

bool WaitThreadEnd(const std::shared_ptr<detail::ThreadEnd> &end, unsigned timeoutMs)
{
    if (!end)
        return true;
    std::unique_lock<std::mutex> lock(end->mutex);
    return end->cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&end] { return end->ended; });
}

int CloseThreadEx(COSThread &thread)
{
    if (!thread.m_thread.joinable())
        return 1;
    if (!thread.isCurrent() && Ended(thread.m_end)) {
        thread.m_thread.join();
    } else {
        CThreadReaper::Instance().Adopt(std::move(thread.m_thread), thread.m_end);
    }
    thread.m_end.reset();
    return 1;
}

CThreadReaper &CThreadReaper::Instance()
{
    static CThreadReaper reaper;
    return reaper;
}

CThreadReaper::CThreadReaper() : m_thread(&CThreadReaper::Loop, this) {}

CThreadReaper::~CThreadReaper()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CThreadReaper::Adopt(std::thread thread, std::shared_ptr<detail::ThreadEnd> end)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(Entry{std::move(thread), std::move(end)});
    }
    m_wake.notify_all();
}

bool CThreadReaper::WaitIdle(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_entries.empty(); });
}

// Joins the adopted threads that have ended; true when none is left. Called
// with m_mutex held; a join of an ended thread returns at once.
bool CThreadReaper::JoinEnded()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (Ended(it->end)) {
            it->thread.join();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    if (m_entries.empty())
        m_idle.notify_all();
    return m_entries.empty();
}

void CThreadReaper::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // Adopted threads are finishing a callback: look again shortly.
        if (JoinEnded())
            m_wake.wait(lock, [this] { return m_stopping || !m_entries.empty(); });
        else
            m_wake.wait_for(lock, kReaperPoll);
    }
    const auto giveUp = std::chrono::steady_clock::now() + kReaperUnloadWait;
    while (!JoinEnded() && std::chrono::steady_clock::now() < giveUp)
        m_wake.wait_for(lock, kReaperPoll);
    // The library is unloading with a host callback that never returned,
    // whose thread is all that is left of the port. The library's code stays
    // mapped (g_libraryPinned): when the callback returns, the thread finds
    // it and its own state (the port's loop touches nothing of its owner
    // once the run ended), nothing freed.
    for (Entry &e : m_entries) {
        DebugLog("a play thread did not end before the library unloaded");
        e.thread.detach();
    }
    m_entries.clear();
    m_idle.notify_all();
}

int CreateEventEx(COSEvent &event, bool manualReset, bool signalled)
{
    std::lock_guard<std::mutex> lock(event.m_mutex);
    event.m_count = signalled ? 1 : 0;
    event.m_manualReset = manualReset;
    event.m_valid = true;
    return 0;
}

int SetEventEx(COSEvent &event)
{
    {
        std::lock_guard<std::mutex> lock(event.m_mutex);
        if (!event.m_valid)
            return 0;
        ++event.m_count;
    }
    event.m_cond.notify_all();
    return 1;
}

int WaitForSingleObjectEx(COSEvent &event, unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(event.m_mutex);
    if (!event.m_valid)
        return -1;
    auto ready = [&event] { return event.m_count > 0 || !event.m_valid; };
    if (timeoutMs == kInfinite) {
        event.m_cond.wait(lock, ready);
    } else if (timeoutMs > 0) {
        event.m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (!event.m_valid || event.m_count == 0)
        return -1;
    // A manual-reset event stays signalled until ResetEventEx.
    if (!event.m_manualReset)
        --event.m_count;
    return 0;
}

int ResetEventEx(COSEvent &event)
{
    std::lock_guard<std::mutex> lock(event.m_mutex);
    if (!event.m_valid)
        return 0;
    event.m_count = 0;
    return 1;
}

int CloseEventEx(COSEvent &event)
{
    {
        std::lock_guard<std::mutex> lock(event.m_mutex);
        if (!event.m_valid)
            return 0;
        event.m_valid = false;
        event.m_count = 0;
    }
    event.m_cond.notify_all();
    return 1;
}

void *LoadLibraryEx(const char *path)
{
    return path ? dlopen(path, RTLD_LAZY) : nullptr;
}

void *GetProcAddressEx(void *library, const char *name)
{
    return library && name ? dlsym(library, name) : nullptr;
}

int FreeLibraryEx(void *library)
{
    if (library)
        dlclose(library);
    return 1;
}

namespace {

enum : unsigned { kMmx = 2, kSse = 64 };

unsigned ComputeCpuFlags()
{
    unsigned flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        if (d & (1u << 23))
            flags |= kMmx;
        if (d & (1u << 25))
            flags |= kSse;
    }
#endif
    return flags;
}

unsigned CpuFlags()
{
    static const unsigned flags = ComputeCpuFlags();
    return flags;
}

} // namespace

int CPU_HasMMX() { return (CpuFlags() & kMmx) ? 1 : 0; }
int CPU_HasSSE() { return (CpuFlags() & kSse) ? 1 : 0; }

void DebugLog(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

} // namespace framedeck
