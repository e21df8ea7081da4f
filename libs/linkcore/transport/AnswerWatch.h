#pragma once
// What a device owes on its main connection, for the bound that drops a
// device which no longer answers: the requests whose callers wait for an
// answer, and the question the device is asked once a caller gave up on
// one. Only answers count: a device that answers stays online however
// little it sends, and bytes, keep-alives and stream frames prove nothing,
// as a hung device may go on sending them. Thread-safe; times are
// LinkNowMs().

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

class CAnswerWatch {
public:
    explicit CAnswerWatch(int bound_ms) : m_bound_ms(bound_ms) {}

    // A caller waits wait_ms from now for the answer to a request. The
    // request counts from now, or, for a wait longer than the bound, from so
    // much later that the device has the whole wait. The token ends the wait.
    uint64_t Begin(int64_t now, int wait_ms);
    // The caller stopped waiting, with the answer or without it. An answer
    // also settles the question. True when the caller gave up and no
    // question is out: the device is to be asked now, with a request that
    // changes nothing, whether it still answers; the question counts from
    // now, and what the device left unanswered is forgiven once it answers.
    bool End(uint64_t token, bool answered, int64_t now);
    // The device answered the question.
    void QuestionAnswered(int64_t now);
    // How long the device has answered nothing while it owes an answer: from
    // the later of the oldest request or question it owes and its last
    // answer. 0 when it owes none.
    int64_t Silent_ms(int64_t now) const;
    // Silent for the bound or longer.
    bool Stalled(int64_t now) const { return Silent_ms(now) >= m_bound_ms; }

private:
    const int m_bound_ms;
    mutable std::mutex m_mutex;
    std::map<uint64_t, int64_t> m_waits; // token -> when the request counts from
    uint64_t m_nextToken = 1;
    std::optional<int64_t> m_questionSince; // when the question out was asked
    int64_t m_lastAnswer = INT64_MIN;
};
