// Logins and logouts of devices, the devices added, changed and deleted,
// the answers to logins and the devices' status, and what the operation log
// says of a login.
#include "MonitorHandle.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LoginDeviceMdl.h"
#include "MainWindowHost.h"
#include "MonitorHandleShared.h"
#include "MonitorPeers.h"
#include "OperationLog.h"
#include "PlayWndInfo.h"

#include <iterator>

using MonitorHandleShared::ForEachPane;

// Logs out in one of two ways. If a pane showed the device, a close request goes first and
// OnLogicMsgAck sends the logout on its answer; otherwise the logout goes directly. Without a
// login handle neither is sent. Talk is stopped in every case.
void CMonitorHandle::LoginOutDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (device && device->loginHandle != 0) {
        bool shown = false;
        ForEachPane([&](CPlayWndInfo *pane, int) {
            auto lock = pane->Lock();
            if (pane->devId == devId && pane->state != CPlayWndInfo::STATE_IDLE) {
                shown = true;
                pane->Reset();
            }
        });
        Inner_Msg out = shown ? NewInnerMsg(MSG_CLOSE_VIDEO_BY_DEV, LOGIC_MSG_REQUEST, devId)
                              : NewInnerMsg(MSG_LOGOUT_DEVICE, LOGIC_MSG_NOTIFY, devId);
        // Asks OnLogicMsgAck to follow the closing with a logout.
        if (shown)
            out.channel = 1;
        Send(out);
    }
    Inner_Msg stop = NewInnerMsg(MSG_STOP_TALK, LOGIC_MSG_REQUEST, devId);
    Send(stop);
    CGlobalAppData::Instance()->talkDevId = 0;
}

// Works with the login handle it is given and does not look at the device record. The handle and
// param go out with either message, and OnLogicMsgAck copies them from a close request into the
// logout.
void CMonitorHandle::LoginOutDevice(long devId, long loginHandle, int param)
{
    bool shown = false;
    ForEachPane([&](CPlayWndInfo *pane, int kind) {
        bool reset = false;
        {
            auto lock = pane->Lock();
            if (pane->devId == devId && pane->state != CPlayWndInfo::STATE_IDLE) {
                shown = reset = true;
                pane->Reset();
            }
        }
        // Unlike the other overload, this resets the windows of both kinds at once, and does so
        // after the pane's lock is released.
        if (reset && m_main)
            m_main->ResetWnd(pane->wndNo, kind);
    });
    Inner_Msg out = shown ? NewInnerMsg(MSG_CLOSE_VIDEO_BY_DEV, LOGIC_MSG_REQUEST, devId)
                          : NewInnerMsg(MSG_LOGOUT_DEVICE, LOGIC_MSG_NOTIFY, devId);
    out.value = loginHandle;
    out.param = param;
    out.channel = 1;
    Send(out);
}

void CMonitorHandle::LoginDevice(long devId)
{
    Inner_Msg login = NewInnerMsg(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, devId);
    Send(login);
}

void CMonitorHandle::AddDevice(long devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_ADD_DEVICE, LOGIC_MSG_NOTIFY, devId);
    Send(msg);
}

void CMonitorHandle::DelDevice(long devId)
{
    // Without this, a device added again under the same id would be taken as already announced, or
    // its first failure as already told.
    ForgetLoginAnnouncement(devId);
    ForgetLoginFailure(devId);
    {
        std::lock_guard<std::mutex> lock(m_parkMutex);
        // Serves both maps, whose values each carry a devId. Dropping the entries keeps a later
        // status notice from reopening panes for a deleted device.
        const auto dropOf = [devId](auto &byPane) {
            for (auto it = byPane.begin(); it != byPane.end();)
                it = it->second.devId == devId ? byPane.erase(it) : std::next(it);
        };
        dropOf(m_kept);
        dropOf(m_waitOnline);
    }
    Inner_Msg msg = NewInnerMsg(MSG_DEL_DEVICE, LOGIC_MSG_NOTIFY, devId);
    Send(msg);
}

void CMonitorHandle::ChangeDevice(long devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_CHANGE_DEVICE, LOGIC_MSG_NOTIFY, devId);
    Send(msg);
}

