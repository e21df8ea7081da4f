#pragma once
// The running playbacks or downloads of the library, found by handle under a
// lock. A lookup hands out a reference, so a session found stays whole while
// the caller uses it, even when it is stopped meanwhile. A session has a
// `handle` and a `device`.
//
// A session taken out for its stop stays known as leaving until its stopper
// calls Left(), so that a second stop of the same handle (the caller's, while
// a logout or a lost connection stops it) can wait for the first one: once
// either returns, no callback of the session runs.

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
    // Removes the session for its stop: no later lookup finds it, and it is
    // leaving until Left().
    Ref Take(long handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if ((*it)->handle == handle) {
                Ref s = *it;
                m_sessions.erase(it);
                m_leaving.push_back(s);
                return s;
            }
        }
        return nullptr;
    }
    // Takes every session of the device (null: every session) as Take does.
    std::list<Ref> TakeOfDevice(const CDvrDevice *device)
    {
        std::list<Ref> taken;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (!device || (*it)->device == device) {
                taken.push_back(*it);
                m_leaving.push_back(*it);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }
    // The stop of a taken session has ended.
    void Left(const Ref &session)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_leaving.remove(session);
        }
        m_left.notify_all();
    }
    // The stop of a taken session: stop(session), then Left().
    template <class Stop>
    void StopTaken(const Ref &session, Stop stop)
    {
        stop(session);
        Left(session);
    }
    // Takes the session of the handle, when it is still listed, and stops it.
    template <class Stop>
    void StopHandle(long handle, Stop stop)
    {
        if (Ref s = Take(handle))
            StopTaken(s, stop);
    }
    // Takes every session of the device (null: every session) and stops each.
    template <class Stop>
    void StopOfDevice(const CDvrDevice *device, Stop stop)
    {
        for (const Ref &s : TakeOfDevice(device))
            StopTaken(s, stop);
    }
    // Waits while another caller stops the session of the handle; true when
    // one was leaving. inside(session) tells that the calling thread runs a
    // callback of the session, which that stop waits for: then nothing is
    // waited for.
    template <class Inside>
    bool AwaitLeaving(long handle, Inside inside)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto leaving = [&]() -> Ref {
            const auto it = std::find_if(m_leaving.begin(), m_leaving.end(),
                                         [handle](const Ref &s) { return s->handle == handle; });
            return it == m_leaving.end() ? nullptr : *it;
        };
        const Ref s = leaving();
        if (!s)
            return false;
        if (!inside(*s))
            m_left.wait(lock, [&] { return std::find(m_leaving.begin(), m_leaving.end(), s) == m_leaving.end(); });
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_left;
    std::list<Ref> m_sessions;
    std::list<Ref> m_leaving;
    std::atomic<long> m_nextHandle{1};
};
