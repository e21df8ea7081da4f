/*
 * Turns actions on the playback windows into request messages for a host, and plays local files
 * directly on the decode ports. A play id ties the parts together: it is stored in the window, it
 * is the key of the stream's record in the data center, and it travels in the message's channel
 * field. The record has to be stored before the start request goes out, because the message
 * carries little more than the id. Answers come back through OnLogicMsgAck, which updates the
 * windows and erases records. Window fields are used under the window locks, while m_mutex guards
 * the host, the page and the set of new download targets.
 */
#include "PlaybackHandle.h"

#include "CalendarTime.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "PlayWndInfo.h"
#include "PlaybackSession.h"
#include "ResultCodes.h"

#include <QFile>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

CLazyInstance<CPlaybackHandle> g_handle;

// Fills the day bar before the records are painted over it, so a second that no record covers
// keeps this value.
constexpr uint32_t kNoRecording = 0x80808080u;

// Indexed by record type. RecordColor sends a type outside the table to entry 0, so entry 0
// doubles as the default colour.
constexpr std::array<uint32_t, 5> kRecordColor = {
    0xFF00FF00u, // 0
    0xFFFF0000u, // 1
    0xFFFFFF00u, // 2
    0xFF00FF00u, // 3
    0xFF0000FFu, // 4
};

// A speed code, the device's command for it and the play port's steps from
// normal speed that give its rate (the port's table is 1/25, 3/25, 6/25,
// 12/25, normal, 2x, 4x, 6x, 8x: 8X is four steps up, past 6x).
struct Speed
{
    // 1024 is normal speed and each entry is twice the one before. ChangeSpeed relies on this: it
    // doubles or halves the code and looks the result up here.
    int speed;
    // Direction first, then steps: {0, 3} is three steps down, {1, 3} three steps up, and {1, 0}
    // is normal speed.
    CPlaybackHandle::SpeedCommand command;
    int portSteps;
};
constexpr Speed kSpeeds[] = {
    {128, {0, 3}, -3},  {256, {0, 2}, -2}, {512, {0, 1}, -1}, {1024, {1, 0}, 0},
    {2048, {1, 1}, 1}, {4096, {1, 2}, 2}, {8192, {1, 3}, 4},
};

// A speed that is not in the table counts as normal, zero steps.
int PortStepsOf(int speed)
{
    for (const Speed &s : kSpeeds)
        if (s.speed == speed)
            return s.portSteps;
    return 0;
}

// A time that cannot be converted becomes a default CalendarTime instead of an error.
CalendarTime LocalTime(int64_t t)
{
    return LocalCalendarTime(t).value_or(CalendarTime{});
}

// The header shared by the requests below. The other fields change meaning with the type; devId,
// for one, often carries a flag and not a device.
Inner_Msg Request(int32_t type)
{
    Inner_Msg msg;
    msg.type = type;
    msg.kind = LOGIC_MSG_REQUEST;
    return msg;
}

// An unknown device has bound 0, so no channel is below it.
bool ChannelBelowBound(int64_t devId, uint32_t channel)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    const int32_t bound = device ? device->channelBound : 0;
    // Both sides are compared as signed 64-bit values. Compared as 32-bit unsigned, a bound of -1
    // would become 4294967295 and nearly every channel would pass.
    return static_cast<int64_t>(channel) < bound;
}

// The playback window showing playId, locked with its partner (both locks,
// in a safe order, held by locks), or null.
CPlayWndInfo *LockedPlayWindow(int window, long playId, CPlayWndInfo::PairLock &locks)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(window);
    if (!wnd)
        return nullptr;
    locks = wnd->LockWithPartner();
    // The window may have moved on to another playback since the caller got its id. Null is
    // returned then, but the locks stay held until the caller's PairLock goes away.
    return wnd->playId == playId ? wnd : nullptr;
}

// The stop of playId in wnd (kind 1 by time, 0 a series): what follows it,
// unless noFollow, and the window with its partner's.
Inner_Msg StopRequest(long playId, int kind, const CPlayWndInfo &wnd, unsigned long follow, bool noFollow)
{
    // The answer handler works from the request alone, so it carries what is needed later: the
    // follow-up id and the two windows whose buttons are reset. The caller holds the pair's locks
    // and builds this before resetting the windows it reads.
    Inner_Msg msg = Request(MSG_STOP_PLAYBACK);
    msg.channel = static_cast<int32_t>(playId);
    msg.param = kind;
    msg.param2 = noFollow ? 1 : 0;
    msg.value = static_cast<int64_t>(follow);
    msg.value2 = wnd.wndNo;
    // -1 stands for no partner, and the page is later called with that number as it is.
    msg.param3 = wnd.partner ? wnd.partner->wndNo : -1;
    return msg;
}

} // namespace

void CPlaybackHandle::SetPictureOpener(PictureOpener opener)
{
    CPlaybackSession::SetPictureOpener(std::move(opener));
}

