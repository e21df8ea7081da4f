#pragma once

#include "LogicMsg.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// The application message queue: answers and notifications of the logic
// engine on their way to the message thread. Any thread may push and take;
// one mutex, held for one operation. Records are taken in the order they
// were pushed, also across threads.
//
// The devices feed it, so it holds at most a fixed number of records: a push
// beyond that is dropped (and logged once until the queue has room again).
class CAppMsgQueue {
public:
    // Far more than any burst while the message thread is busy (records are
    // 600 bytes: about 40 MiB when full); it keeps a stalled message thread
    // from letting the devices take all memory.
    static constexpr size_t kDefaultCapacity = size_t(1) << 16;

    explicit CAppMsgQueue(size_t capacity = kDefaultCapacity);
    CAppMsgQueue(const CAppMsgQueue &) = delete;
    CAppMsgQueue &operator=(const CAppMsgQueue &) = delete;

    // Queues a copy of msg; returns its id, or 0 when the queue is full and
    // the record was dropped.
    uint32_t Push(const Inner_Msg &msg);
    // Takes the oldest record into msg: 0; -1 with msg untouched when empty.
    int PopFront(Inner_Msg &msg);
    // As PopFront, waiting up to timeout_ms for a record when the queue is
    // empty; a push wakes the wait at once, and so does WakeWaiters (then -1).
    int WaitFront(Inner_Msg &msg, int timeout_ms);
    // Ends every wait of WaitFront now (a thread being stopped).
    void WakeWaiters();
    // Takes the record of that id: 0; -1 with msg untouched when none.
    int Pop(uint32_t id, Inner_Msg &msg);
    size_t Size() const;

private:
    // Entries are kept by a 64-bit order number whose low 32 bits are the id,
    // so the order survives the id's wrap.
    using Entries = std::map<uint64_t, Inner_Msg>;
    static int Take(Entries::node_type &node, Inner_Msg &msg);

    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    Entries m_entries;
    uint64_t m_order = 0;
    uint64_t m_wakes = 0;
    bool m_dropping = false;
};
