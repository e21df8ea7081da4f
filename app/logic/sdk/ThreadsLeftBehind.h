#pragma once

#include "LogicLog.h"

#include <QThread>

#include <atomic>
#include <chrono>

// Threads the close could not wait for. Whilst any may still run, no plug-in
// is unloaded: such a thread may be inside one, or call one when it wakes.
namespace ThreadsLeftBehind
{
inline std::atomic<int> g_count{0};

// One more thread left running; what names it in the log.
inline void Note(const char *what, int waited_ms)
{
    g_count.fetch_add(1);
    qCWarning(lcLogic).noquote() << "close:" << what << "did not end within" << waited_ms
                                 << "ms; it is left running and the plug-ins stay loaded";
}

// One of them has since ended.
inline void Ended()
{
    g_count.fetch_sub(1);
}

inline int Count()
{
    return g_count.load();
}

// A deadline shared by several waits; a negative budget means no limit.
class Budget
{
public:
    explicit Budget(int timeout_ms)
        : m_total(timeout_ms),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms))
    {
    }

    // Milliseconds left (0 once past the deadline; -1 without a limit).
    int LeftMs() const
    {
        if (m_total < 0)
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

    // Waits for thread until the deadline; true when it has ended.
    bool Wait(QThread &thread) const
    {
        const int left = LeftMs();
        return left < 0 ? thread.wait() : thread.wait(static_cast<unsigned long>(left));
    }

    int Total() const { return m_total; }

private:
    int m_total;
    std::chrono::steady_clock::time_point m_deadline;
};
} // namespace ThreadsLeftBehind
