// The requests the live page, the alarm pop-up and the PTZ panel make of the
// logic for their panes: built here, as the live module and the
// configuration module read them, and sent through the main window's one
// send path.

#include "MonitorHandle.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MainWindowHost.h"
#include "PlayWndInfo.h"
#include "StoryageManager.h"

#include <cstring>

namespace {

// The window kind of an alarm pane in the alarm pop-up's requests.
constexpr int kAlarmRequestKind = CPlayWndInfo::OPEN_BY_ALARM;
// CloseAlarmVideo and CaptureAlarmPicture send this number, so renumbering the enum stops the
// build here instead of silently changing their requests.
static_assert(kAlarmRequestKind == 2, "the live module reads 2 as an alarm pane");

// A region of a pane: the two points at the start of text and at byte 256
// of it, where the live module reads them.
Inner_Msg PaneRegionMsg(int type, const CMonitorHandle::PaneChannel &pane, QPoint from, QPoint to)
{
    constexpr size_t kSecondPointOffset = 256;
    Inner_Msg msg;
    msg.type = type;
    msg.kind = LOGIC_MSG_NOTIFY;
    msg.handle = pane.window.Handle();
    msg.devId = pane.devId;
    msg.channel = pane.channel;
    msg.param = pane.streamType;
    msg.value = pane.pane;
    // The points travel as raw QPoint bytes, two ints each, so sender and reader must agree on
    // that layout. With 4-byte ints they fill bytes 0 to 7 and 256 to 263 of text.
    std::memcpy(msg.text, &from, sizeof from);
    std::memcpy(msg.text + kSecondPointOffset, &to, sizeof to);
    return msg;
}

} // namespace

// --- The live page ------------------------------------------------------

void CMonitorHandle::ExchangeVideo(const PaneChannel &source, const PaneChannel &target)
{
    Inner_Msg msg;
    msg.type = MSG_EXCHANGE_VIDEO;
    msg.kind = LOGIC_MSG_REQUEST;
    msg.handle = source.window.Handle();
    msg.handle2 = target.window.Handle();
    // The fields do not hold what their names say: devId and value carry the pane numbers, channel
    // and param the device ids. Swapping pane 0 (device 7, channel 2) with pane 3 (device 9,
    // channel 1) gives devId 0, channel 7, param2 2, value 3, param 9, param3 1.
    msg.channel = static_cast<int32_t>(source.devId);
    msg.param2 = source.channel;
    msg.param = static_cast<int32_t>(target.devId);
    msg.param3 = target.channel;
    msg.devId = source.pane;
    msg.value = target.pane;
    Send(msg);
}

void CMonitorHandle::DrawRegion(const PaneChannel &pane, QPoint from, QPoint to)
{
    Inner_Msg msg = PaneRegionMsg(MSG_DRAW_RECTANGLE, pane, from, to);
    Send(msg);
}

// param2 separates the two uses: 1 enlarges the region, 0 resets it. The points are sent in both
// cases.
void CMonitorHandle::EnlargeRegion(const PaneChannel &pane, QPoint from, QPoint to, bool reset)
{
    Inner_Msg msg = PaneRegionMsg(MSG_REGION_ENLARGE, pane, from, to);
    msg.param2 = reset ? 0 : 1;
    Send(msg);
}

// Sends the open again for live panes with reconnect set, once their device is online. The result
// says whether any pane is still waiting, not whether something was sent, so a caller can use it
// to decide whether to call again.
bool CMonitorHandle::ReopenWaitingPanes()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CDataCenter *store = CDataCenter::Instance();
    bool waiting = false;
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
        CPlayWndInfo *info = app->GetPlayWndInfo(i);
        if (!info)
            continue;
        Inner_Msg open;
        bool recording;
        {
            auto lock = info->Lock();
            if (!info->reconnect)
                continue;
            // Set before the open kind is checked, so a waiting pane that the operator did not
            // open counts in the result although it is not reopened here.
            waiting = true;
            if (info->openKind != CPlayWndInfo::OPEN_BY_OPERATOR)
                continue;
            open.devId = info->devId;
            open.channel = info->channel;
            open.param = info->streamType;
            open.param2 = info->openKind;
            open.handle = info->window;
            open.handle2 = info->videoHandle;
            open.value2 = info->wndNo;
            recording = info->recording != 0;
        }
        if (store->GetDevStatus(open.devId) != DEV_STATUS_ONLINE)
            continue;
        const std::string key = ChannelKey(open.devId, open.channel);
        __CHANEL_STATUS status;
        // A channel without a stored status may be opened at once. With one, opened 0 and
        // openAnswered 1 lets the open through, while opened 0 and openAnswered 0 means an earlier
        // open is still on its way.
        bool pending = true;
        bool opened = false;
        if (store->GetChnStatus(key, status)) {
            opened = status.opened != 0;
            pending = status.openAnswered != 0 && !opened;
        }
        if (!pending || opened)
            continue;
        open.type = MSG_OPEN_VIDEO;
        open.kind = LOGIC_MSG_NOTIFY;
        Send(open);
        // Holds back further opens until OnOpenVideoResult sets openAnswered again. If two panes
        // wait for the same channel, the first sends and the second is skipped while the answer is
        // outstanding.
        status.opened = 0;
        status.openAnswered = 0;
        store->SetChnStatus(key, status);
        // The recording request follows the open, and relies on the pane still holding its device
        // and channel, which StartLocalRecord reads from it.
        if (recording)
            StartLocalRecord(info);
    }
    return waiting;
}

