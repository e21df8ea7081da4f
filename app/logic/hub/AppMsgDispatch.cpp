/*
 * Carries messages between the logic hub and the receivers of the application. SendLogicMsg files
 * a copy of each request and passes the message to the hub; answers and notifications come back
 * through LogicCallBack into the application queue, from which the message thread takes them.
 * RouteOf picks a destination by kind and type, and Call runs the receiver registered for it,
 * while prompts and audio levels leave as Qt signals. Receivers can be exchanged while the thread
 * runs, because Set waits for a call in progress on the one it replaces.
 */
#include "AppMsgDispatch.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMdl.h"
#include "LogicMsgTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Where a message goes.
enum class Route {
    MonitorAck,
    MonitorNotify,
    Alarm,
    Prompt,
    PlaybackAck,
    PlaybackNotify,
    DeviceFile,
    SearchResult,
    AudioVoice,
    DecodePassword,
    PtzAck,
    PtzNotify,
    RemoteGet,
    RemoteSet,
    ConfigureAck,
    NetInfo,
    OverNetInfo,
    Drop,
};

// Rows cover numeric ranges, so a new message type numbered between first and last takes that
// row's route without a change here. RouteOf returns the first match, so a row overlapping an
// earlier one of the same kind would lose the shared types.
struct RouteRow
{
    int32_t kind;
    int32_t first; // type range, both ends included
    int32_t last;
    Route route;
};

constexpr int32_t kNote = LOGIC_MSG_NOTIFY;
constexpr int32_t kAnswer = LOGIC_MSG_RESPONSE;

// The routing of the application's messages; anything not listed is dropped.
const RouteRow kRoutes[] = {
    {kNote, MSG_DEV_STATUS, MSG_DEV_STATUS, Route::MonitorNotify},
    {kNote, MSG_ALARM, MSG_ALARM, Route::Alarm},
    {kNote, MSG_OPEN_VIDEO_RESULT, MSG_ALARM_LINK_VIDEO, Route::MonitorNotify},
    {kNote, MSG_PROMPT_INFO, MSG_PROMPT_INFO, Route::Prompt},
    {kNote, MSG_VIDEO_EXCEPTION, MSG_VIDEO_EXCEPTION, Route::MonitorNotify},
    {kNote, MSG_PLAYBACK_RUNTIME, MSG_PLAYBACK_RUNTIME, Route::PlaybackNotify},
    {kNote, MSG_UPDATE_DEV_XML, MSG_UPDATE_DEV_XML, Route::DeviceFile},
    {kNote, MSG_SEARCH_RESULT, MSG_SEARCH_RESULT, Route::SearchResult},
    {kNote, MSG_LOCAL_RECORD_STOP, MSG_LOCAL_RECORD_DISK_FULL, Route::MonitorNotify},
    {kNote, MSG_AUDIO_VOICE, MSG_AUDIO_VOICE, Route::AudioVoice},
    {kNote, MSG_NEED_DECODE_PASSWORD, MSG_NEED_DECODE_PASSWORD, Route::DecodePassword},
    {kNote, MSG_CAPTURE_RESULT, MSG_CAPTURE_RESULT, Route::MonitorNotify},
    {kNote, MSG_COLOR_VALUE, MSG_COLOR_VALUE, Route::PtzNotify},
    {kAnswer, MSG_CLOSE_VIDEO_BY_WND, MSG_CLOSE_VIDEO_BY_DEV, Route::MonitorAck},
    {kAnswer, MSG_EXCHANGE_VIDEO, MSG_CHANGE_SHOW_TYPE, Route::MonitorAck},
    {kAnswer, MSG_LOGIN_DEVICE, MSG_LOGIN_DEVICE, Route::MonitorAck},
    {kAnswer, MSG_QUERY_DEV_POINT, MSG_PTZ_FUNCTION_EXTERN, Route::PtzAck},
    {kAnswer, MSG_GET_DEV_CONFIG, MSG_GET_DEV_CONFIG, Route::RemoteGet},
    {kAnswer, MSG_SET_DEV_CONFIG, MSG_SET_DEV_CONFIG, Route::RemoteSet},
    {kAnswer, MSG_GET_CHANNEL_NAME, MSG_SET_DECODE_SCREEN_DIV, Route::ConfigureAck},
    {kAnswer, MSG_GET_ENCODE_CONFIG, MSG_GET_ENCODE_CONFIG, Route::MonitorAck},
    {kAnswer, MSG_IO_CONTROL, MSG_IO_CONTROL, Route::ConfigureAck},
    {kAnswer, MSG_SET_DEV_NET_INFO, MSG_SET_DEV_NET_INFO, Route::NetInfo},
    {kAnswer, MSG_OVERNET_SET_DEV_NET_INFO, MSG_OVERNET_SET_DEV_NET_INFO, Route::OverNetInfo},
    {kAnswer, MSG_START_TALK, MSG_STOP_TALK, Route::MonitorAck},
    {kAnswer, MSG_QUERY_RECORD, MSG_SEEK_PLAYBACK, Route::PlaybackAck},
    {kAnswer, MSG_PLAYBACK_CHANGE_SHOW_TYPE, MSG_PLAYBACK_CHANGE_SHOW_TYPE, Route::PlaybackAck},
};

