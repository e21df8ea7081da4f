// Opens and closes of live and alarm panes, the answers to opens, and what
// the panes and the device tree show of them.
#include "MonitorHandle.h"

#include "AppClock.h"
#include "ChannelLabel.h"
#include "DataCenter.h"
#include "DeviceTypes.h"
#include "GlobalAppData.h"
#include "MainWindowHost.h"
#include "MonitorHandleShared.h"
#include "PlayWndInfo.h"
#include "RealPlayMdl.h"
#include "ResultCodes.h"

#include <string>
#include <vector>

using MonitorHandleShared::ForEachPane;
using MonitorHandleShared::kAlarmKind;
using MonitorHandleShared::kLiveKind;

// Turns a pane's open request into a message that is either sent at once or parked behind a device
// login, and handles the closes, answers and exceptions that follow. An open first clears what the
// pane was doing, then fills in the pane's record, so that the answer can be matched to the pane
// by device and channel. Closes copy that record into a message and reset the pane before sending.
// Pane fields are touched under the pane's lock, and messages go out after it is released. The
// openAnswered flag in the data center links an operator's open to its answer.
void CMonitorHandle::OpenVideo(long devId, int channel, int streamType, int wndNo, int videoType, bool, bool, int,
                               const char *)
{
    CPlayWndInfo *pane = Pane(wndNo, videoType);
    if (!pane)
        return;
    DropWaitingOpen(wndNo, videoType);
    bool live;
    {
        auto lock = pane->Lock();
        live = pane->state == CPlayWndInfo::STATE_LIVE;
    }
    // The pane's lock is already released here, because SendClose takes it again. A live pane is
    // closed even if it shows the same channel that is being asked for.
    if (live)
        CloseVideobyWnd(wndNo, videoType);
    if (m_main)
        m_main->SetFunctionParam(wndNo, 0);

    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    const DEV_STATUS status = store->GetDevStatus(devId);

    // Built before the login check because both paths need it: it is parked while the device logs
    // in, or sent directly at the end.
    Inner_Msg open = NewInnerMsg(MSG_OPEN_VIDEO, LOGIC_MSG_NOTIFY, devId);
    open.channel = channel;
    open.param = streamType;
    open.param2 = videoType;
    open.value2 = wndNo;
    {
        auto lock = pane->Lock();
        open.handle = pane->window;
        open.handle2 = pane->videoHandle;
    }

    // The operator's open is kept from here, whatever it meets.
    if (videoType == CPlayWndInfo::OPEN_BY_OPERATOR &&
        (device->loginHandle == 0 || status != DEV_STATUS_ONLINE))
        Keep(wndNo, devId, channel, streamType);
    // Without a login the open is parked and the login request carries its key in parkKey, so the
    // two can be joined again. The pane's record stays unfilled on this path. The login's channel
    // field holds no channel here: it is 1 for a tour and 0 otherwise.
    if (device->loginHandle == 0 && status != DEV_STATUS_DISCONNECTED) {
        const uint32_t key = PushOriginalMsg(open);
        Inner_Msg login = NewInnerMsg(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, devId);
        login.channel = videoType == CPlayWndInfo::OPEN_BY_TOUR ? 1 : 0;
        login.parkKey = key;
        Send(login);
        return;
    }
    if (device->loginHandle == 0 || status != DEV_STATUS_ONLINE)
        return;

    const std::string key = CRealPlayMdl::ChannelKey(devId, channel);
    __CHANEL_STATUS state;
    if (!store->GetChnStatus(key, state))
        state = __CHANEL_STATUS{0, 0, 0, 1};
    // With stream 1 already open, another request for stream 1 ends here, while one for stream 2
    // goes on. An operator's open also ends here while an earlier one is unanswered; tour and
    // alarm opens are not held back by that.
    const bool sameStream = state.opened != 0 && state.streamType == streamType;
    if (sameStream || (state.openAnswered == 0 && videoType == CPlayWndInfo::OPEN_BY_OPERATOR))
        return;
    {
        // Filled in before the send, since OnOpenVideoResult accepts an answer only if the pane
        // already holds this device and channel. For belowBound, a channelBound of 4 gives 1 for
        // channel 3 and 0 for channel 4.
        auto lock = pane->Lock();
        pane->devId = devId;
        pane->channel = channel;
        pane->streamType = streamType;
        pane->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        pane->state = CPlayWndInfo::STATE_LIVE;
        pane->openKind = videoType;
        pane->belowBound = channel < device->channelBound ? 1 : 0;
    }
    if (videoType == CPlayWndInfo::OPEN_BY_OPERATOR) {
        // Stored before the send, so that a quick answer setting openAnswered to 1 cannot be
        // overwritten by this 0.
        state.openAnswered = 0;
        store->SetChnStatus(key, state);
        Keep(wndNo, devId, channel, streamType);
    }
    Send(open);
}

