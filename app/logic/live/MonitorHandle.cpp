#include "MonitorHandle.h"

#include "AppClock.h"
#include "ChannelLabel.h"
#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "DiskPaths.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "LoginDeviceMdl.h"
#include "MainWindowHost.h"
#include "MonitorPeers.h"
#include "OperationLog.h"
#include "PlayWndInfo.h"
#include "RealPlayMdl.h"
#include "ResultCodes.h"
#include "StoryageManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <utility>
#include <vector>

namespace {

CLazyInstance<CMonitorHandle> g_monitorHandle;

constexpr int kLiveKind = 0;
constexpr int kAlarmKind = 1;
// Stopped recordings this small hold no picture and are deleted.
constexpr qint64 kEmptyRecordBytes = 1024;

bool IsIpCamera(const _DEVICE_INFO &device)
{
    return device.devType == 2 || device.devType == 3;
}

// A channel as the status line names it: as the pane's title does.
QString StatusLineChannel(int64_t devId, int channel)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return QString::number(channel + 1);
    return DeviceChannelTitle(*device.get(), channel);
}

// The disk is full and old recordings may not be removed.
constexpr int kDiskFullKept = 1;

// Whether a manual recording may start: 0; kDiskFullKept; -1 no recording
// folder is set; -2 its volume cannot be queried, or is still full after
// old recordings were removed (waited for).
int RecordDiskState()
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    if (storage.HandleRecordPath.isEmpty())
        return -1;
    // The recording makes its folder; until the first one it may not exist,
    // and a missing folder has no volume to ask.
    QDir().mkpath(storage.HandleRecordPath);
    int space = CheckDiskFreeSpace(storage.HandleRecordPath, 1);
    if (space == -2) {
        if (!storage.isCover)
            return kDiskFullKept;
        CStoryageManager::Instance()->StartFileRemoveThread(1, true);
        space = CheckDiskFreeSpace(storage.HandleRecordPath, 1);
    }
    return space == 0 ? 0 : -2;
}

template <class Fn>
void ForEachPane(Fn fn)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i)
        fn(app->GetPlayWndInfo(i), kLiveKind);
    for (int i = 0; i < CGlobalAppData::kAlarmPanes; ++i)
        fn(app->GetPlayAlarmWndInfo(i), kAlarmKind);
}

} // namespace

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
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    m_guiPeers->popup = nullptr;
    m_guiPeers->emap = nullptr;
}

void CMonitorHandle::SetAlarmPopup(IAlarmVideoPopup *popup)
{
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
    std::lock_guard<std::mutex> lock(m_guiPeers->mutex);
    return m_guiPeers->popup != nullptr;
}

void CMonitorHandle::OnPopupLater(std::function<void(IAlarmVideoPopup &)> call)
{
    QueueToGuiThread([peers = m_guiPeers, call = std::move(call)] {
        IAlarmVideoPopup *popup;
        {
            std::lock_guard<std::mutex> lock(peers->mutex);
            popup = peers->popup;
        }
        if (popup)
            call(*popup);
    });
}

void CMonitorHandle::OnEmapLater(std::function<void(IEmapWindow &)> call)
{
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
    return videoType == CPlayWndInfo::OPEN_BY_ALARM ? app->GetPlayAlarmWndInfo(wndNo) : app->GetPlayWndInfo(wndNo);
}

void CMonitorHandle::Send(Inner_Msg &msg)
{
    if (m_main)
        m_main->SendLogicMsg(msg);
    else
        qCWarning(lcLogic) << "no main window: message" << msg.type << "not sent";
}

uint32_t CMonitorHandle::PushOriginalMsg(const Inner_Msg &msg)
{
    uint32_t key;
    do
        key = ++m_parkKey;
    while (key == 0);
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_parked[key] = msg;
    return key;
}

int CMonitorHandle::PopOriginalMsg(uint32_t key, Inner_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    auto it = m_parked.find(key);
    if (it == m_parked.end())
        return -1;
    msg = it->second;
    m_parked.erase(it);
    return 0;
}

