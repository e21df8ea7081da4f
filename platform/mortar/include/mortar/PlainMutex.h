#pragma once
// A plain, non-recursive mutex.

#include <mutex>

namespace KQ_LIB {

class PlainMutex {
public:
    void Lock() { m_mutex.lock(); }
    void UnLock() { m_mutex.unlock(); }
    // For std::lock_guard and friends.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

} // namespace KQ_LIB