// The fields are copied and the pane is reset under one lock, so no other thread can change the
// pane between the two. Reset must stay last, as the message needs the old values.
void CMonitorHandle::SendClose(CPlayWndInfo *pane)
{
    Inner_Msg close = NewInnerMsg(MSG_CLOSE_VIDEO_BY_WND, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        close.devId = pane->devId;
        close.channel = pane->channel;
        close.param = pane->wndNo;
        close.param2 = pane->recording;
        close.param3 = pane->openKind;
        close.handle = pane->window;
        pane->Reset();
    }
    Send(close);
}

// The waiting open goes first, so that it cannot bring the pane back after the close. The pane's
// state is not checked: an idle pane sends a close too.
void CMonitorHandle::CloseVideobyWnd(int wndNo, int videoType)
{
    DropWaitingOpen(wndNo, videoType);
    if (CPlayWndInfo *pane = Pane(wndNo, videoType))
        SendClose(pane);
}

// Closes the channel in both live and alarm panes. Window numbers of waiting panes are collected
// under m_parkMutex and dropped only after it is released, so nothing DropWaitingOpen does can
// disturb the walk over m_kept.
void CMonitorHandle::CloseVideo(long devId, int channel)
{
    ForEachPane([&](CPlayWndInfo *pane, int kind) {
        if (!pane->IsOpenChannel(devId, channel))
            return;
        if (kind == kLiveKind)
            DropWaitingOpen(pane->wndNo, CPlayWndInfo::OPEN_BY_OPERATOR);
        SendClose(pane);
    });
    // Panes that wait for the channel close too.
    std::vector<int> waiting;
    {
        std::lock_guard<std::mutex> lock(m_parkMutex);
        for (const auto &[wndNo, kept] : m_kept)
            if (kept.devId == devId && kept.channel == channel)
                waiting.push_back(wndNo);
    }
    for (int wndNo : waiting)
        DropWaitingOpen(wndNo, CPlayWndInfo::OPEN_BY_OPERATOR);
}

// Image numbers depend on the device type: an IP camera shows 2 when opened and 0 when closed,
// other devices show 0 when opened and 1 when closed. The same 0 therefore means opposite things
// for the two.
void CMonitorHandle::ShowChannelIcon(int64_t devId, int channel, bool opened)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device || !m_main)
        return;
    const bool ipc = DeviceType::IsIpCamera(device->devType);
    const int image = opened ? (ipc ? 2 : 0) : (ipc ? 0 : 1);
    m_main->SetChannelImage(device->treeItemToken.Load(), channel, image, ipc, false);
}

void CMonitorHandle::ShowTitle(CPlayWndInfo *pane, int wndKind)
{
    QString title;
    int wndNo;
    {
        auto lock = pane->Lock();
        title = pane->title;
        wndNo = pane->wndNo;
    }
    if (m_main)
        m_main->SetWndTitle(wndNo, wndKind, title);
}

