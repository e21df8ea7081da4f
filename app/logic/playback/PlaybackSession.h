#pragma once

#include "PluginCodes.h"
#include "WindowTokens.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct Series_Play_Info;
struct Time_Play_Info;
class CDeviceRef;
class CNetSDKMoudle;
class CPlaybackSession;
class QString;

// What a playback stream reports to its module.
enum EnumPBNotifyType : int32_t {
    PB_NOTIFY_POSITION = 3,          // position, progress or end (value)
    PB_NOTIFY_DOWNLOAD_STALLED = 7,  // a download got nothing for kStallSeconds, or its file failed
};

// Receives the reports of the streams; called from the position thread and
// from the plug-in's playback threads, never under a lock of the stream.
class IPlaybackListener
{
public:
    virtual ~IPlaybackListener() = default;
    virtual void OnRuntimeNotify(EnumPBNotifyType type, CPlaybackSession *session, int value) = 0;
};

// One playback or download of a device channel: asks the device's NetSDK
// plug-in for the stream, feeds playback data into the decode port of the
// playback window (64 + window) or writes a download by time into its file,
// and reports position, progress, the end and a stalled download.
//
// Start, stop, pause, seek and speed run on the module thread. The plug-in's
// callbacks reach the stream through a callback token, so none arrives once
// the stream is destroyed. The position thread sleeps on the stream's events
// (start, stop, pause, a callback) or until the next second to report.
class CPlaybackSession
{
public:
    enum Kind : int32_t { KIND_FILE_PLAYBACK = 0, KIND_TIME_PLAYBACK = 1, KIND_FILE_DOWNLOAD = 2, KIND_TIME_DOWNLOAD = 3 };
    static constexpr int kDecodePortBase = 64;
    // A stream without a callback for this long counts as stalled.
    static constexpr int64_t kStallSeconds = 30;
    static constexpr int kEndValue = 10000;
    // Past this per mille a stalled download counts as finished.
    static constexpr int64_t kStalledDonePerMille = 900;

    // Whole seconds, for lengths of time; null: a steady clock's.
    using Clock = std::function<int64_t()>;

    // Starts the position thread, which idles until a stream runs.
    explicit CPlaybackSession(IPlaybackListener *listener, Clock clock = Clock());
    // Stops the stream and the position thread.
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession &) = delete;
    CPlaybackSession &operator=(const CPlaybackSession &) = delete;

    // The stream handle, 0 on failure, -1 when the device is not in the store.
    // Downloads by time need a file name (OpenDownLoadFile) they can create.
    long StartPlaybackByTime(bool download, const Time_Play_Info &info);
    // position: per mille of the selected file to start from.
    long StartPlaybackByFile(bool download, const Series_Play_Info &info, bool byTime, unsigned long position);
    // Stops a running stream; once it returns no report of that stream comes.
    void StopPlayback();
    // Toggles paused and playing; true when the device (and for playback the
    // port) did.
    bool PausePlayback();
    bool ControlPlayback(int direction, int steps);
    // Restart at a new place (playback only): false without a stream.
    bool SetTimeSeekPose(const Time_Play_Info &info);
    bool SetFileSeekPose(unsigned int position, const Series_Play_Info &info);
    bool ChangeSVACShowType(int showType, const char *text, void *widget, void *handle);
    // The target of a download (UTF-8); always true.
    bool OpenDownLoadFile(const char *path, bool picture);

    long Handle() const { return m_handle.load(); }
    int Kind() const { return m_kind; }
    int64_t PlayId() const { return m_playId; }
    int Window() const { return m_window.load(); }
    bool IsDownload() const { return m_download; }
    bool IsPaused() const { return m_paused.load(); }
    bool IsPlaying() const { return m_handle.load() != 0; }

    // Where a downloaded picture is offered to the desktop: the absolute
    // path of the file just written. Null restores the default, which opens
    // it with the desktop's viewer from the GUI thread and writes a picture
    // the desktop does not take to the log.
    using PictureOpener = std::function<void(const QString &absolutePath)>;
    static void SetPictureOpener(PictureOpener opener);

    // Wakes the position thread to look at the clock again and returns once
    // it has, with what it found handed over (tests that advance their clock).
    void Poke();

    // Plug-in callbacks; user is the stream's callback token.
    static void DownPoseCallback(long handle, unsigned long total, unsigned long done, unsigned long user);
    static void DataCallback(unsigned long handle, unsigned long dataType, const unsigned char *data,
                             unsigned long length, unsigned long user);

