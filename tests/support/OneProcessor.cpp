// With WD_TEST_ONE_PROCESSOR set, a test program allows itself one processor
// before anything of it starts, so that Qt sizes its thread pool as on a
// machine with one processor: one of those it was allowed, chosen by its
// process number, so that programs run side by side (ctest -j) spread. Built
// into every test program (wdtestsupport); a program it starts inherits it.
#include <cstdlib>

#include <sched.h>
#include <unistd.h>

namespace {

bool AllowOneProcessor()
{
    if (!std::getenv("WD_TEST_ONE_PROCESSOR"))
        return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    int pick = int(getpid() % CPU_COUNT(&allowed));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed) || pick-- > 0)
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }
    return false;
}

// Before main, on the only thread there is: the threads started later
// inherit it.
const bool g_testOneProcessor = AllowOneProcessor();

} // namespace