// Leaves fraction untouched when the window has no decode channel.
bool CPlaybackHandle::LocalFilePosition(int window, float &fraction)
{
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(CDecodeManager::kLivePorts + window);
    if (!channel)
        return false;
    fraction = channel->GetPlayPos(0);
    return true;
}

CPlaybackHandle *CPlaybackHandle::Instance()
{
    return g_handle.Get([] { return new CPlaybackHandle(); });
}

void CPlaybackHandle::Uninstace()
{
    delete g_handle.Take();
}

CPlaybackHandle::CPlaybackHandle()
{
    // The token, not the object's address, is given to the ports. A file-end callback that comes
    // after the gate is closed then finds no object, where a raw pointer would dangle.
    m_token = CCallbackGate::Open(this);
}

CPlaybackHandle::~CPlaybackHandle()
{
    CCallbackGate::Close(m_token);
}

void CPlaybackHandle::SetHost(IPlaybackHost *host)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_host = host;
}

void CPlaybackHandle::SetPage(IPlaybackHandlePage *page)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_page = page;
}

// The host is copied under the lock and called outside it, because m_mutex is not recursive and a
// host that calls back into this object would deadlock. With no host set, the message is dropped
// without a sign to the caller.
void CPlaybackHandle::Send(Inner_Msg &msg)
{
    IPlaybackHost *host;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        host = m_host;
    }
    if (host)
        host->SendLogicMsg(msg);
}

// Play ids come from the same sequence as request numbers.
uint32_t CPlaybackHandle::NewPlayId()
{
    return CGlobalAppData::Instance()->NewRequestSeq();
}

CPlaybackHandle::SpeedCommand CPlaybackHandle::SpeedCommandOf(int speed)
{
    for (const Speed &s : kSpeeds)
        if (s.speed == speed)
            return s.command;
    // An unknown speed falls back to the command for normal speed.
    return {1, 0};
}

uint32_t CPlaybackHandle::RecordColor(int recordType)
{
    if (recordType < 0 || static_cast<size_t>(recordType) >= kRecordColor.size())
        return kRecordColor[0];
    return kRecordColor[static_cast<size_t>(recordType)];
}

// Paints the records into a bar with one colour for each second of the day, so bar must hold
// kSecondsPerDay entries. Where records overlap, the later one in the list wins.
void CPlaybackHandle::AssemblColor(uint32_t *bar, const RQ_Record_Result_Info &result)
{
    if (!bar || !result.records)
        return;
    for (const RQ_RECORD_INFO &record : *result.records) {
        const uint32_t color = RecordColor(record.recordType);
        const CalendarTime start = LocalTime(record.startTime);
        const CalendarTime end = LocalTime(record.endTime);
        // Seconds since midnight, used as the index: 01:00:05 is 3605.
        const int s = start.hour * 3600 + start.minute * 60 + start.second;
        // A later date has at least one field greater than the start's, so this is false for it.
        // From 31 January to 1 February the day falls from 31 to 1, but the month rises and
        // settles it.
        const bool sameDayOrEarlier = end.year <= start.year && end.month <= start.month && end.day <= start.day;
        // A record that runs into a later date takes the last second of its start day as its end.
        // The end is exclusive: 01:00:00 to 01:00:05 paints 3600 to 3604.
        const int e = sameDayOrEarlier ? end.hour * 3600 + end.minute * 60 + end.second
                                       : CPlayWndInfo::kSecondsPerDay - 1;
        for (int k = s; k < e && k < CPlayWndInfo::kSecondsPerDay; ++k)
            bar[k] = color;
    }
}

// In a pair the main window is the one whose port does the decoding, so the other window resolves
// to its partner. Reads the partner link, so the caller must hold the window's lock.
CPlayWndInfo *CPlaybackHandle::PlayingWnd(CPlayWndInfo *wnd)
{
    return wnd->partner && !wnd->pairMain ? wnd->partner : wnd;
}

// May be null; the callers check before use.
CDecodeChannel *CPlaybackHandle::PortOf(CPlayWndInfo *wnd)
{
    return CDecodeManager::Instance()->Channel(kPortBase + PlayingWnd(wnd)->wndNo);
}

// The partner goes first, while the link to it is still there to read. The callers already hold
// the pair's locks, so locking the partner again here works only because the same thread may take
// a window's lock twice.
void CPlaybackHandle::ResetWithPartner(CPlayWndInfo *wnd)
{
    if (CPlayWndInfo *partner = wnd->partner) {
        auto lock = partner->Lock();
        partner->Reset();
    }
    wnd->Reset();
}

// Tells the page about a change only when it concerns the window that is active now.
void CPlaybackHandle::EmitIfActive(int wnd)
{
    if (CGlobalAppData::Instance()->activePlaybackWnd.load() == wnd)
        emit sig_activeWnd(wnd);
}

// ---- Requests ---------------------------------------------------------------

