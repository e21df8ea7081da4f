/*
 * Carries out live-view messages on the module thread: requests are answered once they succeed,
 * while notifies such as opening a stream or taking a snapshot report their outcome through
 * notices to the application. Two helper threads work beside it, one splitting or ending
 * recordings, the other working off a queue of stream breaks that the plug-ins' callback fills.
 * They meet in the session map and in the channel status kept by the data center, whose mask tells
 * which kinds of pane a channel shows. The session, check and queue mutexes are each taken after
 * the previous one is released. The module thread alone adds and deletes sessions; the helpers at
 * most close a stream and leave its object in the map.
 */
#include "RealPlayMdl.h"

#include "AppClock.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "DecodeManager.h"
#include "DiskPaths.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "LogicLog.h"
#include "ResultCodes.h"
#include "SDKManager.h"
#include "SafeFileName.h"
#include "SnapshotFile.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The file name and the folder of the recording's stop notification.
constexpr size_t kFieldBytes = 256;
constexpr size_t kFolderOffset = 256; // within text: offset 336 of the message
// Below this many free megabytes the recording disk counts as full.
constexpr uint64_t kMinFreeMB = 2;
// Thirty minutes, used when the configured pack interval is zero or negative.
constexpr int kDefaultPackSeconds = 1800;
// Reported for all four colour values when there is no session or its colours cannot be read.
constexpr int kNoColour = 64;

// A channel without a stored status reads as closed with an empty mask, so a caller can set or
// clear bits without checking first.
__CHANEL_STATUS ReadState(const std::string &key)
{
    __CHANEL_STATUS state;
    if (!CDataCenter::Instance()->GetChnStatus(key, state))
        state = __CHANEL_STATUS{0, 0, 0, 1};
    return state;
}

// Replaces the whole status, mask included. To change one bit while other panes stay open, read
// the status, alter videoKinds and store it back, as OpenVideo and CloseByWnd do.
void WriteState(const std::string &key, int32_t opened, int32_t streamType, int32_t mask)
{
    CDataCenter::Instance()->SetChnStatus(key, __CHANEL_STATUS{opened, streamType, mask, 1});
}

// The mask bit of a video type; outside 1-3 it counts as an operator's pane.
int32_t VideoTypeBit(int32_t type)
{
    // Type 3 gives 1 << 2 = 4 and type 2 gives 2; types 0 and 9 are both taken as 1 and give 1.
    return 1 << ((type >= 1 && type <= 3 ? type : 1) - 1);
}

// The field must have 256 bytes. It is zeroed first and at most 255 bytes are copied, so the text
// stays terminated; longer text is cut.
void CopyField(char *field, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::memset(field, 0, kFieldBytes);
    std::memcpy(field, utf8.constData(), std::min(static_cast<size_t>(utf8.size()), kFieldBytes - 1));
}

bool DeviceOnline(int64_t devId)
{
    return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE;
}

} // namespace

CRealPlayMdl::CRealPlayMdl(CProcessBase *hub) : CRealPlayMdl(hub, Options()) {}

CRealPlayMdl::CRealPlayMdl(CProcessBase *hub, const Options &options) : CProcessBase(hub, false), m_options(options)
{
    // The plug-ins get this token instead of the object's address, so it must exist before the
    // callback is registered.
    m_callbackToken = CCallbackGate::Open(this);
    CSDKManager *manager = CSDKManager::Instance();
    SDKCursor cursor;
    for (CNetSDKMoudle *module = manager->GetFirstNetSDK(cursor); module; module = manager->GetNextNetSDK(cursor))
        module->KQRv_SetMessageCallback(CALLBACK_VIDEO_EXCEPTION,
                                        MessageCallbackArg<KQ_VideoExceptionCallBack>(&VideoExceptionCallback),
                                        m_callbackToken);
    // Only the procedures are set here. The check starts with the first recording and the
    // exception thread with the first reported event.
    m_checkThread.SetThreadProcess(CheckRecordThread, this);
    m_exceptThread.SetThreadProcess(ExceptionThread, this);
}