Route RouteOf(int32_t kind, int32_t type)
{
    for (const RouteRow &row : kRoutes)
        if (row.kind == kind && type >= row.first && type <= row.last)
            return row.route;
    return Route::Drop;
}

// Ports below this number belong to live windows; from it upwards they are playback windows,
// counted from 0 again.
constexpr int kLivePorts = 64;
constexpr auto kIdleWaitMs = 10;

} // namespace

CAppMsgDispatch::CAppMsgDispatch(QObject *parent) : QObject(parent)
{
    m_msgThread.SetThreadProcess(MsgThreadFunc, this);
}

// The thread function works on this object through a raw pointer, so the thread has to end before
// the members go.
CAppMsgDispatch::~CAppMsgDispatch()
{
    StopMsgThread();
}

void CAppMsgDispatch::SetLogicMdl(CLogicMdl *hub)
{
    // Taking the lock exclusively waits for any SendLogicMsg still inside the old hub. Once this
    // returns, that hub gets no further messages from here.
    std::unique_lock<std::shared_mutex> lock(m_hubMutex);
    m_hub = hub;
}

namespace {

// The dispatch whose receiver the calling thread is in, if any.
thread_local const CAppMsgDispatch *t_dispatchInReceiver = nullptr;

} // namespace

// Exchanges the receiver in a slot and returns only when no call on the replaced one is running
// through that slot, so the caller may then destroy it. The new receiver is in place before the
// wait begins, so calls starting meanwhile already reach it. A receiver that exchanges receivers
// from inside its own call does not wait, and the replaced one may then still be running.
template <class Receiver>
void CAppMsgDispatch::Set(Receiver *&slot, Receiver *receiver)
{
    std::unique_lock<std::mutex> lock(m_receiverMutex);
    Receiver *const replaced = slot;
    slot = receiver;
    // A receiver replacing receivers would wait for itself.
    if (!replaced || replaced == receiver || t_dispatchInReceiver == this)
        return;
    // The slot is part of the key because one object may be registered in several slots; calls
    // through the others are not waited for.
    const std::pair<const void *, const void *> call(&slot, replaced);
    m_callEnded.wait(lock, [&] { return std::find(m_calls.begin(), m_calls.end(), call) == m_calls.end(); });
}

