#pragma once

// Waiting on the GUI thread for what its events bring about.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace wdtest {

// Runs the thread's events until done() holds or timeoutMs has passed;
// whether done() holds.
inline bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace wdtest
