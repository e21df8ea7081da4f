// The services of the main window for pages and handles, and the device and
// group changes of the device pages.
#include "MainWidget.h"

#include "AlarmNoticeBar.h"
#include "AlarmNoticeWidget.h"
#include "AlarmVideoDlg.h"
#include "AppClock.h"
#include "DataCenter.h"
#include "DisplayWidget.h"
#include "EMapDlg.h"
#include "GlobalAppData.h"
#include "MonitorHandle.h"
#include "MyDeviceListModel.h"
#include "PlayBackDlg.h"
#include "RTMonitorOption.h"
#include "TipMessageWidget.h"
#include "UserDeviceModel.h"
#include "ui_MainWidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

// Slots of one signal run in the order they are connected here when they are called directly. The
// tested pages may be absent, and a page that is null at this point is simply not wired, so they
// must be created before this runs. The ticker is connected without such a test and must exist.
// Run it once for a window: a second run would deliver every device change and notice twice.
void CMainWidget::ConnectServices()
{
    CMyDeviceListModel *list = CMyDeviceListModel::Instance();
    CUserDeviceModel *users = CUserDeviceModel::Instance();
    connect(this, &CMainWidget::sig_AddDevice, list, &CMyDeviceListModel::slot_AddDevice);
    connect(this, &CMainWidget::sig_AddDevice, users, &CUserDeviceModel::slot_AddDevice);
    connect(this, &CMainWidget::sig_DelDevice, list, &CMyDeviceListModel::slot_DelDevice);
    connect(this, &CMainWidget::sig_DelDevice, users, &CUserDeviceModel::slot_DelDevice);
    connect(this, &CMainWidget::sig_UpdateDevice, list, &CMyDeviceListModel::slot_UpDateDevice);
    connect(this, &CMainWidget::sig_UpdateDevice, users, &CUserDeviceModel::slot_UpDateDevice);
    connect(this, &CMainWidget::sig_DelGroupOrg, list, &CMyDeviceListModel::slot_DelGroup);
    connect(this, &CMainWidget::sig_DelGroupOrg, users, &CUserDeviceModel::slot_DelGroup);
    connect(this, &CMainWidget::sig_EditGroupOrg, list, &CMyDeviceListModel::slot_UpDateGroup);
    connect(this, &CMainWidget::sig_EditGroupOrg, users, &CUserDeviceModel::slot_UpDateGroup);
    if (m_pPlayBackDlg)
        connect(this, &CMainWidget::sig_UpdateDevice, m_pPlayBackDlg, &CPlayBackDlg::slot_UpDateDevice);
    // The ticker first: it reads each entry before the panel may hand it back.
    connect(&m_dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, m_pAlarmNoticeBar,
            &CAlarmNoticeBar::slot_InsertOneAlarmToTalbe);
    // Operation notices keep the same order as alarms: the ticker is connected before the panel.
    connect(&m_dispatch, &CAppMsgDispatch::sig_InsertOperateInfo, m_pAlarmNoticeBar,
            &CAlarmNoticeBar::slot_InsertOneOperatetoTalbe);
    // Without a panel the notices still reach the ticker.
    if (m_pAlarmNoticeWidget) {
        connect(this, &CMainWidget::sig_UpdateDevice, m_pAlarmNoticeWidget, &CAlarmNoticeWidget::slot_UpDateDevice);
        connect(&m_dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, m_pAlarmNoticeWidget,
                &CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe);
        connect(&m_dispatch, &CAppMsgDispatch::sig_InsertOperateInfo, m_pAlarmNoticeWidget,
                &CAlarmNoticeWidget::slot_InsertOneSysInfo);
    }
    connect(m_pAlarmNoticeBar, &CAlarmNoticeBar::sig_mousePress, this, &CMainWidget::slot_ShowAllInfoDlg);
    if (m_pRTMonitorOption)
        connect(m_pRTMonitorOption, &CRTMonitorOption::sig_ShowAlarmViewPane, this,
                &CMainWidget::slot_ShowAlarmviewPane);
    // Signal to signal: text from the dispatcher and text from SetWndMessage leave through the
    // same signal, so a receiver needs one connection.
    connect(&m_dispatch, &CAppMsgDispatch::sig_SetWndMessage, this, &CMainWidget::sig_SetWndMessage);
    connect(&m_dispatch, &CAppMsgDispatch::sig_SetAudioVoice, this, &CMainWidget::slot_setVoice);
    connect(this, &CMainWidget::sig_showTipMessage, this, &CMainWidget::slot_showTipMessage);
    // Queued even within the GUI thread: ShowStatusLine returns before the label changes, and the
    // text appears once the event loop runs again. The tip above has no such setting and is shown
    // at once when asked for from the GUI thread.
    connect(this, &CMainWidget::sig_showStatusLine, this, &CMainWidget::slot_showStatusLine, Qt::QueuedConnection);
}

