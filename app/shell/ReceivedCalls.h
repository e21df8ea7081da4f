#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// What a page that is not built yet was handed: one line per call, kept so
// that the routing to it can be seen. Any thread.
class CReceivedCalls
{
public:
    void Note(const QString &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls << call;
    }
    // The calls since the last Take, oldest first.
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
