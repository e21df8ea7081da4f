/*
 * Answers playback requests, taking their details from the playback store by the id in the
 * message. A record search is asynchronous: the request is parked, the plug-in answers through
 * RecordQueryCallback, and the rows are merged into the store before the acknowledgement goes out.
 * Stream requests are carried out at once on a session found by device and channel, and AnswerNow
 * acknowledges the successful ones. The session map is guarded by m_streamMutex, while the
 * sessions are created and deleted by the module alone. Their reports leave through
 * OnRuntimeNotify.
 */
#include "PlayBackMdl.h"

#include "CallbackGate.h"
#include "DataCenter.h"
#include "LogicLog.h"
#include "NetSDKMoudle.h"
#include "PlaybackDataCenter.h"
#include "SDKManager.h"

#include <QString>

#include <memory>
#include <vector>

namespace {

// A search waits this long for the plug-in's answer before it is answered -1.
constexpr int kQueryParkMs = 120000;

// The user value of one record search: the module's token and the parking
// key of the request. The callback frees it.
struct QueryTicket
{
    // A gate token instead of a pointer, so that an answer arriving after the module's destruction
    // finds no object rather than freed memory.
    unsigned long module = 0;
    uint32_t parkKey = 0;
};

// Decides which store record a play id refers to: playback and download by file share one kind of
// record, and both time kinds share the other.
bool IsFileKind(int32_t kind)
{
    return kind == CPlaybackSession::KIND_FILE_PLAYBACK || kind == CPlaybackSession::KIND_FILE_DOWNLOAD;
}

} // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase *hub, CPlaybackSession::Clock clock)
    : CProcessBase(hub, false), m_clock(std::move(clock))
{
    m_token = CCallbackGate::Open(this);
}

CPlayBackMdl::~CPlayBackMdl()
{
    // Closed first, so that no late search answer enters a module that is being taken apart.
    CCallbackGate::Close(m_token);
    std::map<std::string, CPlaybackSession *> streams;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // The map is emptied under the mutex but the sessions are deleted outside it, because a
        // delete stops a stream and other threads should not wait for that.
        streams.swap(m_streams);
    }
    for (auto &entry : streams)
        delete entry.second;
}

std::string CPlayBackMdl::Key(int64_t devId, int channel)
{
    // Device 17, channel 3 gives 17:3. The separator keeps device 1, channel 23 apart from device
    // 12, channel 3.
    return QStringLiteral("%1:%2").arg(devId).arg(channel).toStdString();
}

// The mutex covers the lookup only, so the returned pointer holds until StopPlayback or the
// destructor deletes the session. A thread other than the module's should use WakeStream, which
// keeps the mutex during its call.
CPlaybackSession *CPlayBackMdl::FindSession(int64_t devId, int channel)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    auto it = m_streams.find(Key(devId, channel));
    return it == m_streams.end() ? nullptr : it->second;
}

CPlaybackSession *CPlayBackMdl::Session(int64_t devId, int channel)
{
    return FindSession(devId, channel);
}

bool CPlayBackMdl::WakeStream(int64_t devId, int channel)
{
    // Held while the position thread looks, which never takes it, so that
    // the module thread cannot delete the stream under the poke.
    std::lock_guard<std::mutex> lock(m_streamMutex);
    auto it = m_streams.find(Key(devId, channel));
    if (it == m_streams.end())
        return false;
    it->second->Poke();
    return true;
}

size_t CPlayBackMdl::SessionCount()
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_streams.size();
}

// The kind must be that of the request which stored the play id, since the two families are looked
// up separately. On false, devId and channel are left untouched.
bool CPlayBackMdl::PlayTarget(int32_t playId, int32_t kind, int64_t &devId, int &channel)
{
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    if (IsFileKind(kind)) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(static_cast<uint32_t>(playId), info) != 0)
            return false;
        devId = info.devId;
        channel = static_cast<int>(info.channel);
        return true;
    }
    Time_Play_Info info;
    if (store->GetTimePlayInfo(static_cast<uint32_t>(playId), info) != 0)
        return false;
    devId = info.devId;
    channel = static_cast<int>(info.channel);
    return true;
}

