#pragma once
// Lets threads deliver to a host callback until the gate is closed, and lets
// a closer wait for deliveries running on other threads. A close made from
// inside a delivery does not wait for that delivery, which then must check
// Closed() before every further callback.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CDeliveryGate {
public:
    // False once closed; else the caller delivers and then calls Leave().
    bool Enter();
    void Leave();
    // No delivery starts afterwards; waits for those on other threads.
    void Close();
    // Waits for deliveries on other threads that are running now.
    void WaitForOthers();
    bool Closed() const;
    // Waits up to wait for the gate to close; true once it is closed.
    bool WaitForClose(std::chrono::milliseconds wait);

private:
    void WaitLocked(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // a delivery left, or the gate closed
    bool m_closed = false;
    std::vector<std::thread::id> m_inside; // one entry per delivery running
};
