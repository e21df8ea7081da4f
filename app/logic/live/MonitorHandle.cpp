/*
 * Takes the answers and notices of the logic layer to the live panes, the main window, the alarm
 * popup and the e-map, and hands requests on through the main window. An answer is not taken at
 * its word: the handlers mostly read the store or the pane again, each pane under its own lock,
 * and set icons, buttons and texts from what they find. The popup and the e-map are called only
 * from the GUI thread, by queued calls that look their pointer up when they run. An alarm with
 * linked video is taken from the shared store once and then divided between those two windows.
 */
#include "MonitorHandle.h"

#include "ChannelLabel.h"
#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "MainWindowHost.h"
#include "MonitorHandleShared.h"
#include "MonitorPeers.h"
#include "PlayWndInfo.h"
#include "RealPlayMdl.h"
#include "StoryageManager.h"

#include <QCoreApplication>

#include <utility>

using MonitorHandleShared::kAlarmKind;
using MonitorHandleShared::kLiveKind;
using MonitorHandleShared::StatusLineChannel;

namespace {

CLazyInstance<CMonitorHandle> g_monitorHandle;

} // namespace

namespace MonitorHandleShared {

// Channels count from 0 inside the program and from 1 on screen, so without a device record
// channel 0 is shown as "1".
QString StatusLineChannel(int64_t devId, int channel)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return QString::number(channel + 1);
    return DeviceChannelTitle(*device.get(), channel);
}

} // namespace MonitorHandleShared

// Kept behind a shared pointer rather than as plain members, because a queued call holds its own
// reference and may run after the handle is gone. The mutex guards both pointers.
struct CMonitorHandle::GuiPeers
{
    std::mutex mutex;
    IAlarmVideoPopup *popup = nullptr;
    IEmapWindow *emap = nullptr;
};

namespace {

// Runs call on the GUI thread (the application object's), after what was
// queued there before. Without an application there is no window to reach.
void QueueToGuiThread(std::function<void()> call)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

CMonitorHandle::CMonitorHandle() : m_guiPeers(std::make_shared<GuiPeers>()) {}

CMonitorHandle::~CMonitorHandle()
{
    // A call still in the queue keeps the peers alive, finds null here and does nothing, instead
    // of reaching a window through a stale pointer.
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    m_guiPeers->popup = nullptr;
    m_guiPeers->emap = nullptr;
}

void CMonitorHandle::SetAlarmPopup(IAlarmVideoPopup *popup)
{
    // Setting null withdraws the popup: calls queued earlier read the pointer only when they run,
    // so they see the change too.
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    m_guiPeers->popup = popup;
}

void CMonitorHandle::SetEmap(IEmapWindow *emap)
{
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    m_guiPeers->emap = emap;
}

bool CMonitorHandle::HasPopup() const
{
    // The answer can be out of date as soon as the lock is released. It serves to skip needless
    // work; OnPopupLater looks again before it calls.
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    return m_guiPeers->popup != nullptr;
}

void CMonitorHandle::OnPopupLater(std::function<void(IAlarmVideoPopup &)> call)
{
    // Captures the shared peers and not this, so the queued call does not depend on the handle's
    // lifetime.
    QueueToGuiThread([peers = m_guiPeers, call = std::move(call)] {
        IAlarmVideoPopup *popup;
        {
            // The lock covers the reading only. The call then runs unlocked, so it may itself come
            // back to SetAlarmPopup or HasPopup, which lock the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(peers->mutex);
            popup = peers->popup;
        }
        if (popup)
            call(*popup);
    });
}

void CMonitorHandle::OnEmapLater(std::function<void(IEmapWindow &)> call)
{
    // Same pattern as OnPopupLater: the e-map present when the call runs is used, not the one
    // present when it was queued.
    QueueToGuiThread([peers = m_guiPeers, call = std::move(call)] {
        IEmapWindow *emap;
        {
            std::lock_guard<std::mutex> lock(peers->mutex);
            emap = peers->emap;
        }
        if (emap)
            call(*emap);
    });
}

CMonitorHandle *CMonitorHandle::Instance()
{
    return g_monitorHandle.Get([] { return new CMonitorHandle; });
}

void CMonitorHandle::UnInstance()
{
    delete g_monitorHandle.Take();
}

bool CMonitorHandle::StopSound()
{
    return CDecodeChannel::StopSound();
}

CPlayWndInfo *CMonitorHandle::Pane(int wndNo, int videoType)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    // Alarm panes and live panes are numbered separately, so the same wndNo names two different
    // panes and videoType must decide between them.
    return videoType == CPlayWndInfo::OPEN_BY_ALARM ? app->GetPlayAlarmWndInfo(wndNo) : app->GetPlayWndInfo(wndNo);
}

void CMonitorHandle::Send(Inner_Msg &msg)
{
    // A message without a main window is dropped with a warning; it is neither kept for later nor
    // reported to the caller.
    if (m_main)
        m_main->SendLogicMsg(msg);
    else
        qCWarning(lcLogic) << "no main window: message" << msg.type << "not sent";
}