CRealPlayMdl::~CRealPlayMdl()
{
    // The module thread goes first, so that no request opens a stream or starts a recording during
    // the teardown below.
    StopThread(-1);
    // Skipped when TakeClosePluginCalls has handed out the unregistration, which is then its
    // holder's task.
    if (!m_closeTaken && CSDKManager::Exists()) {
        CSDKManager *manager = CSDKManager::Instance();
        SDKCursor cursor;
        for (CNetSDKMoudle *module = manager->GetFirstNetSDK(cursor); module;
             module = manager->GetNextNetSDK(cursor))
            module->KQRv_SetMessageCallback(CALLBACK_VIDEO_EXCEPTION, nullptr, 0);
    }
    // From here a late callback finds no object. This comes before the helper threads are stopped
    // and the queue is cleared.
    CCallbackGate::Close(m_callbackToken);
    StopHelperThreads(ThreadsLeftBehind::Budget(-1));
    // Sessions are deleted last, because both helper threads walk this map.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto &entry : m_sessions)
        delete entry.second;
    m_sessions.clear();
    m_exceptions.clear();
}

std::function<void()> CRealPlayMdl::TakeClosePluginCalls()
{
    m_closeTaken = true;
    // The plug-in list is captured by value and the module not at all, so the returned function
    // does not depend on this object's lifetime.
    return [plugins = CSDKManager::LoadedNetSDKs()] {
        for (CNetSDKMoudle *module : plugins)
            module->KQRv_SetMessageCallback(CALLBACK_VIDEO_EXCEPTION, nullptr, 0);
    };
}

bool CRealPlayMdl::StopHelperThreads(const ThreadsLeftBehind::Budget &budget)
{
    {
        // Set under the mutex, so that a thread which has just tested the flag but does not sleep
        // yet cannot miss the wake-up. Both flags are set before either wait, letting the two
        // threads wind down at the same time.
        std::lock_guard<std::mutex> lock(m_checkMutex);
        m_checkStop = true;
    }
    m_checkWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_exceptMutex);
        m_exceptStop = true;
    }
    m_exceptWake.notify_all();
    const bool check = budget.Wait(m_checkThread);
    // The wait stands left of &&, so the second thread is waited for even when the first did not
    // end in time.
    return budget.Wait(m_exceptThread) && check;
}

std::string CRealPlayMdl::ChannelKey(int64_t devId, int channel)
{
    return std::to_string(devId) + ":" + std::to_string(channel);
}

QDateTime CRealPlayMdl::Now() const
{
    return m_options.clock ? m_options.clock() : CAppClock::Now();
}

// The caller holds m_sessionMutex, and the pointer is good only while it does. OpenVideo may keep
// one longer because it runs on the thread that deletes sessions.
CRealPlaySession *CRealPlayMdl::Find(const std::string &key)
{
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second;
}

size_t CRealPlayMdl::SessionCount()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_sessions.size();
}

long CRealPlayMdl::PlayHandle(int64_t devId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CRealPlaySession *session = Find(ChannelKey(devId, channel));
    // An opening session counts as having no stream, since the module thread is working on it
    // without the mutex.
    return session && !session->IsOpening() ? session->PlayHandle() : 0;
}

// Handlers call this on success only; a failure leaves them as a negative return value instead.
void CRealPlayMdl::Answer(const Logic_Msg &request, int result)
{
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    SendMsg(ack);
}

// Fills in the kind and the route on a copy, so callers set just the type and the payload.
void CRealPlayMdl::Notify(Inner_Msg &msg)
{
    Logic_Msg out;
    out.msg = msg;
    out.msg.kind = LOGIC_MSG_NOTIFY;
    out.src = MODULE_REAL_PLAY;
    out.dst = MODULE_APPLICATION;
    SendMsg(out);
}

// Reads the file name and times from the session, so call it after StopLocalRecord and before the
// next recording starts or the session is deleted. The reasons passed here are 0 for a close or
// stop on request, 1 for a split, 2 for a full disk and 3 for a broken stream or a session check.
void CRealPlayMdl::NotifyRecordStop(const CRealPlaySession &session, int reason)
{
    Inner_Msg msg;
    msg.type = MSG_LOCAL_RECORD_STOP;
    msg.devId = session.DevId();
    msg.channel = session.Channel();
    msg.param = reason;
    msg.value = session.RecordStart();
    msg.value2 = session.RecordEnd();
    CopyField(msg.text, session.RecordFileName());
    CopyField(msg.text + kFolderOffset, session.RecordFolder());
    Notify(msg);
}