size_t CMonitorHandle::ParkedCount()
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    return m_parked.size();
}

size_t CMonitorHandle::WaitingOnlineCount()
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    return m_waitOnline.size();
}

int CMonitorHandle::NextDecodePort()
{
    int port = -1;
    CDecodeManager::Instance()->GetFreeDecPort(port);
    return port;
}

bool CMonitorHandle::Kept(int wndNo, KeptPane &pane)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    auto it = m_kept.find(wndNo);
    if (it == m_kept.end())
        return false;
    pane = it->second;
    return true;
}

namespace {

// An open of live pane wndNo, parked for a login or waiting for its device.
bool OpensLivePane(const Inner_Msg &open, int wndNo)
{
    return open.type == MSG_OPEN_VIDEO && open.param2 != CPlayWndInfo::OPEN_BY_ALARM && open.value2 == wndNo;
}

} // namespace

void CMonitorHandle::DropWaitingOpen(int wndNo, int videoType)
{
    if (videoType == CPlayWndInfo::OPEN_BY_ALARM)
        return;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_waitOnline.erase(wndNo);
    m_kept.erase(wndNo);
    // Its login's answer finds nothing to resume: the pane stays as the
    // operator left it.
    for (auto it = m_parked.begin(); it != m_parked.end();)
        it = OpensLivePane(it->second, wndNo) ? m_parked.erase(it) : std::next(it);
}

void CMonitorHandle::Keep(int wndNo, int64_t devId, int channel, int streamType)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_kept[wndNo] = KeptPane{devId, channel, streamType};
}

void CMonitorHandle::SwapWaitingOpens(int a, int b)
{
    const auto other = [a, b](int wndNo) { return wndNo == a ? b : a; };
    std::lock_guard<std::mutex> lock(m_parkMutex);
    const auto swapKeys = [&](auto &byPane) {
        auto first = byPane.extract(a);
        auto second = byPane.extract(b);
        for (auto *node : {&first, &second}) {
            if (node->empty())
                continue;
            node->key() = other(node->key());
            byPane.insert(std::move(*node));
        }
    };
    swapKeys(m_kept);
    swapKeys(m_waitOnline);
    for (auto &[wndNo, open] : m_waitOnline)
        if (wndNo == a || wndNo == b)
            open.value2 = wndNo;
    for (auto &entry : m_parked)
        if (OpensLivePane(entry.second, a) || OpensLivePane(entry.second, b))
            entry.second.value2 = other(static_cast<int>(entry.second.value2));
}

void CMonitorHandle::ResumeWaitingOpens(int64_t devId)
{
    std::vector<Inner_Msg> opens;
    {
        std::lock_guard<std::mutex> lock(m_parkMutex);
        for (auto it = m_waitOnline.begin(); it != m_waitOnline.end();) {
            if (it->second.devId == devId) {
                opens.push_back(it->second);
                it = m_waitOnline.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Inner_Msg &open : opens) {
        // A pane the operator filled meanwhile keeps what it shows.
        CPlayWndInfo *pane = Pane(static_cast<int>(open.value2), open.param2);
        if (!pane)
            continue;
        {
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE)
                continue;
        }
        OpenVideo(static_cast<long>(open.devId), open.channel, open.param, static_cast<int>(open.value2),
                  open.param2);
    }
}

// --- Request builders ---------------------------------------------------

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
    if (live)
        CloseVideobyWnd(wndNo, videoType);
    if (m_main)
        m_main->SetFunctionParam(wndNo, 0);

    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    const DEV_STATUS status = store->GetDevStatus(devId);

    Inner_Msg open = NewInnerMsg(MSG_OPEN_VIDEO, LOGIC_MSG_NOTIFY, devId);
    open.channel = channel;
    open.param = streamType;
    open.param2 = videoType;
    open.value2 = wndNo;
    {
        auto lock = pane->Lock();
        open.handle = pane->widget;
        open.handle2 = pane->videoHandle;
    }

    // The operator's open is kept from here, whatever it meets.
    if (videoType == CPlayWndInfo::OPEN_BY_OPERATOR &&
        (device->loginHandle == 0 || status != DEV_STATUS_ONLINE))
        Keep(wndNo, devId, channel, streamType);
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
    const bool sameStream = state.opened != 0 && state.streamType == streamType;
    if (sameStream || (state.openAnswered == 0 && videoType == CPlayWndInfo::OPEN_BY_OPERATOR))
        return;
    {
        auto lock = pane->Lock();
        pane->devId = devId;
        pane->channel = channel;
        pane->streamType = streamType;
        pane->streamOpen = 1;
        pane->state = CPlayWndInfo::STATE_LIVE;
        pane->openKind = videoType;
        pane->belowBound = channel < device->channelBound ? 1 : 0;
    }
    if (videoType == CPlayWndInfo::OPEN_BY_OPERATOR) {
        state.openAnswered = 0;
        store->SetChnStatus(key, state);
        Keep(wndNo, devId, channel, streamType);
    }
    Send(open);
}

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
        close.handle = pane->widget;
        pane->Reset();
    }
    Send(close);
}

