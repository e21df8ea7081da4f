/*
 * Runs one stream from a device through its vendor's plug-in, either into a window's decode port
 * or into a download file, and reports position, end and stalls to a listener. The plug-in
 * delivers data and progress through static callbacks that find the session by a token. A thread
 * owned by the session works out the playing position once a second and watches for silence. A
 * nonzero m_handle means that a stream is running; the thread is woken through m_wake after
 * m_events has been raised under m_mutex. StopPlayback brings the session back to its resting
 * state, and a seek is a stop followed by a new start.
 */
#include "PlaybackSession.h"

#include "CalendarTime.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "LogicLog.h"
#include "NetSDKMoudle.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SDKManager.h"
#include "SafeFileName.h"
#include "SvacPlayParams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstring>

namespace {

// The done value with which a position callback says that the stream is complete.
constexpr unsigned long kAllOnes = ~0UL;
// A download's position callback for a local write that failed.
constexpr unsigned long kWriteFailed = ~0UL - 1;
// Data the port cannot take yet waits this long between tries.
constexpr auto kPortRetry = std::chrono::milliseconds(20);
// The port's buffer kind that counts the pictures waiting to be shown.
constexpr int kPlaybackPortPicturesQueued = 3;
constexpr int kPlaybackDrainedLooks = 2;

// Guards the opener shared by the sessions. It is held while the opener runs, so an opener must
// not call SetPictureOpener.
std::mutex g_openerMutex;
CPlaybackSession::PictureOpener g_opener;

// The position thread measures lengths of time (the quiet since the last
// callback, a new second to report), not the time of day.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CPlaybackSession::CPlaybackSession(IPlaybackListener *listener, Clock clock)
    : m_listener(listener), m_clock(std::move(clock))
{
    m_token = CCallbackGate::Open(this);
    // Started last, as the thread uses the other members at once. It sleeps until a stream is
    // started.
    m_thread = std::thread([this] { HeartBeat(); });
}

// The stream is stopped first, so a data callback waiting on a full port is let go. Then the
// thread is told to quit and joined, and the token is closed at the end.
CPlaybackSession::~CPlaybackSession()
{
    StopPlayback();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the thread cannot miss it between testing for it and going to
        // sleep.
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    CCallbackGate::Close(m_token);
}

// Whole seconds, from the given clock or else from the steady clock. The value is good for
// differences, not as a time of day.
int64_t CPlaybackSession::Now() const
{
    return m_clock ? m_clock() : SteadyMs() / 1000;
}

// Makes the position thread look once and waits until that look, with its reports, is done. It
// must not be called from within such a report, because the thread would then wait for itself.
void CPlaybackSession::Poke()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = ++m_events;
    m_wake.notify_all();
    // Without a stream the thread sleeps and m_looked stands still, so a zero handle has to end
    // the wait as well.
    m_wake.wait(lock, [&] { return m_quit || !m_handle.load() || m_looked >= target; });
}

// m_stopping is left as it is: after a stop it stays set until BeginStart, so that late position
// callbacks are ignored. The caller must not hold m_mutex, which is taken below.
void CPlaybackSession::Reset()
{
    m_kind = KIND_FILE_PLAYBACK;
    m_handle = 0;
    m_playId = 0;
    m_devId = 0;
    m_channel = 0;
    m_window = -1;
    m_family = PluginFamily::OwnOlderBrand;
    m_download = false;
    m_byTime = false;
    m_picture = false;
    m_paused = false;
    m_spanStart = 0;
    m_spanEnd = 0;
    m_lastCallback = 0;
    m_total = 0;
    m_done = 0;
    m_progress = 0;
    m_stallReported = false;
    m_fileFailed = false;
    m_endReported = false;
    m_finishReported = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastReportSecond = 0;
    m_drainedLooks = 0;
    m_drainedLookSecond = 0;
}