void CPlaybackHandle::SendQueryRecord(unsigned int queryId, bool flag)
{
    Inner_Msg msg = Request(MSG_QUERY_RECORD);
    // The query id travels in the channel field and the flag in devId.
    msg.channel = static_cast<int32_t>(queryId);
    msg.devId = flag ? 1 : 0;
    Send(msg);
}

// Closes what the window was playing, fills the window and the day bar, stores the record and
// sends the start. The window is marked as playing before the device has answered;
// OnStartPlaybackResponse takes that back if the start fails.
bool CPlaybackHandle::StartNetTimePlayback(Time_Play_Info &info, bool flag)
{
    const bool below = ChannelBelowBound(info.devId, info.channel);
    ClosePlaybackByWnd(info.window);
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(info.window);
    if (!wnd)
        return false;
    // Drawn after the old playback is closed, so the stop carries the old id and the start the new
    // one.
    info.playId = NewPlayId();
    {
        auto lock = wnd->Lock();
        info.window = wnd->wndNo;
        info.windowToken = WindowToken::FromHandle(wnd->window);
        wnd->devId = info.devId;
        wnd->channel = static_cast<int32_t>(info.channel);
        wnd->beginTime = info.begin;
        wnd->endTime = info.end;
        wnd->playId = info.playId;
        wnd->belowBound = below;
        wnd->state = CPlayWndInfo::STATE_DEVICE_PLAYBACK;
        wnd->timePlayback = 1;
        wnd->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        wnd->playByTime = 1;
        // Cleared by OnStartPlaybackResponse, whether the start worked or failed.
        wnd->awaitStart = 1;
        // Stored before the send, since the answer finds its window through this record and
        // returns early without it.
        CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
        // One 32-bit value for each of the day's 86400 seconds is 345600 bytes, too much to put on
        // the stack lightly.
        std::unique_ptr<uint32_t[]> bar(new uint32_t[CPlayWndInfo::kSecondsPerDay]);
        std::fill(bar.get(), bar.get() + CPlayWndInfo::kSecondsPerDay, kNoRecording);
        RQ_Record_Result_Info result;
        // Without a query result for this channel the bar stays at kNoRecording from end to end.
        if (CPlaybackDataCenter::Instance()->GetQueryResultByDevidChannel(static_cast<uint64_t>(info.devId),
                                                                          static_cast<int>(info.channel), result))
            AssemblColor(bar.get(), result);
        wnd->SetTimePeriod(bar.get());
    }
    Inner_Msg msg = Request(MSG_START_PLAYBACK);
    msg.channel = static_cast<int32_t>(info.playId);
    // Kinds in start and stop requests: 0 plays a series of files, 1 plays by time, 2 downloads a
    // file, 3 downloads by time.
    msg.param = 1;
    msg.param2 = flag ? 1 : 0;
    Send(msg);
    // Goes down again in StopNetTimePlayback, or in OnStartPlaybackResponse when the start fails.
    ++m_timePlaybacks;
    return true;
}

bool CPlaybackHandle::StartNetTimeMultiPlay(std::vector<Time_Play_Info> &infos)
{
    bool any = false;
    // The call stands to the left of the ||, so the remaining windows are still started after one
    // has succeeded. Swapped round, the first success would skip the rest.
    for (Time_Play_Info &info : infos)
        any = StartNetTimePlayback(info, info.window != 0) || any;
    // Makes SeekNetTimePlayback move the windows together, until StopMultiPlay clears it.
    m_multiPlay = true;
    return any;
}

bool CPlaybackHandle::StartNetSeriesPlayback(Series_Play_Info &info)
{
    // Runs before the checks below, so a call with a bad file index still stops what the window
    // was showing.
    ClosePlaybackByWnd(info.window);
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(info.window);
    if (!wnd || info.currentFile < 0 || static_cast<size_t>(info.currentFile) >= info.files.size())
        return false;
    info.playId = NewPlayId();
    // The start message names no file; the file is chosen by currentFile in this record.
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    const RQ_RECORD_INFO &record = info.files[static_cast<size_t>(info.currentFile)];
    {
        auto lock = wnd->Lock();
        wnd->devId = info.devId;
        wnd->channel = static_cast<int32_t>(info.channel);
        wnd->fileValue2 = record.fileSize;
        wnd->fileValue1 = record.recordType;
        wnd->playId = info.playId;
        wnd->state = CPlayWndInfo::STATE_DEVICE_PLAYBACK;
        wnd->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        wnd->playByTime = 0;
        wnd->timePlayback = 0;
        wnd->belowBound = ChannelBelowBound(info.devId, info.channel);
        wnd->beginTime = record.startTime;
        wnd->curTime = record.startTime;
        wnd->endTime = record.endTime;
    }
    Inner_Msg msg = Request(MSG_START_PLAYBACK);
    msg.channel = static_cast<int32_t>(info.playId);
    msg.param = 0;
    msg.devId = 1;
    Send(msg);
    return true;
}

