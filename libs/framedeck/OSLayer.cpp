#include "OSLayer.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace framedeck {

int CreateThreadEx(COSThread &thread, unsigned stackSize, ThreadProc proc, void *arg, unsigned,
                   unsigned *)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    pthread_attr_setstacksize(&attr, stackSize ? stackSize : 1024 * 1024);
    const int rc = pthread_create(&thread.m_thread, &attr, proc, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return -1;
    thread.m_valid = true;
    thread.m_joined = false;
    return 0;
}

int WaitForSingleObjectEx(COSThread &thread, unsigned)
{
    if (!thread.m_valid)
        return -1;
    if (!thread.m_joined) {
        if (pthread_join(thread.m_thread, nullptr) != 0)
            return -1;
        thread.m_joined = true;
    }
    return 0;
}

int CloseThreadEx(COSThread &thread)
{
    // A thread that nobody waited for is detached so that its resources go
    // back when it ends.
    if (thread.m_valid && !thread.m_joined)
        pthread_detach(thread.m_thread);
    thread.m_valid = false;
    return 1;
}

int SetSysThreadPriorityEx(COSThread &thread, int level)
{
    if (!thread.m_valid)
        return 0;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(thread.m_thread, &policy, &param) != 0)
        return 0;
    const int maxPrio = sched_get_priority_max(policy);
    const int minPrio = sched_get_priority_min(policy);
    switch (level) {
    case 0:
        param.sched_priority = 0;
        break;
    case 1:
        param.sched_priority = maxPrio - 1 >= minPrio ? maxPrio - 1 : maxPrio;
        break;
    case 2:
    case 15:
        param.sched_priority = maxPrio;
        break;
    case -2:
    case -15:
        param.sched_priority = minPrio;
        break;
    default:
        param.sched_priority = (minPrio + maxPrio) / 2;
        break;
    }
    if (param.sched_priority < minPrio)
        param.sched_priority = minPrio;
    return pthread_setschedparam(thread.m_thread, policy, &param) == 0 ? 1 : 0;
}

int CreateEventEx(COSEvent &event, bool manualReset, bool signalled, const char *)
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

std::int32_t InterlockedIncrementEx(atomic_t &v)
{
    std::lock_guard<std::mutex> lock(v.lock);
    return ++v.value;
}

std::int32_t InterlockedDecrementEx(atomic_t &v)
{
    std::lock_guard<std::mutex> lock(v.lock);
    return --v.value;
}

void InterlockedSetEx(atomic_t &v, std::int32_t value)
{
    std::lock_guard<std::mutex> lock(v.lock);
    v.value = value;
}

std::uint32_t GetTickCountEx()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t timeGetTime()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tv.tv_sec) * 1000u
                                      + static_cast<std::uint64_t>(tv.tv_usec) / 1000u);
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

int CreateDirectoryEx(const char *path, unsigned mode)
{
    if (!path)
        return 0;
    const std::size_t len = std::strlen(path);
    if (len > 1024)
        return 0;
    std::string prefix;
    prefix.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        if (path[i] == '/' && i > 0) {
            if (access(prefix.c_str(), F_OK) != 0) {
                if (errno != ENOENT && errno != ENOTDIR)
                    return 0;
                if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
                    return 0;
            }
        }
        prefix.push_back(path[i]);
    }
    return 1;
}

char *_strupr(char *text)
{
    if (text) {
        for (char *p = text; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return text;
}

char *_strlwr(char *text)
{
    if (text) {
        for (char *p = text; *p; ++p)
            *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return text;
}

int _stricmp(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

char *_strrev(char *text)
{
    static char empty[1] = {0};
    if (!text)
        return empty;
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n / 2; ++i) {
        const char c = text[i];
        text[i] = text[n - 1 - i];
        text[n - 1 - i] = c;
    }
    return text;
}

char *itoa(int value, char *buffer, int base)
{
    if (!buffer)
        return buffer;
    if (base < 2 || base > 36) {
        buffer[0] = 0;
        return buffer;
    }
    // Negative values get a sign and their magnitude's digits.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[33];
    int n = 0;
    do {
        const unsigned d = magnitude % static_cast<unsigned>(base);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude);
    char *out = buffer;
    if (value < 0)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out = 0;
    return buffer;
}

namespace {

enum : unsigned {
    kRdtsc = 1,
    kMmx = 2,
    kMmxExt = 4,
    k3DNow = 16,
    k3DNowExt = 32,
    kSse = 64,
    kSse2 = 128,
};

unsigned ComputeCpuFlags()
{
    unsigned flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        if (d & (1u << 4))
            flags |= kRdtsc;
        if (d & (1u << 23))
            flags |= kMmx;
        if (d & (1u << 25))
            flags |= kSse;
        if (d & (1u << 26))
            flags |= kSse2;
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
        if (d & (1u << 22))
            flags |= kMmxExt;
        if (d & (1u << 31))
            flags |= k3DNow;
        if (d & (1u << 30))
            flags |= k3DNowExt;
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

int CPU_HasRDTSC() { return (CpuFlags() & kRdtsc) ? 1 : 0; }
int CPU_HasMMX() { return (CpuFlags() & kMmx) ? 1 : 0; }
int CPU_HasMMXExt() { return (CpuFlags() & kMmxExt) ? 1 : 0; }
int CPU_Has3DNow() { return (CpuFlags() & k3DNow) ? 1 : 0; }
int CPU_Has3DNowExt() { return (CpuFlags() & k3DNowExt) ? 1 : 0; }
int CPU_HasSSE() { return (CpuFlags() & kSse) ? 1 : 0; }
int CPU_HasSSE2() { return (CpuFlags() & kSse2) ? 1 : 0; }
int CPU_HasAltiVec() { return 0; }

void DebugLog(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

} // namespace framedeck
