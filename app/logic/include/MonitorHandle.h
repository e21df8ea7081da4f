#pragma once

#include "AppReceivers.h"
#include "LogicMsg.h"
#include "PluginCodes.h"
#include "WindowTokens.h"

#include <QByteArray>
#include <QPoint>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class CPlayWndInfo;
class IAlarmVideoPopup;
class IEmapWindow;
class IMainWindowHost;
class IReconnectTimer;
class IRtMonitorPanel;

// The user-interface side of live view: turns the operator's actions on
// panes into messages for the logic, and the answers and notifications that
// concern live view into changes of the pane records, channel states, panes,
// device tree and logs. An open for a device that is not logged in is
// parked, a login is asked for, and the open resumes after the answer; when
// that login fails while the login module keeps retrying the device, an
// operator's open waits for the device to come online instead (one per pane;
// a later open or close of the pane drops it).
//
// The request builders run on the caller's thread (GUI or application
// message thread); the answer and notification handlers on the message
// thread only. Pane records are read and written under their own lock;
// window numbers from any caller are checked (0-63 live, 0-8 alarm panes).
// The windows it calls are set once before use; an absent one is skipped.
// The alarm pop-up and the e-map window are set and reached on the GUI
// thread only: the handle queues its calls to them there, and a queued call
// reaches the window set when it runs (none once the handle is gone).
class CMonitorHandle : public IMonitorHandleReceiver
{
public:
    static CMonitorHandle *Instance();
    static void UnInstance();

    CMonitorHandle();
    ~CMonitorHandle() override;
    CMonitorHandle(const CMonitorHandle &) = delete;
    CMonitorHandle &operator=(const CMonitorHandle &) = delete;

    void SetMainWindow(IMainWindowHost *main) { m_main = main; }
    void SetAlarmPopup(IAlarmVideoPopup *popup);
    void SetRtPanel(IRtMonitorPanel *panel) { m_panel = panel; }
    void SetReconnectTimer(IReconnectTimer *timer) { m_reconnect = timer; }
    void SetEmap(IEmapWindow *emap);

    // The last four arguments are not used.
    void OpenVideo(long devId, int channel, int streamType, int wndNo, int videoType, bool = false,
                   bool = false, int = 0, const char * = nullptr);
    void CloseVideobyWnd(int wndNo, int videoType);
    void CloseVideo(long devId, int channel);
    void LoginOutDevice(long devId);
    void LoginOutDevice(long devId, long loginHandle, int param);
    void LoginDevice(long devId);
    void AddDevice(long devId);
    void DelDevice(long devId);
    void ChangeDevice(long devId);
    // Silences the sound of every pane (every loaded play plug-in); false
    // when none is loaded.
    static bool StopSound();
    void StartLocalRecord(CPlayWndInfo *pane);
    // 0 sent (or nothing to do), -1 no recording folder, -2 the disk cannot
    // be queried or is full.
    int SwitchLocalRecord(int wndNo);
    int StartAllLocalRecord();
    void StopAllLocalRecord();
    int CapturePicture(int wndNo, const char *name, int format);
    void OpenAudio(CPlayWndInfo *pane);
    void GetVoice(CPlayWndInfo *pane);
    void SetVoice(CPlayWndInfo *pane, int level);
    void GetColor(CPlayWndInfo *pane);
    void SetColor(int brightness, int contrast, int saturation, int hue);
    void StartDevTalk(long devId, int codingType);
    void StopDevTalk(long devId);
    void SendPTZCOmmand(PtzCommand command, int value, int speed);