bool CPlaybackHandle::StartNetTimeDownLoad(Time_Play_Info &info, const char *path)
{
    // Equal length is refused too, which leaves a byte for the terminator. A path that is too long
    // is refused, not cut, since a cut path would name another file.
    if (!path || std::strlen(path) >= static_cast<size_t>(kDownloadPathField))
        return false;
    info.playId = NewPlayId();
    CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
    SendDownloadStart(info.playId, 3, path);
    return true;
}

bool CPlaybackHandle::StartNetSeriesDownLoad(Series_Play_Info &info, const char *path)
{
    if (!path || std::strlen(path) >= static_cast<size_t>(kDownloadPathField))
        return false;
    info.playId = NewPlayId();
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    SendDownloadStart(info.playId, 2, path);
    return true;
}

// Notes whether the target exists before the request goes out, because once the download has begun
// the answer could no longer tell a new file from an old one.
void CPlaybackHandle::SendDownloadStart(uint32_t playId, int kind, const char *path)
{
    Inner_Msg msg = Request(MSG_START_PLAYBACK);
    msg.channel = static_cast<int32_t>(playId);
    msg.param = kind;
    // Copies the characters without their terminator. Both callers have checked the length against
    // the field.
    std::memcpy(msg.text, path, std::strlen(path));
    {
        // Only a file this run creates may be deleted when the start fails.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!QFile::exists(QString::fromUtf8(path)))
            m_newTargets.insert(playId);
    }
    Send(msg);
}

// Sends the stop without looking the id up, so true means that the request was handed on. The
// stored record goes when the answer arrives.
bool CPlaybackHandle::StopNetTimeDownLoad(long playId)
{
    Inner_Msg msg = Request(MSG_STOP_PLAYBACK);
    msg.channel = static_cast<int32_t>(playId);
    msg.param = 3;
    Send(msg);
    return true;
}

bool CPlaybackHandle::StopNetSeriesDownLoad(long playId)
{
    Inner_Msg msg = Request(MSG_STOP_PLAYBACK);
    msg.channel = static_cast<int32_t>(playId);
    msg.param = 2;
    Send(msg);
    return true;
}

// Returns false when the id has no record or its window now shows another playback. The record
// itself stays until the stop is answered, while the windows are reset at once.
bool CPlaybackHandle::StopNetTimePlayback(long playId, unsigned long follow, bool noFollow)
{
    Time_Play_Info info;
    if (CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(playId), info) != 0)
        return false;
    // The partner is reset too.
    CPlayWndInfo::PairLock locks;
    CPlayWndInfo *wnd = LockedPlayWindow(info.window, playId, locks);
    if (!wnd)
        return false;
    // Built before ResetWithPartner, because it reads the window's number and partner.
    Inner_Msg msg = StopRequest(playId, 1, *wnd, follow, noFollow);
    Send(msg);
    ResetWithPartner(wnd);
    --m_timePlaybacks;
    return true;
}

// Stops a series, or moves it to another file. With close set the window is reset and the series
// is over; otherwise the stop is followed by a new start under the same play id. A next of -1
// means the following file, and another value is the index to play.
bool CPlaybackHandle::StopNetPlaybackSeries(long playId, bool close, int next, unsigned long follow, bool noFollow)
{
    Series_Play_Info info;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    if (store->GetSerielPlayInfo(static_cast<uint32_t>(playId), info) != 0)
        return false;
    // The partner's fields are written too.
    CPlayWndInfo::PairLock locks;
    CPlayWndInfo *wnd = LockedPlayWindow(info.window, playId, locks);
    if (!wnd)
        return false;
    Inner_Msg msg = StopRequest(playId, 0, *wnd, follow, noFollow);
    // Tells OnStopPlaybackResponse to erase the record. It stays 0 when moving to another file,
    // since the start sent below still needs the record under this id.
    msg.devId = close ? 1 : 0;
    Send(msg);
    if (close) {
        ResetWithPartner(wnd);
        return true;
    }
    if (next == -1) {
        // From index 2 in a list of five this gives 3, and both windows of the pair take over that
        // file's times and normal speed. Past the last file the window fields are left as they
        // were.
        ++info.currentFile;
        if (info.currentFile >= 0 && static_cast<size_t>(info.currentFile) < info.files.size()) {
            const RQ_RECORD_INFO &record = info.files[static_cast<size_t>(info.currentFile)];
            for (CPlayWndInfo *w : {wnd, wnd->partner}) {
                if (!w)
                    continue;
                w->speed = CPlayWndInfo::kNormalSpeed;
                w->fileValue2 = record.fileSize;
                w->fileValue1 = record.recordType;
                w->beginTime = record.startTime;
                w->curTime = record.startTime;
                w->endTime = record.endTime;
            }
        }
    } else {
        info.currentFile = next;
    }
    // Stored before the start is sent, because the new file index reaches the other side through
    // the record and not in the message.
    store->AddSerielPlayInfo(info.playId, info);
    Inner_Msg start = Request(MSG_START_PLAYBACK);
    start.channel = static_cast<int32_t>(playId);
    start.param = 0;
    start.devId = 1;
    Send(start);
    return true;
}

