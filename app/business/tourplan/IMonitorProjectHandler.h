#pragma once

#include <string>

struct XMLChannel;

// What the tour runner asks of the live view. Every call runs on the
// runner's thread (or on the thread that stops the runner).
class IMonitorProjectHandler
{
public:
    // True when the runner must leave pane wnd alone.
    virtual bool MP_IsManualControl(int wnd) = 0;
    // Prepares the live view for a task of that many windows.
    virtual int MP_ChangeShowWndNum(int count) = 0;
    // What pane wnd shows as "device:channel"; empty when there is no pane.
    virtual std::string MP_GetWndChannel(int wnd) = 0;
    virtual int MP_OpenVideo(XMLChannel *channel, int wnd) = 0;
    // Never called by the runner.
    virtual int MP_PauseVideo(unsigned long devId, int channel, int wnd, bool pause) = 0;
    virtual int MP_CloseVideo(unsigned long devId, int channel, int wnd) = 0;
};
