#pragma once

#include "GuiToken.h"
#include "LogicMsg.h"

#include <QString>
#include <cstdint>

class CPlayWndInfo;

// What the monitor handle asks of the main window. The main window implements
// it; tests put a recording implementation in.
//
// Calling threads: the handle's request builders run on the GUI thread (pages,
// menus, timers) or on the application message thread (an open resumed from a
// login answer); its answer and notification handlers run on the message
// thread only. So every method below may be called on either thread unless
// it says otherwise. An implementation reaches widgets through queued calls
// when it is not on the GUI thread and never blocks on the GUI thread.
//
// Pane numbers are 0-63 in the live container and 0-8 in the alarm pop-up;
// the handle checks them before calling. `wndKind` is the container: 0 the
// live container, 1 the alarm pop-up (the values of _WND_TYPE). Tree items
// are the tokens of the live device tree's items, as a device record's
// treeItemToken keeps them.
class IMainWindowHost
{
public:
    virtual ~IMainWindowHost() = default;

    // Numbers a request (kind 0) and keeps it for pairing, then hands the
    // message to the hub. Any thread.
    virtual void SendLogicMsg(Inner_Msg &msg) = 0;

    // Shows a text on a pane (an empty text clears it).
    virtual void SetWndMessage(int wndNo, int wndKind, QString text) = 0;
    // Sets a pane's title.
    virtual void SetWndTitle(int wndNo, int wndKind, QString title) = 0;
    // Returns a pane's widgets to idle; skipped when that container is absent.
    virtual void ResetWnd(int wndNo, int wndKind) = 0;
    // The live container's pane button state: btnType is a Btn_type_EX value
    // (1 record, 4 audio).
    virtual void SetWndBtnState(int wndNo, int btnType, int state) = 0;
    // Refreshes a live pane's buttons from its record. The record lives as
    // long as the process; read it under CPlayWndInfo::Lock().
    virtual void RefreshWndBtnStatus(CPlayWndInfo *pane) = 0;
    // Refreshes the live page's right-hand panel for a live pane.
    virtual void FreshRtMonitorInfo(int wndNo) = 0;
    // Makes a live pane the active one.
    virtual void SetActiveWnd(int wndNo) = 0;
    // The live container's CViewPane::SetFunctionParam (the handle passes the
    // pane number and 0 to switch the pane's mouse function off).
    virtual void SetFunctionParam(int wndNo, int param) = 0;

    // Device tree icon of a channel (or alarm output) of a device.
    virtual void SetChannelImage(TreeItemToken devItem, int channel, int image, bool ipCamera,
                                 bool alarm) = 0;
    // Device tree icon of a device.
    virtual void SetDevImage(TreeItemToken devItem, int image, bool ipCamera) = 0;
    // Builds a logged-in device's channel rows: channel count, alarm output
    // count (second count) and the IP-camera flag.
    virtual void CreateDevChannelItem(TreeItemToken devItem, long devId, int channels, int alarmOutputs,
                                      bool ipCamera) = 0;
    // The device tree models refresh one device.
    virtual void SendModifyDeviceToDevTreeModel(long devId) = 0;

    // Adds a device to the playback page's device tree.
    virtual void InsertDeviceToPlayback(long devId, int param) = 0;
    // Removes a device (with its group) from the playback page's tree.
    virtual void DelGroupDevFromPlayback(long devId, long groupId, int param) = 0;
    // Tells the TV-wall side that a device logged in.
    virtual void NoticeDevLoginToTVWall(long devId) = 0;

    // An operation-log line: text in `text`, time in `value`.
    virtual void InsertOperateInfo(Inner_Msg msg) = 0;
    // An alarm-list entry: devId, alarm type in `param`, time in `value`.
    virtual void InsertAlarmInfo(Inner_Msg msg) = 0;

    // Shows the alarm pop-up window.
    virtual void ShowAlarmLinkVideoDlg() = 0;
    // Shows the e-map window.
    virtual void ShowEmapDlg() = 0;
    // A line for the status bar: the outcome of an operator's snapshot or
    // local recording. A host without a status bar shows nothing.
    virtual void ShowStatusLine(const QString &text) { (void)text; }
};