void CRealPlayMdl::StopRecord(CRealPlaySession &session, int reason)
{
    if (!session.IsRecording())
        return;
    session.StopLocalRecord();
    NotifyRecordStop(session, reason);
}

void CRealPlayMdl::CloseStream(CRealPlaySession &session, int reason)
{
    // Must come before CloseVideo, which can end a recording without sending any notice.
    StopRecord(session, reason);
    session.CloseVideo(nullptr, nullptr);
}

// Returns 0 when the request has been answered and a negative value when it has not.
int CRealPlayMdl::DealWithOneRequest(Logic_Msg &msg)
{
    switch (msg.msg.type) {
    case MSG_CLOSE_VIDEO_BY_WND:
        return CloseByWnd(msg);
    case MSG_CLOSE_VIDEO_BY_CAMERA:
        return CloseByCamera(msg);
    case MSG_CLOSE_VIDEO_BY_DEV: {
        const int result = CloseDevice(msg.msg.devId, 0, true);
        if (result == 0)
            Answer(msg, 0);
        return result;
    }
    case MSG_EXCHANGE_VIDEO: {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        // The two device IDs travel in channel and param, their channel numbers in param2 and
        // param3. Each session swaps its own pane for the other's; a channel without a session is
        // passed over and the request still succeeds.
        const Inner_Msg &m = msg.msg;
        if (CRealPlaySession *a = Find(ChannelKey(m.channel, m.param2)))
            a->ReplaceViewPane(m.handle, m.handle2);
        if (CRealPlaySession *b = Find(ChannelKey(m.param, m.param3)))
            b->ReplaceViewPane(m.handle2, m.handle);
        Answer(msg, 0);
        return 0;
    }
    case MSG_START_LOCAL_RECORD:
        return StartRecord(msg);
    case MSG_STOP_LOCAL_RECORD:
        return StopRecordRequest(msg);
    case MSG_CHANGE_SHOW_TYPE: {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        CRealPlaySession *session = Find(ChannelKey(msg.msg.devId, msg.msg.channel));
        if (!session || !session->ChangeShowType(msg.msg.param, msg.msg.text, msg.msg.handle, msg.msg.handle2))
            return -1;
        Answer(msg, 0);
        return 0;
    }
    default:
        return -1;
    }
}

int CRealPlayMdl::DealWithOneNotify(Logic_Msg &msg)
{
    switch (msg.msg.type) {
    case MSG_OPEN_VIDEO:
        return OpenVideo(msg);
    case MSG_CAPTURE_PICTURE:
        Capture(msg.msg);
        return 0;
    case MSG_OPEN_AUDIO:
    case MSG_SET_COLOR:
    case MSG_GET_COLOR:
    case MSG_SET_VOICE:
    case MSG_GET_VOICE:
    case MSG_DRAW_RECTANGLE:
    case MSG_REGION_ENLARGE:
        PaneOperation(msg.msg);
        return 0;
    case MSG_CHECK_SESSION:
        // Closes the device's streams with the reason of a break, but leaves the stored channel
        // status as it is.
        CloseDevice(msg.msg.devId, 3, false);
        return 0;
    default:
        return 0;
    }
}

