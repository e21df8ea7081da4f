#include "transport/AnswerWatch.h"

#include <algorithm>

uint64_t CAnswerWatch::Begin(int64_t now, int wait_ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t token = m_nextToken++;
    m_waits.emplace(token, now + std::max(0, wait_ms - m_bound_ms));
    return token;
}

bool CAnswerWatch::End(uint64_t token, bool answered, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto wait = m_waits.find(token);
    if (wait == m_waits.end())
        return false;
    m_waits.erase(wait);
    if (answered) {
        // The device answers now: that tells as much as the question would.
        m_lastAnswer = std::max(m_lastAnswer, now);
        m_questionSince.reset();
        return false;
    }
    if (m_questionSince)
        return false;
    m_questionSince = now;
    return true;
}

void CAnswerWatch::QuestionAnswered(int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastAnswer = std::max(m_lastAnswer, now);
    m_questionSince.reset();
}

int64_t CAnswerWatch::Silent_ms(int64_t now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<int64_t> oldest = m_questionSince;
    for (const auto &wait : m_waits)
        oldest = oldest ? std::min(*oldest, wait.second) : wait.second;
    if (!oldest)
        return 0;
    return std::max<int64_t>(0, now - std::max(*oldest, m_lastAnswer));
}