int CMonitorHandle::NextDecodePort()
{
    // Stays -1 unless the decode manager writes a port into it.
    int port = -1;
    CDecodeManager::Instance()->GetFreeDecPort(port);
    return port;
}

// --- Answers and notifications (application message thread) -------------

void CMonitorHandle::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CDataCenter *store = CDataCenter::Instance();
    switch (request.type) {
    case MSG_CLOSE_VIDEO_BY_WND:
    case MSG_CLOSE_VIDEO_BY_CAMERA: {
        __CHANEL_STATUS state;
        if (!store->GetChnStatus(CRealPlayMdl::ChannelKey(request.devId, request.channel), state) || !state.opened)
            ShowChannelIcon(request.devId, request.channel, false);
        if (!m_main)
            break;
        // A close by window names its pane in param and the pane's kind in param3, so one window
        // is reset. A close by camera names no pane, so every idle live pane is reset instead.
        if (request.type == MSG_CLOSE_VIDEO_BY_WND) {
            m_main->ResetWnd(request.param, request.param3 == CPlayWndInfo::OPEN_BY_ALARM ? kAlarmKind : kLiveKind);
            break;
        }
        for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_IDLE)
                m_main->ResetWnd(i, kLiveKind);
        }
        break;
    }
    case MSG_CLOSE_VIDEO_BY_DEV:
        // A failed close leaves the windows alone and does not go on to the logout below.
        if (response.result != 0)
            break;
        for (int i = 0; m_main && i < CGlobalAppData::kLivePanes; ++i) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_IDLE)
                m_main->ResetWnd(i, kLiveKind);
        }
        // LoginOutDevice sets channel to 1 to ask for a logout once the streams are closed. The
        // login handle in value and the param travel through the close request into the logout.
        if (request.channel != 0) {
            Inner_Msg out = NewInnerMsg(MSG_LOGOUT_DEVICE, LOGIC_MSG_NOTIFY, request.devId);
            out.value = request.value;
            out.param = request.param;
            Send(out);
        }
        break;
    case MSG_EXCHANGE_VIDEO: {
        // This message carries the two pane numbers in devId and value; no device is meant.
        const int a = static_cast<int>(request.devId);
        const int b = static_cast<int>(request.value);
        CPlayWndInfo *paneA = app->GetPlayWndInfo(a);
        CPlayWndInfo *paneB = app->GetPlayWndInfo(b);
        if (!paneA || !paneB || paneA == paneB)
            break;
        // Locks one pane at a time, so the two pane locks are not held together here.
        auto idle = [](CPlayWndInfo *pane) {
            auto lock = pane->Lock();
            return pane->streamOpen == CPlayWndInfo::STREAM_CLOSED;
        };
        // Tested crosswise and before the copying, since each window is about to take the other's
        // content. With a = 0 and b = 3, a closed pane 3 means that window 0 will have nothing to
        // show.
        if (m_main && idle(paneB))
            m_main->ResetWnd(a, kLiveKind);
        if (m_main && idle(paneA))
            m_main->ResetWnd(b, kLiveKind);
        CPlayWndInfo swap(-1);
        swap.Copy(*paneA);
        paneA->Copy(*paneB);
        paneB->Copy(swap);
        // Opens still waiting must follow the exchange, or they would later start in the pane they
        // were moved away from.
        SwapWaitingOpens(a, b);
        if (m_main)
            m_main->SetActiveWnd(b);
        ShowTitle(paneA, kLiveKind);
        ShowTitle(paneB, kLiveKind);
        break;
    }
    case MSG_START_LOCAL_RECORD:
    case MSG_STOP_LOCAL_RECORD: {
        // What the store says now decides the icon, button and text, not the result in the answer.
        const bool recording = store->GetLocalRecord(CRealPlayMdl::ChannelKey(request.devId, request.channel));
        // Here parkKey carries the number of the pane and not the key of a parked open.
        CPlayWndInfo *pane = app->GetPlayWndInfo(static_cast<int>(request.parkKey));
        if (!pane)
            break;
        int image;
        {
            auto lock = pane->Lock();
            pane->recording = recording ? 1 : 0;
            // Image 3 is a live pane that records, 2 a live pane that does not, 0 a pane that is
            // not live.
            image = pane->state == CPlayWndInfo::STATE_LIVE ? (recording ? 3 : 2) : 0;
        }
        ShowRecordIcon(request.devId, request.channel, image);
        if (m_main) {
            m_main->SetWndBtnState(static_cast<int>(request.parkKey), 1, recording ? 1 : 0);
            m_main->FreshRtMonitorInfo(static_cast<int>(request.parkKey));
            // Not recording has two readings: after a start request the recording failed to begin,
            // after a stop request it ended. QT_TR_NOOP only marks the text for translation; Tr
            // looks it up below.
            const char *key = recording ? QT_TR_NOOP("Tip.Recording started: %1")
                : request.type == MSG_START_LOCAL_RECORD ? QT_TR_NOOP("Tip.Recording could not start: %1")
                                                         : QT_TR_NOOP("Tip.Recording stopped: %1");
            m_main->ShowStatusLine(Tr(key).arg(StatusLineChannel(request.devId, request.channel)));
        }
        break;
    }
    case MSG_CHANGE_SHOW_TYPE: {
        if (response.result != 0 || !m_main)
            break;
        // Copies the pane's flags under its lock and calls the main window after releasing it.
        // Button 1 takes the recording flag, button 4 the audio flag.
        auto buttons = [&](int wndNo) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(wndNo);
            if (!pane)
                return;
            int recording, audio;
            {
                auto lock = pane->Lock();
                recording = pane->recording;
                audio = pane->audioOn;
            }
            m_main->SetWndBtnState(wndNo, 1, recording);
            m_main->SetWndBtnState(wndNo, 4, audio);
        };
        buttons(request.param2);
        // With only the first handle set, one pane is concerned, and the monitor info is refreshed
        // only if that pane is active. Otherwise the pane in value2 gets its buttons too.
        if (request.handle && !request.handle2) {
            if (request.param2 == app->activeWnd)
                m_main->FreshRtMonitorInfo(request.param2);
        } else {
            buttons(static_cast<int>(request.value2));
            m_main->FreshRtMonitorInfo(app->activeWnd);
        }
        break;
    }
    case MSG_LOGIN_DEVICE:
        OnLoginResult(request, response);
        break;
    case MSG_START_TALK:
        // StartDevTalk set talkDevId before the answer was known, so a refusal takes it back.
        if (response.result != 0)
            app->talkDevId = 0;
        break;
    default:
        break;
    }
}