// Runs in three steps: under the mutex it adds a pane to a running stream or marks the session
// opening, then it starts the stream without the mutex, then it takes the mutex again to record
// the outcome. The result notice goes out in every case, refusals included.
int CRealPlayMdl::OpenVideo(Logic_Msg &request)
{
    const Inner_Msg &m = request.msg;
    int result = 0;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m.devId));
        if (!device)
            result = -7;
        else if (!DeviceOnline(m.devId))
            result = -3;
    }
    const std::string key = ChannelKey(m.devId, m.channel);
    const int32_t bit = VideoTypeBit(m.param2);
    CRealPlaySession *opening = nullptr;
    if (result == 0) {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        CRealPlaySession *session = Find(key);
        // The new session stays in the map even if the start fails; the next open finds it not
        // streaming and uses it again.
        if (!session) {
            session = new CRealPlaySession(static_cast<long>(m.devId), m.channel, m_options.clock);
            m_sessions[key] = session;
        }
        if (session->IsStreaming()) {
            __CHANEL_STATUS state = ReadState(key);
            // One running stream serves several panes, but each kind only once, except bit 4,
            // which may repeat. With mask 1, a type 2 open has bit 2 and makes the mask 3; a
            // second type 2 open then gets -14.
            if ((bit & state.videoKinds) != 0 && bit != 4) {
                result = -14;
            } else {
                state.videoKinds |= bit;
                CDataCenter::Instance()->SetChnStatus(key, state);
                session->AddHWnd(m.handle, m.handle2);
            }
        } else {
            // Marked before the mutex is released, so that the helper threads pass this session
            // by, and m_openInFlight makes the exception thread keep breaks it cannot match.
            session->SetStreamType(m.param);
            session->SetOpening(true);
            m_openInFlight = true;
            opening = session;
        }
    }

    bool brokeWhileOpening = false;
    StreamException breakCode = StreamException::Unexplained;
    if (opening) {
        // Only this thread deletes sessions, so the marked one outlives the wait.
        const int code = opening->OpenVideo(m.handle, m.handle2, static_cast<int>(m.value2));
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        opening->SetOpening(false);
        m_openInFlight = false;
        if (code == 0) {
            // The first pane of a stream sets the mask afresh instead of adding to an old one.
            WriteState(key, 1, m.param, bit);
            // The play handle is known only now, so the breaks kept during the start are compared
            // with it here. Those for other handles are dropped by the clear below.
            for (const VideoExceptInfo &broken : m_breaksDuringOpen)
                if (broken.playHandle == opening->PlayHandle()) {
                    brokeWhileOpening = true;
                    breakCode = broken.code;
                }
        }
        m_breaksDuringOpen.clear();
        ExChangeErrorCode(code, result);
    }

    Inner_Msg open;
    open.type = MSG_OPEN_VIDEO_RESULT;
    open.devId = m.devId;
    open.channel = m.channel;
    open.param = result;
    open.param3 = static_cast<int32_t>(m.value2);
    open.value = m.param2;
    Notify(open);

    if (brokeWhileOpening) {
        // Answered as opened first, so that the break then clears the pane.
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        // The mutex was free while the notice went out, and the exception thread may have closed
        // the stream by then, so session and stream are checked again.
        if (CRealPlaySession *session = Find(key); session && session->IsStreaming())
            CloseBroken(key, *session, breakCode);
    }

    // The open can ask for a snapshot in the same message. Its result is reported even when no
    // path could be built or the stream has already broken; both give -1.
    if (result == 0 && m.value != 0) {
        storage_config_t storage;
        CDataCenter::Instance()->GetStorageConfig(storage);
        // The copy leaves the picture format to the caller: it comes with the settings' copy.
        storage.PicBMP = CDataCenter::Instance()->GetSettings().storage.PicBMP;
        int64_t time = 0;
        const QString path = CaptureName(m.devId, m.channel, m.param3, storage.PicBMP, time);
        const QByteArray utf8 = path.toUtf8();
        bool saved = false;
        if (!path.isEmpty()) {
            std::lock_guard<std::mutex> lock(m_sessionMutex);
            CRealPlaySession *session = Find(key);
            saved = session && session->CapturePicture(utf8.constData(), storage.PicBMP);
        }
        Inner_Msg shot;
        shot.type = MSG_CAPTURE_RESULT;
        shot.result = saved ? 0 : -1;
        shot.devId = m.devId;
        shot.channel = m.channel;
        shot.param = m.param3;
        shot.value = time;
        FixedText::Copy(shot.text, utf8);
        Notify(shot);
    }
    return 0;
}