// Switches between pause and play. Returns 1 in every case, also when the window does not exist or
// is idle.
int CPlaybackHandle::PausePlayback(int wndNo)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return 1;
    auto locks = wnd->LockWithPartner();
    if (wnd->state == CPlayWndInfo::STATE_FILE_PLAYBACK) {
        CDecodeChannel *port = PortOf(wnd);
        const bool pause = wnd->streamOpen == CPlayWndInfo::STREAM_PLAYING;
        // For a local file the state changes only once the port has accepted the pause, and the
        // partner is then brought in line.
        if (port && port->Pause(0, pause)) {
            wnd->streamOpen = pause ? CPlayWndInfo::STREAM_PAUSED : CPlayWndInfo::STREAM_PLAYING;
            if (wnd->partner)
                wnd->partner->Copy(*wnd);
        }
    } else if (wnd->state == CPlayWndInfo::STATE_DEVICE_PLAYBACK) {
        Inner_Msg msg = Request(MSG_PAUSE_PLAYBACK);
        msg.channel = static_cast<int32_t>(wnd->playId);
        msg.param = wnd->timePlayback ? 1 : 0;
        // 1 asks for a pause, 0 for going on. It has to be read before streamOpen is flipped
        // below, which happens without waiting for the device's answer.
        msg.devId = wnd->streamOpen != CPlayWndInfo::STREAM_PAUSED ? 1 : 0;
        msg.value2 = wnd->wndNo;
        msg.param3 = wnd->partner ? wnd->partner->wndNo : -1;
        Send(msg);
        wnd->streamOpen = wnd->streamOpen == CPlayWndInfo::STREAM_PAUSED ? CPlayWndInfo::STREAM_PLAYING
                                                                         : CPlayWndInfo::STREAM_PAUSED;
        if (wnd->partner)
            wnd->partner->Copy(*wnd);
    }
    return 1;
}

// The position is in thousandths of the whole. Returns 1 in every case.
int CPlaybackHandle::SeekPlayback(int wndNo, unsigned long perMille)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return 1;
    auto lock = wnd->Lock();
    if (wnd->state == CPlayWndInfo::STATE_FILE_PLAYBACK) {
        // The port takes a fraction, so 250 becomes 0.25.
        if (CDecodeChannel *port = PortOf(wnd))
            port->SetPlayPos(0, static_cast<float>(perMille) / 1000.0f);
    } else if (wnd->state == CPlayWndInfo::STATE_DEVICE_PLAYBACK) {
        Inner_Msg msg = Request(MSG_SEEK_PLAYBACK);
        msg.channel = static_cast<int32_t>(wnd->playId);
        msg.param = wnd->timePlayback ? 1 : 0;
        msg.devId = 1;
        msg.value = static_cast<int64_t>(perMille);
        msg.value2 = wnd->wndNo;
        msg.param3 = wnd->partner ? wnd->partner->wndNo : -1;
        Send(msg);
    }
    return 1;
}

// Moves playback by time to info's position. A single playback is found by info's play id; in
// multi play the windows in device playback go to the same position, and the result tells whether
// one was moved.
bool CPlaybackHandle::SeekNetTimePlayback(Time_Play_Info *info)
{
    if (!info)
        return false;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    auto seek = [&](uint32_t playId) {
        Inner_Msg msg = Request(MSG_SEEK_PLAYBACK);
        msg.channel = static_cast<int32_t>(playId);
        msg.param = 1;
        msg.devId = 1;
        Send(msg);
    };
    if (!m_multiPlay) {
        Time_Play_Info stored;
        if (store->GetTimePlayInfo(info->playId, stored) == 0) {
            // The seek message holds no position, so the new one must be in the store before the
            // message is sent.
            stored.position = info->position;
            store->AddTimePlayInfo(info->playId, stored);
        }
        seek(info->playId);
        return true;
    }
    bool any = false;
    for (int w = 0; w < kPlaybackWindows; ++w) {
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(w);
        uint32_t playId = 0;
        {
            // The lock covers just the state and the id, and is released before the store is used
            // and the message sent.
            auto lock = wnd->Lock();
            if (wnd->state != CPlayWndInfo::STATE_DEVICE_PLAYBACK)
                continue;
            playId = static_cast<uint32_t>(wnd->playId);
        }
        Time_Play_Info stored;
        // A window whose id has no record by time, such as one playing a series, is passed over.
        if (store->GetTimePlayInfo(playId, stored) != 0)
            continue;
        stored.position = info->position;
        store->AddTimePlayInfo(playId, stored);
        seek(playId);
        any = true;
    }
    return any;
}

