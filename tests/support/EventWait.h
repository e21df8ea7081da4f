#pragma once

// Waiting on the GUI thread for what its events bring about.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace wdtest {

// Runs the thread's events until done() holds or timeoutMs has passed;
// whether done() holds.
inline bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The thread sleeps between events rather than spinning, which would take
    // a core from the work it waits on; the tick wakes it for what another
    // thread brings about without an event.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace wdtest