// Only success is acknowledged here. Any other result, including the 1 of a refused pause, is
// handed back to the caller with no message sent.
int CPlayBackMdl::AnswerNow(Logic_Msg &msg, int result)
{
    if (result != 0)
        return result;
    Logic_Msg ack;
    CreateMsgAck(msg, ack, 0);
    SendMsg(ack);
    return 0;
}

int CPlayBackMdl::DealWithOneRequest(Logic_Msg &msg)
{
    switch (msg.msg.type) {
    case MSG_QUERY_RECORD:
        // Not wrapped in AnswerNow: a 0 from QueryRecord means that the search has started, and
        // its acknowledgement follows from OnQueryRecordBack.
        return QueryRecord(msg);
    case MSG_START_PLAYBACK:
        return AnswerNow(msg, StartPlayback(msg));
    case MSG_STOP_PLAYBACK:
        return AnswerNow(msg, StopPlayback(msg));
    case MSG_PAUSE_PLAYBACK:
        return AnswerNow(msg, PausePlayback(msg));
    case MSG_SEEK_PLAYBACK:
        return AnswerNow(msg, SeekPlayback(msg));
    case MSG_CONTROL_PLAYBACK:
        return AnswerNow(msg, ControlPlayback(msg));
    case MSG_PLAYBACK_CHANGE_SHOW_TYPE:
        return AnswerNow(msg, ChangeShowType(msg));
    default:
        return -1;
    }
}

// ---- Record search ----------------------------------------------------------

int CPlayBackMdl::QueryRecord(Logic_Msg &msg)
{
    const auto queryId = static_cast<uint32_t>(msg.msg.channel);
    RQ_QUERY_RECORD query;
    if (CPlaybackDataCenter::Instance()->GetQueryInfo(queryId, query) != 0)
        return -1;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(query.deviceId)));
    // Without a login there is nothing to search through, so this fails before anything is parked
    // or allocated.
    if (!device || device->loginHandle == 0)
        return -1;
    CNetSDKMoudle *plugin = CSDKManager::Exists()
        ? CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(device->vendor))
        : nullptr;
    if (!plugin)
        return -1;
    // Parked before the search starts, because the answer may come before the start call returns
    // and must find the request.
    const uint32_t key = PushOriginalMsg(msg, kQueryParkMs);
    // Ownership passes to the callback once the plug-in accepts the search. After a 0 result the
    // ticket may already be freed and must not be touched here.
    auto *ticket = new QueryTicket{m_token, key};
    query.loginHandle = device->loginHandle;
    const long started = plugin->KQRv_QueryRecrodFile(&query, RecordQueryCallback,
                                                      reinterpret_cast<unsigned long>(ticket));
    if (started == 0)
        return 0;
    // Refused or not offered: no callback comes, the request is answered now.
    delete ticket;
    Logic_Msg parked;
    // Taken out again so that the parked copy is not answered a second time when its wait runs
    // out.
    PopOriginalMsg(key, parked);
    qCDebug(lcLogic) << "record search refused" << started;
    return -1;
}

void CPlayBackMdl::RecordQueryCallback(const RQ_RECORD_INFO *records, int count, unsigned long user)
{
    // Frees the ticket on every way out, even when the module is gone. This also means that one
    // ticket serves exactly one callback.
    std::unique_ptr<QueryTicket> ticket(reinterpret_cast<QueryTicket *>(user));
    if (!ticket)
        return;
    CCallbackGate::Entry entry(ticket->module);
    auto *module = static_cast<CPlayBackMdl *>(entry.object());
    if (!module)
        return;
    // Three outcomes are passed on: rows with their count, 0 for a search that found nothing, and
    // -1 for any negative count. A positive count without rows is treated as 0.
    if (count > 0 && records)
        module->OnQueryRecordBack(ticket->parkKey, records, count);
    else
        module->OnQueryRecordBack(ticket->parkKey, nullptr, count < 0 ? -1 : 0);
}

