#pragma once

#include "LogicMsg.h"
#include "PlaybackDataCenter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

class CPlayWndInfo;

// What the playback handle asks of the playback page. Called on the thread
// that called the handle: the GUI thread for requests, the application
// message thread for answers; an implementation reaches widgets through
// queued calls.
class IPlaybackHandlePage
{
public:
    virtual ~IPlaybackHandlePage() = default;
    // status: 0 waiting, 1 downloading, 4 failed.
    virtual void FlushDownLoadStatus(unsigned long playId, int status, const QString &text) = 0;
    // -1 does nothing.
    virtual void ResetWndBtnStatus(int wnd) = 0;
};

// What the playback handle asks of the main window, which implements it.
class IPlaybackHost
{
public:
    virtual ~IPlaybackHost() = default;
    // Hands a message to the logic; a request's sequence number is written
    // into msg.seq (the main window's one send path). Any thread.
    virtual void SendLogicMsg(Inner_Msg &msg) = 0;
};

// The bridge between the playback page and the playback module: searches,
// remote playback by time or by file in the four playback windows,
// downloads, pause, seek, speed, sound, snapshots, recording and close. The
// play state of each window is its CPlayWndInfo (CGlobalAppData); play
// requests go to the playback store under fresh play ids and only the ids
// travel in the messages. Local recordings play on the window's decode port
// (64 + window) without the module.
//
// Requests run on the GUI thread, the answer handlers on the application
// message thread; a window record is touched under its lock.
class CPlaybackHandle : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPlaybackWindows = 4;
    static constexpr int kPortBase = 64;
    static constexpr int kSlowest = 128;
    static constexpr int kFastest = 8192;
    // The most bytes a download's target path takes, its terminating NUL
    // included: the field of the start request it travels in.
    static constexpr int kDownloadPathField = static_cast<int>(sizeof(Inner_Msg::text));
    // The most bytes the name of a download by file's target takes on disk,
    // its terminating NUL included: the buffer the plug-in is handed.
    static constexpr int kDownloadFileNameBytes = 256;

    // Created on first use, on the thread that owns it (the GUI thread).
    static CPlaybackHandle *Instance();
    static void Uninstace();

    // Where requests go (the main window); without one nothing is sent. A
    // request on its way while the host is replaced may still reach the old
    // one.
    void SetHost(IPlaybackHost *host);
    void SetPage(IPlaybackHandlePage *page);

    // A speed step: the speed after it and the command that asks the device
    // for it. Valid for 128 to 8,192.
    struct SpeedCommand
    {
        int direction; // 1 faster, 0 slower
        int steps;     // from normal speed
    };
    static SpeedCommand SpeedCommandOf(int speed);
    // The colour of a record type (alpha, red, green, blue from the top byte);
    // types without a colour of their own are drawn as type 0.
    static uint32_t RecordColor(int recordType);
    // Colours a day's time bar (86,400 entries) from a search result.
    static void AssemblColor(uint32_t *bar, const RQ_Record_Result_Info &result);

    // Where a downloaded picture is offered to the desktop: the absolute
    // path of the file just written. Null restores the default, which opens
    // it with the desktop's viewer from the GUI thread and writes a picture
    // the desktop does not take to the log.
    using PictureOpener = std::function<void(const QString &absolutePath)>;
    static void SetPictureOpener(PictureOpener opener);
    // How far the local file of a playback window has played, as its play
    // plug-in says (0 to 1 when it can tell); false when the window has no
    // decode port.
    static bool LocalFilePosition(int window, float &fraction);

    void SendQueryRecord(unsigned int queryId, bool flag);
    bool StartNetTimePlayback(Time_Play_Info &info, bool flag);
    bool StartNetTimeMultiPlay(std::vector<Time_Play_Info> &infos);
    bool StartNetSeriesPlayback(Series_Play_Info &info);
    bool StartNetTimeDownLoad(Time_Play_Info &info, const char *path);
    bool StartNetSeriesDownLoad(Series_Play_Info &info, const char *path);
    bool StopNetTimeDownLoad(long playId);
    bool StopNetSeriesDownLoad(long playId);
    bool StopNetTimePlayback(long playId, unsigned long follow, bool noFollow);
    bool StopNetPlaybackSeries(long playId, bool close, int next, unsigned long follow, bool noFollow);
    int PausePlayback(int wnd);
    int SeekPlayback(int wnd, unsigned long perMille);
    bool SeekNetTimePlayback(Time_Play_Info *info);
    bool SlowPlayback(int wnd);
    bool QuickPlayback(int wnd);
    bool ClosePlaybackByWnd(int wnd);
    void StopMultiPlay();
    bool StartLocSeriesPlayback(Series_Play_Info info, bool fresh);
    bool OpenAudio(int wnd, bool on);
    // Stops the sound of every pane; each keeps its sound flag, so that
    // OpenAudio(wnd, true) brings a pane's sound back.
    void SilencePanes();
    int GetWndVoice(int wnd);
    bool SetWndVoice(int wnd, int volume);
    bool CapturePicture(int wnd, const char *path, int type);
    bool StartRecord(int wnd, const char *path, int format, bool on);

    // Answers the playback page passes on (403 and 404; others ignored).
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response);
    int OnLogicMsgNotify(Inner_Msg &) { return 0; }
    int OnNotifyPlaybackStatus(Inner_Msg &) { return 0; }

    // The play plug-in's file-end callback; user is the handle's token.
    static void FileEndCallback(unsigned long port, unsigned long user);

    int TimePlaybackCount() const { return m_timePlaybacks; }
    bool IsMultiPlay() const { return m_multiPlay; }

signals:
    void sig_activeWnd(int wnd);

private:
    CPlaybackHandle();
    ~CPlaybackHandle() override;

    void Send(Inner_Msg &msg);
    uint32_t NewPlayId();
    // Sends the start of a download of kind 2 (by file) or 3 (by time) into path.
    void SendDownloadStart(uint32_t playId, int kind, const char *path);
    // The window whose decode port shows a window's playback.
    static CPlayWndInfo *PlayingWnd(CPlayWndInfo *wnd);
    static class CDecodeChannel *PortOf(CPlayWndInfo *wnd);
    static void ResetWithPartner(CPlayWndInfo *wnd);
    bool ChangeSpeed(int wnd, bool faster);
    void OnStartPlaybackResponse(const Inner_Msg &request, const Inner_Msg &response);
    void OnStopPlaybackResponse(const Inner_Msg &request, const Inner_Msg &response);
    void FollowUp(const Inner_Msg &request);
    // Runs on the GUI thread.
    void OnFileEnd(int port);
    void EmitIfActive(int wnd);

    std::mutex m_mutex;
    IPlaybackHost *m_host = nullptr;
    IPlaybackHandlePage *m_page = nullptr;
    // Download targets that did not exist when their download was asked
    // for, by play id: only those are deleted when the start fails.
    std::set<uint32_t> m_newTargets;
    std::atomic<int> m_timePlaybacks{0}; // changed by requests and by answers
    bool m_multiPlay = false;
    unsigned long m_token = 0;
};