// Chosen by m_family, so it gives the right plug-in only after BeginStart has set that.
CNetSDKMoudle *CPlaybackSession::Plugin() const
{
    return CSDKManager::Exists() ? CSDKManager::Instance()->GetNetSDK(m_family) : nullptr;
}

CDecodeChannel *CPlaybackSession::Port() const
{
    const int window = m_window.load();
    // A download has window -1 and therefore no port.
    if (window < 0)
        return nullptr;
    return CDecodeManager::Instance()->Channel(kDecodePortBase + window);
}

// Needs m_window to be set already, since Port() finds the port by it. A preview that does not
// start closes the port again.
bool CPlaybackSession::OpenPort(WindowToken token, uint64_t nativeHandle)
{
    CDecodeChannel *port = Port();
    if (!port)
        return false;
    void *native = reinterpret_cast<void *>(static_cast<uintptr_t>(nativeHandle));
    port->AddHWnd(token.Handle(), native);
    if (!port->Open(0, m_family, false))
        return false;
    if (!port->StartPreview(native)) {
        port->Close(0);
        return false;
    }
    return true;
}

void CPlaybackSession::ClosePort()
{
    if (CDecodeChannel *port = Port()) {
        port->StopPreview(0, false);
        port->Close(0);
    }
}

// The port is closed before the reset, which sets m_window to -1 and would leave ClosePort with no
// port to find. The 0 is the start methods' answer for a failed start.
long CPlaybackSession::FailWithPort()
{
    ClosePort();
    Reset();
    return 0;
}

// Publishes a stream that the plug-in has accepted. Window, span and handle change under one lock,
// so the position thread does not see a running handle with an old span. A span of 0, 0 means that
// no position can be worked out.
void CPlaybackSession::Started(long handle, int window, int64_t spanStart, int64_t spanEnd)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = window;
        m_spanStart = spanStart;
        m_spanEnd = spanEnd;
        m_handle = handle;
        ++m_events;
    }
    m_wake.notify_all();
}

// Only notes the name. The file is opened when the download starts, here for one by time and
// through the plug-in for one by record file. Call it before each start, since a reset clears the
// picture mark.
bool CPlaybackSession::OpenDownLoadFile(const char *path, bool picture)
{
    m_fileName = path ? path : "";
    m_picture = picture;
    return true;
}

QByteArray CPlaybackSession::LocalFileName() const
{
    // The name comes as UTF-8 text; any other bytes would name another file.
    const QByteArray text(m_fileName.c_str());
    const QString name = QString::fromUtf8(text);
    // Bytes that are not valid UTF-8 turn into replacement characters, so the text encoded again
    // differs from the original and an empty name is returned as a refusal.
    return name.toUtf8() == text ? FileNameBytes(name) : QByteArray();
}

bool CPlaybackSession::OpenTimeFile()
{
    CloseTimeFile();
    const QByteArray local = LocalFileName();
    if (local.isEmpty())
        return false;
    // Looked up before fopen, which creates the file. If the plug-in then refuses the stream, only
    // a file made here is removed.
    m_createdFile = !QFile::exists(QString::fromUtf8(m_fileName.c_str()));
    m_file = std::fopen(local.constData(), "wb");
    if (!m_file) {
        qCWarning(lcLogic) << "playback: cannot write the download file" << QString::fromUtf8(m_fileName.c_str());
        return false;
    }
    return true;
}

void CPlaybackSession::CloseTimeFile()
{
    if (m_file) {
        // Buffered data is written out here, so a full disk may show up first in fclose. The mark
        // keeps StopPlayback from offering a broken picture. Calling this again without an open
        // file does nothing.
        if (std::fclose(m_file) != 0)
            m_fileFailed = true;
        m_file = nullptr;
    }
}

// Prepares the session for a new stream. For an unknown device it returns an empty reference and
// changes nothing, and the start methods then answer -1.
CDeviceRef CPlaybackSession::BeginStart(int kind, bool download, int64_t devId, uint32_t channel, int64_t playId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return device;
    // Lets position callbacks through again after an earlier stop.
    m_stopping = false;
    m_kind = kind;
    m_download = download;
    m_devId = devId;
    m_channel = static_cast<int>(channel);
    m_playId = playId;
    m_family = FromInt<PluginFamily>(device->vendor);
    return device;
}