// --- Display services (any thread: they only emit) -------------------------

void CMainWidget::SendLogicMsg(Inner_Msg &msg)
{
    m_dispatch.SendLogicMsg(msg);
}

void CMainWidget::SetWndMessage(int wndNo, int wndKind, QString text)
{
    emit sig_SetWndMessage(wndNo, wndKind, text);
}

void CMainWidget::SetWndTitle(int wndNo, int wndKind, QString title)
{
    emit sig_SetWndTitle(wndNo, wndKind, title);
}

// A pane number at or past the shown count falls back to pane 0. With 4 panes shown, 3 stays 3 and
// 4 becomes 0. Without a display widget nothing is sent.
void CMainWidget::SetActiveWnd(int wndNo)
{
    if (!m_pDisplayWidget)
        return;
    const int shown = CGlobalAppData::Instance()->wndCount.load();
    emit sig_setActiceWnd(wndNo < shown ? wndNo : 0);
}

// Kind 0 addresses the panes of the main display, kind 1 those of the alarm video window. Another
// kind, or a kind whose window does not exist, does nothing.
void CMainWidget::ResetWnd(int wndNo, int wndKind)
{
    if (wndKind == 0 && m_pDisplayWidget) {
        emit sig_resetWnd(wndNo);
        // A closed active pane leaves the right-hand panel nothing to steer.
        FreshRtMonitorInfo(wndNo);
    } else if (wndKind == 1 && m_pAlarmVideoDlg)
        emit sig_resetAlarmWnd(wndNo);
}

void CMainWidget::SetWndBtnState(int wndNo, int btnType, int state)
{
    emit sig_SetWndBtnState(wndNo, static_cast<Btn_type_EX>(btnType), state);
}

// A null pane is still passed on with the signal; only the refresh of the right-hand panel is left
// out, as it needs a pane number.
void CMainWidget::RefreshWndBtnStatus(CPlayWndInfo *pane)
{
    emit sig_RefreshWndBtnStatus(pane);
    if (!pane)
        return;
    // The active pane's play state changed: the right-hand panel follows it.
    int wndNo;
    {
        // The lock covers the copy of the number alone. It is released before the signal below, so
        // a slot called directly may take the pane's lock itself.
        auto lock = pane->Lock();
        wndNo = pane->wndNo;
    }
    FreshRtMonitorInfo(wndNo);
}

void CMainWidget::SetFunctionParam(int wndNo, int param)
{
    emit sig_SetFunctionParam(wndNo, param);
}

void CMainWidget::StartReconnectTime()
{
    emit sig_startReconnectTimer();
}

// Callers may pass any pane: slot_freshRtMonitor drops those that are not active.
void CMainWidget::FreshRtMonitorInfo(int wndNo)
{
    emit sig_freshRtMonitor(wndNo);
}

void CMainWidget::ShowAlarmLinkVideoDlg()
{
    emit sig_showAlarmVideoDlg(true);
}

void CMainWidget::ShowEmapDlg()
{
    emit sig_ShowEmap();
}

void CMainWidget::SetChannelImage(TreeItemToken devItem, int channel, int image, bool ipCamera, bool alarm)
{
    emit sig_SetChannelImage(devItem, channel, image, ipCamera, alarm);
}

void CMainWidget::SetDevImage(TreeItemToken devItem, int image, bool ipCamera)
{
    emit sig_SetDevImage(devItem, image, ipCamera);
}

void CMainWidget::CreateDevChannelItem(TreeItemToken devItem, long devId, int channels, int alarmOutputs,
                                       bool ipCamera)
{
    emit sig_CreateDevChannelItem(devItem, devId, channels, alarmOutputs, ipCamera);
}

// Stores nothing. It repeats the signal ModifyDevice sends, so the device models, the playback
// page and the alarm panel read the device again.
void CMainWidget::SendModifyDeviceToDevTreeModel(long devId)
{
    emit sig_UpdateDevice(devId);
}

void CMainWidget::InsertDeviceToPlayback(long devId, int param)
{
    emit sig_insertDeviceToPlaybackDlg(devId, param);
}

void CMainWidget::DelGroupDevFromPlayback(long devId, long groupId, int param)
{
    emit sig_delGroupDevFromPlaybackDlg(devId, groupId, param);
}

// Not a signal, unlike most services here: the handle's code runs in the caller's thread, before
// this returns. LoginDevice works the same way.
void CMainWidget::NoticeDevLoginToTVWall(long devId)
{
    CConfigureHandle::Instance()->deviceLogined(devId);
}

