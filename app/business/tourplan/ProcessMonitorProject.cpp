/*
 * Drives the live panes from a worker thread: a pass picks a task by time of day if a project is
 * set, then moves panes whose stay time is over to their window's next channel. The working task
 * is either a copy owned here or one borrowed from the scheme, and m_ownTask tells which.
 * m_current points into that task's channels, so replacing its windows requires clearing it. The
 * handler is called with the non-recursive m_lock held, so it must not call back into a method
 * that takes that lock.
 */
#include "ProcessMonitorProject.h"

#include "AppClock.h"
#include "IMonitorProjectHandler.h"
#include "XMLChannel.h"
#include "XMLItemTask.h"
#include "XMLMonitorScheme.h"
#include "XMLProject.h"
#include "XMLTask.h"
#include "XMLWindow.h"

#include "DataCenter.h"

#include <QDateTime>

#include <chrono>

namespace {

constexpr int kTourMinutesPerDay = 1440;

// Gives "12:3" for device 12, channel 3, the form CheckTask compares with the handler's text for a
// pane.
std::string TourChannelText(const XMLChannel &channel)
{
    return std::to_string(channel.m_deviceId) + ':' + std::to_string(channel.m_channel);
}

// Clamps the count to 0..kMaxWindows, because it bounds the indexes into m_lastSwitch and
// m_current: 80 gives 64, -1 gives 0.
int TourWindowCount(const XMLTask &task)
{
    if (task.m_windowCount < 0)
        return 0;
    return task.m_windowCount > CProcessMonitorProject::kMaxWindows ? CProcessMonitorProject::kMaxWindows
                                                                    : task.m_windowCount;
}

} // namespace

CProcessMonitorProject::CProcessMonitorProject(IMonitorProjectHandler *handler) : m_handler(handler) {}

CProcessMonitorProject::~CProcessMonitorProject()
{
    {
        std::lock_guard<std::mutex> stop(m_stopMutex);
        m_stop = true;
    }
    m_stopCv.notify_all();
    // The loop uses m_task, so it has to end before the task is deleted.
    if (QThread::currentThread() != this)
        wait();
    if (m_ownTask)
        delete m_task;
}

void CProcessMonitorProject::SetTask(XMLTask *task, bool closeAtStart)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!task) {
        DropTask();
    } else if (m_task && m_ownTask) {
        // Only an owned copy is overwritten in place; a borrowed task belongs to the scheme, so it
        // is left as it is and replaced by a clone.
        m_task->copy(task);
    } else {
        m_task = task->clone().release();
        m_ownTask = true;
    }
    // Fresh windows: the channels the arrays point at are gone.
    ClearWindowState();
    m_closeAtStart = closeAtStart;
    m_restart = true;
}

int CProcessMonitorProject::startThread()
{
    {
        std::lock_guard<std::mutex> stop(m_stopMutex);
        // run() tests this flag first and would return at once if an earlier stop had left it set.
        m_stop = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_paused = false;
    }
    start(QThread::InheritPriority);
    return 1;
}

int CProcessMonitorProject::stopThread()
{
    {
        std::lock_guard<std::mutex> stop(m_stopMutex);
        m_stop = true;
    }
    m_stopCv.notify_all();
    // A stop from a command must not wait for its own thread.
    if (QThread::currentThread() == this)
        return 1;
    // The loop ends after the tick under way; the wait between ticks is cut short.
    wait();
    // Taken only after wait(): a pass needs m_lock to finish, so holding it while waiting would
    // deadlock.
    std::lock_guard<std::mutex> lock(m_lock);
    CloseDrivenPanes();
    DropTask();
    m_project = nullptr;
    m_selectedItem = nullptr;
    m_paused = false;
    return 1;
}

void CProcessMonitorProject::CloseAllVideos()
{
    std::lock_guard<std::mutex> lock(m_lock);
    CloseDrivenPanes();
}

// Needs m_lock held and the task still in place, as the channels to close are read from it.
void CProcessMonitorProject::CloseDrivenPanes()
{
    if (!m_task)
        return;
    const int count = TourWindowCount(*m_task);
    for (int i = 0; i < count; ++i) {
        XMLWindow *window = m_task->getWindow(i);
        if (!window || m_handler->MP_IsManualControl(i))
            continue;
        for (const auto &channel : window->channels())
            m_handler->MP_CloseVideo(static_cast<unsigned long>(channel->m_deviceId), channel->m_channel, i);
    }
}

void CProcessMonitorProject::SetProject(XMLProject *project)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_project = project;
    // Forgetting the item makes the next pass choose afresh; until then the present task stays.
    m_selectedItem = nullptr;
}

void CProcessMonitorProject::Pause(bool paused, bool closePanes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_paused = paused;
        if (!paused && closePanes && m_task)
            m_handler->MP_ChangeShowWndNum(TourWindowCount(*m_task));
    }
    start(QThread::InheritPriority);
}