long CPlaybackSession::StartTimeDownload(CNetSDKMoudle *plugin, long login, int64_t begin, int64_t end)
{
    // The data of a download by time is only kept when its file is.
    if (!OpenTimeFile())
        return 0;
    // The file is already open at this point, because data may arrive before this call returns the
    // handle.
    const long handle = plugin->KQRv_PlaybackByTime(login, m_channel, begin, end, DownPoseCallback, DataCallback,
                                                    m_token, 0);
    if (!handle) {
        CloseTimeFile();
        if (m_createdFile)
            QFile::remove(QString::fromUtf8(m_fileName.c_str()));
    }
    return handle;
}

// Returns the stream's handle, 0 when it could not be started, or -1 for an unknown device.
long CPlaybackSession::StartPlaybackByTime(bool download, const Time_Play_Info &info)
{
    CDeviceRef device = BeginStart(download ? KIND_TIME_DOWNLOAD : KIND_TIME_PLAYBACK, download, info.devId,
                                   info.channel, info.playId);
    if (!device)
        return -1;
    CNetSDKMoudle *plugin = Plugin();
    if (!plugin) {
        Reset();
        return 0;
    }
    if (download) {
        m_window = -1;
        const long handle = StartTimeDownload(plugin, device->loginHandle, info.begin, info.end);
        if (!handle) {
            Reset();
            return 0;
        }
        Started(handle, -1, info.begin, info.end);
        return handle;
    }
    // Set ahead of Started, because opening the port and the data callback, which may run before
    // the plug-in returns, both find the port by it.
    m_window = info.window;
    if (!OpenPort(info.windowToken, info.windowHandle))
        return FailWithPort();
    // The stream begins at position, while the span given to Started runs from begin. After a
    // seek, positions are thus still judged against the whole period.
    const long handle = plugin->KQRv_PlaybackByTime(device->loginHandle, m_channel, info.position, info.end,
                                                    DownPoseCallback, DataCallback, m_token,
                                                    static_cast<long>(info.windowHandle));
    if (!handle)
        return FailWithPort();
    qCDebug(lcLogic, "start playbackby time %lld--%lld-%lld---%d==wnd info %d==%d===%ld",
            static_cast<long long>(info.begin), static_cast<long long>(info.position),
            static_cast<long long>(info.end), m_channel, info.window, ToInt(m_family), handle);
    Started(handle, info.window, info.begin, info.end);
    return handle;
}

