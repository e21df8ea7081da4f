/*
 * Holds the task, the running flags and a log of the calls received, all guarded by one mutex so
 * that different threads can use them. SetTask stores a clone, startThread and stopThread change
 * the state, and the getters return copies that stay valid after the lock is released.
 */
#include "ProcessMonitorProject.h"

#include "XMLTask.h"

#include <string>

CProcessMonitorProject::CProcessMonitorProject() = default;
CProcessMonitorProject::~CProcessMonitorProject() = default;

void CProcessMonitorProject::SetTask(XMLTask *task, bool running)
{
    // Cloned before locking, so other threads do not wait for the copy; the caller must keep the
    // task unchanged meanwhile.
    std::unique_ptr<XMLTask> copy = task ? task->clone() : nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_task = std::move(copy);
    m_taskRunning = running;
    m_calls.push_back(CALL_SET_TASK);
}

void CProcessMonitorProject::startThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = true;
    m_calls.push_back(CALL_START);
}

// The call log survives a stop; only ClearCalls empties it.
void CProcessMonitorProject::stopThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_task.reset();
    m_taskRunning = false;
    m_calls.push_back(CALL_STOP);
}

bool CProcessMonitorProject::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

std::string CProcessMonitorProject::TaskName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_task ? m_task->name() : std::string();
}

std::vector<CProcessMonitorProject::Call> CProcessMonitorProject::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void CProcessMonitorProject::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}