// Doubles or halves the speed for the device and the local port alike. The result tells whether a
// local port was there; the device command is sent and the new speed is kept even without one.
bool CPlaybackHandle::ChangeSpeed(int wndNo, bool faster)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto locks = wnd->LockWithPartner();
    const bool remote = wnd->state == CPlayWndInfo::STATE_DEVICE_PLAYBACK;
    // Speed can be changed only while a device or file playback is running and not paused.
    if ((!remote && wnd->state != CPlayWndInfo::STATE_FILE_PLAYBACK) ||
        wnd->streamOpen == CPlayWndInfo::STREAM_PAUSED)
        return false;
    // Already at the end of the range. Going on would give a code that is not in the table and
    // would be taken for normal speed.
    if (wnd->speed == (faster ? kFastest : kSlowest))
        return false;
    const int speed = faster ? wnd->speed * 2 : wnd->speed / 2;
    if (remote) {
        const SpeedCommand command = SpeedCommandOf(speed);
        Inner_Msg msg = Request(MSG_CONTROL_PLAYBACK);
        msg.channel = static_cast<int32_t>(wnd->playId);
        msg.param = wnd->playByTime;
        msg.param2 = command.direction;
        msg.value = command.steps;
        Send(msg);
    }
    CDecodeChannel *port = PortOf(wnd);
    if (port) {
        // The port knows single steps, not rates, so the difference is walked. From 4096 to 8192
        // is 4 - 2, two Fast calls; from 1024 to 512 is -1 - 0, one Slow call.
        for (int steps = PortStepsOf(speed) - PortStepsOf(wnd->speed); steps != 0; steps += steps > 0 ? -1 : 1)
            steps > 0 ? port->Fast(0) : port->Slow(0);
    }
    wnd->speed = speed;
    if (wnd->partner)
        wnd->partner->speed = speed;
    return port != nullptr;
}

bool CPlaybackHandle::SlowPlayback(int wnd)
{
    return ChangeSpeed(wnd, false);
}

bool CPlaybackHandle::QuickPlayback(int wnd)
{
    return ChangeSpeed(wnd, true);
}

// Ends whatever the window shows, by a stop request for a device stream or directly on the port
// for a local file. Returns false when there was nothing to close. The stop methods lock the same
// pair again under the locks held here.
bool CPlaybackHandle::ClosePlaybackByWnd(int wndNo)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto locks = wnd->LockWithPartner();
    if (wnd->state == CPlayWndInfo::STATE_DEVICE_PLAYBACK) {
        if (wnd->timePlayback)
            return StopNetTimePlayback(static_cast<long>(wnd->playId), 0, false);
        // With close set, the next argument is not used.
        return StopNetPlaybackSeries(static_cast<long>(wnd->playId), true, -1, 0, false);
    }
    if (wnd->state == CPlayWndInfo::STATE_FILE_PLAYBACK) {
        if (CDecodeChannel *port = CDecodeManager::Instance()->Channel(kPortBase + wndNo)) {
            // A running recording is finished before the preview and the file behind it are
            // closed.
            if (port->IsRecording()) {
                port->StopRecord(0);
                port->SetRecording(false);
            }
            port->StopPreview(0, false);
            port->CloseFile(0);
        }
        ResetWithPartner(wnd);
        return true;
    }
    return false;
}

void CPlaybackHandle::StopMultiPlay()
{
    for (int w = 0; w < kPlaybackWindows; ++w)
        ClosePlaybackByWnd(w);
    m_multiPlay = false;
}

// Plays the series' current file on the window's own port, without the host. With fresh set the
// series gets a new play id and a record; otherwise it runs on under the id it has, as when one
// file follows another.
bool CPlaybackHandle::StartLocSeriesPlayback(Series_Play_Info info, bool fresh)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(info.window);
    if (!wnd)
        return false;
    ClosePlaybackByWnd(info.window);
    if (fresh) {
        info.playId = NewPlayId();
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    }
    if (info.currentFile < 0 || static_cast<size_t>(info.currentFile) >= info.files.size())
        return false;
    CDecodeChannel *port = CDecodeManager::Instance()->Channel(kPortBase + info.window);
    if (!port)
        return false;
    // A file name may fill its field with no terminator. One byte less is copied, so the last zero
    // of the buffer ends the text.
    char path[sizeof(RQ_RECORD_INFO::fileName)] = {};
    std::memcpy(path, info.files[static_cast<size_t>(info.currentFile)].fileName, sizeof path - 1);
    if (!port->OpenFile(0, 0, path))
        return false;
    CPlaybackDataCenter::Instance()->UpdateDevcType(info.playId, port->PlaySDKType());
    port->AddHWnd(info.windowToken.Handle(), reinterpret_cast<void *>(static_cast<uintptr_t>(info.windowHandle)));
    const bool ok = port->StartPreview(reinterpret_cast<void *>(static_cast<uintptr_t>(info.windowHandle)));
    if (ok) {
        port->SetFileEndCallBack(0, FileEndCallback, m_token);
        // The window counts as playing only after the preview has started. On failure it stays as
        // the close above left it, but the signal below is still emitted.
        auto lock = wnd->Lock();
        wnd->state = CPlayWndInfo::STATE_FILE_PLAYBACK;
        wnd->playId = info.playId;
        wnd->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        wnd->belowBound = 1;
        wnd->devId = info.devId;
        wnd->channel = static_cast<int32_t>(info.channel);
    }
    EmitIfActive(info.window);
    return ok;
}

