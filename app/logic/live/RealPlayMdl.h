#pragma once

#include "PluginCodes.h"
#include "ProcessBase.h"
#include "RealPlaySession.h"

#include <MyThread.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

// The live view module (module 1): opens and closes live video for the
// panes, swaps panes, records live streams to local files (split at the
// pack interval, stopped on a full disk), takes snapshots, sets colour and
// volume, and closes streams the plug-ins report broken. It owns one
// CRealPlaySession per channel key ("devId:channel") that is shown.
//
// Every session is worked on under the session mutex, by the module thread,
// the record-check thread and the video-exception thread alike, so a
// session is closed and deleted by one holder at a time and no thread
// touches it afterwards. The one exception is the start of a stream, which
// waits for the device (seconds, longer by cloud ID): the module thread
// marks the session opening under the mutex and starts it without, and the
// other threads pass an opening session by; a break reported meanwhile for
// the stream being started closes it as soon as the start returns. Stream
// data reaches a session from the plug-in's thread without this mutex
// (through the session's callback gate).
class CRealPlayMdl : public CProcessBase
{
public:
    struct Options
    {
        // The local time now; the system clock when empty.
        CRealPlaySession::Clock clock;
        int recordCheckPeriodMs = 5000;
        int exceptionPeriodMs = 1000;
    };

    explicit CRealPlayMdl(CProcessBase *hub);
    CRealPlayMdl(CProcessBase *hub, const Options &options);
    // Stops the module thread and both workers, then closes every session.
    ~CRealPlayMdl() override;
    // The record check and the video exception threads.
    bool StopHelperThreads(const ThreadsLeftBehind::Budget &budget) override;
    // The video exception callback's unregistration.
    std::function<void()> TakeClosePluginCalls() override;

    // "devId:channel" in decimal.
    static std::string ChannelKey(int64_t devId, int channel);

    // Registered with every NetSDK plug-in as callback type 10; user is the
    // module's callback token. Any thread; queues the event.
    static void VideoExceptionCallback(long playHandle, int code, unsigned long user);
    unsigned long CallbackUser() const { return m_callbackToken; }

    // Runs the record check now instead of at the end of its period (tests
    // that advance the clock). Nothing when the check is not running.
    void WakeRecordCheck();
    bool RecordCheckRunning();
    size_t SessionCount();
    // The play handle of a channel's session; 0 without a stream.
    long PlayHandle(int64_t devId, int channel);

protected:
    int DealWithOneRequest(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &msg) override;

private:
    struct VideoExceptInfo
    {
        long playHandle = 0;
        StreamException code = StreamException::Unexplained;
    };

    QDateTime Now() const;
    CRealPlaySession *Find(const std::string &key);
    void Answer(const Logic_Msg &request, int result);
    void Notify(Inner_Msg &msg);
    void NotifyRecordStop(const CRealPlaySession &session, int reason);
    // Stops the session's recording (when it records) and reports it.
    void StopRecord(CRealPlaySession &session, int reason);
    // Closes the whole stream; a recording it ends is reported with reason.
    void CloseStream(CRealPlaySession &session, int reason);
    // Closes a stream the plug-in reported broken and tells the application.
    void CloseBroken(const std::string &key, CRealPlaySession &session, StreamException code);
    // The snapshot's full path (empty when it cannot be built or does not
    // fit its fields) and its time.
    QString CaptureName(int64_t devId, int channel, int kind, int format, int64_t &time);

    int OpenVideo(Logic_Msg &msg);
    int CloseByWnd(Logic_Msg &msg);
    int CloseByCamera(Logic_Msg &msg);
    int CloseDevice(int64_t devId, int reason, bool writeState);
    int StartRecord(Logic_Msg &msg);
    int StopRecordRequest(Logic_Msg &msg);
    void Capture(const Inner_Msg &msg);
    void PaneOperation(const Inner_Msg &msg);

    void StartRecordCheck();
    static unsigned long CheckRecordThread(void *user);
    void CheckRecord();
    void StopAllLocalRecord(int reason);
    void CheckRecordTime();

    static unsigned long ExceptionThread(void *user);
    void HandleOneException();

    const Options m_options;
    unsigned long m_callbackToken = 0;
    // The close took the plug-in calls that unregister the callback.
    bool m_closeTaken = false;

    std::mutex m_sessionMutex;
    std::map<std::string, CRealPlaySession *> m_sessions;
    // Under m_sessionMutex: whether a stream start is in flight, and the
    // breaks reported meanwhile for play handles no session holds yet (the
    // started stream's may be among them). Bounded: the oldest goes first.
    bool m_openInFlight = false;
    std::deque<VideoExceptInfo> m_breaksDuringOpen;

    std::mutex m_checkMutex;
    std::condition_variable m_checkWake;
    bool m_checkStop = false;
    bool m_checkRunning = false;
    bool m_checkNow = false;
    CMyThread m_checkThread;

    std::mutex m_exceptMutex;
    std::condition_variable m_exceptWake;
    bool m_exceptStop = false;
    bool m_exceptRunning = false;
    std::deque<VideoExceptInfo> m_exceptions;
    CMyThread m_exceptThread;
};
