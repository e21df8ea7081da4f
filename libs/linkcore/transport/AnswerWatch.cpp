#include "transport/AnswerWatch.h"

#include <algorithm>

uint64_t CAnswerWatch::Begin(int64_t now, int wait_ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t token = m_nextToken++;
    m_waits.emplace(token, now + std::max(0, wait_ms - m_bound_ms));
    return token;
}

uint64_t CAnswerWatch::End(uint64_t token, bool answered, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto wait = m_waits.find(token);
    if (wait == m_waits.end())
        return 0;
    m_waits.erase(wait);
    if (answered) {
        m_lastAnswer = std::max(m_lastAnswer, now);
        if (m_anyAnswerSettles)
            m_question = 0;
        return 0;
    }
    if (m_question != 0)
        return 0;
    m_question = ++m_lastQuestion;
    m_questionSince = now;
    m_anyAnswerSettles = false;
    return m_question;
}

void CAnswerWatch::QuestionAnswered(uint64_t question, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (question == 0 || question != m_question)
        return;
    m_lastAnswer = std::max(m_lastAnswer, now);
    m_question = 0;
}

void CAnswerWatch::NothingAsked(uint64_t question)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (question == 0 || question != m_question)
        return;
    if (m_lastAnswer >= m_questionSince)
        m_question = 0;
    else
        m_anyAnswerSettles = true;
}

int64_t CAnswerWatch::Silent_ms(int64_t now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t silent = 0;
    if (!m_waits.empty()) {
        int64_t oldest = INT64_MAX;
        for (const auto &wait : m_waits)
            oldest = std::min(oldest, wait.second);
        silent = now - std::max(oldest, m_lastAnswer);
    }
    if (m_question != 0)
        silent = std::max(silent, now - m_questionSince);
    return std::max<int64_t>(0, silent);
}
