#pragma once
// Threads and waits for the tests: a thread that is joined however the scope
// is left (an ASSERT while a std::thread is joinable ends the whole program),
// and a wait for a condition with a deadline.

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

class ScopedThread {
public:
    template <class Body>
    explicit ScopedThread(Body &&body) : m_thread(std::forward<Body>(body))
    {
    }
    ~ScopedThread() { Join(); }
    ScopedThread(const ScopedThread &) = delete;
    ScopedThread &operator=(const ScopedThread &) = delete;

    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// True once condition holds; false when the deadline passed first.
inline bool WaitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
