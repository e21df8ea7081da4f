// ThreadSanitizer's clone handling (clang 14) runs its fork bookkeeping on the
// parent's own thread state in the child of a clone that shares the parent's
// memory (CLONE_VM with CLONE_VFORK, as QProcess starts a program), and the
// parent then stops in the tool's own check. Such a child runs only the few
// calls before exec, with the parent suspended: that clone goes past the tool,
// every other goes through it. Built into the test programs of a
// -DWD_SANITIZE=thread build only.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int __interceptor_clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
    __attribute__((weak));

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) noexcept
{
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    if ((flags & CLONE_VM) || !__interceptor_clone) {
        using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
        static const Clone real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        return real(fn, stack, flags, arg, parentTid, tls, childTid);
    }
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