void CPlaybackHandle::FileEndCallback(unsigned long port, unsigned long user)
{
    CCallbackGate::Entry entry(user);
    // Null once this handle has closed its token.
    auto *handle = static_cast<CPlaybackHandle *>(entry.object());
    if (!handle)
        return;
    // Closing this port and opening the next file cannot run on the play
    // plug-in's own file-end thread.
    const int number = static_cast<int>(port);
    // The handle is also the context object, so Qt drops the queued call if the handle is
    // destroyed before it runs.
    QMetaObject::invokeMethod(handle, [handle, number] { handle->OnFileEnd(number); }, Qt::QueuedConnection);
}

// Advances a local series when a file has run out: the next index is stored, the window closed,
// its buttons reset and the next file opened under the same id.
void CPlaybackHandle::OnFileEnd(int port)
{
    const int wndNo = port - kPortBase;
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return;
    int partnerNo = -1;
    Series_Play_Info info;
    {
        auto lock = wnd->Lock();
        // The call was queued, so the window may have been closed in the meantime.
        if (wnd->state == CPlayWndInfo::STATE_IDLE)
            return;
        if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(wnd->playId), info) != 0)
            return;
        // Read now, because closing the window resets the pair.
        partnerNo = wnd->partner ? wnd->partner->wndNo : -1;
    }
    ++info.currentFile;
    CPlaybackDataCenter::Instance()->AddSerielPlayInfo(info.playId, info);
    ClosePlaybackByWnd(wndNo);
    IPlaybackHandlePage *page = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        page = m_page;
    }
    if (page) {
        page->ResetWndBtnStatus(wndNo);
        page->ResetWndBtnStatus(partnerNo);
    }
    // With three files, the end of index 2 gives 3, nothing is started and the window stays
    // closed.
    if (static_cast<size_t>(info.currentFile) < info.files.size())
        StartLocSeriesPlayback(info, false);
}

// Turning sound on first stops the sound that is playing, so one window is heard at a time.
// Turning it off works even when this window plays nothing.
bool CPlaybackHandle::OpenAudio(int wndNo, bool on)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto lock = wnd->Lock();
    if (wnd->state != CPlayWndInfo::STATE_DEVICE_PLAYBACK && wnd->state != CPlayWndInfo::STATE_FILE_PLAYBACK) {
        if (!on)
            CDecodeChannel::StopSound();
        return false;
    }
    if (!on) {
        CDecodeChannel::StopSound();
        wnd->audioOn = 0;
        return true;
    }
    // While a talk is open to a device, playback stays silent.
    if (CGlobalAppData::Instance()->talkDevId.load() != 0)
        return false;
    CDecodeChannel::StopSound();
    wnd->audioOn = 1;
    CDecodeChannel *port = PortOf(wnd);
    return port && port->PlaySound(0);
}

// Stops the sound but leaves the windows' audioOn marks as they are.
void CPlaybackHandle::SilencePanes()
{
    CDecodeChannel::StopSound();
}

// Gives the volume as 1 to 10, and 1 when nothing is playing or there is no port.
int CPlaybackHandle::GetWndVoice(int wndNo)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return 1;
    auto lock = wnd->Lock();
    if (wnd->state != CPlayWndInfo::STATE_DEVICE_PLAYBACK && wnd->state != CPlayWndInfo::STATE_FILE_PLAYBACK)
        return 1;
    CDecodeChannel *port = PortOf(wnd);
    const int volume = port ? port->GetAudioVolume(0) * 10 / 65535 : 0;
    // Makes up for rounding down. A volume set to 5 is stored as 5 * 6553 = 32765, which reads
    // back as 327650 / 65535 = 4, and one more gives 5 again. Full volume, 65535, is already 10
    // and is left alone.
    return volume < 10 ? volume + 1 : volume;
}

bool CPlaybackHandle::SetWndVoice(int wndNo, int volume)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto lock = wnd->Lock();
    if (wnd->state != CPlayWndInfo::STATE_DEVICE_PLAYBACK && wnd->state != CPlayWndInfo::STATE_FILE_PLAYBACK)
        return false;
    CDecodeChannel *port = PortOf(wnd);
    // Steps of 6553 bring 10 to 65530, just inside the port's 65535.
    return port && port->SetAudioVolumn(0, static_cast<unsigned long>(volume) * 6553);
}

bool CPlaybackHandle::CapturePicture(int wndNo, const char *path, int type)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto lock = wnd->Lock();
    CDecodeChannel *port = PortOf(wnd);
    return port && port->CapturePicture(0, path, type);
}