// Builds the path from an optional prefix, device name, channel and time: kind 14 on channel 2
// with format 0 gives [RealCapture][name_3], then date and time, then .jpg. The time is set only
// once the device and the folder are known; before that the caller's value stays.
QString CRealPlayMdl::CaptureName(int64_t devId, int channel, int kind, int format, int64_t &time)
{
    const std::optional<QString> device = SnapshotFile::DeviceName(devId);
    if (!device)
        return QString();
    const QString devicePart =
        SafeFileComponent(QCoreApplication::translate("QObject", device->toUtf8().constData()));
    const QString folder = SnapshotFile::Folder();
    if (folder.isEmpty())
        return QString();

    const QDateTime now = Now();
    time = now.toSecsSinceEpoch();
    QString prefix;
    if (kind == 14) {
        prefix = QStringLiteral("[RealCapture]");
    } else {
        // A kind that the translation does not map to 0-3 gets no prefix at all.
        int alarmType = -1;
        TranslateRecordTypetoAlarmType(kind, alarmType);
        static const char *const keys[] = {QT_TR_NOOP("Alarm.AlarmSensor"), QT_TR_NOOP("Alarm.Motion"),
                                           QT_TR_NOOP("Alarm.Shelter"), QT_TR_NOOP("Alarm.Lost")};
        if (alarmType >= 0 && alarmType < 4)
            prefix = QStringLiteral("[%1]").arg(SafeFileComponent(Tr(keys[alarmType])));
    }
    // The extension names the format the port writes.
    const QString name = prefix + QLatin1Char('[') + devicePart + QLatin1Char('_') + QString::number(channel + 1)
        + QLatin1Char(']') + now.toString(QStringLiteral("yyyyMMdd_hhmmss"))
        + (format == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
    const QString path = FilePathInside(folder, name);
    // The path travels in a 256-byte buffer to the port.
    if (path.isEmpty() || !FitsTextField(path, static_cast<int>(kFieldBytes))) {
        qCWarning(lcLogic) << "snapshot refused: its path does not fit";
        return QString();
    }
    return path;
}

int CRealPlayMdl::CloseByWnd(Logic_Msg &request)
{
    const Inner_Msg &m = request.msg;
    const std::string key = ChannelKey(m.devId, m.channel);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CRealPlaySession *session = Find(key);
    if (!session)
        return -1;
    // Stopped here when the request asks for it or when the closing pane is the session's last
    // one, because the stream then ends too.
    if (session->IsRecording()
        && (m.param2 != 0 || (session->WndSize() == 1 && session->IsHWndExist(m.handle))))
        StopRecord(*session, 0);
    // CloseVideo may end a recording that the test above let run. Comparing the state before and
    // after makes sure that end is reported as well.
    const bool wasRecording = session->IsRecording();
    session->CloseVideo(m.handle, m.handle2);
    if (wasRecording && !session->IsRecording())
        NotifyRecordStop(*session, 0);
    // Other panes still show the stream, so only this pane's kind leaves the mask. Closing kind 2
    // with mask 7 gives 7 & 5 = 5, after which that kind can be opened again. Kind 0 is treated as
    // 1.
    if (session->IsStreaming()) {
        __CHANEL_STATUS state = ReadState(key);
        switch (m.param3 == 0 ? 1 : m.param3) {
        case 1:
            state.videoKinds &= 6;
            break;
        case 2:
            state.videoKinds &= 5;
            break;
        case 3:
            state.videoKinds &= 3;
            break;
        default:
            state.videoKinds &= 7;
            break;
        }
        CDataCenter::Instance()->SetChnStatus(key, state);
    } else {
        // Taken out of the map before it is deleted, all under the mutex, so no thread can find a
        // dead pointer. A session whose start failed ends here too.
        m_sessions.erase(key);
        delete session;
        WriteState(key, 0, 0, 0);
    }
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::CloseByCamera(Logic_Msg &request)
{
    const std::string key = ChannelKey(request.msg.devId, request.msg.channel);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CRealPlaySession *session = Find(key);
    if (!session)
        return -1;
    // Closes the stream for all its panes but keeps the session object, which a later open uses
    // again. A session without a port is answered as success.
    if (session->Port() >= 0) {
        CloseStream(*session, 0);
        WriteState(key, 0, 0, 0);
    }
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::CloseDevice(int64_t devId, int reason, bool writeState)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // The result tells only whether there were sessions at all: 0 also comes back when none of
    // them belonged to this device.
    const bool any = !m_sessions.empty();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession *session = it->second;
        if (session->DevId() != devId || !session->IsStreaming()) {
            ++it;
            continue;
        }
        CloseStream(*session, reason);
        // Copied before the erase, which destroys the map's key. The iterator returned by erase
        // carries the loop on.
        const std::string key = it->first;
        it = m_sessions.erase(it);
        delete session;
        if (writeState)
            WriteState(key, 0, 0, static_cast<int32_t>(0xFFFFFFFFu));
    }
    return any ? 0 : -1;
}

int CRealPlayMdl::StartRecord(Logic_Msg &request)
{
    const std::string key = ChannelKey(request.msg.devId, request.msg.channel);
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        CRealPlaySession *session = Find(key);
        if (!session || session->IsRecording())
            return -1;
        const bool started = session->StartLocalRecord(request.msg.param);
        // A failed start is stored as well, so that the data center does not go on showing the
        // channel as recording.
        CDataCenter::Instance()->SetLocalRecord(key, started);
        if (!started)
            return -1;
    }
    // Called after the session mutex is released, since it may wait for the check thread to end.
    StartRecordCheck();
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::StopRecordRequest(Logic_Msg &request)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CRealPlaySession *session = Find(ChannelKey(request.msg.devId, request.msg.channel));
    if (!session || !session->IsRecording())
        return -1;
    // Stopped directly instead of through StopRecord, so that the answer goes out before the
    // notice about the finished file.
    session->StopLocalRecord();
    Answer(request, 0);
    NotifyRecordStop(*session, 0);
    return 0;
}