void CMonitorHandle::SetActiveWnd(int wndNo)
{
    if (m_main)
        m_main->SetActiveWnd(wndNo);
}

void CMonitorHandle::FreshRtMonitorInfo(int wndNo)
{
    if (m_main)
        m_main->FreshRtMonitorInfo(wndNo);
}

void CMonitorHandle::SyncDeviceTime(long devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_SYN_DEVICE_TIME, LOGIC_MSG_NOTIFY, devId);
    Send(msg);
}

// --- The alarm pop-up ---------------------------------------------------

void CMonitorHandle::OpenAlarmVideo(long devId, int channel, int stayTime, int wndNo, bool capture, const char *text,
                                    int recordType)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(wndNo);
    if (!pane)
        return;
    // Only these two values are needed from the device, so the reference to it ends with the inner
    // block, before the pane is locked or anything is sent.
    bool loggedIn;
    int streamType;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        // The channel comes from the linkage file; the count is known once
        // the device has logged in.
        if (!device || channel < 0 || (device->channelCount > 0 && channel >= device->channelCount))
            return;
        // A loginType of 3 asks for stream 2, a loginType of 2 for stream 1.
        streamType = device->loginType > 2 ? 2 : 1;
        loggedIn = device->loginHandle != 0;
    }

    Inner_Msg open = NewInnerMsg(MSG_OPEN_VIDEO, LOGIC_MSG_NOTIFY, devId);
    open.channel = channel;
    open.param = streamType;
    open.param2 = CPlayWndInfo::OPEN_BY_ALARM;
    open.param3 = recordType;
    open.value = capture ? 1 : 0;
    open.value2 = wndNo;
    open.value3 = stayTime;
    {
        auto lock = pane->Lock();
        open.handle = pane->window;
        open.handle2 = pane->videoHandle;
        // The pane is claimed only when the open goes out now, and before it is sent, so that the
        // answer finds a matching pane. If a login is needed first, the pane's record stays as it
        // was.
        if (loggedIn) {
            pane->devId = devId;
            pane->channel = channel;
            pane->streamType = 1;
            pane->streamOpen = CPlayWndInfo::STREAM_PLAYING;
            pane->state = CPlayWndInfo::STATE_LIVE;
            pane->openKind = CPlayWndInfo::OPEN_BY_ALARM;
            pane->stayTime = stayTime;
        }
    }
    if (loggedIn) {
        Send(open);
        // A snapshot needs disk space, so old files are cleared in the background. The false means
        // the removal is not waited for, unlike the one before a manual recording.
        if (capture)
            CStoryageManager::Instance()->StartFileRemoveThread(1, false);
        return;
    }
    if (text)
        FixedText::Copy(open.text, text);
    // The open waits under the key that PushOriginalMsg returns, and the login carries that key.
    // The text is copied only into an open that waits like this.
    Inner_Msg login = NewInnerMsg(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, devId);
    login.parkKey = PushOriginalMsg(open);
    Send(login);
}

// Returns true only if a close was sent. The state check and the reset share one lock, so of two
// calls in a row the second finds the pane no longer live and returns false.
bool CMonitorHandle::CloseAlarmVideo(int wndNo)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayAlarmWndInfo(wndNo);
    if (!pane)
        return false;
    Inner_Msg close = NewInnerMsg(MSG_CLOSE_VIDEO_BY_WND, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        if (pane->state != CPlayWndInfo::STATE_LIVE)
            return false;
        close.devId = pane->devId;
        close.channel = pane->channel;
        close.handle = pane->window;
        close.param = wndNo;
        close.param2 = 0;
        close.param3 = kAlarmRequestKind;
        pane->Reset();
    }
    Send(close);
    return true;
}