void CMonitorHandle::CloseVideobyWnd(int wndNo, int videoType)
{
    DropWaitingOpen(wndNo, videoType);
    if (CPlayWndInfo *pane = Pane(wndNo, videoType))
        SendClose(pane);
}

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
        if (shown)
            out.channel = 1;
        Send(out);
    }
    Inner_Msg stop = NewInnerMsg(MSG_STOP_TALK, LOGIC_MSG_REQUEST, devId);
    Send(stop);
    CGlobalAppData::Instance()->talkDevId = 0;
}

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
    ForgetLoginAnnouncement(devId);
    ForgetLoginFailure(devId);
    {
        std::lock_guard<std::mutex> lock(m_parkMutex);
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

void CMonitorHandle::StartLocalRecord(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    // The storage copy leaves the recording format out: read it from the settings.
    const int recordType = CDataCenter::Instance()->GetSettings().storage.RecordType;
    Inner_Msg start = NewInnerMsg(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        start.devId = pane->devId;
        start.channel = pane->channel;
        start.parkKey = static_cast<uint32_t>(pane->wndNo);
    }
    start.param = recordType == 1 ? 1 : 0;
    Send(start);
}

int CMonitorHandle::SwitchLocalRecord(int wndNo)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wndNo);
    if (!pane)
        return 0;
    int64_t devId;
    int channel;
    {
        auto lock = pane->Lock();
        if (pane->state != CPlayWndInfo::STATE_LIVE)
            return 0;
        devId = pane->devId;
        channel = pane->channel;
    }
    if (CDataCenter::Instance()->GetLocalRecord(CRealPlayMdl::ChannelKey(devId, channel))) {
        Inner_Msg stop = NewInnerMsg(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST, devId);
        stop.channel = channel;
        stop.parkKey = static_cast<uint32_t>(wndNo);
        Send(stop);
        return 0;
    }
    // A full disk that may not be cleared is a failure here, never success.
    const int disk = RecordDiskState();
    if (disk != 0)
        return disk == kDiskFullKept ? -2 : disk;
    StartLocalRecord(pane);
    return 0;
}

int CMonitorHandle::StartAllLocalRecord()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
        CPlayWndInfo *pane = app->GetPlayWndInfo(i);
        {
            auto lock = pane->Lock();
            if (pane->state != CPlayWndInfo::STATE_LIVE || pane->recording)
                continue;
        }
        const int disk = RecordDiskState();
        if (disk == kDiskFullKept)
            continue;
        if (disk != 0)
            return disk;
        StartLocalRecord(pane);
    }
    return 0;
}

void CMonitorHandle::StopAllLocalRecord()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
        CPlayWndInfo *pane = app->GetPlayWndInfo(i);
        Inner_Msg stop = NewInnerMsg(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST, 0);
        {
            auto lock = pane->Lock();
            if (pane->state != CPlayWndInfo::STATE_LIVE)
                continue;
            stop.devId = pane->devId;
            stop.channel = pane->channel;
        }
        if (!CDataCenter::Instance()->GetLocalRecord(CRealPlayMdl::ChannelKey(stop.devId, stop.channel)))
            continue;
        stop.parkKey = static_cast<uint32_t>(i);
        Send(stop);
    }
}

