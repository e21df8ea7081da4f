/*
 * Keeps one process-wide mutex, made thread-safely on the first call.
 */
#include "LocalTimeLock.h"

std::mutex &LocalTimeMutex()
{
    static std::mutex mutex;
    return mutex;
}