void CMainWidget::LoginDevice(long devId)
{
    CMonitorHandle::Instance()->LoginDevice(devId);
}

// Neither the ticker nor the panel is called from here. They listen to the dispatcher's own
// signal, connected in ConnectServices; alarms take the same way.
void CMainWidget::InsertOperateInfo(Inner_Msg msg)
{
    m_dispatch.InsertOperateInfo(msg);
}

void CMainWidget::InsertAlarmInfo(Inner_Msg msg)
{
    m_dispatch.InsertAlarmInfo(msg);
}

// With show false the text is dropped; a tip already on screen is not taken down.
void CMainWidget::ShowTipMessage(QString text, bool show)
{
    if (show)
        emit sig_showTipMessage(text);
}

void CMainWidget::ShowStatusLine(const QString &text)
{
    emit sig_showStatusLine(text);
}

// --- Slots the window's own signals reach (GUI thread) ---------------------

void CMainWidget::slot_freshRtMonitor(int wndNo)
{
    // The active pane is read when the slot runs, not when the signal was sent. A refresh that
    // waited in the queue while another pane became active is therefore ignored.
    if (m_pRTMonitorOption && wndNo == CGlobalAppData::Instance()->activeWnd.load())
        m_pRTMonitorOption->RefreshInterface(wndNo);
}

// While the main window is minimized the request is dropped here, not kept for later.
void CMainWidget::slot_ShowAlarmviewPane()
{
    if (m_pAlarmVideoDlg && !isMinimized())
        m_pAlarmVideoDlg->show();
}

// Gives the map the main window's size on each call, while slot_ShowEmap leaves the size as it is.
void CMainWidget::ShowEmapWindow()
{
    if (!m_pEMapDlg)
        return;
    m_pEMapDlg->resize(size());
    m_pEMapDlg->show();
}

void CMainWidget::slot_ShowEmap()
{
    if (m_pEMapDlg)
        m_pEMapDlg->show();
}

void CMainWidget::slot_ShowAllInfoDlg()
{
    if (m_pAlarmNoticeWidget)
        m_pAlarmNoticeWidget->show();
}

void CMainWidget::slot_ViewPaneMessage(int wndNo, Btn_type_EX type)
{
    if (m_pDisplayWidget)
        m_pDisplayWidget->slot_OnWndBtnClicked(wndNo, type);
}

void CMainWidget::slot_showStatusLine(QString text)
{
    // The time is that of the display, not of the ShowStatusLine call, and is put before the text,
    // as in "14:05:09 text".
    m_ui->m_statusLine->setText(CAppClock::Now().toString(QStringLiteral("hh:mm:ss ")) + text);
}

void CMainWidget::slot_showTipMessage(QString text)
{
    // Each call makes a new tip, so several can be open together. The window is their parent and
    // deletes those still left when it goes.
    auto *tip = new CTipMessageWidget(this);
    tip->SetMessage(text);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        tip->move(screen->availableGeometry().bottomRight());
    tip->show();
}

// --- The users and system pages (GUI thread) -------------------------------

void CMainWidget::RestartApplication(bool ask)
{
    // A restart takes the same way as a close: the unsaved map is settled and the recordings are
    // stopped first, and either can end it early. With ask false only the quit question is
    // skipped.
    on_closeBtn_clicked(true, ask);
}

void CMainWidget::ReloadAlarmPanelUsers()
{
    if (m_pAlarmNoticeWidget)
        m_pAlarmNoticeWidget->ReadAllUser();
}

// --- Devices and groups (GUI thread) ----------------------------------------

void CMainWidget::SendNotify(int type, int64_t devId)
{
    // A named variable, because SendLogicMsg takes a reference it may change. Fields not set below
    // keep the values Inner_Msg starts with.
    Inner_Msg msg;
    msg.type = type;
    msg.kind = LOGIC_MSG_NOTIFY;
    msg.devId = devId;
    SendLogicMsg(msg);
}

// Returns 0, or -1 when the store gives back no positive id; in that case nobody is told of the
// device.
int CMainWidget::AddDevice(_DEVICE_INFO info)
{
    const int64_t id = CDataCenter::Instance()->AddDevInfo(&info, true);
    if (id <= 0)
        return -1;
    // The signals carry only the id, and receivers such as the alarm panel look the device up in
    // the store. The record must therefore be stored before they are sent.
    emit sig_AddDevice(static_cast<long>(id));
    emit sig_insertDeviceToPlaybackDlg(static_cast<long>(id), 1);
    CMonitorHandle::Instance()->AddDevice(static_cast<long>(id));
    return 0;
}

