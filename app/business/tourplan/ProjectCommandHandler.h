#pragma once

#include "IMonitorProjectHandler.h"

#include <memory>

class CProcessMonitorProject;

// The live view's side of the tour runner, and the owner of the
// application's only runner. Its commands become open and close requests of
// the monitor handle and read the live pane records under their lock.
// Instance and UnInstance on the GUI thread.
class CProjectCommandHandler final : public IMonitorProjectHandler
{
public:
    static CProjectCommandHandler *Instance();
    // Destroys the handler and its runner; the runner is stopped first.
    static void UnInstance();
    // True while an instance exists (UnInstance is then still to come).
    static bool Exists();

    CProcessMonitorProject *Runner() const { return m_runner.get(); }

    bool MP_IsManualControl(int wnd) override;
    int MP_ChangeShowWndNum(int count) override;
    std::string MP_GetWndChannel(int wnd) override;
    int MP_OpenVideo(XMLChannel *channel, int wnd) override;
    int MP_PauseVideo(unsigned long devId, int channel, int wnd, bool pause) override;
    int MP_CloseVideo(unsigned long devId, int channel, int wnd) override;

private:
    CProjectCommandHandler();
    ~CProjectCommandHandler();

    std::unique_ptr<CProcessMonitorProject> m_runner;
};
