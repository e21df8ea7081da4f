#pragma once
// Readers share, a writer is exclusive.

#include <shared_mutex>

namespace KQ_LIB {

class CReadWriteMutex {
public:
    void Read() { m_mutex.lock_shared(); }
    void UnRead() { m_mutex.unlock_shared(); }
    void Write() { m_mutex.lock(); }
    void UnWrite() { m_mutex.unlock(); }

private:
    std::shared_mutex m_mutex;
};

} // namespace KQ_LIB
