#pragma once
// The alarm states waiting for the message callback, kept per device and
// bounded: a device that reports faster than the callback takes its states
// holds at most kPerDevice records (about 60 bytes each, plus one remembered
// state per channel and kind, at most kKeysPerDevice of them).
//
// A state is identified by its first two words (channel, kind) and its value
// by the third. What an operator could not see anyway is merged:
// - a repeat of the last state queued or delivered for its channel and kind
//   (the waiting record, if any, takes the newer bytes);
// - a flicker: a state that returns its channel and kind to the value of the
//   record before the latest waiting one cancels that latest one (on, off, on
//   while the first on still waits ends as one on, with the newest bytes).
// So a device waits with at most two records per channel and kind; only one
// reporting more than kPerDevice / 2 of them at once loses new records.
// Thread-safe.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

class CAlarmQueue {
public:
    static constexpr int kStateSize = 44;
    static constexpr size_t kPerDevice = 512;
    static constexpr size_t kKeysPerDevice = 512;

    struct Record {
        long handle = 0;
        char state[kStateSize] = {};
    };
    // States that were not queued as records of their own.
    struct Drops {
        uint64_t repeats = 0;  // merged into a state already queued or delivered
        uint64_t flickers = 0; // pairs of states cancelled by a flicker
        uint64_t overflow = 0; // new records dropped, the device's queue full
        uint64_t Total() const { return repeats + flickers + overflow; }
    };

    // Takes a 44-byte state. True when it became a new waiting record.
    bool Push(long handle, const char *state);
    // The next waiting record, taking devices in turn. False when none waits.
    bool Pop(Record &out);
    // Forgets a device: its records, its remembered states and its counts.
    void Clear(long handle);
    void ClearAll();

    size_t Pending(long handle) const;
    size_t Pending() const;
    // Since the device's first state (or its last Clear).
    Drops Dropped(long handle) const;
    // The drops since the previous call, for each device that had any.
    std::vector<std::pair<long, Drops>> TakeNewDrops();

private:
    using State = std::array<char, kStateSize>;
    struct Device {
        std::deque<State> pending;
        // The last value queued or delivered for each (channel, kind).
        std::unordered_map<uint64_t, uint32_t> lastValue;
        Drops dropped;
        Drops reported;
    };

    mutable std::mutex m_mutex;
    std::map<long, Device> m_devices;
    long m_lastServed = 0;
};