int CMonitorHandle::CapturePicture(int wndNo, const char *name, int format)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wndNo);
    if (!pane)
        return 0;
    Inner_Msg shot = NewInnerMsg(MSG_CAPTURE_PICTURE, LOGIC_MSG_NOTIFY, 0);
    {
        auto lock = pane->Lock();
        if (pane->streamOpen != 1)
            return 0;
        shot.devId = pane->devId;
        shot.channel = pane->channel;
        shot.param2 = pane->openKind;
    }
    shot.param = 14;
    shot.value = format;
    if (name)
        FixedText::Copy(shot.text, name);
    Send(shot);
    return 1;
}

namespace {

Inner_Msg PaneMsg(int32_t type, CPlayWndInfo *pane)
{
    Inner_Msg msg = NewInnerMsg(type, LOGIC_MSG_NOTIFY, 0);
    auto lock = pane->Lock();
    msg.devId = pane->devId;
    msg.channel = pane->channel;
    return msg;
}

} // namespace

void CMonitorHandle::OpenAudio(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_OPEN_AUDIO, pane);
    Send(msg);
}

void CMonitorHandle::GetVoice(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_GET_VOICE, pane);
    Send(msg);
}

void CMonitorHandle::SetVoice(CPlayWndInfo *pane, int level)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_SET_VOICE, pane);
    msg.param = level;
    Send(msg);
}

void CMonitorHandle::GetColor(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    {
        auto lock = pane->Lock();
        if (pane->streamOpen == 0)
            return;
    }
    Inner_Msg msg = PaneMsg(MSG_GET_COLOR, pane);
    Send(msg);
}

void CMonitorHandle::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(CGlobalAppData::Instance()->activeWnd);
    if (!pane)
        return;
    {
        auto lock = pane->Lock();
        if (pane->streamOpen == 0)
            return;
    }
    Inner_Msg msg = PaneMsg(MSG_SET_COLOR, pane);
    msg.param = brightness;
    msg.param2 = contrast;
    msg.parkKey = static_cast<uint32_t>(saturation);
    msg.seq = static_cast<uint32_t>(hue);
    Send(msg);
}

void CMonitorHandle::StartDevTalk(long devId, int codingType)
{
    Inner_Msg msg = NewInnerMsg(MSG_START_TALK, LOGIC_MSG_REQUEST, devId);
    msg.channel = codingType;
    CGlobalAppData::Instance()->talkDevId = devId;
    Send(msg);
}

void CMonitorHandle::StopDevTalk(long devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_STOP_TALK, LOGIC_MSG_REQUEST, devId);
    CGlobalAppData::Instance()->talkDevId = 0;
    Send(msg);
}

