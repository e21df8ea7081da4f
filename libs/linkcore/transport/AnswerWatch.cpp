/*
 * Keeps account of the answers a device owes and derives from it how long the device has been
 * silent. Begin enters a request in m_owed; Delivered or End settles it, or End marks it given up
 * and may hand out a check number. An answer in time clears all give-ups and moves m_lastAnswer,
 * while a late one clears just the forgotten ones. Forget moves an entry to the tables kept by id,
 * where ForgottenAnswer looks. Methods here without the Locked suffix take m_mutex; those with it
 * expect it held.
 */
#include "transport/AnswerWatch.h"

#include <algorithm>

uint64_t CAnswerWatch::Begin(int64_t now, int wait_ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t token = m_nextToken++;
    // With a bound of 30000, a wait of 45000 begun at 1000 counts from 16000 and ends at 46000,
    // just when the bound is reached. A wait of 5000 counts from 1000 at once. A negative wait is
    // taken as 0.
    m_owed.emplace(token, Owed{now + std::max(0, wait_ms - m_bound_ms), now + std::max(0, wait_ms), false, false, 0,
                               false});
    return token;
}

void CAnswerWatch::Delivered(uint64_t token, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto owed = m_owed.find(token);
    if (owed == m_owed.end() || owed->second.givenUp || owed->second.check)
        return;
    const bool inTime = now <= owed->second.waitEnds;
    m_owed.erase(owed);
    if (inTime)
        AnswerLocked(now);
    else
        LateAnswerLocked();
}

uint64_t CAnswerWatch::CheckGivenUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t token = m_nextToken++;
    // Entered as given up, so the next answer in time sweeps it out with the others; the check
    // flag keeps its placeholder times out of Silent_ms.
    m_owed.emplace(token, Owed{INT64_MAX, INT64_MAX, true, false, 0, true});
    return token;
}

uint64_t CAnswerWatch::End(uint64_t token, bool answered, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto owed = m_owed.find(token);
    if (owed == m_owed.end() || owed->second.givenUp || owed->second.check)
        return 0;
    if (answered) {
        // Erased by hand, since AnswerLocked removes only entries that were given up.
        m_owed.erase(owed);
        AnswerLocked(now);
        return 0;
    }
    owed->second.givenUp = true;
    if (owed->second.forgotten)
        ForgetLocked(owed, now);
    if (m_check != 0)
        return 0;
    // Numbers are not reused, so a late call with an old check's number cannot end a newer check.
    m_check = ++m_lastCheck;
    m_checkSince = now;
    m_anyAnswerEndsCheck = false;
    return m_check;
}

void CAnswerWatch::AnswerLocked(int64_t now)
{
    // Calls may come in with their times out of order; the last answer never moves back.
    m_lastAnswer = std::max(m_lastAnswer, now);
    for (auto it = m_owed.begin(); it != m_owed.end();)
        it = it->second.givenUp ? m_owed.erase(it) : std::next(it);
    SettleForgottenLocked();
    if (m_anyAnswerEndsCheck)
        m_check = 0;
}

void CAnswerWatch::SettleForgottenLocked()
{
    // m_forgotten holds iterators into m_forgottenUntil, so the two must be emptied together.
    m_forgottenFrom = INT64_MAX;
    m_forgotten.clear();
    m_forgottenUntil.clear();
    m_forgottenHeld.store(0);
}

void CAnswerWatch::LateAnswer(uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One still waited for was given up on in the same moment: answered all
    // the same. One settled since by another answer settles nothing more.
    if (m_owed.erase(token) == 0)
        return;
    LateAnswerLocked();
}

// Leaves m_lastAnswer and the give-ups still in m_owed untouched, so the silence on those keeps
// growing.
void CAnswerWatch::LateAnswerLocked()
{
    SettleForgottenLocked();
    if (m_anyAnswerEndsCheck)
        m_check = 0;
}

bool CAnswerWatch::ForgottenAnswer(uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_forgotten.find(id) == m_forgotten.end())
        return false;
    LateAnswerLocked();
    return true;
}