// Taking the parked request is what decides who answers: if the wait ran out first, the rows are
// dropped and the store stays unchanged. A count of -1 also leaves the store alone and is
// acknowledged as -1.
void CPlayBackMdl::OnQueryRecordBack(uint32_t parkKey, const RQ_RECORD_INFO *records, int count)
{
    Logic_Msg request;
    if (PopOriginalMsg(parkKey, request) != 0)
        return; // answered already (its wait ran out)
    int result = -1;
    if (count >= 0) {
        const auto queryId = static_cast<uint32_t>(request.msg.channel);
        CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
        // Earlier rows of the same query are copied into a new vector, so a reader still holding
        // the previous result does not see it change.
        auto merged = std::make_shared<std::vector<RQ_RECORD_INFO>>();
        RQ_Record_Result_Info old;
        if (store->GetQueryRecordResult(queryId, old) == 0 && old.records)
            *merged = *old.records;
        if (count > 0)
            merged->insert(merged->end(), records, records + count);
        RQ_Record_Result_Info result_info;
        // count is the total so far and batch is this answer alone: 100 stored rows and 40 new
        // ones give count 140 and batch 40.
        result_info.count = static_cast<int32_t>(merged->size());
        result_info.batch = count;
        result_info.records = std::move(merged);
        // Stored before the acknowledgement is sent, so that whoever receives it finds the rows.
        store->AddQueryRecordResult(queryId, result_info);
        result = 0;
    }
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    ack.msg.channel = result;
    SendMsg(ack);
}

// ---- Streams ----------------------------------------------------------------

int CPlayBackMdl::StartPlayback(Logic_Msg &msg)
{
    const int32_t kind = msg.msg.param;
    if (kind < CPlaybackSession::KIND_FILE_PLAYBACK || kind > CPlaybackSession::KIND_TIME_DOWNLOAD)
        return -1;
    const auto playId = static_cast<uint32_t>(msg.msg.channel);
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    Time_Play_Info byTime;
    Series_Play_Info byFile;
    int64_t devId = 0;
    int channel = 0;
    if (IsFileKind(kind)) {
        if (store->GetSerielPlayInfo(playId, byFile) != 0)
            return -1;
        devId = byFile.devId;
        channel = static_cast<int>(byFile.channel);
    } else {
        if (store->GetTimePlayInfo(playId, byTime) != 0)
            return -1;
        devId = byTime.devId;
        channel = static_cast<int>(byTime.channel);
    }
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return -7;
    }
    CPlaybackSession *session = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // A reference into the map, so a new session is stored by the assignment. It stays there
        // even if the start below fails, and the next start for this channel uses it again.
        CPlaybackSession *&slot = m_streams[Key(devId, channel)];
        if (!slot)
            slot = new CPlaybackSession(this, m_clock);
        session = slot;
    }
    // Playback and download share one session per device channel, so a download is refused while a
    // playback of that channel runs, and the other way round.
    if (session->Handle() != 0)
        return -10;
    const bool download = kind == CPlaybackSession::KIND_FILE_DOWNLOAD || kind == CPlaybackSession::KIND_TIME_DOWNLOAD;
    // The target file is prepared before the stream starts, so that it is there when the first
    // data arrives. The picture flag counts for a download by file only.
    if (download)
        session->OpenDownLoadFile(msg.msg.text, kind == CPlaybackSession::KIND_FILE_DOWNLOAD && byFile.picture);
    long handle = 0;
    if (IsFileKind(kind))
        handle = session->StartPlaybackByFile(download, byFile, byFile.byTime != 0, 0);
    else
        handle = session->StartPlaybackByTime(download, byTime);
    // Tested before the general check, because -1 is not zero and would otherwise pass for a valid
    // handle.
    if (handle == -1)
        return -7;
    return handle ? 0 : -1;
}

// Finds the stream through the play record, so that record must still be in the store when the
// stop arrives.
int CPlayBackMdl::StopPlayback(Logic_Msg &msg)
{
    int64_t devId = 0;
    int channel = 0;
    if (!PlayTarget(msg.msg.channel, msg.msg.param, devId, channel))
        return -1;
    CPlaybackSession *session = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        auto it = m_streams.find(Key(devId, channel));
        if (it == m_streams.end())
            return -1;
        session = it->second;
        // Erasing under the mutex waits for a WakeStream in progress and hides the session from
        // later ones; only then can it be deleted outside the lock.
        m_streams.erase(it);
    }
    delete session; // stops the stream first
    return 0;
}