// Plays or downloads the series' current file, by the record itself or, with byTime set, by the
// record's times. The position is the starting point in thousandths of the record and has no
// effect on a download. Results are as for StartPlaybackByTime.
long CPlaybackSession::StartPlaybackByFile(bool download, const Series_Play_Info &info, bool byTime,
                                           unsigned long position)
{
    CDeviceRef device = BeginStart(download ? KIND_FILE_DOWNLOAD : KIND_FILE_PLAYBACK, download, info.devId,
                                   info.channel, info.playId);
    if (!device)
        return -1;
    // Kept so that SetFileSeekPose can restart the stream in the same manner.
    m_byTime = byTime;
    CNetSDKMoudle *plugin = Plugin();
    if (info.currentFile < 0 || static_cast<size_t>(info.currentFile) >= info.files.size() || !plugin) {
        Reset();
        return 0;
    }
    RQ_RECORD_INFO record = info.files[static_cast<size_t>(info.currentFile)];
    if (download) {
        m_window = -1;
        long handle = 0;
        if (byTime) {
            handle = StartTimeDownload(plugin, device->loginHandle, record.startTime, record.endTime);
        } else {
            // Named on disk as Qt names every file, never through the C
            // library's locale, which may not write the name at all.
            const QByteArray name = LocalFileName();
            char local[CPlaybackHandle::kDownloadFileNameBytes] = {};
            // A name as long as the buffer is refused as well, which keeps a zero byte at its end.
            if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof local)) {
                Reset();
                return 0;
            }
            std::memcpy(local, name.constData(), static_cast<size_t>(name.size()));
            handle = plugin->KQRv_DownLoadByRecordFile(device->loginHandle, m_channel, &record, local,
                                                       DownPoseCallback, m_token);
        }
        if (!handle) {
            Reset();
            return 0;
        }
        Started(handle, -1, 0, 0);
        return handle;
    }

    m_window = info.window;
    if (!OpenPort(info.windowToken, info.windowHandle))
        return FailWithPort();
    int64_t start = record.startTime;
    // A record from 10:00 to 11:00 with position 250 starts 3600 * 250 / 1000 = 900 seconds in, at
    // 10:15. If its end is not after its start, it begins at startTime.
    if (record.startTime < record.endTime)
        start = record.startTime
            + static_cast<int64_t>(static_cast<float>(record.endTime - record.startTime)
                                   * static_cast<float>(position) / 1000.0f);
    if (byTime) {
        const long handle = plugin->KQRv_PlaybackByTime(device->loginHandle, m_channel, start, record.endTime,
                                                        DownPoseCallback, DataCallback, m_token,
                                                        static_cast<long>(info.windowHandle));
        if (!handle)
            return FailWithPort();
        // The span is the whole record, not the part from start on, so reported thousandths keep
        // their meaning after a seek.
        Started(handle, info.window, record.startTime, record.endTime);
        return handle;
    }
    // The record goes with its start moved to the chosen place, so that a
    // plug-in that plays a record by its times, and cannot seek in it,
    // starts there; a plug-in that plays it by name starts at its beginning
    // and seeks to the byte offset.
    RQ_RECORD_INFO from = record;
    from.startTime = start;
    const long handle = plugin->KQRv_PlaybackByRecordFile(device->loginHandle, m_channel, &from, DownPoseCallback,
                                                          DataCallback, m_token);
    if (!handle)
        return FailWithPort();
    // The same share of the file's bytes: position 500 in a file of 1000000 bytes gives offset
    // 500000.
    const auto offset = static_cast<unsigned int>(static_cast<float>(record.fileSize)
                                                  * static_cast<float>(position) / 1000.0f);
    if (position != 0 && !plugin->KQRv_SeekPlayBack(handle, 0xFFFFFFFFu, offset, 0, 0)) {
        // The handle was not published yet, so StopPlayback would not find it and the stream is
        // stopped here. m_stopping is set first to release a data callback that is waiting on a
        // full port.
        m_stopping = true;
        plugin->KQRv_StopPlayback(handle, 0, 0);
        return FailWithPort();
    }
    // No span: only the end of the stream is reported.
    Started(handle, info.window, 0, 0);
    return handle;
}

// Ends the stream and resets the session; calling it with nothing running does no harm. It must
// not be called from a report of the position thread, as it waits for that report to finish.
void CPlaybackSession::StopPlayback()
{
    qCDebug(lcLogic) << "---in----stop playback--";
    long handle = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Taking the handle out under the lock means that a second stop finds 0 and does not stop
        // the plug-in's stream twice.
        handle = m_handle.exchange(0);
        m_stopping = true;
        ++m_events;
        m_wake.notify_all();
        // A report of this stream being handed over finishes first.
        m_wake.wait(lock, [this] { return !m_reporting; });
    }
    if (handle) {
        qCDebug(lcLogic) << "stop playback--";
        CNetSDKMoudle *plugin = Plugin();
        if (m_download) {
            // A download by time runs as a playback stream of the plug-in and
            // stops as one.
            if (plugin && m_file)
                plugin->KQRv_StopPlayback(handle, 0, 0);
            else if (plugin)
                plugin->KQRv_StopDownLoad(handle, 0, 0);
            // Closed after the plug-in has stopped, so data that came until then is in the file,
            // and before the picture is read back from it.
            CloseTimeFile();
            if (m_picture && !m_fileFailed)
                OfferPicture(m_fileName);
        } else {
            if (plugin)
                plugin->KQRv_StopPlayback(handle, 0, 0);
            ClosePort();
        }
    }
    // Covers a file still open although no handle was there.
    CloseTimeFile();
    Reset();
}