void CRealPlayMdl::Capture(const Inner_Msg &m)
{
    // An offline device gets no result notice, whereas an online one without a session gets -1 and
    // an empty path.
    if (!DeviceOnline(m.devId))
        return;
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    Inner_Msg shot;
    shot.type = MSG_CAPTURE_RESULT;
    shot.result = -1;
    shot.devId = m.devId;
    shot.channel = m.channel;
    shot.param = m.param;
    if (CRealPlaySession *session = Find(ChannelKey(m.devId, m.channel))) {
        int64_t time = 0;
        const int format = static_cast<int>(m.value);
        const QString path = CaptureName(m.devId, m.channel, m.param, format, time);
        const QByteArray utf8 = path.toUtf8();
        // A failed snapshot is told apart: kCaptureNoPicture if the session has not shown a
        // picture yet, otherwise -1.
        if (!path.isEmpty() && session->CapturePicture(utf8.constData(), format))
            shot.result = 0;
        else if (!session->HasShownPicture())
            shot.result = kCaptureNoPicture;
        shot.value = time;
        FixedText::Copy(shot.text, utf8);
    }
    Notify(shot);
}

void CRealPlayMdl::PaneOperation(const Inner_Msg &m)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    CRealPlaySession *session = Find(ChannelKey(m.devId, m.channel));
    // The two corners travel as raw QPoint bytes in the text buffer, at offsets 0 and 256. The
    // sender must lay them out the same way; only the rectangle and enlarge operations use them.
    QPoint from, to;
    std::memcpy(&from, m.text, sizeof from);
    std::memcpy(&to, m.text + kFolderOffset, sizeof to);
    switch (m.type) {
    case MSG_OPEN_AUDIO:
        if (session)
            session->OpenSound();
        break;
    case MSG_SET_COLOR:
        // The third and fourth colour values travel in parkKey and seq.
        if (session)
            session->AdjustColor(m.param, m.param2, static_cast<int>(m.parkKey), static_cast<int>(m.seq));
        break;
    case MSG_GET_COLOR: {
        int b = kNoColour, c = kNoColour, s = kNoColour, h = kNoColour;
        // A failed read may have filled some of the values, so all four are reset. The notice is
        // sent either way, with four times 64 standing for no colours.
        if (!session || !session->GetColor(b, c, s, h))
            b = c = s = h = kNoColour;
        Inner_Msg colour;
        colour.type = MSG_COLOR_VALUE;
        colour.devId = m.devId;
        colour.channel = m.channel;
        colour.param = b;
        colour.param2 = c;
        colour.param3 = s;
        colour.value = h;
        Notify(colour);
        break;
    }
    case MSG_SET_VOICE:
        if (session)
            session->SetVoice(m.param);
        break;
    case MSG_GET_VOICE: {
        // Without a session the notice still goes out, with level 0.
        int level = 0;
        if (session)
            session->GetVoice(level);
        Inner_Msg voice;
        voice.type = MSG_AUDIO_VOICE;
        voice.devId = m.devId;
        voice.channel = m.channel;
        voice.param = level;
        Notify(voice);
        break;
    }
    case MSG_DRAW_RECTANGLE:
        if (session)
            session->DrawRectangle(m.handle, from, to);
        break;
    case MSG_REGION_ENLARGE:
        if (session)
            session->RegionEnlarge(m.handle, from, to, m.param2 != 0);
        break;
    default:
        break;
    }
}