void CMonitorHandle::SendPTZCOmmand(PtzCommand command, int value, int speed)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *pane = app->GetPlayWndInfo(app->activeWnd);
    if (!pane)
        return;
    Inner_Msg msg = NewInnerMsg(0, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        if (pane->state != CPlayWndInfo::STATE_LIVE)
            return;
        msg.devId = pane->devId;
        msg.channel = pane->channel;
    }
    if (speed == 0)
        speed = app->ptzSpeed;
    _PTZ_Station station;
    const bool hasStation =
        CDataCenter::Instance()->GetPtzStation(CRealPlayMdl::ChannelKey(msg.devId, msg.channel), station) == 0;
    const int stationState = hasStation ? station.state : 0;
    using C = PtzCommand;
    switch (command) {
    case C::Up: case C::Down: case C::Left: case C::Right:
    case C::UpLeft: case C::UpRight: case C::DownLeft: case C::DownRight:
        msg.type = MSG_PTZ_DIRECTION;
        msg.param = ToInt(command);
        msg.param2 = speed;
        msg.value2 = value;
        break;
    case C::ZoomIn: case C::ZoomOut: case C::FocusNear: case C::FocusFar: case C::IrisOpen: case C::IrisClose:
        msg.type = MSG_PTZ_CAMERA;
        msg.param = ToInt(command);
        msg.param2 = speed;
        msg.value2 = value;
        break;
    case C::GotoPreset:
        if (value != 0)
            return;
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(C::GotoPreset);
        msg.param2 = app->ptzPreset;
        break;
    case C::Cruise:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(C::Cruise);
        msg.param2 = app->ptzCruise;
        msg.value2 = value;
        break;
    case C::Wiper:
    case C::Light:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(value == 0 ? C::AuxiliaryOn : C::AuxiliaryOff);
        msg.param2 = command == C::Wiper ? 1 : 2;
        break;
    case C::StartAutoScan:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(stationState == 4 ? C::StopAutoScan : C::StartAutoScan);
        break;
    case C::StartLineScan:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(stationState == 1 ? C::StopLineScan : C::StartLineScan);
        msg.param2 = 1;
        break;
    case C::StartPattern:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(stationState == 2 ? C::StopPattern : C::StartPattern);
        msg.param2 = 1;
        break;
    case C::SetScanLeft: case C::SetScanRight: case C::StopLineScan: case C::StartPatternRecording:
    case C::StopPatternRecording: case C::StopPattern: case C::AuxiliaryOn: case C::AuxiliaryOff:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(command);
        msg.param2 = 1;
        break;
    default:
        return;
    }
    Send(msg);
}

// --- Answers and notifications (application message thread) -------------

void CMonitorHandle::ShowChannelIcon(int64_t devId, int channel, bool opened)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device || !m_main)
        return;
    const bool ipc = IsIpCamera(*device.get());
    const int image = opened ? (ipc ? 2 : 0) : (ipc ? 0 : 1);
    m_main->SetChannelImage(device->treeItem, channel, image, ipc, false);
}