void CAnswerWatch::Forget(uint64_t token, uint64_t id, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto owed = m_owed.find(token);
    // Settled already.
    if (owed == m_owed.end())
        return;
    owed->second.id = id;
    if (owed->second.givenUp)
        ForgetLocked(owed, now);
    else
        owed->second.forgotten = true;
}

void CAnswerWatch::ForgetLocked(std::map<uint64_t, Owed>::iterator owed, int64_t now)
{
    const Owed forgotten = owed->second;
    m_owed.erase(owed);
    // A check given up on: owed as the check, known by its id from now.
    if (forgotten.check) {
        // Held by id for one bound from now, but kept out of m_forgottenFrom so that it adds no
        // silence.
        HoldForgottenLocked(forgotten.id, now, now);
        return;
    }
    // Kept apart from the ids: when an id expires, the silence on its request still counts until
    // an answer settles it.
    m_forgottenFrom = std::min(m_forgottenFrom, forgotten.countsFrom);
    // Counting from 1000 with the last answer at 5000 and a bound of 30000, the id is held until
    // 35000.
    HoldForgottenLocked(forgotten.id, std::max(forgotten.countsFrom, m_lastAnswer), now);
}

void CAnswerWatch::HoldForgottenLocked(uint64_t id, int64_t silentFrom, int64_t now)
{
    // Past the bound the device is dropped for its silence on them anyway:
    // their ids are no longer needed to tell a late answer.
    while (!m_forgottenUntil.empty() && m_forgottenUntil.begin()->first <= now) {
        // This erase reads the id out of the m_forgottenUntil entry, so that entry has to go
        // second.
        m_forgotten.erase(m_forgottenUntil.begin()->second);
        m_forgottenUntil.erase(m_forgottenUntil.begin());
    }
    // The same id again after the counter wrapped: the newer request.
    const auto same = m_forgotten.find(id);
    if (same != m_forgotten.end()) {
        m_forgottenUntil.erase(same->second);
        m_forgotten.erase(same);
    }
    // Tested by subtraction because the sum itself could overflow.
    const int64_t until = silentFrom > INT64_MAX - m_bound_ms ? INT64_MAX : silentFrom + m_bound_ms;
    m_forgotten.emplace(id, m_forgottenUntil.emplace(until, id));
    m_forgottenHeld.store(m_forgotten.size());
}

void CAnswerWatch::CheckAnswered(uint64_t check, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AnswerLocked(now);
    if (check != 0 && check == m_check)
        m_check = 0;
}

void CAnswerWatch::AnyAnswerEndsCheck(uint64_t check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (check == 0 || check != m_check)
        return;
    m_anyAnswerEndsCheck = true;
    // An answer may have come between End and this call: for a check out since 1000 and an answer
    // at 1200, a call at 1300 ends the check at once.
    if (m_lastAnswer >= m_checkSince)
        m_check = 0;
}

void CAnswerWatch::NothingAsked(uint64_t check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (check != 0 && check == m_check)
        m_check = 0;
}

int64_t CAnswerWatch::Silent_ms(int64_t now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t silent = 0;
    int64_t oldest = m_forgottenFrom;
    for (const auto &owed : m_owed)
        if (!owed.second.check)
            oldest = std::min(oldest, owed.second.countsFrom);
    // Taking the later time also keeps the initial INT64_MIN of m_lastAnswer out of the
    // subtraction. Counting from 1000 with the last answer at 4000, the silence at 20000 is 16000;
    // a check out since 2000 raises it to 18000.
    if (oldest != INT64_MAX)
        silent = now - std::max(oldest, m_lastAnswer);
    if (m_check != 0)
        silent = std::max(silent, now - m_checkSince);
    // A request with a wait longer than the bound may count from a time still ahead, which gives a
    // negative difference.
    return std::max<int64_t>(0, silent);
}

size_t CAnswerWatch::OwedRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_owed.begin(), m_owed.end(), [](const auto &owed) { return !owed.second.check; }));
}