// --- Record check -----------------------------------------------------

void CRealPlayMdl::StartRecordCheck()
{
    // Waiting for the old thread while holding this mutex cannot deadlock: m_checkRunning turns
    // false in the thread's last locked step, so whoever sees it false knows that the thread needs
    // the mutex no more.
    std::lock_guard<std::mutex> lock(m_checkMutex);
    if (m_checkRunning || m_checkStop)
        return;
    // A check that ended on a full disk has left its procedure.
    m_checkThread.wait();
    m_checkRunning = true;
    m_checkThread.start();
}

bool CRealPlayMdl::RecordCheckRunning()
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    return m_checkRunning;
}

void CRealPlayMdl::WakeRecordCheck()
{
    {
        // The flag stays set until the check consumes it, so a wake that arrives in the middle of
        // a check makes another one follow at once.
        std::lock_guard<std::mutex> lock(m_checkMutex);
        m_checkNow = true;
    }
    m_checkWake.notify_all();
}

unsigned long CRealPlayMdl::CheckRecordThread(void *user)
{
    static_cast<CRealPlayMdl *>(user)->CheckRecord();
    return 0;
}

// Each round looks at the disk first, then at the length of the recordings, then sleeps for a
// period. The thread ends on the stop flag or on a full disk that may not be overwritten; the next
// successful StartRecord starts it again.
void CRealPlayMdl::CheckRecord()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_checkMutex);
            if (m_checkStop)
                break;
        }
        storage_config_t storage;
        CDataCenter::Instance()->GetStorageConfig(storage);
        const QByteArray folder = storage.HandleRecordPath.toUtf8();
        uint64_t freeMB = 0;
        // A folder path of 256 bytes or more, or a failed query, counts as a full disk.
        const bool queried = folder.size() < static_cast<int>(kFieldBytes)
            && GetDiskSpace(freeMB, folder.constData(), FS_AVAILABLE);
        if (!queried || freeMB < kMinFreeMB) {
            // Without overwriting, every recording stops with reason 2 and the check ends. With
            // it, recordings go on and the notice is repeated each round while space stays short.
            if (!storage.isCover) {
                StopAllLocalRecord(2);
                break;
            }
            Inner_Msg full;
            full.type = MSG_LOCAL_RECORD_DISK_FULL;
            Notify(full);
        }
        CheckRecordTime();

        std::unique_lock<std::mutex> lock(m_checkMutex);
        // The wait releases the mutex, so stopping and waking get through. The predicate keeps a
        // spurious wake-up from starting a round early.
        m_checkWake.wait_for(lock, std::chrono::milliseconds(m_options.recordCheckPeriodMs),
                             [this] { return m_checkStop || m_checkNow; });
        m_checkNow = false;
    }
    // Both ways out of the loop pass here; if the flag stayed set, StartRecordCheck would never
    // start the thread again.
    std::lock_guard<std::mutex> lock(m_checkMutex);
    m_checkRunning = false;
}

void CRealPlayMdl::StopAllLocalRecord(int reason)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // An opening session is passed over because the module thread is using it without the mutex.
    for (auto &entry : m_sessions)
        if (!entry.second->IsOpening())
            StopRecord(*entry.second, reason);
}

void CRealPlayMdl::CheckRecordTime()
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    // The setting is in minutes: 10 gives 600 seconds, 0 gives the default 1800. The product is
    // formed in 64 bits so that a large setting does not overflow.
    const int64_t interval =
        storage.HandlePackInterval > 0 ? int64_t(storage.HandlePackInterval) * 60 : kDefaultPackSeconds;
    const int64_t now = Now().toSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto &entry : m_sessions) {
        CRealPlaySession &session = *entry.second;
        // With an interval of 600, a recording begun at second 1000 is split by the first check at
        // or after 1600, so a file can run over by about one check period.
        if (session.IsOpening() || !session.IsRecording() || now - session.RecordStart() < interval)
            continue;
        session.StopLocalRecord();
        // Sent between stop and restart, while the session still holds the finished file's name
        // and times.
        NotifyRecordStop(session, 1);
        if (!session.StartLocalRecord(-1)) {
            // The split's notice said recording goes on; it does not.
            CDataCenter::Instance()->SetLocalRecord(entry.first, false);
            // This second stop notice names just the device and channel, because the finished file
            // has been reported above.
            Inner_Msg ended;
            ended.type = MSG_LOCAL_RECORD_STOP;
            ended.devId = session.DevId();
            ended.channel = session.Channel();
            Notify(ended);
        }
    }
}