void CMonitorHandle::ShowRecordIcon(int64_t devId, int channel, int image)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device || !m_main)
        return;
    if (IsIpCamera(*device.get()))
        m_main->SetDevImage(device->treeItem, image, true);
    else
        m_main->SetChannelImage(device->treeItem, channel, image, false, false);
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
        if (response.result != 0)
            break;
        for (int i = 0; m_main && i < CGlobalAppData::kLivePanes; ++i) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_IDLE)
                m_main->ResetWnd(i, kLiveKind);
        }
        if (request.channel != 0) {
            Inner_Msg out = NewInnerMsg(MSG_LOGOUT_DEVICE, LOGIC_MSG_NOTIFY, request.devId);
            out.value = request.value;
            out.param = request.param;
            Send(out);
        }
        break;
    case MSG_EXCHANGE_VIDEO: {
        const int a = static_cast<int>(request.devId);
        const int b = static_cast<int>(request.value);
        CPlayWndInfo *paneA = app->GetPlayWndInfo(a);
        CPlayWndInfo *paneB = app->GetPlayWndInfo(b);
        if (!paneA || !paneB || paneA == paneB)
            break;
        auto idle = [](CPlayWndInfo *pane) {
            auto lock = pane->Lock();
            return pane->streamOpen == 0;
        };
        if (m_main && idle(paneB))
            m_main->ResetWnd(a, kLiveKind);
        if (m_main && idle(paneA))
            m_main->ResetWnd(b, kLiveKind);
        CPlayWndInfo swap(-1);
        swap.Copy(*paneA);
        paneA->Copy(*paneB);
        paneB->Copy(swap);
        SwapWaitingOpens(a, b);
        if (m_main)
            m_main->SetActiveWnd(b);
        ShowTitle(paneA, kLiveKind);
        ShowTitle(paneB, kLiveKind);
        break;
    }
    case MSG_START_LOCAL_RECORD:
    case MSG_STOP_LOCAL_RECORD: {
        const bool recording = store->GetLocalRecord(CRealPlayMdl::ChannelKey(request.devId, request.channel));
        CPlayWndInfo *pane = app->GetPlayWndInfo(static_cast<int>(request.parkKey));
        if (!pane)
            break;
        int image;
        {
            auto lock = pane->Lock();
            pane->recording = recording ? 1 : 0;
            image = pane->state == CPlayWndInfo::STATE_LIVE ? (recording ? 3 : 2) : 0;
        }
        ShowRecordIcon(request.devId, request.channel, image);
        if (m_main) {
            m_main->SetWndBtnState(static_cast<int>(request.parkKey), 1, recording ? 1 : 0);
            m_main->FreshRtMonitorInfo(static_cast<int>(request.parkKey));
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
        if (response.result != 0)
            app->talkDevId = 0;
        break;
    default:
        break;
    }
}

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
            const LoginAnswer answer = failed                  ? LoginAnswer::Failed
                                       : response.result == 0 ? LoginAnswer::LoggedIn
                                                              : LoginAnswer::AlreadyOnline;
            if ((!failed || request.channel != 1) && m_main && TellLogin(request.devId, answer))
                m_main->InsertOperateInfo(
                    OperationLogMsg(line, CAppClock::Seconds(), request.devId));
            if (response.result == 0 && m_main) {
                const bool ipc = IsIpCamera(*device.get());
                m_main->CreateDevChannelItem(device->treeItem, request.devId, device->channelCount,
                                             FromInt<PluginFamily>(device->vendor) == PluginFamily::ShowsAlarmOutputs ? device->alarmOutputs : 0, ipc);
                m_main->SetDevImage(device->treeItem, 0, ipc);
                m_main->InsertDeviceToPlayback(request.devId, 0);
                if (TakeLoginAnnouncement(request.devId))
                    m_main->NoticeDevLoginToTVWall(request.devId);
            }
        }
    }
    Inner_Msg parked;
    if (request.parkKey == 0 || PopOriginalMsg(request.parkKey, parked) != 0)
        return;
    if (response.result == LOGIN_RESULT_RETRYING && parked.type == MSG_OPEN_VIDEO &&
        parked.param2 == CPlayWndInfo::OPEN_BY_OPERATOR) {
        const int wndNo = static_cast<int>(parked.value2);
        {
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

void CMonitorHandle::OnOpenVideoResult(Inner_Msg &msg)
{
    CDataCenter *store = CDataCenter::Instance();
    const bool alarm = msg.value == CPlayWndInfo::OPEN_BY_ALARM;
    const int kind = alarm ? kAlarmKind : kLiveKind;
    const std::string key = CRealPlayMdl::ChannelKey(msg.devId, msg.channel);
    __CHANEL_STATUS state;
    if (store->GetChnStatus(key, state)) {
        state.openAnswered = 1;
        store->SetChnStatus(key, state);
    }
    CPlayWndInfo *pane = Pane(msg.param3, alarm ? CPlayWndInfo::OPEN_BY_ALARM : CPlayWndInfo::OPEN_BY_OPERATOR);
    if (!pane)
        return;
    const int result = msg.param;
    if (!pane->IsOpenChannel(msg.devId, msg.channel)) {
        if (result == 0) {
            Inner_Msg close = NewInnerMsg(MSG_CLOSE_VIDEO_BY_WND, LOGIC_MSG_REQUEST, msg.devId);
            close.channel = msg.channel;
            close.param = msg.param3;
            {
                auto lock = pane->Lock();
                close.handle = pane->widget;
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
        pane->reconnect = 0;
        if (alarm)
            pane->openTime = CAppClock::Seconds();
        // Without the device record no title can be built: the pane keeps its own.
        if (device)
            pane->title = DeviceChannelTitle(*device.get(), channel);
    }
    if (device && m_main)
        m_main->SetChannelImage(device->treeItem, channel, IsIpCamera(*device.get()) ? 2 : 0, IsIpCamera(*device.get()), false);
    if (!alarm && m_main && msg.param3 == CGlobalAppData::Instance()->activeWnd)
        m_main->RefreshWndBtnStatus(pane);
    if (device)
        ShowTitle(pane, kind);
}

void CMonitorHandle::OnNotifyDevStatus(Inner_Msg &msg)
{
    // The login module sends the device id and the broken login handle only;
    // the status is the store's.
    if (CDataCenter::Instance()->GetDevStatus(msg.devId) == DEV_STATUS_ONLINE) {
        // Online by whatever login: a failure told before is history.
        ForgetLoginFailure(msg.devId);
        ResumeWaitingOpens(msg.devId);
        if (m_main) {
            m_main->InsertDeviceToPlayback(static_cast<long>(msg.devId), 0);
            m_main->SendModifyDeviceToDevTreeModel(static_cast<long>(msg.devId));
            if (TakeLoginAnnouncement(msg.devId))
                m_main->NoticeDevLoginToTVWall(static_cast<long>(msg.devId));
        }
    } else {
        ForgetLoginAnnouncement(msg.devId);
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(msg.devId));
        if (device) {
            if (msg.value != 0) {
                for (Inner_Msg &out : CLoginDeviceMdl::BrokenLoginAnswer(msg.devId, msg.value))
                    Send(out);
                CGlobalAppData *app = CGlobalAppData::Instance();
                for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
                    CPlayWndInfo *pane = app->GetPlayWndInfo(i);
                    {
                        auto lock = pane->Lock();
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
            const int alarmInputs = device->alarmInputs;
            OnEmapLater([devId, alarmInputs](IEmapWindow &emap) { emap.AllAlarmMiss(devId, alarmInputs); });
            if (m_main)
                m_main->DelGroupDevFromPlayback(static_cast<long>(msg.devId), static_cast<long>(device->groupId), 1);
        }
    }
    if (m_panel)
        m_panel->OnLogicMsgNotify(msg);
}

bool CMonitorHandle::TakeLoginAnnouncement(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    return m_announcedLogins.insert(devId).second;
}

void CMonitorHandle::ForgetLoginAnnouncement(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    m_announcedLogins.erase(devId);
}

bool CMonitorHandle::TellLogin(int64_t devId, LoginAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    if (answer == LoginAnswer::Failed)
        return m_loginFailureTold.insert(devId).second;
    m_loginFailureTold.erase(devId);
    return answer == LoginAnswer::LoggedIn;
}

void CMonitorHandle::ForgetLoginFailure(int64_t devId)
{
    std::lock_guard<std::mutex> lock(m_announceMutex);
    m_loginFailureTold.erase(devId);
}

void CMonitorHandle::OnAlarmLinkVideo(Inner_Msg &msg)
{
    Alarm_Link_Info info;
    if (CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(msg.channel), info) != 0)
        return;
    // info owns its linkage and frees it on return, whichever window is absent.
    if (!HasPopup())
        return;
    const alarm_config_t alarm = CDataCenter::Instance()->GetAlarmConfig();
    const bool start = msg.param2 == 1;
    const bool onEmap = info.linkage && info.linkage->m_emap != 0;
    const auto devId = static_cast<unsigned long>(info.devId);
    const int channel = info.channel;
    const int alarmType = info.alarmType;
    if (alarm.PopDialog && start && m_main)
        m_main->ShowAlarmLinkVideoDlg();
    if (start) {
        // The queued call owns the record now; it goes with the call.
        auto record = std::make_shared<Alarm_Link_Info>(std::move(info));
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
        const int state = msg.param2;
        OnEmapLater([devId, channel, emapType, state](IEmapWindow &emap) {
            emap.DealEmapAlarm(devId, channel, emapType, state);
        });
    }
}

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
        m_main->ResetWnd(pane->wndNo, kind);
        m_main->FreshRtMonitorInfo(pane->wndNo);
        m_main->SetWndMessage(pane->wndNo, kind, text);
    });
    ShowChannelIcon(msg.devId, channel, false);
}

void CMonitorHandle::IndexFile(int64_t devId, int channel, int recordType, bool picture, int64_t start,
                               int64_t end, const QString &path)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    const QByteArray utf8 = path.toUtf8();
    // The index keeps 256 bytes of path: a longer one would name another file.
    if (utf8.size() >= static_cast<int>(sizeof(RQ_RECORD_INFO::fileName)))
        return;
    RQ_RECORD_INFO record{};
    record.deviceId = static_cast<uint64_t>(devId);
    record.flag = picture ? 1 : 0;
    record.recordType = static_cast<uint8_t>(recordType);
    record.channel = static_cast<uint8_t>(channel & 0xff);
    record.startTime = start;
    record.endTime = end;
    std::memcpy(record.fileName, utf8.constData(), static_cast<size_t>(utf8.size()));
    std::memcpy(record.address, device->address, sizeof device->address < 64 ? sizeof device->address : 64);
    record.fileSize = QFileInfo(path).size() / 1024;
    CStoryageManager::Instance()->WriteRecordFile(record);
}