// Switches between pause and play, on the device first and then on the port. m_paused follows the
// plug-in's answer, even if the port then refuses.
bool CPlaybackSession::PausePlayback()
{
    qCDebug(lcLogic, "=======PausePlayback,wndNo %d,%d", m_window.load(), m_paused.load() ? 1 : 0);
    CNetSDKMoudle *plugin = Plugin();
    const long handle = m_handle.load();
    if (!handle || !plugin)
        return false;
    const bool pause = !m_paused.load();
    bool ok = plugin->KQRv_PausePlayback(handle, 0, 0, pause);
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Changed together with m_events to wake the thread, which reports no position while
            // paused and sleeps differently then.
            m_paused = pause;
            ++m_events;
        }
        m_wake.notify_all();
        if (!m_download) {
            CDecodeChannel *port = Port();
            ok = port && port->Pause(0, pause);
            if (!ok)
                qCDebug(lcLogic, "Pause error  %d", m_window.load());
        }
    } else {
        qCDebug(lcLogic, "=======PausePlayback errorpInterFace->PausePlayback  %d", m_window.load());
    }
    return ok;
}

bool CPlaybackSession::ControlPlayback(int direction, int steps)
{
    CNetSDKMoudle *plugin = Plugin();
    const long handle = m_handle.load();
    return handle && plugin && plugin->KQRv_PlaybackControl(handle, direction, steps, 0, 0);
}

// The plug-in is not asked to seek: the stream is stopped and a new one started at info's
// position. Should that start fail, the session is left stopped.
bool CPlaybackSession::SetTimeSeekPose(const Time_Play_Info &info)
{
    if (!m_handle.load())
        return false;
    StopPlayback();
    return StartPlaybackByTime(false, info) > 0;
}

bool CPlaybackSession::SetFileSeekPose(unsigned int position, const Series_Play_Info &info)
{
    if (!m_handle.load())
        return false;
    // Read before the stop, whose reset clears it.
    const bool byTime = m_byTime;
    StopPlayback();
    // Start methods answer 0 or -1 on failure, hence the test for more than zero.
    return StartPlaybackByFile(false, info, byTime, position) > 0;
}

bool CPlaybackSession::ChangeSVACShowType(int showType, const char *text, void *widget, void *handle)
{
    CDecodeChannel *port = Port();
    if (!port || !port->IsOpened())
        return false;
    if (widget && handle)
        port->AddHWnd(widget, handle);
    SvacShowTypeParam type(showType);
    bool ok = port->SetPlayParam(0, kPlayParamSvacShowType, &type);
    if (text) {
        SvacTextParam svac(text);
        // The call stands before ok, so the text is set even when the show type was refused, and
        // the result is true only if both worked.
        ok = port->SetPlayParam(0, kPlayParamSvacText, svac.block) && ok;
    }
    return ok;
}

void CPlaybackSession::SetPictureOpener(PictureOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(opener);
}

// Judges the file by its first bytes and not by its name: FF D8 FF begins a JPEG and "BM" a
// bitmap. Other files, and those that cannot be read, are passed over silently.
void CPlaybackSession::OfferPicture(const std::string &utf8Path)
{
    const QString path = QFileInfo(QString::fromUtf8(utf8Path.c_str())).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(3);
    const bool jpeg = head.size() == 3 && static_cast<uint8_t>(head[0]) == 0xFF && static_cast<uint8_t>(head[1]) == 0xD8
        && static_cast<uint8_t>(head[2]) == 0xFF;
    const bool bmp = head.startsWith("BM");
    if (!jpeg && !bmp)
        return;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        if (g_opener) {
            g_opener(path);
            return;
        }
    }
    // No page to tell: a picture the desktop does not take is written to the
    // log, with where it is.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Queued on the application object, so the desktop is asked on that object's thread,
        // whichever thread stopped the download.
        QMetaObject::invokeMethod(
            app,
            [path] {
                if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                    qCWarning(lcLogic).noquote()
                        << "playback: the desktop could not open the downloaded picture" << path;
            },
            Qt::QueuedConnection);
    }
}

