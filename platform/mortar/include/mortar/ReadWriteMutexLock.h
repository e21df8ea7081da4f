/*
 * Takes the shared or exclusive side of the mutex as chosen at construction, at once or at a later
 * Lock. m_held makes repeated Lock or Unlock calls harmless, but it is a plain flag, so one thread
 * should use the object.
 */
#pragma once
// Scoped hold of a CReadWriteMutex; the destructor releases a hold still taken.

#include <mortar/ReadWriteMutex.h>

namespace KQ_LIB {

class CReadWriteMutexLock {
public:
    CReadWriteMutexLock(CReadWriteMutex &mutex, bool write, bool lockNow = true)
        : m_mutex(mutex), m_write(write)
    {
        if (lockNow)
            Lock();
    }
    ~CReadWriteMutexLock() { Unlock(); }
    CReadWriteMutexLock(const CReadWriteMutexLock &) = delete;
    CReadWriteMutexLock &operator=(const CReadWriteMutexLock &) = delete;

    void Lock()
    {
        if (m_held)
            return;
        if (m_write)
            m_mutex.Write();
        else
            m_mutex.Read();
        m_held = true;
    }
    void Unlock()
    {
        if (!m_held)
            return;
        if (m_write)
            m_mutex.UnWrite();
        else
            m_mutex.UnRead();
        m_held = false;
    }

private:
    // Only a reference: the mutex must outlive this object.
    CReadWriteMutex &m_mutex;
    bool m_write;
    bool m_held = false;
};

} // namespace KQ_LIB