void CMonitorHandle::OnNotifyLocalRecordStop(Inner_Msg &msg)
{
    const int reason = msg.param;
    const bool recording = reason == 1 || reason > 3;
    CDataCenter::Instance()->SetLocalRecord(CRealPlayMdl::ChannelKey(msg.devId, msg.channel), recording);
    int image = 0;
    if (CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(msg.devId, msg.channel)) {
        int wndNo;
        {
            auto lock = pane->Lock();
            pane->recording = recording ? 1 : 0;
            wndNo = pane->wndNo;
            image = pane->state == CPlayWndInfo::STATE_LIVE ? (recording ? 1 : 0) + 2 : 0;
        }
        if (m_main) {
            m_main->SetWndBtnState(wndNo, 1, recording ? 1 : 0);
            m_main->FreshRtMonitorInfo(wndNo);
            if (!recording)
                m_main->ShowStatusLine(
                    Tr("Tip.Recording stopped: %1").arg(StatusLineChannel(msg.devId, msg.channel)));
        }
    }
    const QString name = QString::fromUtf8(msg.text, static_cast<qsizetype>(qstrnlen(msg.text, 256)));
    const QString folder = QString::fromUtf8(msg.text + 256, static_cast<qsizetype>(qstrnlen(msg.text + 256, 256)));
    const QFileInfo file(folder + QLatin1Char('/') + name);
    if (!name.isEmpty() && file.isFile()) {
        if (file.size() <= kEmptyRecordBytes)
            QFile::remove(file.filePath());
        else
            IndexFile(msg.devId, msg.channel, 4, false, msg.value, msg.value2, file.filePath());
    }
    // Also after a video exception (reason 3): the recording has ended, and
    // an icon left on would say otherwise.
    ShowRecordIcon(msg.devId, msg.channel, image);
}

