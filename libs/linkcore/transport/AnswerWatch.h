#pragma once
// What a device owes on one connection, for the bound that drops a device
// which stops reading or answering: the requests whose callers wait for an
// answer, and the ones given up on since the device last sent anything. A
// device that takes requests in (its system acknowledges them) but never
// answers is told from a live one only by this: a full socket buffer never
// comes, as requests are small. Keep-alives want no answer and are not
// counted. Thread-safe; times are LinkNowMs().

#include <cstdint>
#include <map>
#include <mutex>

class CAnswerWatch {
public:
    // A request the device must answer counts from countFrom (when it went
    // out, or later for a caller that gives the device longer than the
    // bound); the token ends its caller's wait.
    uint64_t Begin(int64_t countFrom);
    // The caller stopped waiting: with the answer, or without it (the device
    // then owes it until it sends anything at all).
    void End(uint64_t token, bool answered);
    // Bytes came from the device.
    void Received(int64_t now);
    // How long the device has sent nothing while it owes an answer: from the
    // later of the oldest request it owes and its last byte. 0 when it owes none.
    int64_t Silent_ms(int64_t now) const;

private:
    mutable std::mutex m_mutex;
    std::map<uint64_t, int64_t> m_waits; // token -> when the request counts from
    uint64_t m_nextToken = 1;
    // From when the oldest request given up on without an answer counts; -1 for none.
    int64_t m_owedSince = -1;
    int64_t m_lastReceived = INT64_MIN;
};
