#pragma once

#include <memory>

class CProcessMonitorProject;

// Owns the tour plan runner. Instance creates it on first use; UnInstance
// deletes it with its runner. Instance and UnInstance on the GUI thread.
class CProjectCommandHandler
{
public:
    static CProjectCommandHandler *Instance();
    static void UnInstance();
    // True while an instance exists (UnInstance is then still to come).
    static bool Exists();

    CProcessMonitorProject *Runner() const { return m_runner.get(); }

private:
    CProjectCommandHandler();
    ~CProjectCommandHandler();

    std::unique_ptr<CProcessMonitorProject> m_runner;
};
