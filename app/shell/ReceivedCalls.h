#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// What a page that is not built yet was handed: one line per call, kept so
// that the routing to it can be seen. Only the latest kMaxCalls are kept: the
// calls come from devices, and nothing may need to take them. Any thread.
class CReceivedCalls
{
public:
    static constexpr int kMaxCalls = 64;

    void Note(const QString &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_calls.size() >= kMaxCalls)
            m_calls.removeFirst();
        m_calls << call;
    }
    // The calls kept since the last Take, oldest first.
    QStringList Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList out;
        out.swap(m_calls);
        return out;
    }

private:
    std::mutex m_mutex;
    QStringList m_calls;
};
