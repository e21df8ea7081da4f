#pragma once

#include "LogicMsg.h"

#include <QString>

// The receivers to which the application's message thread (CAppMsgDispatch)
// hands answers and notifications: the handles and pages implement them.
// Every method runs on the application message thread, one message at a
// time, never on the GUI thread: an implementation that touches widgets
// reaches them through queued calls, and none may block on the GUI thread
// or wait for a device (the GUI thread removing a receiver waits for its
// running call).
// For responses, request is the copy of the request kept when it was sent
// and response the logic's answer to it.

// The monitor handle: live view answers (152-154, 156-159, 202, 271, 352,
// 353) and the notifications 1, 3, 4, 6, 10, 11 and 14. For notify 4 it
// takes the alarm-link record of the id in channel from the application
// state (CGlobalAppData::PopAlarmLinkInfo) and owns it from then on.
class IMonitorHandleReceiver
{
public:
    virtual ~IMonitorHandleReceiver() = default;
    virtual void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) = 0;
    virtual void OnLogicMsgNotify(Inner_Msg &msg) = 0;
};

// The alarm handle's queue: every alarm notification (2).
class IAlarmMsgReceiver
{
public:
    virtual ~IAlarmMsgReceiver() = default;
    virtual void PushInnerMsg(Inner_Msg &msg) = 0;
};

// The live page's PTZ panel: answers 252-261, notification 15.
class IPtzPanelReceiver
{
public:
    virtual ~IPtzPanelReceiver() = default;
    virtual void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) = 0;
    virtual void OnLogicMsgNotify(Inner_Msg &msg) = 0;
};

// The remote configuration host: answers 262 and 263 as the request's
// sequence number and the answer's value, buffer and result.
class IRemoteConfigReceiver
{
public:
    virtual ~IRemoteConfigReceiver() = default;
    virtual void OnGetParamCallback(int seq, long value, void *buffer, int result) = 0;
    virtual void OnSetParamCallback(int seq, long value, void *buffer, int result) = 0;
};

// The configuration handle: answers 264-270 and 272.
class IConfigureHandleReceiver
{
public:
    virtual ~IConfigureHandleReceiver() = default;
    virtual void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) = 0;
};

// The device management page: answers 273 and 274 (the kept request carries
// no password), LAN search notifications (9) as result, channel and param.
class IDeviceManageReceiver
{
public:
    virtual ~IDeviceManageReceiver() = default;
    virtual void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response) = 0;
    virtual void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response) = 0;
    virtual void OnSearchResult(int result, int channel, int param) = 0;
};

// The playback page: answers 402-406 and 408, notification 7, and the
// decode-password text for the pane of a decode port above 63 (port - 64;
// the page ignores a number that names none of its panes).
class IPlaybackPageReceiver
{
public:
    virtual ~IPlaybackPageReceiver() = default;
    virtual void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) = 0;
    virtual void OnLogicMsgNotify(Inner_Msg &msg) = 0;
    virtual void SetWndMessage(int pane, const QString &text) = 0;
};

// The device store's file: rewrites a device's element (notification 8).
class IDeviceFileReceiver
{
public:
    virtual ~IDeviceFileReceiver() = default;
    virtual void OnUpdateDevXml(int64_t devId) = 0;
};