// Runs fn on the slot's receiver and returns false when there is none, which lets callers supply a
// fallback. The receiver is read and its call noted under one lock, so Set either sees the call or
// has already replaced the receiver. fn runs without the lock, so a receiver may call the setters
// itself.
template <class Receiver, class Fn>
bool CAppMsgDispatch::Call(Receiver *const &slot, Fn &&fn)
{
    std::pair<const void *, const void *> call(&slot, nullptr);
    Receiver *receiver;
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        receiver = slot;
        if (!receiver)
            return false;
        call.second = receiver;
        m_calls.push_back(call);
    }
    // Saved and restored rather than cleared, so that after a nested call the thread still counts
    // as being inside the outer receiver.
    const CAppMsgDispatch *const outer = t_dispatchInReceiver;
    t_dispatchInReceiver = this;
    fn(*receiver);
    t_dispatchInReceiver = outer;
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        // Removes a single entry: equal ones can stand for other calls on the same receiver,
        // nested or on another thread, and Set has to go on waiting for those.
        m_calls.erase(std::find(m_calls.begin(), m_calls.end(), call));
    }
    m_callEnded.notify_all();
    return true;
}

void CAppMsgDispatch::SetMonitorHandle(IMonitorHandleReceiver *receiver)
{
    Set(m_monitor, receiver);
}

void CAppMsgDispatch::SetAlarmReceiver(IAlarmMsgReceiver *receiver)
{
    Set(m_alarm, receiver);
}

void CAppMsgDispatch::SetPtzPanel(IPtzPanelReceiver *receiver)
{
    Set(m_ptz, receiver);
}

void CAppMsgDispatch::SetRemoteConfig(IRemoteConfigReceiver *receiver)
{
    Set(m_remoteConfig, receiver);
}

void CAppMsgDispatch::SetConfigureHandle(IConfigureHandleReceiver *receiver)
{
    Set(m_configure, receiver);
}

void CAppMsgDispatch::SetDeviceManagePage(IDeviceManageReceiver *receiver)
{
    Set(m_deviceManage, receiver);
}

void CAppMsgDispatch::SetPlaybackPage(IPlaybackPageReceiver *receiver)
{
    Set(m_playback, receiver);
}

void CAppMsgDispatch::SetDeviceFile(IDeviceFileReceiver *receiver)
{
    Set(m_deviceFile, receiver);
}

// user serves only as a switch: the message is queued when it is non-null, and it is not
// dereferenced.
int CAppMsgDispatch::LogicCallBack(Inner_Msg &msg, void *user)
{
    if (user)
        CGlobalAppData::Instance()->PushInnerMsg(msg);
    return 0;
}

void CAppMsgDispatch::SendLogicMsg(Inner_Msg &msg)
{
    // Held until the hub has taken the message, so SetLogicMdl cannot swap the hub in the middle.
    // PushAppMsg must therefore not lead back into SetLogicMdl on this thread.
    std::shared_lock<std::shared_mutex> lock(m_hubMutex);
    if (!m_hub)
        return;
    if (msg.kind == LOGIC_MSG_REQUEST) {
        // The filed copy is wiped of its secret, while msg itself goes to the hub unchanged.
        // Filing comes before sending so that a quick answer already finds its request, and the
        // sequence number is copied back because DealWithResponse looks the request up by it.
        Inner_Msg kept = msg;
        WipeLogicMsgSecret(kept);
        CGlobalAppData::Instance()->PushRequestMsg(kept);
        msg.seq = kept.seq;
    }
    m_hub->PushAppMsg(msg);
}

bool CAppMsgDispatch::StartMsgThread(CGlobalAppData *app)
{
    if (m_msgThread.isRunning())
        return false;
    // The queue and the cleared stop flag must be in place before start, as the thread reads both
    // at once. Clearing the flag is what allows a restart after StopMsgThread.
    m_app = app ? app : CGlobalAppData::Instance();
    m_bStopMsgThread = false;
    m_msgThread.start();
    return true;
}

