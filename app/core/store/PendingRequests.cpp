/*
 * Hands out sequence numbers and stores a copy of each request under its number until Pop removes
 * it.
 */
#include "PendingRequests.h"

void CPendingRequests::Push(Inner_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    msg.seq = NewSeq();
    m_requests.insert_or_assign(msg.seq, msg);
}

int CPendingRequests::Pop(uint32_t seq, Inner_Msg &msg)
{
    std::map<uint32_t, Inner_Msg>::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the unlinking needs the mutex; the message is copied out after it is released.
        node = m_requests.extract(seq);
    }
    if (node.empty())
        return -1;
    msg = node.mapped();
    return 0;
}

uint32_t CPendingRequests::NewSeq()
{
    // fetch_add returns the old value, so the first number is 1.
    return m_seq.fetch_add(1, std::memory_order_relaxed) + 1;
}
