#pragma once

#include <ViewPane.h>

struct _DEVICE_INFO;

// What the live page asks of the main window, which sits above the pages in
// the link order and implements this. The live page finds it with
// HostOf<ILivePageHost> (PageHost.h). GUI thread.
class ILivePageHost
{
public:
    virtual ~ILivePageHost() = default;

    // Shows the e-map window over the whole main window.
    virtual void ShowEmapWindow() = 0;
    // Runs the tour task at index of the operator's plan file, stopping a
    // tour that runs first; false, and nothing stopped, when there is no
    // such task.
    virtual bool StartTour(int index) = 0;
    // Stops the tour that runs, if any, and forgets its name.
    virtual void StopTour() = 0;
    // Opens the remote configuration page on the device (read during the
    // call only).
    virtual void ShowRemoteConfigure(const _DEVICE_INFO &device) = 0;

    // The backup program, each followed by the announcement of its state
    // (IBackupControlHost::BackupEvents): when stopped, starts it with the
    // flag;
    virtual void StartBackUpProcess(bool flag) = 0;
    // when running, pauses its timed recording;
    virtual void PauseBackUpTimeRecord() = 0;
    // when neither stopped nor running, starts its timed recording.
    virtual void StartBackUpTimeRecord() = 0;

    // The live panes, as the live container and the tools report them: live
    // pane wndNo (0-63) became the active one;
    virtual void slot_onActiveWnd(int wndNo) = 0;
    // the operator set the volume (1-10) of pane wndNo;
    virtual void slot_setDecVoice(int wndNo, int volume) = 0;
    // a button of pane wndNo was pressed;
    virtual void slot_ViewPaneMessage(int wndNo, Btn_type_EX type) = 0;
    // the live container is to show count panes.
    virtual void slot_changeWndNum(int count) = 0;
};