// ---- Position thread ------------------------------------------------------

void CPlaybackSession::HeartBeat()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        // Noted before looking, so an event that comes in during the look or the report makes the
        // wait below return at once.
        const uint64_t seen = m_events;
        auto woken = [&] { return m_quit || m_events != seen; };
        if (!m_handle.load() || !m_listener) {
            m_wake.wait(lock, woken);
            continue;
        }
        const int64_t now = Now();
        const int64_t last = m_lastCallback.load();
        const uint64_t total = m_total.load();
        int stallValue = -1;
        // No callback for kStallSeconds, counted only after a first callback has come and the
        // total is known. A new position callback clears m_stallReported, so a stream that
        // recovers can be watched again.
        if (last != 0 && now - last >= kStallSeconds && total != 0 && !m_stallReported.load()
            && !m_endReported.load()) {
            m_stallReported = true;
            if (m_download) {
                // A download that falls silent close to its end counts as finished, judged by the
                // last reported progress or by the amounts. The total was checked above, so the
                // division cannot be by zero.
                const bool mostlyDone = m_progress.load() > kStalledDonePerMille
                    || m_done.load() * 1000 / total >= static_cast<uint64_t>(kStalledDonePerMille + 1);
                stallValue = mostlyDone ? kEndValue : 0;
            }
        }
        int position = -1;
        if (!m_download && !m_paused.load() && now != m_lastReportSecond) {
            position = m_kind == KIND_TIME_PLAYBACK ? GetTimePlayPose(now) : GetFilePlayPose(now);
            // The second is marked as done only when there was a position, so another look in the
            // same second may still find one.
            if (position >= 0)
                m_lastReportSecond = now;
        }
        const bool report = stallValue >= 0 || position >= 0;
        if (report) {
            // The lock is dropped so that the listener can call back into the session, and
            // m_reporting makes StopPlayback wait until the report has been handed over.
            m_reporting = true;
            lock.unlock();
            if (stallValue == kEndValue)
                Report(PB_NOTIFY_POSITION, kEndValue);
            else if (stallValue >= 0)
                Report(PB_NOTIFY_DOWNLOAD_STALLED, 0);
            if (position >= 0)
                Report(PB_NOTIFY_POSITION, position);
            lock.lock();
            m_reporting = false;
        }
        // Moved on after the reports, so Poke returns only when they have been delivered.
        m_looked = seen;
        m_wake.notify_all();
        if (report)
            continue;
        // Sleep until something can change: the next second for a playing
        // stream, the stall deadline for a download, else an event.
        if (!m_download && !m_paused.load()) {
            const int64_t ms = SteadyMs() % 1000;
            // Wakes 5 ms into the next second: at 300 ms past a second it sleeps 705 ms.
            m_wake.wait_for(lock, std::chrono::milliseconds(1000 - ms + 5), woken);
        } else if (m_download && last != 0 && !m_stallReported.load() && !m_endReported.load()) {
            const int64_t left = last + kStallSeconds - now;
            m_wake.wait_for(lock, std::chrono::seconds(left > 0 ? left : 1), woken);
        } else {
            m_wake.wait(lock, woken);
        }
    }
}