// Returns the store's result, where 0 means stored. An id the store does not know changes nothing
// and also gives 0.
int CMainWidget::ModifyDevice(_DEVICE_INFO info)
{
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef stored(store->GetDevcInfo(info.id));
    if (!stored)
        return 0;
    // Compared before the edit, while the store still holds the values that info is to replace.
    const int difference = CDataCenter::CheckDeviceDifferent(info, *stored.get());
    const int result = store->EditDevInfo(info.id, &info);
    if (result == 0)
        emit sig_UpdateDevice(static_cast<long>(info.id));
    // The monitor handle is told only about a device that has a login handle and whose difference
    // is exactly 1. Other edits leave its session alone.
    if (stored->loginHandle != 0 && difference == 1)
        CMonitorHandle::Instance()->ChangeDevice(static_cast<long>(info.id));
    // Kept out of the logins while its stored password could not be read:
    // typed again, it joins them.
    CDeviceRef edited(store->GetDevcInfo(info.id));
    // Both records are needed: the flag must be set on the one fetched before the edit and clear
    // on the one fetched after it. An ordinary edit, with the flag clear on both, adds nothing.
    if (result == 0 && stored->passwordUnreadable && edited && !edited->passwordUnreadable)
        CMonitorHandle::Instance()->AddDevice(static_cast<long>(info.id));
    return result;
}

// The store's record goes early, so the later steps work from the caller's copy: its login handle,
// vendor, tree token and group must be filled in.
void CMainWidget::DelDevice(_DEVICE_INFO info)
{
    CDataCenter *store = CDataCenter::Instance();
    // Read before the removal, as the store can no longer tell the status afterwards.
    const DEV_STATUS status = store->GetDevStatus(info.id);
    store->DelDevInfo(info.id);
    // A disconnected device is logged out even when its handle is 0.
    if (info.loginHandle != 0 || status == DEV_STATUS_DISCONNECTED)
        CMonitorHandle::Instance()->LoginOutDevice(static_cast<long>(info.id), static_cast<long>(info.loginHandle),
                                                   info.vendor);
    CMonitorHandle::Instance()->DelDevice(static_cast<long>(info.id));
    emit sig_DelDevTreeItem(info.treeItemToken.Load(), true);
    emit sig_DelDevice(static_cast<long>(info.id), static_cast<long>(info.groupId));
    emit sig_delGroupDevFromPlaybackDlg(static_cast<long>(info.id), static_cast<long>(info.groupId), 3);
}

// Returns -1 both for a name already in use and for a group the store does not take; the caller
// cannot tell them apart. Only a stored group is announced.
int CMainWidget::AddGroupOrg(ORGINFO &org)
{
    CDataCenter *store = CDataCenter::Instance();
    if (store->GroupFindByName(QString::fromUtf8(org.name)))
        return -1;
    const int64_t id = store->AddOrgInfo(org);
    if (id <= 0)
        return -1;
    emit sig_AddGroupOrg(static_cast<long>(id));
    return 0;
}

int CMainWidget::ModifyGroupOrg(ORGINFO org)
{
    const int result = CDataCenter::Instance()->EditOrgInfo(org);
    if (result == 0)
        emit sig_EditGroupOrg(static_cast<long>(org.id));
    return result;
}

// The devices are collected first, while the group's id still leads to them. If that fails, the
// group is removed and announced all the same, and only the steps for single devices are left out.
// The models get one sig_DelGroupOrg instead of a sig_DelDevice for each device. The result is
// always 0.
int CMainWidget::DelGroupOrg(ORGINFO org)
{
    CDataCenter *store = CDataCenter::Instance();
    std::vector<__SIMPLE_DEV> devices;
    const bool collected = store->GetAllGroupDevice(org.id, devices) == 0;
    store->RemoveOrgInfo(static_cast<uint64_t>(org.id), true);
    if (collected) {
        for (const __SIMPLE_DEV &device : devices) {
            if (device.loginHandle > 0 || device.status == DEV_STATUS_DISCONNECTED)
                CMonitorHandle::Instance()->LoginOutDevice(static_cast<long>(device.devId),
                                                           static_cast<long>(device.loginHandle), device.vendor);
            emit sig_delGroupDevFromPlaybackDlg(static_cast<long>(device.devId), static_cast<long>(device.groupId), 3);
        }
    }
    // A group without a token has no tree item to take away.
    if (org.treeItemToken)
        emit sig_DelDevTreeItem(org.treeItemToken, true);
    emit sig_DelGroupOrg(static_cast<long>(org.id));
    return 0;
}
