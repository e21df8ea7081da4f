#include "transport/AnswerWatch.h"

#include <algorithm>

uint64_t CAnswerWatch::Begin(int64_t countFrom)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t token = m_nextToken++;
    m_waits.emplace(token, countFrom);
    return token;
}

void CAnswerWatch::End(uint64_t token, bool answered)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto wait = m_waits.find(token);
    if (wait == m_waits.end())
        return;
    if (!answered)
        m_owedSince = m_owedSince < 0 ? wait->second : std::min(m_owedSince, wait->second);
    m_waits.erase(wait);
}

void CAnswerWatch::Received(int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastReceived = std::max(m_lastReceived, now);
    // A device that sends again is alive: what it left unanswered before is
    // forgiven. Requests still waited for stay.
    m_owedSince = -1;
}

int64_t CAnswerWatch::Silent_ms(int64_t now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t oldest = m_owedSince;
    for (const auto &wait : m_waits)
        oldest = oldest < 0 ? wait.second : std::min(oldest, wait.second);
    if (oldest < 0)
        return 0;
    return std::max<int64_t>(0, now - std::max(oldest, m_lastReceived));
}