int CPlayBackMdl::PausePlayback(Logic_Msg &msg)
{
    int64_t devId = 0;
    int channel = 0;
    if (!PlayTarget(msg.msg.channel, msg.msg.param, devId, channel))
        return -1;
    CPlaybackSession *session = FindSession(devId, channel);
    if (!session)
        return -1;
    // 1 says that the stream exists but the session did not pause, while -1 says that the play id
    // or the stream was not found.
    return session->PausePlayback() ? 0 : 1;
}

int CPlayBackMdl::SeekPlayback(Logic_Msg &msg)
{
    const int32_t kind = msg.msg.param;
    int64_t devId = 0;
    int channel = 0;
    // The message's devId only has to be non-zero; the device actually used comes from the play
    // record.
    if (msg.msg.devId == 0 || !PlayTarget(msg.msg.channel, kind, devId, channel))
        return -1;
    CPlaybackSession *session = FindSession(devId, channel);
    if (!session || session->Handle() == 0)
        return -1;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    const auto playId = static_cast<uint32_t>(msg.msg.channel);
    bool ok = false;
    if (IsFileKind(kind)) {
        Series_Play_Info info;
        // A file seek takes its position from the low 32 bits of value. A time seek reads no
        // position from the message: it uses the stored record, which must therefore hold the new
        // times before the request is sent.
        ok = store->GetSerielPlayInfo(playId, info) == 0
            && session->SetFileSeekPose(static_cast<uint32_t>(msg.msg.value & 0xFFFFFFFF), info);
    } else {
        Time_Play_Info info;
        ok = store->GetTimePlayInfo(playId, info) == 0 && session->SetTimeSeekPose(info);
    }
    return ok ? 0 : -1;
}

int CPlayBackMdl::ControlPlayback(Logic_Msg &msg)
{
    // Here param is a plain choice, 0 for file and anything else for time, and not one of the kind
    // values that the other requests carry.
    const int32_t kind = msg.msg.param == 0 ? CPlaybackSession::KIND_FILE_PLAYBACK
                                            : CPlaybackSession::KIND_TIME_PLAYBACK;
    int64_t devId = 0;
    int channel = 0;
    if (!PlayTarget(msg.msg.channel, kind, devId, channel))
        return -1;
    CPlaybackSession *session = FindSession(devId, channel);
    // The cast keeps the sign of the low half: -2 is masked to 0xFFFFFFFE and becomes -2 again.
    const int steps = static_cast<int>(msg.msg.value & 0xFFFFFFFF);
    return session && session->ControlPlayback(msg.msg.param2, steps) ? 0 : -1;
}

int CPlayBackMdl::ChangeShowType(Logic_Msg &msg)
{
    // Only playback by file is handled; other requests succeed without any change.
    if (msg.msg.param != 0)
        return 0;
    Series_Play_Info info;
    if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(msg.msg.channel), info) != 0)
        return -7;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(info.devId));
        if (!device)
            return -7;
    }
    CPlaybackSession *session = FindSession(info.devId, static_cast<int>(info.channel));
    if (!session)
        return -7;
    if (!session->IsPlaying())
        return -1;
    __SVACPLAYBACK_DECODESET settings;
    // A window without stored settings has nothing to apply, which counts as success.
    if (CPlaybackDataCenter::Instance()->GetChannelSVACDecodeTye(info.window, settings) != 0)
        return 0;
    // The flag travels inside the text block, as the session call has no argument for it. Only
    // this local copy is changed, not the stored settings.
    if (settings.flag)
        settings.text[16] = 1;
    return session->ChangeSVACShowType(settings.showType, settings.text, msg.msg.handle, msg.msg.handle2) ? 0 : -1;
}

void CPlayBackMdl::OnRuntimeNotify(EnumPBNotifyType type, CPlaybackSession *session, int value)
{
    Logic_Msg notify;
    notify.msg.type = MSG_PLAYBACK_RUNTIME;
    notify.msg.kind = LOGIC_MSG_NOTIFY;
    // The fields are reused: channel holds the kind of report and devId the play id, not a device.
    // value is filled in for position reports only, so a receiver must look at channel before
    // reading it.
    notify.msg.channel = type;
    notify.msg.param = session->Kind();
    notify.msg.devId = session->PlayId();
    if (type == PB_NOTIFY_POSITION)
        notify.msg.value = value;
    notify.src = MODULE_PLAYBACK;
    notify.dst = MODULE_APPLICATION;
    SendMsg(notify);
}
