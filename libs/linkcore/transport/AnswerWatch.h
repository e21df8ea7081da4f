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

class CAnswerWatch {
public:
    explicit CAnswerWatch(int bound_ms) : m_bound_ms(bound_ms) {}

    // A caller waits wait_ms from now for the answer to a request. The
    // request counts from now, or, for a wait longer than the bound, from so
    // much later that the device has the whole wait. The token ends the wait.
    uint64_t Begin(int64_t now, int wait_ms);
    // The caller stopped waiting, with the answer or without it. When the
    // caller gave up and no question is out, the number of a new question
    // (else 0): the device is to be asked now, with a read that changes
    // nothing, whether it still answers. The question is owed a whole bound
    // from now, whatever else the device answers meanwhile (it may hang on
    // that kind of request alone), and one at a time: while it is out, a
    // give-up asks nothing. Once it is answered, what the device left
    // unanswered is forgiven.
    uint64_t End(uint64_t token, bool answered, int64_t now);
    // The device answered that question; an answer to an earlier one settles
    // nothing.
    void QuestionAnswered(uint64_t question, int64_t now);
    // Nothing could be asked for that question: any answer settles it, one
    // that came since it was asked included.
    void NothingAsked(uint64_t question);
    // How long the device has answered nothing while it owes an answer: for
    // a request, from the later of when it counts and the last answer; for
    // the question, from when it was asked. 0 when it owes none.
    int64_t Silent_ms(int64_t now) const;
    // Silent for the bound or longer.
    bool Stalled(int64_t now) const { return Silent_ms(now) >= m_bound_ms; }

private:
    const int m_bound_ms;
    mutable std::mutex m_mutex;
    std::map<uint64_t, int64_t> m_waits; // token -> when the request counts from
    uint64_t m_nextToken = 1;
    uint64_t m_question = 0; // the number of the question out, 0 for none
    uint64_t m_lastQuestion = 0;
    int64_t m_questionSince = 0;
    bool m_anyAnswerSettles = false; // nothing was asked for the question out
    int64_t m_lastAnswer = INT64_MIN;
};