// The time of the picture now shown, read from the port as local calendar fields. t is written
// only on success.
bool CPlaybackSession::GetCurFrameTime(int64_t &t)
{
    CDecodeChannel *port = Port();
    if (!port || !port->IsOpened())
        return false;
    int32_t fields[6] = {};
    int returned = 0;
    if (!port->QueryPlayInfo(0, 1, reinterpret_cast<char *>(fields), sizeof fields, &returned))
        return false;
    // Rejects the empty fields of a port that has no picture yet.
    if (fields[0] < 1971 || fields[1] == 0 || fields[2] == 0)
        return false;
    const std::optional<int64_t> seconds =
        LocalCalendarSeconds(CalendarTime{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    if (!seconds)
        return false;
    t = *seconds;
    return true;
}

// A port that is missing or closed counts as drained; otherwise the end of such a stream could not
// be told.
bool CPlaybackSession::PortDrained()
{
    CDecodeChannel *port = Port();
    return !port || !port->IsOpened()
        || (port->GetSourceBufferRemain(0) == 0 && port->GetBufferValue(0, kPlaybackPortPicturesQueued) == 0);
}

bool CPlaybackSession::DeviceStreamShown(int64_t now)
{
    if (!m_finishReported.load())
        return false;
    // The port is looked at in two seconds running, so that a last block it
    // was still decoding at the first look is shown too.
    if (now == m_drainedLookSecond)
        return false;
    m_drainedLookSecond = now;
    // Drained looks in seconds 40 and 41 give true at 41. If pictures are still waiting at 41, the
    // count starts again from zero.
    m_drainedLooks = PortDrained() ? m_drainedLooks + 1 : 0;
    return m_drainedLooks >= kPlaybackDrainedLooks;
}

// Finds the end of a stream for which no end was announced. With the span ending at 1000, a
// picture at 997 needs 7 seconds of silence and one at 900 needs 11, and in both cases the port
// must have nothing left to show.
bool CPlaybackSession::QuietAndDrained(int64_t t, int64_t now)
{
    // While the port is full the device's data waits in its callback, so
    // silence alone does not mean the stream ended.
    const int64_t quiet = now - m_lastCallback.load();
    return ((t + 3 >= m_spanEnd && quiet > 6) || quiet > 10) && PortDrained();
}

// Returns a time in seconds, not thousandths, or -1 for nothing to report. The end is given as the
// span's end.
int CPlaybackSession::GetTimePlayPose(int64_t now)
{
    if (m_spanStart == 0 || m_spanEnd == 0 || m_spanStart >= m_spanEnd)
        return -1;
    if (DeviceStreamShown(now))
        return m_endReported.exchange(true) ? -1 : static_cast<int>(m_spanEnd);
    int64_t t = 0;
    if (!GetCurFrameTime(t))
        return -1;
    int64_t position = t;
    if (QuietAndDrained(t, now))
        position = m_spanEnd;
    if (position < m_spanEnd)
        return static_cast<int>(position);
    return m_endReported.exchange(true) ? -1 : static_cast<int>(m_spanEnd);
}

// Returns thousandths of the span, kEndValue once at the end, or -1 for nothing to report.
int CPlaybackSession::GetFilePlayPose(int64_t now)
{
    // A file played by name has no span: only its end, once shown, is told.
    if (DeviceStreamShown(now))
        return m_endReported.exchange(true) ? -1 : kEndValue;
    int64_t t = 0;
    if (m_spanStart == 0 || m_spanEnd == 0 || m_spanStart >= m_spanEnd || !GetCurFrameTime(t))
        return -1;
    int value = 0;
    if (t <= m_spanStart)
        value = 0;
    else if (t >= m_spanEnd)
        value = kEndValue;
    else
        value = static_cast<int>((t - m_spanStart) * 1000 / (m_spanEnd - m_spanStart));
    if (QuietAndDrained(t, now))
        value = kEndValue;
    if (value != kEndValue)
        return value;
    return m_endReported.exchange(true) ? -1 : kEndValue;
}

// ---- Plug-in callbacks ----------------------------------------------------

void CPlaybackSession::DownPoseCallback(long handle, unsigned long total, unsigned long done, unsigned long user)
{
    // user is the session's token, and a closed token gives no object, so a callback that comes
    // too late does nothing.
    CCallbackGate::Entry entry(user);
    if (auto *session = static_cast<CPlaybackSession *>(entry.object()))
        session->DealWithDownPosCallback(handle, total, done);
}

void CPlaybackSession::DataCallback(unsigned long, unsigned long dataType, const unsigned char *data,
                                    unsigned long length, unsigned long user)
{
    CCallbackGate::Entry entry(user);
    if (auto *session = static_cast<CPlaybackSession *>(entry.object()))
        session->DealWithDataCallback(dataType, data, length);
}

// Handles the plug-in's progress. For a download it becomes thousandths and is reported from here;
// for playback just the end matters, because the position is taken from the pictures shown.
void CPlaybackSession::DealWithDownPosCallback(long, unsigned long total, unsigned long done)
{
    if (!m_listener || m_stopping.load())
        return;
    m_lastCallback = Now();
    // A sign of life, so the thread may look out for a stall again.
    m_stallReported = false;
    m_total = total;
    int value = 0;
    if (done == kWriteFailed && m_download) {
        m_fileFailed = true;
    } else if (done == kAllOnes) {
        m_done = total;
        value = kEndValue;
    } else {
        m_done = done;
        // Per mille done, 1000 once all is done; more than the total is no
        // more than all (and never reads as the end code).
        value = total ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 1000.0) : 0;
        if (value > 1000)
            value = 1000;
    }
    // Progress of data that never reached the file is not reported: the
    // download is reported once as failed instead.
    if (m_download && m_fileFailed.load()) {
        // Setting m_endReported also stops the position thread from reporting the same download as
        // stalled.
        if (!m_endReported.exchange(true))
            Report(PB_NOTIFY_DOWNLOAD_STALLED, 0);
        return;
    }
    if (!m_download && value != kEndValue)
        return;
    if (!m_download) {
        // All of the device's data is in the port, which still shows what
        // it holds: the position thread tells the end once it has.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finishReported = true;
            ++m_events;
        }
        m_wake.notify_all();
        return;
    }
    qCDebug(lcLogic) << "-----download-pose callback----" << value << "downsize" << done << "totalsize" << total;
    // The stall check uses this to tell a download that is nearly done from one that broke off.
    m_progress = value;
    if (value == kEndValue) {
        // An end that is announced twice is reported once.
        if (m_finishReported.exchange(true))
            return;
        // A finished download is no longer watched for a stall.
        if (m_download)
            m_endReported = true;
    }
    Report(PB_NOTIFY_POSITION, value);
}