    // What the live page asks of the logic and of the main window for its
    // panes (GUI thread). A live pane as a request names it:
    struct PaneChannel
    {
        int pane = 0;             // 0-63
        WindowToken window;       // the pane's drawing label's
        int64_t devId = 0;
        int channel = 0;
        int streamType = 0;
    };
    // Swaps what two live panes show (the operator dragged source onto target).
    void ExchangeVideo(const PaneChannel &source, const PaneChannel &target);
    // The rectangle the operator draws on a pane, from one corner to the
    // other; the region it zooms into once drawn (reset: back to the whole
    // picture).
    void DrawRegion(const PaneChannel &pane, QPoint from, QPoint to);
    void EnlargeRegion(const PaneChannel &pane, QPoint from, QPoint to, bool reset);
    // One pass of the live page's reconnect timer: opens again each live
    // pane the operator filled that waits to reconnect, once its device is
    // online and no open of its channel is on its way, and restarts its
    // local recording. True while some live pane still waits.
    bool ReopenWaitingPanes();
    // Makes live pane wndNo the active one; refreshes the right-hand panel
    // for it (through the main window).
    void SetActiveWnd(int wndNo);
    void FreshRtMonitorInfo(int wndNo);
    // Writes the computer's time into the device.
    void SyncDeviceTime(long devId);

    // The alarm pop-up's panes (0-8). Opens a linked channel in alarm pane
    // wndNo, which the caller has closed: with the device logged in at once,
    // else after a login, the open parked with text meanwhile. capture takes
    // a snapshot once it plays; recordType is the alarm's record type.
    void OpenAlarmVideo(long devId, int channel, int stayTime, int wndNo, bool capture, const char *text,
                        int recordType);
    // Closes alarm pane wndNo; false when it showed no live video.
    bool CloseAlarmVideo(int wndNo);
    // A snapshot of a channel shown in an alarm pane, of that record type.
    void CaptureAlarmPicture(int64_t devId, int channel, int recordType);
    // Turns a channel's camera to a preset.
    void GotoPreset(int64_t devId, int channel, int preset);

    // The PTZ panel's and its setup dialogs' requests for a live pane's
    // channel, answered by the configuration module: the pane rides in
    // parkKey, so that an answer finds the panel or dialog that asked.
    struct PtzChannel
    {
        int pane = 0;
        int64_t devId = 0;
        int channel = 0;
    };
    // Fills the store's cache with the channel's presets (MSG_QUERY_DEV_POINT)
    // or cruises (MSG_QUERY_DEV_CRUISE); asker goes in param3 (1 the panel).
    void QueryPtzList(int type, const PtzChannel &at, int asker = 0);
    // name: the preset's name as its record holds it.
    void AddPreset(const PtzChannel &at, int preset, int speed, int dwell, const QByteArray &name);
    void DeletePreset(const PtzChannel &at, int preset, const QByteArray &name);
    // A cruise point of a preset; dwell, speed and position (the point's
    // place in the cruise) are for the families that take them, else 0.
    void AddCruisePoint(const PtzChannel &at, int cruise, int preset, int64_t dwell = 0, int64_t speed = 0,
                        int64_t position = 0);
    void DeleteCruisePoint(const PtzChannel &at, int cruise, int preset, int64_t position = 0);
    void ClearCruise(const PtzChannel &at, int cruise);