void CMonitorHandle::OnLogicMsgNotify(Inner_Msg &msg)
{
    switch (msg.type) {
    case MSG_DEV_STATUS:
        OnNotifyDevStatus(msg);
        break;
    case MSG_OPEN_VIDEO_RESULT:
        OnOpenVideoResult(msg);
        break;
    case MSG_ALARM_LINK_VIDEO:
        OnAlarmLinkVideo(msg);
        break;
    case MSG_VIDEO_EXCEPTION:
        OnNotifyVideoException(msg);
        break;
    case MSG_LOCAL_RECORD_STOP:
        OnNotifyLocalRecordStop(msg);
        break;
    case MSG_LOCAL_RECORD_DISK_FULL:
        CStoryageManager::Instance()->StartFileRemoveThread(1, false);
        break;
    case MSG_CAPTURE_RESULT:
        OnNotifyCapturePicResult(msg);
        break;
    default:
        break;
    }
}

void CMonitorHandle::OnAlarmLinkVideo(Inner_Msg &msg)
{
    Alarm_Link_Info info;
    // The key of the record comes in the channel field. Any result but 0 means there is no record
    // to work with.
    if (CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(msg.channel), info) != 0)
        return;
    // info owns its linkage and frees it on return, whichever window is absent.
    if (!HasPopup())
        return;
    const alarm_config_t alarm = CDataCenter::Instance()->GetAlarmConfig();
    const bool start = msg.param2 == 1;
    // This and the copies below must be taken before info is moved into the record; afterwards its
    // linkage is no longer here to be read.
    const bool onEmap = info.linkage && info.linkage->m_emap != 0;
    const auto devId = static_cast<unsigned long>(info.devId);
    const int channel = info.channel;
    const int alarmType = info.alarmType;
    if (alarm.PopDialog && start && m_main)
        m_main->ShowAlarmLinkVideoDlg();
    if (start) {
        // The queued call owns the record now; it goes with the call.
        auto record = std::make_shared<Alarm_Link_Info>(std::move(info));
        // The lambda goes into a std::function, which must be copyable, so it shares the record
        // through a pointer instead of holding it by value.
        OnPopupLater([record](IAlarmVideoPopup &popup) { popup.DealWithAlarmLink(*record); });
    }
    // The e-map marks alarm inputs (type 0) and video channels (type 1); its
    // hot-spot key holds no other alarm type.
    const int emapType = alarmType == ALARM_INPUT ? 0
        : alarmType == ALARM_MOTION || alarmType == ALARM_VIDEO_BLIND || alarmType == ALARM_VIDEO_LOSS ? 1
                                                                                                       : -1;
    if (onEmap && emapType >= 0) {
        if (alarm.PopEmap && start && m_main)
            m_main->ShowEmapDlg();
        // The e-map hears of the end of an alarm as well as its start, whereas the popup and both
        // dialogs react to the start alone.
        const int state = msg.param2;
        OnEmapLater([devId, channel, emapType, state](IEmapWindow &emap) {
            emap.DealEmapAlarm(devId, channel, emapType, state);
        });
    }
}