void CPlaybackSession::DealWithDataCallback(unsigned long dataType, const unsigned char *data, unsigned long length)
{
    // Data counts as a sign of life even when the block is empty.
    m_lastCallback = Now();
    if (!data || !length)
        return;
    if (m_download) {
        // After a short write nothing more goes into the file. The failure is reported with the
        // next position callback.
        if (m_file && !m_fileFailed.load() && std::fwrite(data, 1, length, m_file) != length)
            m_fileFailed = true;
        return;
    }
    CDecodeChannel *port = Port();
    if (!port || !port->IsOpened())
        return;
    // The plug-in's thread waits while the port's buffer is full, which holds
    // the device back; a stop ends the wait.
    while (!port->InputData(0, data, length, dataType)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // StopPlayback and the destructor wake this wait early. The block is then dropped and the
        // plug-in gets its thread back, so that it can finish the stop.
        if (m_wake.wait_for(lock, kPortRetry, [this] { return m_stopping.load() || m_quit; }))
            return;
    }
}

// Runs on the position thread or, for a download's progress, on the thread of the plug-in's
// callback, so a listener must be ready for both. m_mutex is not held during the call.
void CPlaybackSession::Report(EnumPBNotifyType type, int value)
{
    if (m_listener)
        m_listener->OnRuntimeNotify(type, this, value);
}
