#pragma once
// What a device owes on its main connection, for the bound that drops a
// device which no longer answers: the requests whose callers wait for an
// answer or gave up on it, and the check the device is asked once a caller
// gave up. Only answers count: a device that answers stays online however
// little it sends, and bytes, keep-alives and stream frames prove nothing,
// as a hung device may go on sending them. Thread-safe; times are
// LinkNowMs().

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

class CAnswerWatch {
public:
    explicit CAnswerWatch(int bound_ms) : m_bound_ms(bound_ms) {}

    // A caller waits wait_ms from now for the answer to a request. The
    // request counts from now, or, for a wait longer than the bound, from so
    // much later that the device has the whole wait. The token ends the wait.
    uint64_t Begin(int64_t now, int wait_ms);
    // The answer was delivered to the caller that waits with that token, on
    // the thread that read it: it counts now, however late the caller's own
    // thread takes it. By the end of the caller's wait it is an answer; after
    // it, before the caller told its give-up, it is that request's late
    // answer (LateAnswer). Either way the caller's end of its wait then only
    // closes it: it counts nothing more and asks no check. To a caller that
    // gave up it is nothing here: its late answer is told by its id.
    void Delivered(uint64_t token, int64_t now);
    // The caller stopped waiting. Answered: an answer came. Given up: the
    // device still owes the request, counted as before, until it answers
    // the check, another caller or, late, this one. When no check is out,
    // the number of a new one (else 0): the device is to be asked now, with
    // a read that changes nothing, whether it still answers. One check is
    // out at a time.
    uint64_t End(uint64_t token, bool answered, int64_t now);
    // A check the device was asked and is no longer waited for, another
    // having taken its place, is remembered as given up on under the token
    // this gives, so that its late answer is told from one settled since
    // like a request's. It adds nothing to the silence: the check had ended
    // before another could be asked.
    uint64_t CheckGivenUp();
    // The late answer of the request or check with that token, whose caller
    // gave up and whose give-up is remembered. It settles that request and
    // every forgotten one: a device slower than the bound on every request
    // stays silent on each it was given up on and still remembered for the
    // bound, however many late answers it sends. The late answer of one
    // settled since (by another answer) settles nothing.
    void LateAnswer(uint64_t token);
    // The device's memory of give-ups is full and forgets the one of that
    // token, whose request is known by id (its kind and request id). It
    // stays owed, counted as before, and is kept by its id alone, until its
    // own late answer (ForgottenAnswer), an answer to another caller or the
    // check, or until the device has been silent on it for the bound (it is
    // dropped then anyway); so what is held stays bounded by what is given up
    // on within one bound. Told before the caller's give-up, it takes effect
    // with it.
    void Forget(uint64_t token, uint64_t id, int64_t now);
    // A reply that is none of the remembered give-ups' late answers: when it
    // answers a forgotten one, it settles every forgotten one (true); a reply
    // with an id never sent, already answered or settled settles nothing and
    // ends no check.
    bool ForgottenAnswer(uint64_t id);
    // The forgotten give-ups held by id.
    size_t ForgottenHeld() const { return m_forgottenHeld.load(); }
    // The check's own answer: an answer, and the end of that check. An
    // answer to an earlier check settles only what any answer settles.
    void CheckAnswered(uint64_t check, int64_t now);
    // What was made of the check. By default it is a read the device owes a
    // whole bound from when it was asked, whatever else it answers (it may
    // hang on that kind of request alone). AnyAnswerEndsCheck: a read the
    // device may never have answered, ended by any answer to what it was
    // asked, late ones and one that came since it was asked included. NothingAsked: no read was sent,
    // and no check is out; what was given up on is still owed.
    void AnyAnswerEndsCheck(uint64_t check);
    void NothingAsked(uint64_t check);
    // How long the device has answered nothing while it owes an answer: for
    // a request, forgotten ones included, from the later of when it counts
    // and the last answer that was not late; for the check, from when it was
    // asked. 0 when it owes none.
    int64_t Silent_ms(int64_t now) const;
    // The requests held one by one: waited for, or given up on and not
    // forgotten.
    size_t OwedRequests() const;
    // Silent for the bound or longer.
    bool Stalled(int64_t now) const { return Silent_ms(now) >= m_bound_ms; }

private:
    struct Owed {
        int64_t countsFrom;
        int64_t waitEnds; // when its caller's wait runs out
        bool givenUp;
        bool forgotten; // before the give-up
        uint64_t id;    // when forgotten
        bool check;     // a check given up on: counts towards no silence
    };
    // An answer in time, to a caller that waits or to the check.
    void AnswerLocked(int64_t now);
    // A late answer, its own request or check settled: it settles every
    // forgotten give-up and ends a check any answer ends.
    void LateAnswerLocked();
    void ForgetLocked(std::map<uint64_t, Owed>::iterator owed, int64_t now);
    void HoldForgottenLocked(uint64_t id, int64_t silentFrom, int64_t now);
    // Every forgotten give-up is settled.
    void SettleForgottenLocked();

    const int m_bound_ms;
    mutable std::mutex m_mutex;
    std::map<uint64_t, Owed> m_owed; // by token
    // The earliest count of the requests forgotten since the last answer,
    // INT64_MAX for none.
    int64_t m_forgottenFrom = INT64_MAX;
    // The forgotten give-ups by id, and by when the device has been silent
    // on each for the bound.
    std::unordered_map<uint64_t, std::multimap<int64_t, uint64_t>::iterator> m_forgotten;
    std::multimap<int64_t, uint64_t> m_forgottenUntil;
    std::atomic<size_t> m_forgottenHeld{0};
    uint64_t m_nextToken = 1;
    uint64_t m_check = 0; // the number of the check out, 0 for none
    uint64_t m_lastCheck = 0;
    int64_t m_checkSince = 0;
    bool m_anyAnswerEndsCheck = false;
    int64_t m_lastAnswer = INT64_MIN;
};