void CMonitorHandle::OnOpenVideoResult(Inner_Msg &msg)
{
    CDataCenter *store = CDataCenter::Instance();
    const bool alarm = msg.value == CPlayWndInfo::OPEN_BY_ALARM;
    const int kind = alarm ? kAlarmKind : kLiveKind;
    const std::string key = CRealPlayMdl::ChannelKey(msg.devId, msg.channel);
    __CHANEL_STATUS state;
    // Marked as answered for failures too, and before the pane is looked up. Otherwise OpenVideo
    // would go on turning away the operator's opens of this channel.
    if (store->GetChnStatus(key, state)) {
        state.openAnswered = 1;
        store->SetChnStatus(key, state);
    }
    CPlayWndInfo *pane = Pane(msg.param3, alarm ? CPlayWndInfo::OPEN_BY_ALARM : CPlayWndInfo::OPEN_BY_OPERATOR);
    if (!pane)
        return;
    const int result = msg.param;
    // The pane has moved on since the open was sent. If the open succeeded, a stream is running
    // that no pane shows, so it is closed; a failed one leaves nothing to close.
    if (!pane->IsOpenChannel(msg.devId, msg.channel)) {
        if (result == 0) {
            Inner_Msg close = NewInnerMsg(MSG_CLOSE_VIDEO_BY_WND, LOGIC_MSG_REQUEST, msg.devId);
            close.channel = msg.channel;
            close.param = msg.param3;
            {
                auto lock = pane->Lock();
                close.handle = pane->window;
            }
            Send(close);
        }
        return;
    }
    if (result != 0) {
        const QString text = ConvertMsgResult(msg);
        bool idle;
        {
            auto lock = pane->Lock();
            idle = pane->reconnect == 0;
        }
        // For this result the reconnect test is set aside: the pane is reset only if another pane
        // of the same kind compares equal to it. For other failures, a pane with reconnect set
        // keeps its record, which ReopenWaitingPanes needs to try again.
        if (result == -14) {
            idle = false;
            CGlobalAppData *app = CGlobalAppData::Instance();
            const int count = alarm ? CGlobalAppData::kAlarmPanes : CGlobalAppData::kLivePanes;
            for (int i = 0; i < count && !idle; ++i) {
                CPlayWndInfo *other = alarm ? app->GetPlayAlarmWndInfo(i) : app->GetPlayWndInfo(i);
                idle = other != pane && other->Compare(*pane);
            }
        }
        if (idle)
            pane->Reset();
        if (m_main)
            m_main->SetWndMessage(msg.param3, kind, text);
        return;
    }
    CDeviceRef device(store->GetDevcInfo(msg.devId));
    int channel;
    {
        auto lock = pane->Lock();
        channel = pane->channel;
        // Ends the pane's wait: ReopenWaitingPanes passes over panes whose reconnect is 0.
        pane->reconnect = 0;
        if (alarm)
            pane->openTime = CAppClock::Seconds();
        // Without the device record no title can be built: the pane keeps its own.
        if (device)
            pane->title = DeviceChannelTitle(*device.get(), channel);
    }
    if (device && m_main) {
        const bool ipc = DeviceType::IsIpCamera(device->devType);
        m_main->SetChannelImage(device->treeItemToken.Load(), channel, ipc ? 2 : 0, ipc, false);
    }
    if (!alarm && m_main && msg.param3 == CGlobalAppData::Instance()->activeWnd)
        m_main->RefreshWndBtnStatus(pane);
    if (device)
        ShowTitle(pane, kind);
}

// The channel comes from msg.value here, not from msg.channel. A return inside the lambda only
// moves on to the next pane, and the tree icon is set to closed once at the end, even if no pane
// showed the channel.
void CMonitorHandle::OnNotifyVideoException(Inner_Msg &msg)
{
    const QString text = ConvertMsgResult(msg);
    const int channel = static_cast<int>(msg.value);
    ForEachPane([&](CPlayWndInfo *pane, int kind) {
        if (!pane->IsOpenChannel(msg.devId, channel))
            return;
        {
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_IDLE)
                return;
            pane->Reset();
        }
        if (!m_main)
            return;
        // wndNo is read after Reset, so Reset has to leave it in place. The message is set after
        // the window's own reset, to be the last thing shown.
        m_main->ResetWnd(pane->wndNo, kind);
        m_main->FreshRtMonitorInfo(pane->wndNo);
        m_main->SetWndMessage(pane->wndNo, kind, text);
    });
    ShowChannelIcon(msg.devId, channel, false);
}