bool CPlaybackHandle::StartRecord(int wndNo, const char *path, int format, bool on)
{
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(wndNo);
    if (!wnd)
        return false;
    auto lock = wnd->Lock();
    CDecodeChannel *port = PortOf(wnd);
    if (!port)
        return false;
    // ClosePlaybackByWnd reads this mark to decide whether a recording must be finished first.
    port->SetRecording(on);
    if (!on)
        return port->StopRecord(0);
    if (!path)
        return false;
    // The play plug-in takes a writable path of any length.
    std::vector<char> copy(path, path + std::strlen(path) + 1);
    return port->StartRecord(0, copy.data(), format);
}

// ---- Answers ----------------------------------------------------------------

void CPlaybackHandle::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    if (request.type == MSG_STOP_PLAYBACK)
        OnStopPlaybackResponse(request, response);
    else if (request.type == MSG_START_PLAYBACK)
        OnStartPlaybackResponse(request, response);
}

void CPlaybackHandle::OnStartPlaybackResponse(const Inner_Msg &request, const Inner_Msg &response)
{
    // For the kinds that play, a late failure must not touch a newer playback, so the id is
    // compared with the window's before it is reset.
    const auto playId = static_cast<uint32_t>(request.channel);
    const int32_t kind = request.param;
    const bool failed = response.result < 0;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    IPlaybackHandlePage *page = nullptr;
    bool newTarget = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        page = m_page;
        // Taken out whatever the result, so the set does not keep ids of finished requests.
        newTarget = m_newTargets.erase(playId) != 0;
    }
    if (kind == 2 || kind == 3) {
        if (!failed) {
            if (page)
                page->FlushDownLoadStatus(playId, 1, Tr("Playback.Down Loading"));
            return;
        }
        // A failed download will send no further progress, so its record goes now, from the store
        // that matches its kind.
        if (kind == 3)
            store->EraseTimePlayInfo(playId);
        else
            store->EraseSerielPlayInfo(playId);
        if (page) {
            if (response.result == -10) {
                page->FlushDownLoadStatus(playId, 4, ConvertPlaybackAck(response.result));
            } else {
                page->FlushDownLoadStatus(playId, 0, Tr("Playback.Waiting"));
            }
        }
        // Only a file this download would have created is removed.
        if (newTarget)
            QFile::remove(FixedText::Text(request.text));
        return;
    }
    if (kind != 0 && kind != 1)
        return;
    int window = -1;
    if (kind == 1) {
        Time_Play_Info info;
        if (store->GetTimePlayInfo(playId, info) != 0)
            return;
        window = info.window;
    } else {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        window = info.window;
    }
    if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(window)) {
        auto locks = wnd->LockWithPartner();
        wnd->started = 1;
        wnd->awaitStart = 0;
        // The window may already show a newer playback under another id, which this failure must
        // leave alone. The partner gets the same check.
        if (failed && wnd->playId == static_cast<int64_t>(playId)) {
            // Takes back the count added in StartNetTimePlayback. If the window was closed
            // earlier, the stop has already done so, and its reset keeps this from counting twice.
            if (kind == 1)
                --m_timePlaybacks;
            if (wnd->partner && wnd->partner->playId == wnd->playId)
                wnd->partner->Reset();
            wnd->Reset();
        }
    }
    if (failed) {
        if (kind == 1)
            store->EraseTimePlayInfo(playId);
        else
            store->EraseSerielPlayInfo(playId);
    }
    EmitIfActive(window);
}

// Starts the local series that was waiting for a stop to finish. The request's value is that
// series' play id, 0 for none, and param2 calls it off. With a value of 57, record 57 is loaded
// and played under its own id.
void CPlaybackHandle::FollowUp(const Inner_Msg &request)
{
    if (request.value == 0 || request.param2 != 0)
        return;
    Series_Play_Info next;
    if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(request.value), next) == 0)
        StartLocSeriesPlayback(next, false);
}

void CPlaybackHandle::OnStopPlaybackResponse(const Inner_Msg &request, const Inner_Msg &)
{
    const int32_t kind = request.param;
    if (kind == 0 || kind == 1) {
        IPlaybackHandlePage *page = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            page = m_page;
        }
        if (page) {
            // The buttons of the stopped window and of its partner, as StopRequest noted them.
            page->ResetWndBtnStatus(static_cast<int>(request.value2));
            page->ResetWndBtnStatus(request.param3);
        }
    }
    const auto playId = static_cast<uint32_t>(request.channel);
    if (kind == 1 || kind == 3) {
        CPlaybackDataCenter::Instance()->EraseTimePlayInfo(playId);
        FollowUp(request);
    } else if ((kind == 0 || kind == 2) && request.devId != 0) {
        // devId is 1 when the series was closed. A mere move to another file sends 0, and the
        // record stays for the start that follows it.
        CPlaybackDataCenter::Instance()->EraseSerielPlayInfo(playId);
        FollowUp(request);
    }
}
