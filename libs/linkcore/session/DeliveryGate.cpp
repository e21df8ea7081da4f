/*
 * Keeps a list of the threads now delivering, under one mutex, and lets a closer sleep until that
 * list holds nobody but itself. Setting closed and adding to the list happen under the same lock,
 * so a delivery is either refused or waited for.
 */
#include "session/DeliveryGate.h"

#include <algorithm>

bool CDeliveryGate::Enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return false;
    m_inside.push_back(std::this_thread::get_id());
    return true;
}

void CDeliveryGate::Leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find(m_inside.begin(), m_inside.end(), std::this_thread::get_id());
    if (it != m_inside.end())
        m_inside.erase(it);
    m_changed.notify_all();
}

void CDeliveryGate::Close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
    WaitLocked(lock);
}

void CDeliveryGate::WaitForOthers()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitLocked(lock);
}

bool CDeliveryGate::Closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

bool CDeliveryGate::WaitForClose(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, wait, [this] { return m_closed; });
}

// The caller's own entries are passed over: a callback that closes its gate would otherwise wait
// for itself forever.
void CDeliveryGate::WaitLocked(std::unique_lock<std::mutex> &lock)
{
    const std::thread::id self = std::this_thread::get_id();
    m_changed.wait(lock, [&] {
        return std::all_of(m_inside.begin(), m_inside.end(), [self](std::thread::id t) { return t == self; });
    });
}
