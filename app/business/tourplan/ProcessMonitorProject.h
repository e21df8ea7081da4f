#pragma once

#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class IMonitorProjectHandler;
class XMLProject;
class XMLTask;
struct XMLChannel;
struct XMLItemTask;

// The tour runner: a thread that wakes once a second and shows, in live pane
// i, the channels of window i of its task one after another, each for its
// stay time. Panes the operator or an alarm took over are left alone.
// "Now" is CAppClock::Now(). SetTask, startThread and stopThread are called on
// the GUI thread; the commands go to the handler from the runner's thread.
class CProcessMonitorProject : public QThread
{
public:
    static constexpr int kMaxWindows = 64;
    // A pane that shows nothing is tried again after this long.
    static constexpr uint64_t kRetryEmptyPane_s = 10;

    explicit CProcessMonitorProject(IMonitorProjectHandler *handler);
    ~CProcessMonitorProject() override;

    // Makes a fresh copy of task the working task (every window starts at its
    // first channel); closeAtStart closes panes 0..count-1 at the next pass.
    // Null drops the working task. Safe while the runner runs.
    void SetTask(XMLTask *task, bool closeAtStart);
    // Starts the thread (a running one goes on); 1.
    int startThread();
    // Ends the thread, waiting for the tick under way, then closes the panes
    // the runner drives and drops task and project; 1. Called from the
    // runner's own thread it only asks the loop to end.
    int stopThread();
    // Closes every channel of the task in the panes the runner drives.
    void CloseAllVideos();
    // Project mode: the task is chosen by time of day from the project's items.
    void SetProject(XMLProject *project);
    void Pause(bool paused, bool closePanes);
    void ResetChannelInfoByWnd(int wnd);
    void ResetCurrentInfo();

    // One pass: chooses the task in project mode, then drives the panes; 1.
    int Heartbeat();

    // The working task's name, empty when none.
    std::string TaskName() const;

protected:
    void run() override;

private:
    void SelectTask();
    void CheckTask();
    // CloseAllVideos with the lock held.
    void CloseDrivenPanes();
    void DropTask();
    void ClearWindowState();

    XMLProject *m_project = nullptr;
    XMLTask *m_task = nullptr;
    bool m_ownTask = false;
    XMLItemTask *m_selectedItem = nullptr;
    uint64_t m_lastSwitch[kMaxWindows] = {};
    XMLChannel *m_current[kMaxWindows] = {};
    bool m_restart = true;
    bool m_paused = false;
    bool m_closeAtStart = true;
    // Held for a whole tick and whenever the task is changed or read. A
    // standard mutex, so that thread checkers see what it orders.
    mutable std::mutex m_lock;
    IMonitorProjectHandler *const m_handler;

    // The stop request and the wait between ticks it cuts short.
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stop = false;
};