// First reports the login to the operator and the main window, then settles the open that waited
// for it: it is left waiting while the login is retried, dropped after a failure, or started.
void CMonitorHandle::OnLoginResult(Inner_Msg &request, Inner_Msg &response)
{
    // 1 is no failure: the device was online already, as every request
    // that waited for a login under way finds it.
    const bool failed = response.result != 0 && response.result != 1;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(request.devId));
        if (device) {
            // A failed answer is logged as a failure, whatever handle the record holds.
            const QString line = Tr("Oper.Device") + QStringLiteral("[%1]").arg(FixedText::TextOr(device->name, device->address))
                + Tr(failed ? QT_TR_NOOP("Tip.Login error") : QT_TR_NOOP("Tip.Login success"));
            // For example, result 0 is LoggedIn, 1 is AlreadyOnline, and any other value is
            // Failed.
            const LoginAnswer answer = failed                  ? LoginAnswer::Failed
                                       : response.result == 0 ? LoginAnswer::LoggedIn
                                                              : LoginAnswer::AlreadyOnline;
            // TellLogin stands last because it records what was told. A failure with channel 1, or
            // one met without a main window, is neither shown nor remembered.
            if ((!failed || request.channel != 1) && m_main && TellLogin(request.devId, answer))
                m_main->InsertOperateInfo(
                    OperationLogMsg(line, CAppClock::Seconds(), request.devId));
            // Only a fresh login (0) fills the device tree and the playback list; result 1 leaves
            // them as they are.
            if (response.result == 0 && m_main) {
                const bool ipc = DeviceType::IsIpCamera(device->devType);
                const TreeItemToken item = device->treeItemToken.Load();
                m_main->CreateDevChannelItem(item, request.devId, device->channelCount,
                                             FromInt<PluginFamily>(device->vendor) == PluginFamily::OtherMaker3 ? device->alarmOutputs : 0, ipc);
                m_main->SetDevImage(item, 0, ipc);
                m_main->InsertDeviceToPlayback(request.devId, 0);
                // OnNotifyDevStatus may report the same login. Whichever comes first takes the
                // announcement, so the TV wall is told once.
                if (TakeLoginAnnouncement(request.devId))
                    m_main->NoticeDevLoginToTVWall(request.devId);
            }
        }
    }
    Inner_Msg parked;
    // A login that no open waited for has key 0. An open dropped meanwhile by DropWaitingOpen is
    // not found, and the pane is left alone.
    if (request.parkKey == 0 || PopOriginalMsg(request.parkKey, parked) != 0)
        return;
    // Only the operator's opens wait for a retry; an alarm's open is dropped by the result check
    // further down.
    if (response.result == LOGIN_RESULT_RETRYING && parked.type == MSG_OPEN_VIDEO &&
        parked.param2 == CPlayWndInfo::OPEN_BY_OPERATOR) {
        const int wndNo = static_cast<int>(parked.value2);
        {
            // Released before ResumeWaitingOpens, which locks the same mutex. A newer open for the
            // pane replaces one already waiting.
            std::lock_guard<std::mutex> lock(m_parkMutex);
            m_waitOnline[wndNo] = parked;
        }
        // The retry may have succeeded before this answer was handled.
        if (CDataCenter::Instance()->GetDevStatus(parked.devId) == DEV_STATUS_ONLINE)
            ResumeWaitingOpens(parked.devId);
        return;
    }
    if ((response.result != 0 && response.result != 1) || parked.type != MSG_OPEN_VIDEO)
        return;
    if (parked.param2 == CPlayWndInfo::OPEN_BY_ALARM) {
        // The length is bounded by the array, so text that fills it without a terminator is not
        // read past its end. The QByteArray adds the terminator and lives in the queued call.
        const QByteArray text(parked.text, static_cast<qsizetype>(qstrnlen(parked.text, sizeof parked.text)));
        OnPopupLater([parked, text](IAlarmVideoPopup &popup) {
            popup.OpenAlarmLinkVideoInside(static_cast<long>(parked.devId), parked.channel,
                                           static_cast<int>(parked.value3), static_cast<int>(parked.value2),
                                           parked.value != 0, text.constData(), parked.param3);
        });
        return;
    }
    OpenVideo(static_cast<long>(parked.devId), parked.channel, parked.param, static_cast<int>(parked.value2),
              parked.param2);
}

