#pragma once

#include "LogicMsg.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

// The requests sent to the logic engine, each kept under its sequence number
// until its answer takes it back, and the counter those numbers come from.
// Any thread; one mutex, held for one operation.
class CPendingRequests {
public:
    CPendingRequests() = default;
    CPendingRequests(const CPendingRequests &) = delete;
    CPendingRequests &operator=(const CPendingRequests &) = delete;

    // Writes a fresh sequence number into msg.seq and keeps a copy under it.
    void Push(Inner_Msg &msg);
    // Takes the request of that sequence number: 0; -1 with msg untouched.
    int Pop(uint32_t seq, Inner_Msg &msg);
    // A fresh number from the same counter, for ids that must never equal a
    // request's sequence number.
    uint32_t NewSeq();

private:
    std::mutex m_mutex;
    std::map<uint32_t, Inner_Msg> m_requests;
    std::atomic<uint32_t> m_seq{0};
};