    // Parks a copy of msg under a fresh key (never 0) and returns the key.
    uint32_t PushOriginalMsg(const Inner_Msg &msg);
    // Takes the message of key: 0, or -1 when there is none.
    int PopOriginalMsg(uint32_t key, Inner_Msg &msg);
    size_t ParkedCount();
    // Operator opens waiting for their device to come online.
    size_t WaitingOnlineCount();
    // What the operator last opened in a live pane (0-63), as the kept live
    // view keeps it: from his open until he closes the pane, something else
    // is opened in it (by him or a tour) or its device is deleted, whether it
    // plays, its open waits for the device's login (parked, or for a login
    // being retried), its device dropped or could not log in. Moves with the
    // pane when two panes swap. False when the pane keeps nothing.
    struct KeptPane {
        int64_t devId = 0;
        int channel = 0;
        int streamType = 0;
    };
    bool Kept(int wndNo, KeptPane &pane);
    // The decode port the next live stream would take; -1 when all are
    // taken. For tests and diagnostics.
    static int NextDecodePort();

    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;

private:
    // The pane of a window number: alarm pane for video type 2, else live.
    static CPlayWndInfo *Pane(int wndNo, int videoType);
    void Send(Inner_Msg &msg);
    // A zeroed PTZ setup request of that type for a channel.
    static Inner_Msg PtzRequest(int type, const PtzChannel &at);
    void SendClose(CPlayWndInfo *pane);
    void OnLoginResult(Inner_Msg &request, Inner_Msg &response);
    void OnOpenVideoResult(Inner_Msg &msg);
    void OnNotifyDevStatus(Inner_Msg &msg);
    // The operator closed live pane wndNo or something else opens in it:
    // its open waiting for a login or for the device goes, and so does what
    // it kept.
    void DropWaitingOpen(int wndNo, int videoType);
    void Keep(int wndNo, int64_t devId, int channel, int streamType);
    // Two live panes swapped what they show: what waits for them and what
    // they keep swap too.
    void SwapWaitingOpens(int a, int b);
    void ResumeWaitingOpens(int64_t devId);
    // A login reaches the TV-wall side once, whether its 202 answer or the
    // login module's online notify (start-up and automatic re-logins send
    // only that) comes first; going offline arms the next one.
    bool TakeLoginAnnouncement(int64_t devId);
    void ForgetLoginAnnouncement(int64_t devId);
    // Whether an answer to a login request writes its operation-log line.
    // What the log last said of a device is a failure or not: a failure is
    // told when the log did not say one already (panes asking one after
    // another while the device is down make one line); a login the request
    // made itself is told always (the device was offline until it); an
    // "already online" answer never, since the login that brought the
    // device online was told by its own answer or is one the log keeps
    // quiet about (start-up and automatic re-logins). Any of these in
    // whatever order the online notice of the same login comes.
    enum class LoginAnswer { LoggedIn, AlreadyOnline, Failed };
    bool TellLogin(int64_t devId, LoginAnswer answer);
    // The device is online by some login, or was deleted: the next failure
    // is told.
    void ForgetLoginFailure(int64_t devId);
    void OnAlarmLinkVideo(Inner_Msg &msg);
    void OnNotifyVideoException(Inner_Msg &msg);
    void OnNotifyLocalRecordStop(Inner_Msg &msg);
    void OnNotifyCapturePicResult(Inner_Msg &msg);
    void ShowChannelIcon(int64_t devId, int channel, bool opened);
    void ShowRecordIcon(int64_t devId, int channel, int image);
    void ShowTitle(CPlayWndInfo *pane, int wndKind);
    void IndexFile(int64_t devId, int channel, int recordType, bool picture, int64_t start, int64_t end,
                   const QString &path);

    // The alarm pop-up and the e-map window, shared with the calls queued
    // to them.
    struct GuiPeers;
    bool HasPopup() const;
    // Queues call to the GUI thread, where it runs with the window set then.
    void OnPopupLater(std::function<void(IAlarmVideoPopup &)> call);
    void OnEmapLater(std::function<void(IEmapWindow &)> call);

    IMainWindowHost *m_main = nullptr;
    IRtMonitorPanel *m_panel = nullptr;
    IReconnectTimer *m_reconnect = nullptr;
    const std::shared_ptr<GuiPeers> m_guiPeers;

    std::mutex m_parkMutex;
    std::map<uint32_t, Inner_Msg> m_parked;
    std::map<int, Inner_Msg> m_waitOnline; // by live pane; under m_parkMutex
    std::map<int, KeptPane> m_kept;        // by live pane; under m_parkMutex
    std::atomic<uint32_t> m_parkKey{0};

    std::mutex m_announceMutex;
    std::set<int64_t> m_announcedLogins;
    std::set<int64_t> m_loginFailureTold; // under m_announceMutex
};
