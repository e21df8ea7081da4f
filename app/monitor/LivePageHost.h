#pragma once

struct _DEVICE_INFO;

// What the live page asks of the main window, which sits above the pages in
// the link order and implements this. The live page finds it as its
// top-level window. GUI thread.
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

    // The backup program, each followed by sig_BackStatusChange: when
    // stopped, starts it with the flag;
    virtual void StartBackUpProcess(bool flag) = 0;
    // when running, pauses its timed recording;
    virtual void PauseBackUpTimeRecord() = 0;
    // when neither stopped nor running, starts its timed recording.
    virtual void StartBackUpTimeRecord() = 0;
};
