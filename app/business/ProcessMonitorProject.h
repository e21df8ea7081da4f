#pragma once

#include <memory>
#include <string>
#include <mutex>
#include <vector>

class XMLTask;

// The tour plan runner. Not built yet: it keeps a copy of the task it is
// given and records what it is asked, so the pages and the main window can
// be driven and checked against it. Any thread.
class CProcessMonitorProject
{
public:
    enum Call { CALL_SET_TASK, CALL_START, CALL_STOP };

    CProcessMonitorProject();
    ~CProcessMonitorProject();
    CProcessMonitorProject(const CProcessMonitorProject &) = delete;
    CProcessMonitorProject &operator=(const CProcessMonitorProject &) = delete;

    // Copies task into the one the runner keeps (null forgets it); the
    // caller keeps its own.
    void SetTask(XMLTask *task, bool running);
    // Clears the stop request and marks the runner running; a running
    // runner goes on.
    void startThread();
    // Marks the runner stopped and forgets the task.
    void stopThread();

    bool IsRunning() const;
    // The name of the task it holds, empty when none.
    std::string TaskName() const;
    // Every call so far, in order.
    std::vector<Call> Calls() const;
    void ClearCalls();

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<XMLTask> m_task;
    bool m_taskRunning = false;
    bool m_running = false;
    std::vector<Call> m_calls;
};
