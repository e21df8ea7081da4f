/*
 * Passes application messages between threads in push order, up to a fixed capacity. Push keys
 * each message by a growing 64-bit order and returns its low 32 bits as the id. PopFront and
 * WaitFront take the oldest entry, Pop the one an id names; each detaches a node under the mutex
 * and copies the message out afterwards.
 */
#include "AppMsgQueue.h"

#include <QDebug>
#include <chrono>

namespace {

constexpr uint64_t kIdSpan = uint64_t(1) << 32;

} // namespace

CAppMsgQueue::CAppMsgQueue(size_t capacity) : m_capacity(capacity) { }

uint32_t CAppMsgQueue::Push(const Inner_Msg &msg)
{
    // The entry is made and filled before the lock; the id is taken under
    // it, so ids follow the order of pushing and the queue hands records out
    // in that order.
    Entries staging;
    // The map node is allocated here under placeholder key 0, so the insert under the lock only
    // links it in.
    auto node = staging.extract(staging.emplace(0, msg).first);
    uint64_t order;
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() >= m_capacity) {
            // Only the first refusal of a full spell is logged; the next accepted push rearms the
            // warning.
            if (!m_dropping)
                qWarning() << "application message queue full: dropping messages of type" << msg.type;
            m_dropping = true;
            return 0;
        }
        m_dropping = false;
        order = ++m_order;
        node.key() = order;
        wasEmpty = m_entries.empty();
        m_entries.insert(m_entries.end(), std::move(node));
    }
    // A waiter waits only on an empty queue.
    if (wasEmpty)
        m_pushed.notify_one();
    return static_cast<uint32_t>(order);
}

int CAppMsgQueue::Take(Entries::node_type &node, Inner_Msg &msg)
{
    if (node.empty())
        return -1;
    msg = node.mapped();
    return 0;
}

int CAppMsgQueue::PopFront(Inner_Msg &msg)
{
    Entries::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_entries.empty())
            node = m_entries.extract(m_entries.begin());
    }
    return Take(node, msg);
}

int CAppMsgQueue::WaitFront(Inner_Msg &msg, int timeout_ms)
{
    Entries::node_type node;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only wakes counted after this point end the wait; an earlier WakeWaiters call has no
        // effect on it.
        const uint64_t wakes = m_wakes;
        m_pushed.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                          [&] { return !m_entries.empty() || m_wakes != wakes; });
        if (!m_entries.empty())
            node = m_entries.extract(m_entries.begin());
    }
    return Take(node, msg);
}

void CAppMsgQueue::WakeWaiters()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_wakes;
    }
    m_pushed.notify_all();
}

int CAppMsgQueue::Pop(uint32_t id, Inner_Msg &msg)
{
    Entries::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The latest order number whose low 32 bits are id.
        uint64_t order = (m_order & ~(kIdSpan - 1)) | id;
        // With m_order 0x100000005, id 5 gives 0x100000005 directly; id 0xFFFFFFFF gives
        // 0x1FFFFFFFF, not yet issued, so one span comes off, leaving 0xFFFFFFFF.
        if (order > m_order) {
            if (order < kIdSpan)
                return -1;
            order -= kIdSpan;
        }
        node = m_entries.extract(order);
    }
    return Take(node, msg);
}

size_t CAppMsgQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}
