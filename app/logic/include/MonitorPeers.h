#pragma once

#include "LogicMsg.h"

#include <cstdint>

struct Alarm_Link_Info;

// The live-view windows besides the main window that the monitor handle
// calls. Each may be absent (not built yet, or a headless run): the handle
// then skips the call, and what it was handed is freed all the same.
// The alarm pop-up and the e-map window are called on the GUI thread only
// (the handle queues its calls there) and check it (OnGuiThread). The
// right-hand panel and the reconnect timer are called on the application
// message thread: they reach widgets through queued calls and never block
// on the GUI thread.

// True on the GUI thread (the application object's); elsewhere logs that
// call came from another thread, and false.
bool OnGuiThread(const char *call);

// The alarm pop-up.
class IAlarmVideoPopup
{
public:
    virtual ~IAlarmVideoPopup() = default;
    // Carries out one alarm linkage start. The handle keeps ownership of the
    // record and destroys it after the call; copy what must outlive it.
    virtual void DealWithAlarmLink(const Alarm_Link_Info &info) = 0;
    // Opens an alarm-linked channel in alarm pane wndNo (0-8): device,
    // channel, the parked open's value3, the snapshot flag, its text and its
    // snapshot kind. Called again once a parked device login succeeded.
    virtual void OpenAlarmLinkVideoInside(long devId, int channel, int value, int wndNo, bool snapshot,
                                          const char *text, int snapshotKind) = 0;
};

// The live page's right-hand panel.
class IRtMonitorPanel
{
public:
    virtual ~IRtMonitorPanel() = default;
    // A device status notification (1).
    virtual void OnLogicMsgNotify(Inner_Msg &msg) = 0;
};

// The live page's reconnect timer: re-opens panes whose reconnect flag is
// set once their device is online, and stops when none is left.
class IReconnectTimer
{
public:
    virtual ~IReconnectTimer() = default;
    virtual void StartReconnectTime() = 0;
};

// The e-map window.
class IEmapWindow
{
public:
    virtual ~IEmapWindow() = default;
    // Marks (start 1) or clears (start 0) an alarm of a device channel.
    virtual void DealEmapAlarm(unsigned long devId, int channel, int alarmType, int start) = 0;
    // Clears every alarm mark of a device (its alarm input count).
    virtual void AllAlarmMiss(unsigned long devId, int alarmInputs) = 0;
};
