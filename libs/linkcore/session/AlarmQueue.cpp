/*
 * Holds alarm states between the thread that pushes them and the one that pops them, with one
 * record list per login handle. Push compares a new state with the waiting records and the last
 * known value of its key, then merges, drops or appends it. Pop takes the oldest record of the
 * next device in turn but keeps the device's entry, so repeats are still recognised after
 * delivery.
 */
#include "session/AlarmQueue.h"

#include <cstring>

namespace {

uint64_t AlarmStateKey(const char *state)
{
    uint64_t key;
    // The state is a plain byte buffer that need not be aligned, hence the copy. The key is only
    // compared and hashed, so its byte order does not matter.
    std::memcpy(&key, state, sizeof key);
    return key;
}

uint32_t AlarmStateValue(const char *state)
{
    uint32_t value;
    std::memcpy(&value, state + 8, sizeof value);
    return value;
}

} // namespace

bool CAlarmQueue::Push(long handle, const char *state)
{
    if (!state)
        return false;
    const uint64_t key = AlarmStateKey(state);
    const uint32_t value = AlarmStateValue(state);
    std::lock_guard<std::mutex> lock(m_mutex);
    Device &device = m_devices[handle];
    auto &pending = device.pending;

    // The latest waiting record of this channel and kind, and the one before.
    size_t latest = pending.size(), before = pending.size();
    // Runs from the newest record back, so the first match is the latest and the second the one
    // before; pending.size() means not found.
    for (size_t i = pending.size(); i-- > 0;) {
        if (AlarmStateKey(pending[i].data()) != key)
            continue;
        if (latest == pending.size()) {
            latest = i;
        } else {
            before = i;
            break;
        }
    }
    const bool hasLatest = latest < pending.size();
    auto known = device.lastValue.find(key);
    // The remembered value decides when there is one. Without it, as for a key beyond
    // kKeysPerDevice, only a waiting record can show a repeat.
    const bool repeat = known != device.lastValue.end()
                            ? known->second == value
                            : hasLatest && AlarmStateValue(pending[latest].data()) == value;
    if (repeat) {
        if (hasLatest)
            std::memcpy(pending[latest].data(), state, kStateSize);
        ++device.dropped.repeats;
        return false;
    }
    // With on and off waiting, a new on matches the first: off is erased and the first on takes
    // the new bytes. The index before stays valid because it is lower than the erased one.
    if (before < pending.size() && AlarmStateValue(pending[before].data()) == value) {
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(latest));
        std::memcpy(pending[before].data(), state, kStateSize);
        if (known != device.lastValue.end())
            known->second = value;
        ++device.dropped.flickers;
        return false;
    }
    // Checked after the merges, so a full queue still takes repeats and flickers. A dropped state
    // leaves lastValue alone, so sending it again is not taken for a repeat.
    if (pending.size() >= kPerDevice) {
        ++device.dropped.overflow;
        return false;
    }
    State record;
    std::memcpy(record.data(), state, kStateSize);
    pending.push_back(record);
    if (known != device.lastValue.end())
        known->second = value;
    else if (device.lastValue.size() < kKeysPerDevice)
        device.lastValue.emplace(key, value);
    return true;
}

bool CAlarmQueue::Pop(Record &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_devices.empty())
        return false;
    // Devices in turn: the first after the one served last that has a record.
    auto start = m_devices.upper_bound(m_lastServed);
    // With devices 3, 5 and 9 and 5 served last, the first pass looks at 9 and the second at 3 and
    // 5.
    for (int pass = 0; pass < 2; ++pass) {
        auto from = pass == 0 ? start : m_devices.begin();
        auto to = pass == 0 ? m_devices.end() : start;
        for (auto it = from; it != to; ++it) {
            if (it->second.pending.empty())
                continue;
            out.handle = it->first;
            std::memcpy(out.state, it->second.pending.front().data(), kStateSize);
            it->second.pending.pop_front();
            m_lastServed = it->first;
            return true;
        }
    }
    return false;
}

void CAlarmQueue::Clear(long handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_lastServed may still name the erased handle; upper_bound in Pop needs no such entry.
    m_devices.erase(handle);
}

void CAlarmQueue::ClearAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.clear();
}

size_t CAlarmQueue::Pending(long handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(handle);
    return it == m_devices.end() ? 0 : it->second.pending.size();
}

size_t CAlarmQueue::Pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t total = 0;
    for (const auto &entry : m_devices)
        total += entry.second.pending.size();
    return total;
}

CAlarmQueue::Drops CAlarmQueue::Dropped(long handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(handle);
    return it == m_devices.end() ? Drops{} : it->second.dropped;
}

std::vector<std::pair<long, CAlarmQueue::Drops>> CAlarmQueue::TakeNewDrops()
{
    std::vector<std::pair<long, Drops>> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_devices) {
        Device &device = entry.second;
        // The counts only grow, so equal totals mean that none of the three has changed.
        if (device.dropped.Total() == device.reported.Total())
            continue;
        Drops fresh;
        fresh.repeats = device.dropped.repeats - device.reported.repeats;
        fresh.flickers = device.dropped.flickers - device.reported.flickers;
        fresh.overflow = device.dropped.overflow - device.reported.overflow;
        device.reported = device.dropped;
        out.emplace_back(entry.first, fresh);
    }
    return out;
}
