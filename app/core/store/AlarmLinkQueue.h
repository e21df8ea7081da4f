#pragma once

#include "XMLAlarmType.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// One alarm linkage order, from the alarm handle's thread to the message
// thread. Moved, not copied: it owns its linkage.
struct Alarm_Link_Info {
    uint32_t id = 0; // queue id
    int64_t devId = 0;
    int32_t channel = 0;                   // channel or alarm input
    int32_t alarmType = 0;                 // 0 alarm input, 1 motion, 2 video masking, 3 video loss
    std::unique_ptr<XMLAlarmType> linkage; // the linkage settings of that source and type
};

// The alarm linkage orders waiting for the message thread, by id. Any thread;
// one mutex, held for one operation. Alarms from the devices feed it, so it
// holds at most a fixed number of orders: a push beyond that is refused.
class CAlarmLinkQueue {
public:
    // Far more than the alarm panes can show before the message thread takes
    // the orders out.
    static constexpr size_t kDefaultCapacity = 4096;

    explicit CAlarmLinkQueue(size_t capacity = kDefaultCapacity) : m_capacity(capacity) { }
    CAlarmLinkQueue(const CAlarmLinkQueue &) = delete;
    CAlarmLinkQueue &operator=(const CAlarmLinkQueue &) = delete;

    // Writes a fresh id into info.id and queues the order, taking over its
    // linkage (info.linkage is empty afterwards). Returns the id; 0 when the
    // queue is full (info, linkage included, is left as it was).
    uint32_t Push(Alarm_Link_Info &info);
    // Moves the order of that id into info (its linkage now belongs to the
    // caller): 0; -1 with info untouched when none.
    int Pop(uint32_t id, Alarm_Link_Info &info);
    // Drops every queued order with its linkage.
    void Clear();

private:
    const size_t m_capacity;
    std::mutex m_mutex;
    std::map<uint32_t, Alarm_Link_Info> m_orders;
    uint32_t m_lastId = 0;
};
