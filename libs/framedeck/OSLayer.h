#pragma once

// The play SDK's small portability layer: threads, events, mutexes, dynamic
// loading, folders, ticks and text helpers, on POSIX. Internal to the library;
// nothing here is exported (the device SDK has a layer with the same names).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>

namespace framedeck {

class COSThread
{
public:
    pthread_t m_thread{};
    bool m_valid = false;
    bool m_joined = false;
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

class DHMutex
{
public:
    void Lock() { m_mutex.lock(); }
    void UnLock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CDHAutoLock
{
public:
    explicit CDHAutoLock(DHMutex &m) : m_m(m) { m_m.Lock(); }
    ~CDHAutoLock() { m_m.UnLock(); }
    CDHAutoLock(const CDHAutoLock &) = delete;
    CDHAutoLock &operator=(const CDHAutoLock &) = delete;

private:
    DHMutex &m_m;
};

struct atomic_t
{
    std::int32_t value = 0;
    std::mutex lock;
};

constexpr unsigned kInfinite = 0xFFFFFFFFu;

using ThreadProc = void *(*)(void *);

// Threads. Result 0 on success, -1 on failure.
int CreateThreadEx(COSThread &thread, unsigned stackSize, ThreadProc proc, void *arg,
                   unsigned flags = 0, unsigned *id = nullptr);
int WaitForSingleObjectEx(COSThread &thread, unsigned timeoutMs);
int CloseThreadEx(COSThread &thread);
int SetSysThreadPriorityEx(COSThread &thread, int level);

// Events. CreateEventEx: 0 on success; the name is not used (events are
// process-local). WaitForSingleObjectEx: 0 when signalled, -1 on timeout.
int CreateEventEx(COSEvent &event, bool manualReset, bool signalled, const char *name = nullptr);
int SetEventEx(COSEvent &event);
int WaitForSingleObjectEx(COSEvent &event, unsigned timeoutMs);
int ResetEventEx(COSEvent &event);
int CloseEventEx(COSEvent &event);

std::int32_t InterlockedIncrementEx(atomic_t &v);
std::int32_t InterlockedDecrementEx(atomic_t &v);
void InterlockedSetEx(atomic_t &v, std::int32_t value);

// Milliseconds of the monotonic clock, and of the wall clock (wrapping).
std::uint32_t GetTickCountEx();
std::uint32_t timeGetTime();

void *LoadLibraryEx(const char *path);
void *GetProcAddressEx(void *library, const char *name);
int FreeLibraryEx(void *library);

// Creates every folder named in path up to its last '/'; 1 on success.
int CreateDirectoryEx(const char *path, unsigned mode);

char *_strupr(char *text);
char *_strlwr(char *text);
int _stricmp(const char *a, const char *b);
char *_strrev(char *text);
// Writes value in base 2..36 into buffer, which must hold 34 bytes.
char *itoa(int value, char *buffer, int base);

int CPU_HasRDTSC();
int CPU_HasMMX();
int CPU_HasMMXExt();
int CPU_Has3DNow();
int CPU_Has3DNowExt();
int CPU_HasSSE();
int CPU_HasSSE2();
int CPU_HasAltiVec();

// Diagnostics for the developer; the library never writes to standard output.
void DebugLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace framedeck
