/*
 * Builds the event from a flag, a mutex and a condition variable. Setting raises the flag and
 * wakes waiters; a wait returns once it sees the flag. CreateEventEx must come first, and a closed
 * event can be created again.
 */
#include <mortar/OSEvent.h>

#include <chrono>

namespace KQ_LIB {

int CreateEventEx(COSEvent &event, int manualReset, int initialState)
{
    std::lock_guard<std::mutex> lock(event.m_mutex);
    if (event.m_created)
        return -1;
    event.m_created = true;
    event.m_manualReset = manualReset != 0;
    event.m_signalled = initialState != 0;
    return 0;
}

int SetEventEx(COSEvent &event)
{
    {
        std::lock_guard<std::mutex> lock(event.m_mutex);
        if (!event.m_created)
            return -1;
        // The flag does not count: two sets before a wait let one automatic-reset wait through,
        // not two.
        event.m_signalled = true;
    }
    if (event.m_manualReset)
        event.m_cond.notify_all();
    else
        event.m_cond.notify_one();
    return 0;
}

int ResetEventEx(COSEvent &event)
{
    std::lock_guard<std::mutex> lock(event.m_mutex);
    if (!event.m_created)
        return -1;
    event.m_signalled = false;
    return 0;
}

int CloseEventEx(COSEvent &event)
{
    std::lock_guard<std::mutex> lock(event.m_mutex);
    event.m_created = false;
    event.m_signalled = false;
    return 0;
}

int WaitForSingleObjectEx(COSEvent &event, unsigned long timeout_ms)
{
    std::unique_lock<std::mutex> lock(event.m_mutex);
    if (!event.m_created)
        return -1;
    auto ready = [&event] { return event.m_signalled; };
    // Handled apart because as a number of milliseconds kInfinite would run out after about 49.7
    // days.
    if (timeout_ms == kInfinite) {
        event.m_cond.wait(lock, ready);
    } else if (!event.m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return 1;
    }
    // Cleared under the lock the wait returned with, so no second waiter can take the same signal.
    if (!event.m_manualReset)
        event.m_signalled = false;
    return 0;
}

} // namespace KQ_LIB
