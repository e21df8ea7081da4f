#pragma once

#include <functional>
#include <thread>
#include <vector>

// Stops and joins a test's worker threads when the scope ends, also when an
// ASSERT returns early: a std::thread destroyed while joinable would abort
// the whole test program. Declare it after the threads and the state they use.
class CJoinGuard
{
public:
    CJoinGuard(std::vector<std::thread> &threads, std::function<void()> stop = {})
        : m_threads(threads), m_stop(std::move(stop))
    {
    }
    ~CJoinGuard() { JoinAll(); }
    CJoinGuard(const CJoinGuard &) = delete;
    CJoinGuard &operator=(const CJoinGuard &) = delete;

    // Asks the threads to stop and joins them; call before asserting on what
    // they did.
    void JoinAll()
    {
        if (m_stop)
            m_stop();
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    std::vector<std::thread> &m_threads;
    std::function<void()> m_stop;
};