void CAppMsgDispatch::StopMsgThread()
{
    if (!m_msgThread.isRunning())
        return;
    // The flag is set before the waiters are woken, so that the thread finds it when it returns to
    // its loop condition. Messages still queued stay there.
    m_bStopMsgThread = true;
    m_app->WakeInnerMsgWaiters();
    m_msgThread.wait();
}

unsigned long CAppMsgDispatch::MsgThreadFunc(void *user)
{
    auto *self = static_cast<CAppMsgDispatch *>(user);
    if (!self)
        return 0;
    while (!self->m_bStopMsgThread) {
        Inner_Msg msg;
        // A result other than 0 means that no message was obtained, and the loop then only tests
        // the stop flag again.
        if (self->m_app->WaitFronInnerMsg(msg, kIdleWaitMs) == 0)
            self->DealWithOneMsg(msg);
    }
    return 0;
}

int CAppMsgDispatch::DealWithOneMsg(Inner_Msg &msg)
{
    // Requests and unknown kinds found in the queue are ignored.
    if (msg.kind == LOGIC_MSG_NOTIFY)
        DealWithNotify(msg);
    else if (msg.kind == LOGIC_MSG_RESPONSE)
        DealWithResponse(msg);
    return 0;
}

void CAppMsgDispatch::DealWithNotify(Inner_Msg &msg)
{
    switch (RouteOf(LOGIC_MSG_NOTIFY, msg.type)) {
    case Route::MonitorNotify:
        if (!Call(m_monitor, [&](IMonitorHandleReceiver &r) { r.OnLogicMsgNotify(msg); })
            && msg.type == MSG_ALARM_LINK_VIDEO) {
            // Nobody takes the linkage: the record goes now, not never.
            Alarm_Link_Info dropped;
            CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(msg.channel), dropped);
        }
        break;
    case Route::Alarm:
        Call(m_alarm, [&](IAlarmMsgReceiver &r) { r.PushInnerMsg(msg); });
        break;
    case Route::Prompt:
        // Both kinds of prompt arrive under one message type, and param tells an operation log
        // entry from an alarm.
        if (msg.param == PROMPT_PARAM_OPERATION_LOG)
            InsertOperateInfo(msg);
        else
            InsertAlarmInfo(msg);
        break;
    case Route::PlaybackNotify:
        Call(m_playback, [&](IPlaybackPageReceiver &r) { r.OnLogicMsgNotify(msg); });
        break;
    case Route::DeviceFile:
        // Without a registered receiver the data center handles the update itself, so the change
        // is not lost.
        if (!Call(m_deviceFile, [&](IDeviceFileReceiver &r) { r.OnUpdateDevXml(msg.devId); }))
            CDataCenter::Instance()->OnUpdateDevXml(msg.devId);
        break;
    case Route::SearchResult:
        Call(m_deviceManage, [&](IDeviceManageReceiver &r) { r.OnSearchResult(msg.result, msg.channel, msg.param); });
        break;
    case Route::AudioVoice:
        OnAudioVoice(msg);
        break;
    case Route::DecodePassword:
        OnNeedDecodePassword(msg);
        break;
    case Route::PtzNotify:
        Call(m_ptz, [&](IPtzPanelReceiver &r) { r.OnLogicMsgNotify(msg); });
        break;
    default:
        break;
    }
}