private:
    void Reset();
    // Takes the stream for a start: the device, or none (nothing taken) when
    // the store does not have it.
    CDeviceRef BeginStart(int kind, bool download, int64_t devId, uint32_t channel, int64_t playId);
    // Asks for a download by time into its file: the handle, or 0 with a file
    // this start made removed again.
    long StartTimeDownload(CNetSDKMoudle *plugin, long login, int64_t begin, int64_t end);
    // Offers the downloaded file to the desktop when it is a JPEG or BMP picture.
    static void OfferPicture(const std::string &utf8Path);
    int64_t Now() const;
    CNetSDKMoudle *Plugin() const;
    class CDecodeChannel *Port() const;
    bool OpenPort(WindowToken token, uint64_t nativeHandle);
    void ClosePort();
    // Ends a start that failed once the port was asked for: 0.
    long FailWithPort();
    void Started(long handle, int window, int64_t spanStart, int64_t spanEnd);
    // The bytes that name the download's file on disk; empty when its text is
    // no UTF-8 or no file can be named by it.
    QByteArray LocalFileName() const;
    bool OpenTimeFile();
    void CloseTimeFile();

    void HeartBeat();
    // The value to report now, or -1 for none.
    int GetTimePlayPose(int64_t now);
    int GetFilePlayPose(int64_t now);
    // Nothing waits in the port: no stream bytes and no picture to show.
    bool PortDrained();
    // The device sent all and the port has shown it (position thread).
    bool DeviceStreamShown(int64_t now);
    bool QuietAndDrained(int64_t frameTime, int64_t now);
    bool GetCurFrameTime(int64_t &t);
    void DealWithDownPosCallback(long handle, unsigned long total, unsigned long done);
    void DealWithDataCallback(unsigned long dataType, const unsigned char *data, unsigned long length);
    void Report(EnumPBNotifyType type, int value);

    IPlaybackListener *const m_listener;
    const Clock m_clock;
    unsigned long m_token = 0;

    // Written on the module thread while the stream is stopped.
    int m_kind = KIND_FILE_PLAYBACK;
    int64_t m_playId = 0;
    int64_t m_devId = 0;
    int m_channel = 0;
    std::atomic<int> m_window{-1};
    PluginFamily m_family = PluginFamily::OwnOlderBrand;
    bool m_download = false;
    bool m_byTime = false;
    bool m_picture = false;
    std::string m_fileName;
    int64_t m_spanStart = 0;
    int64_t m_spanEnd = 0;

    // Read by the callbacks and the position thread.
    std::atomic<long> m_handle{0};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int64_t> m_lastCallback{0};  // seconds since 1970; 0 none yet
    std::atomic<uint64_t> m_total{0};
    std::atomic<uint64_t> m_done{0};
    std::atomic<int64_t> m_progress{0};     // per mille
    std::atomic<bool> m_stallReported{false};
    std::atomic<bool> m_fileFailed{false};
    std::atomic<bool> m_endReported{false};     // the end of the span, or a failed download
    std::atomic<bool> m_finishReported{false};  // the device's end of the stream came

    // The file of a download by time; written by the data callback only.
    std::FILE *m_file = nullptr;
    bool m_createdFile = false;

    // The position thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_reporting = false;  // the thread is handing a report over
    uint64_t m_events = 0;
    uint64_t m_looked = 0;     // the events the thread has taken in
    int64_t m_lastReportSecond = 0;
    int m_drainedLooks = 0;    // looks in a row that found the port drained
    int64_t m_drainedLookSecond = 0;
    std::thread m_thread;
};
