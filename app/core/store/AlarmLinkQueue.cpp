/*
 * Hands alarm linkage orders between threads by id: Push stores an order under a fresh id, while
 * Pop and Clear detach entries under the mutex and move or free them after it is released.
 */
#include "AlarmLinkQueue.h"

#include <QDebug>

uint32_t CAlarmLinkQueue::Push(Alarm_Link_Info &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_orders.size() >= m_capacity) {
        qWarning() << "alarm linkage queue full: dropping the order of device" << info.devId;
        return 0;
    }
    // After id 4294967295 the increment wraps to 0, which is skipped, so the next id is 1.
    if (++m_lastId == 0) // 0 means refused
        ++m_lastId;
    const uint32_t id = m_lastId;
    info.id = id;
    Alarm_Link_Info entry;
    entry.id = id;
    entry.devId = info.devId;
    entry.channel = info.channel;
    entry.alarmType = info.alarmType;
    entry.linkage = std::move(info.linkage);
    m_orders.insert_or_assign(id, std::move(entry));
    return id;
}

int CAlarmLinkQueue::Pop(uint32_t id, Alarm_Link_Info &info)
{
    std::map<uint32_t, Alarm_Link_Info>::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        node = m_orders.extract(id);
    }
    if (node.empty())
        return -1;
    // Any linkage info held before is freed here, outside the lock.
    info = std::move(node.mapped());
    return 0;
}

void CAlarmLinkQueue::Clear()
{
    // The linkages are freed after the lock is let go.
    std::map<uint32_t, Alarm_Link_Info> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_orders);
    }
}