// --- Video exceptions ---------------------------------------------------

void CRealPlayMdl::VideoExceptionCallback(long playHandle, int code, unsigned long user)
{
    CCallbackGate::Entry entry(user);
    auto *module = static_cast<CRealPlayMdl *>(entry.object());
    if (!module)
        return;
    // Runs on the plug-in's thread and takes only the queue's mutex, so it does not wait for a
    // session being closed or a snapshot being written.
    std::lock_guard<std::mutex> lock(module->m_exceptMutex);
    if (module->m_exceptStop)
        return;
    module->m_exceptions.push_back(VideoExceptInfo{playHandle, FromInt<StreamException>(code)});
    // The first event starts the thread, which then runs until the module stops, so it is started
    // once only.
    if (!module->m_exceptRunning) {
        module->m_exceptRunning = true;
        module->m_exceptThread.start();
    }
}

unsigned long CRealPlayMdl::ExceptionThread(void *user)
{
    auto *module = static_cast<CRealPlayMdl *>(user);
    for (;;) {
        // One event is handled per period, and a new one does not cut the wait short. Three events
        // queued at the start, with the period at 1000 ms, are handled after about 0, 1 and 2
        // seconds.
        module->HandleOneException();
        std::unique_lock<std::mutex> lock(module->m_exceptMutex);
        // Returns the predicate's value: true means stop, false that the period has passed.
        if (module->m_exceptWake.wait_for(lock, std::chrono::milliseconds(module->m_options.exceptionPeriodMs),
                                          [module] { return module->m_exceptStop; }))
            break;
    }
    return 0;
}

void CRealPlayMdl::HandleOneException()
{
    VideoExceptInfo event;
    {
        // The queue's mutex is held for the removal only and released before the session mutex is
        // taken, so callbacks can keep queueing while a stream closes.
        std::lock_guard<std::mutex> lock(m_exceptMutex);
        if (m_exceptions.empty())
            return;
        event = m_exceptions.front();
        m_exceptions.pop_front();
    }
    if (!ClosesStream(event.code))
        return;
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto &entry : m_sessions) {
        CRealPlaySession &session = *entry.second;
        // Handle 0 means no stream; without that test an event carrying 0 would match any idle
        // session.
        if (session.IsOpening() || session.PlayHandle() == 0 || session.PlayHandle() != event.playHandle)
            continue;
        CloseBroken(entry.first, session, event.code);
        return;
    }
    // Perhaps the stream being started: its handle is known once the start returns.
    if (m_openInFlight) {
        // Makes room before adding, so the list never grows beyond kLivePorts entries. OpenVideo
        // reads and empties it after the start.
        if (m_breaksDuringOpen.size() >= static_cast<size_t>(CDecodeManager::kLivePorts))
            m_breaksDuringOpen.pop_front();
        m_breaksDuringOpen.push_back(event);
    }
}

// The caller holds m_sessionMutex. The session is closed but stays in the map, which keeps the
// callers' loop and pointer valid and leaves deletion to the module thread.
void CRealPlayMdl::CloseBroken(const std::string &key, CRealPlaySession &session, StreamException code)
{
    int converted = 0;
    ExChangeExceptionCode(ToInt(code), converted);
    CloseStream(session, 3);
    WriteState(key, 0, 0, 0);
    Inner_Msg broken;
    broken.type = MSG_VIDEO_EXCEPTION;
    broken.devId = session.DevId();
    // The channel number travels in value here, unlike in the open, snapshot and recording
    // notices, where it is in channel.
    broken.value = session.Channel();
    broken.channel = 1;
    broken.param = converted;
    Notify(broken);
}
