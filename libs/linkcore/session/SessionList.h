#pragma once
// The running playbacks or downloads of the library, found by handle under a
// lock. A lookup hands out a reference, so a session found stays whole while
// the caller uses it, even when it is stopped meanwhile. A session has a
// `handle` and a `device`.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

class CDvrDevice;

template <class Session>
class CSessionList {
public:
    using Ref = std::shared_ptr<Session>;

    // Handles are never reused.
    long NextHandle() { return m_nextHandle.fetch_add(1); }

    void Add(const Ref &session)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions.push_back(session);
    }
    Ref Find(long handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Ref &s : m_sessions)
            if (s->handle == handle)
                return s;
        return nullptr;
    }
    // Removes the session: no later lookup finds it.
    Ref Take(long handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if ((*it)->handle == handle) {
                Ref s = *it;
                m_sessions.erase(it);
                return s;
            }
        }
        return nullptr;
    }
    // Removes every session of the device (null: every session).
    std::list<Ref> TakeOfDevice(const CDvrDevice *device)
    {
        std::list<Ref> taken;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (!device || (*it)->device == device) {
                taken.push_back(*it);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

private:
    std::mutex m_mutex;
    std::list<Ref> m_sessions;
    std::atomic<long> m_nextHandle{1};
};