// Works from device and channel alone, without looking at a pane. The record type goes into param,
// where CapturePicture puts 14, and the picture format comes from the settings instead of the
// caller.
void CMonitorHandle::CaptureAlarmPicture(int64_t devId, int channel, int recordType)
{
    Inner_Msg shot = NewInnerMsg(MSG_CAPTURE_PICTURE, LOGIC_MSG_NOTIFY, devId);
    shot.channel = channel;
    shot.param = recordType;
    shot.param2 = kAlarmRequestKind;
    shot.value = CDataCenter::Instance()->m_sysConfig.storage.PicBMP;
    Send(shot);
}

// The command goes into param and the preset into param2. No pane number is set, unlike in the
// requests built by PtzRequest.
void CMonitorHandle::GotoPreset(int64_t devId, int channel, int preset)
{
    Inner_Msg ptz = NewInnerMsg(MSG_PTZ_FUNCTION_EXTERN, LOGIC_MSG_REQUEST, devId);
    ptz.channel = channel;
    ptz.param = ToInt(PtzCommand::GotoPreset);
    ptz.param2 = preset;
    Send(ptz);
}

// --- The PTZ panel and its setup dialogs ----------------------------------

Inner_Msg CMonitorHandle::PtzRequest(int type, const PtzChannel &at)
{
    Inner_Msg msg; // all zero
    msg.type = type;
    msg.kind = LOGIC_MSG_REQUEST;
    msg.devId = at.devId;
    msg.channel = at.channel;
    // parkKey holds the pane number here, not the key of a parked message. The cast is unsigned,
    // so a pane of -1 would travel as 4294967295.
    msg.parkKey = static_cast<uint32_t>(at.pane);
    return msg;
}

// The caller chooses the list through the message type; asker goes along in param3.
void CMonitorHandle::QueryPtzList(int type, const PtzChannel &at, int asker)
{
    Inner_Msg msg = PtzRequest(type, at);
    msg.param3 = asker;
    Send(msg);
}

// A preset's number goes into value and its dwell into param2, the reverse of AddCruisePoint, so
// the two layouts must not be mixed up.
void CMonitorHandle::AddPreset(const PtzChannel &at, int preset, int speed, int dwell, const QByteArray &name)
{
    Inner_Msg msg = PtzRequest(MSG_ADD_DEV_POINT, at);
    msg.value = preset;
    msg.param = speed;
    msg.param2 = dwell;
    FixedText::Copy(msg.text, name);
    Send(msg);
}

void CMonitorHandle::DeletePreset(const PtzChannel &at, int preset, const QByteArray &name)
{
    Inner_Msg msg = PtzRequest(MSG_DEL_DEV_POINT, at);
    msg.value = preset;
    FixedText::Copy(msg.text, name);
    Send(msg);
}

// Cruise 1, preset 5, dwell 10, speed 30 and position 2 become param 1, param2 5, value 10, value2
// 30 and value3 2.
void CMonitorHandle::AddCruisePoint(const PtzChannel &at, int cruise, int preset, int64_t dwell, int64_t speed,
                                    int64_t position)
{
    Inner_Msg msg = PtzRequest(MSG_ADD_CRUISE_POINT, at);
    msg.param = cruise;
    msg.param2 = preset;
    msg.value = dwell;
    msg.value2 = speed;
    msg.value3 = position;
    Send(msg);
}

// Cruise, preset and position sit in the same fields as in AddCruisePoint; dwell and speed are not
// set.
void CMonitorHandle::DeleteCruisePoint(const PtzChannel &at, int cruise, int preset, int64_t position)
{
    Inner_Msg msg = PtzRequest(MSG_DEL_CRUISE_POINT, at);
    msg.param = cruise;
    msg.param2 = preset;
    msg.value3 = position;
    Send(msg);
}

// Only the cruise number is set, in param as for the single points, since no preset or position is
// singled out.
void CMonitorHandle::ClearCruise(const PtzChannel &at, int cruise)
{
    Inner_Msg msg = PtzRequest(MSG_CLEAR_CRUISE, at);
    msg.param = cruise;
    Send(msg);
}