void CMonitorHandle::OnNotifyDevStatus(Inner_Msg &msg)
{
    // The login module sends the device id and the broken login handle only;
    // the status is the store's.
    if (CDataCenter::Instance()->GetDevStatus(msg.devId) == DEV_STATUS_ONLINE) {
        // Online by whatever login: a failure told before is history.
        ForgetLoginFailure(msg.devId);
        // Starts the opens left waiting by a login that was being retried.
        ResumeWaitingOpens(msg.devId);
        if (m_main) {
            m_main->InsertDeviceToPlayback(static_cast<long>(msg.devId), 0);
            m_main->SendModifyDeviceToDevTreeModel(static_cast<long>(msg.devId));
            if (TakeLoginAnnouncement(msg.devId))
                m_main->NoticeDevLoginToTVWall(static_cast<long>(msg.devId));
        }
    } else {
        // The next login counts as new and is announced again.
        ForgetLoginAnnouncement(msg.devId);
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(msg.devId));
        if (device) {
            // The value is the handle of the broken login. At 0 no login broke, so there is no
            // reconnecting and no alarm entry, but the e-map and playback steps below still run.
            if (msg.value != 0) {
                for (Inner_Msg &out : CLoginDeviceMdl::BrokenLoginAnswer(msg.devId, msg.value))
                    Send(out);
                CGlobalAppData *app = CGlobalAppData::Instance();
                for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
                    CPlayWndInfo *pane = app->GetPlayWndInfo(i);
                    {
                        auto lock = pane->Lock();
                        // Only live panes opened by the operator are marked for reconnecting. The
                        // flag is set under the pane's lock and the timer started after it is
                        // released.
                        if (pane->devId != msg.devId || pane->state != CPlayWndInfo::STATE_LIVE
                            || pane->openKind != CPlayWndInfo::OPEN_BY_OPERATOR)
                            continue;
                        pane->reconnect = 1;
                    }
                    if (m_reconnect)
                        m_reconnect->StartReconnectTime();
                }
                if (m_main) {
                    Inner_Msg alarm = NewInnerMsg(MSG_PROMPT_INFO, LOGIC_MSG_NOTIFY, msg.devId);
                    alarm.param = 7;
                    alarm.value = CAppClock::Seconds();
                    m_main->InsertAlarmInfo(alarm);
                }
            }
            const auto devId = static_cast<unsigned long>(msg.devId);
            // Copied out because the queued call runs later, when the device reference of this
            // block is gone.
            const int alarmInputs = device->alarmInputs;
            OnEmapLater([devId, alarmInputs](IEmapWindow &emap) { emap.AllAlarmMiss(devId, alarmInputs); });
            if (m_main)
                m_main->DelGroupDevFromPlayback(static_cast<long>(msg.devId), static_cast<long>(device->groupId), 1);
        }
    }
    // The panel gets the notice whether the device is online or not, after the work above is done.
    if (m_panel)
        m_panel->OnLogicMsgNotify(msg);
}

bool CMonitorHandle::TakeLoginAnnouncement(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    // The insert succeeds only if the id was absent, so the first caller gets true and later ones
    // false until ForgetLoginAnnouncement removes it.
    return m_announcedLogins.insert(devId).second;
}

void CMonitorHandle::ForgetLoginAnnouncement(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    m_announcedLogins.erase(devId);
}

// Decides whether a login answer is worth telling. Repeated failures are told once: the answers
// Failed, Failed, LoggedIn, Failed give true, false, true, true. AlreadyOnline also ends a run of
// failures but is not told itself.
bool CMonitorHandle::TellLogin(int64_t devId, LoginAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    if (answer == LoginAnswer::Failed)
        return m_loginFailureTold.insert(devId).second;
    // Erased directly, since ForgetLoginFailure would lock the mutex already held here.
    m_loginFailureTold.erase(devId);
    return answer == LoginAnswer::LoggedIn;
}

void CMonitorHandle::ForgetLoginFailure(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    m_loginFailureTold.erase(devId);
}