void CMonitorHandle::OnNotifyCapturePicResult(Inner_Msg &msg)
{
    if (msg.result != 0) {
        if (m_main)
            m_main->ShowStatusLine(ConvertCaptureNotify(msg));
        // The operator's own snapshot (kind 14) says why nothing was saved,
        // on the pane he took it from: the active one when it shows the
        // channel, else the first that does.
        if (msg.param != 14 || !m_main)
            return;
        CGlobalAppData *app = CGlobalAppData::Instance();
        int wndNo = -1;
        auto showsChannel = [&](int i) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(i);
            if (!pane)
                return false;
            auto lock = pane->Lock();
            return pane->state == CPlayWndInfo::STATE_LIVE && pane->devId == msg.devId
                && pane->channel == msg.channel;
        };
        if (showsChannel(app->activeWnd))
            wndNo = app->activeWnd;
        for (int i = 0; i < CGlobalAppData::kLivePanes && wndNo < 0; ++i)
            wndNo = showsChannel(i) ? i : -1;
        if (wndNo >= 0)
            m_main->SetWndMessage(wndNo, 0, ConvertMsgResult(msg));
        return;
    }
    const QString path = FixedText::Text(msg.text);
    if (!QFileInfo(path).isFile())
        return;
    if (m_main)
        m_main->ShowStatusLine(Tr("Tip.Snapshot saved: %1").arg(QDir::toNativeSeparators(path)));
    const int recordType = msg.param == 15 || msg.param == 16 ? 11 : msg.param;
    IndexFile(msg.devId, msg.channel, recordType, true, msg.value, msg.value, path);
}