void CAppMsgDispatch::DealWithResponse(Inner_Msg &response)
{
    Inner_Msg request;
    // The request is taken out before the route is looked up, so an answer of an unlisted type
    // uses up its request too. An answer with no filed request is dropped.
    if (CGlobalAppData::Instance()->PopRequestMsg(response.seq, request) != 0)
        return;
    switch (RouteOf(LOGIC_MSG_RESPONSE, response.type)) {
    case Route::MonitorAck:
        Call(m_monitor, [&](IMonitorHandleReceiver &r) { r.OnLogicMsgAck(request, response); });
        break;
    case Route::PtzAck:
        Call(m_ptz, [&](IPtzPanelReceiver &r) { r.OnLogicMsgAck(request, response); });
        break;
    case Route::RemoteGet:
        Call(m_remoteConfig, [&](IRemoteConfigReceiver &r) {
            // The request's sequence number goes along as the identifier by which the receiver can
            // match the answer to its call.
            r.OnGetParamCallback(static_cast<int>(request.seq), static_cast<long>(response.value), response.handle,
                                 response.result);
        });
        break;
    case Route::RemoteSet:
        Call(m_remoteConfig, [&](IRemoteConfigReceiver &r) {
            r.OnSetParamCallback(static_cast<int>(request.seq), static_cast<long>(response.value), response.handle,
                                 response.result);
        });
        break;
    case Route::ConfigureAck:
        Call(m_configure, [&](IConfigureHandleReceiver &r) { r.OnLogicMsgAck(request, response); });
        break;
    case Route::NetInfo:
        Call(m_deviceManage, [&](IDeviceManageReceiver &r) { r.OnChangeNetDevinfo(request, response); });
        break;
    case Route::OverNetInfo:
        Call(m_deviceManage, [&](IDeviceManageReceiver &r) { r.OnChangeOverNetDevinfo(request, response); });
        break;
    case Route::PlaybackAck:
        Call(m_playback, [&](IPlaybackPageReceiver &r) { r.OnLogicMsgAck(request, response); });
        break;
    default:
        break;
    }
}

void CAppMsgDispatch::OnAudioVoice(const Inner_Msg &msg)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *pane = app->GetPlayWndInfo(msg.devId, msg.channel);
    if (!pane)
        return;
    bool shown;
    {
        // The pane's state is read under its lock, but the signal is emitted after release, since
        // directly connected slots run inside emit and could need the same lock.
        auto lock = pane->Lock();
        shown = pane->audioOn && pane->wndNo == app->activeWnd.load();
    }
    if (shown)
        emit sig_SetAudioVoice(msg.param);
}

void CAppMsgDispatch::OnNeedDecodePassword(const Inner_Msg &msg)
{
    const int port = msg.channel;
    if (port < 0)
        return;
    const QString text = Tr("Tip.Please input right decode password!");
    if (port < kLivePorts) {
        emit sig_SetWndMessage(port, 0, text);
        return;
    }
    // Port 70 becomes playback window 6. Nothing is shown when no playback page is registered.
    Call(m_playback, [&](IPlaybackPageReceiver &r) { r.SetWndMessage(port - kLivePorts, text); });
}

void CAppMsgDispatch::InsertAlarmInfo(const Inner_Msg &msg)
{
    Prompt_Info row;
    row.nAlarmType = static_cast<quint8>(msg.param);
    row.bAlarm = 1;
    row.lDeviceID = static_cast<quint64>(msg.devId);
    row.nChannel = static_cast<quint8>(msg.channel);
    row.tTime = msg.value;
    // The row is stored first and the signal carries only its id. It is emitted on the message
    // thread, so with Qt's automatic connections, slots of objects living in another thread run
    // there later.
    emit sig_InsertAlarmInfo(static_cast<long>(CGlobalAppData::Instance()->CreatePromptInfo(row)));
}

void CAppMsgDispatch::InsertOperateInfo(const Inner_Msg &msg)
{
    Prompt_Info row;
    row.nAlarmType = static_cast<quint8>(msg.param);
    row.lDeviceID = static_cast<quint64>(msg.devId);
    row.nChannel = static_cast<quint8>(msg.channel);
    row.tTime = msg.value;
    // The text is not put into the row, so it travels with the signal beside the id. bAlarm is
    // left at its default here, unlike in InsertAlarmInfo.
    const QString text = FixedText::Text(msg.text);
    emit sig_InsertOperateInfo(static_cast<long>(CGlobalAppData::Instance()->CreatePromptInfo(row)), text);
}