// With no current channel the stay limit is 0, so the next pass switches this pane without
// waiting.
void CProcessMonitorProject::ResetChannelInfoByWnd(int wnd)
{
    if (wnd < 0 || wnd >= kMaxWindows)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastSwitch[wnd] = 0;
    m_current[wnd] = nullptr;
}

void CProcessMonitorProject::ResetCurrentInfo()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ClearWindowState();
}

std::string CProcessMonitorProject::TaskName() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_task ? m_task->name() : std::string();
}

void CProcessMonitorProject::run()
{
    std::unique_lock<std::mutex> stop(m_stopMutex);
    while (!m_stop) {
        // Released during the pass, so that a stop request can be set without waiting for the
        // handler's commands.
        stop.unlock();
        Heartbeat();
        stop.lock();
        m_stopCv.wait_for(stop, std::chrono::seconds(1), [this] { return m_stop; });
    }
}

int CProcessMonitorProject::Heartbeat()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_paused)
        return 1;
    if (m_project)
        SelectTask();
    if (m_task)
        CheckTask();
    return 1;
}

void CProcessMonitorProject::SelectTask()
{
    const QTime time = CAppClock::Now().time();
    const uint64_t m = static_cast<uint64_t>(time.hour() * 60 + time.minute());
    XMLItemTask *chosen = nullptr;
    uint64_t best = 0;
    for (const auto &item : m_project->items()) {
        if (item->m_beginTime == m) {
            chosen = item.get();
            break;
        }
        // Minutes since the item began, wrapping over midnight: at 01:00 (60) an item from 23:00
        // (1380) is 60 + 1440 - 1380 = 120 minutes old and beats one from 08:00, at 1020. On equal
        // distances the earlier item in the list stays.
        const uint64_t distance = item->m_beginTime <= m ? m - item->m_beginTime
                                                         : m + kTourMinutesPerDay - item->m_beginTime;
        if (!chosen || distance < best) {
            chosen = item.get();
            best = distance;
        }
    }
    if (!chosen || chosen == m_selectedItem)
        return;
    m_selectedItem = chosen;
    // The order matters: the panes are closed from the old task's channels, which DropTask may
    // free.
    CloseDrivenPanes();
    ClearWindowState();
    DropTask();
    m_task = CDataCenter::Instance()->m_monitorScheme.getTask(chosen->m_taskId);
    m_ownTask = false;
    m_restart = true;
}

void CProcessMonitorProject::CheckTask()
{
    const int count = TourWindowCount(*m_task);
    if (m_restart) {
        if (m_closeAtStart)
            m_handler->MP_ChangeShowWndNum(count);
        m_restart = false;
        ClearWindowState();
    }
    const uint64_t now = static_cast<uint32_t>(CAppClock::Seconds());
    for (int i = 0; i < count; ++i) {
        if (m_handler->MP_IsManualControl(i))
            continue;
        // A window never used, or a clock set back, gives a huge value: it switches at once.
        const uint64_t elapsed = now - m_lastSwitch[i];
        const std::string shown = m_handler->MP_GetWndChannel(i);
        uint64_t limit = 0;
        // A stay of 30 s begun at second 100 ends in the pass at 130. If the pane is empty, 10 s
        // apply instead, even when the stay is shorter.
        if (m_current[i])
            limit = shown.empty() ? kRetryEmptyPane_s : static_cast<uint64_t>(static_cast<int64_t>(m_current[i]->m_timeSpan));
        if (elapsed < limit)
            continue;
        XMLWindow *window = m_task->getWindow(i);
        if (!window)
            continue;
        XMLChannel *next = window->cycleNextChannel(1);
        if (!next)
            continue;
        // The cycle came back to the same channel, as with a single-channel window. An empty pane
        // is reopened and a matching one starts a new stay; if it shows something else, the time
        // is left alone and the next pass checks again.
        if (next == m_current[i]) {
            if (shown.empty()) {
                m_handler->MP_OpenVideo(next, i);
                m_lastSwitch[i] = now;
            } else if (shown == TourChannelText(*next)) {
                m_lastSwitch[i] = now;
            }
            continue;
        }
        m_handler->MP_OpenVideo(next, i);
        m_current[i] = next;
        m_lastSwitch[i] = now;
    }
}

// Frees the task only if it is owned. m_current is not touched, so it must be cleared before
// another task is driven.
void CProcessMonitorProject::DropTask()
{
    if (m_ownTask)
        delete m_task;
    m_task = nullptr;
    m_ownTask = false;
}

void CProcessMonitorProject::ClearWindowState()
{
    for (int i = 0; i < kMaxWindows; ++i) {
        m_lastSwitch[i] = 0;
        m_current[i] = nullptr;
    }
}
