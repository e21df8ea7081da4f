#pragma once

#include "AppMsgDispatch.h"
#include "BackupControl.h"
#include "Client.h"
#include "ConfigureHandle.h"
#include "DeviceEvents.h"
#include "DeviceGroupHost.h"
#include "LivePageHost.h"
#include "LogicTips.h"
#include "MainWindowHost.h"
#include "PlayWndInfo.h"
#include "PlaybackHandle.h"
#include "StoreRecords.h"
#include "TranslationBase.h"
#include "UserSettingsHost.h"

#include <ViewPane.h>

#include <QDateTime>
#include <QProcess>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CAlarmNoticeBar;
class CAlarmNoticeWidget;
class CAlarmVideoDlg;
class CBusManagePage;
class CDeviceManagePage;
class CDisplayWidget;
class CEMapDlg;
class CLogicBootstrap;
class CMyToolButton;
class CPersonnelManagePage;
class CPlayBackDlg;
class CRTMonitorOption;
class CSubRemoteCfg;
class CSystemManagePage;
class QAction;
class QLabel;
class QToolButton;
class Ui_CMainWidget;

// The one top-level window after login: a frameless frame with its top bar
// (logo, key menu, minimise, maximise, close and the tabs), a side area and a
// centre area showing one page at a time, and a status bar with the alarm
// ticker. It owns the application's end of the logic messages (the message
// thread and the one send path), starts and stops the logic engine, offers
// the services pages and handles call (IMainWindowHost and the device and
// group changes), hands the pages its device and backup announcements
// (DeviceEvents, BackupEvents: its own signals of the same names, passed on),
// runs the 1 s timer and the key menu, and tears the application down when it
// is destroyed.
//
// Widgets are touched on the GUI thread only: the services called on the
// application message thread only emit signals, which reach the pages queued.
class CMainWidget : public CTranslationBase, public IMainWindowHost, public ILogicTips, public IConfigureHost,
                    public IPlaybackHost, public IBackupHost, public IDeviceGroupHost, public ILivePageHost,
                    public IUserSettingsHost, public IDeviceEventsHost, public IBackupControlHost
{
    Q_OBJECT
public:
    explicit CMainWidget(CLanguageManage *manager);
    ~CMainWidget() override;

    // The window's logic messages; the message thread runs while it lives.
    CAppMsgDispatch &Dispatch() { return m_dispatch; }

    void translation();
    void translation(LanguageType type) override;

    // --- IMainWindowHost: any thread -------------------------------------
    void SendLogicMsg(Inner_Msg &msg) override;
    void SetWndMessage(int wndNo, int wndKind, QString text) override;
    void SetWndTitle(int wndNo, int wndKind, QString title) override;
    void ResetWnd(int wndNo, int wndKind) override;
    void SetWndBtnState(int wndNo, int btnType, int state) override;
    void RefreshWndBtnStatus(CPlayWndInfo *pane) override;
    void FreshRtMonitorInfo(int wndNo) override;
    void SetActiveWnd(int wndNo) override;
    void SetFunctionParam(int wndNo, int param) override;
    void SetChannelImage(TreeItemToken devItem, int channel, int image, bool ipCamera, bool alarm) override;
    void SetDevImage(TreeItemToken devItem, int image, bool ipCamera) override;
    void CreateDevChannelItem(TreeItemToken devItem, long devId, int channels, int alarmOutputs,
                              bool ipCamera) override;
    void SendModifyDeviceToDevTreeModel(long devId) override;
    void InsertDeviceToPlayback(long devId, int param) override;
    void DelGroupDevFromPlayback(long devId, long groupId, int param) override;
    void NoticeDevLoginToTVWall(long devId) override;
    void InsertOperateInfo(Inner_Msg msg) override;
    void InsertAlarmInfo(Inner_Msg msg) override;
    void ShowAlarmLinkVideoDlg() override;
    void ShowEmapDlg() override;
    void ShowStatusLine(const QString &text) override;
    void StartReconnectTime();
    // Any thread; only emits (false shows nothing).
    void ShowTipMessage(QString text, bool show) override;

    // ILogicTips: the plug-in catalogue's warning, as a message box.
    void ShowWarning(const QString &text, const QString &title) override;

    // IConfigureHost (SendLogicMsg and SetChannelImage above serve it too;
    // SendLogicMsg serves IPlaybackHost).
    void LoginDevice(long devId) override;

    // --- Backup program: GUI thread --------------------------------------
    // IBackupHost.
    void ChangeBackupBtnStatus() override;
    void ShowQuitWait(CClient *client) override;
    // ILivePageHost. When stopped, starts the link with the flag; then
    // sig_BackStatusChange.
    void StartBackUpProcess(bool flag) override;
    // When running, sends the pause; then sig_BackStatusChange.
    void PauseBackUpTimeRecord() override;
    // When neither stopped nor running, sends the start of timed recording;
    // then sig_BackStatusChange.
    void StartBackUpTimeRecord() override;
    // Sends the quit and marks the program stopped.
    void StopBackUpProgress();
    CClient *BackupClient() const { return m_backupClient.get(); }
    // IBackupControlHost (with slot_SendBackUpProgress below).
    CBackupEvents *BackupEvents() override { return &m_backupEvents; }

    // --- Devices and groups: GUI thread, for the device pages ------------
    // IDeviceGroupHost. 0, or -1 when the store refuses the record.
    int AddDevice(_DEVICE_INFO info) override;
    // The store's result; 0 when the device is unknown.
    int ModifyDevice(_DEVICE_INFO info) override;
    void DelDevice(_DEVICE_INFO info) override;
    // 0, or -1 when a group of that name exists or the store refuses it.
    int AddGroupOrg(ORGINFO &org) override;
    int ModifyGroupOrg(ORGINFO org);
    int DelGroupOrg(ORGINFO org) override;
    // IDeviceEventsHost.
    CDeviceEvents *DeviceEvents() override { return &m_deviceEvents; }

    // The live page's services.
    void ShowEmapWindow() override;
    bool StartTour(int index) override;
    void StopTour() override;
    void ShowRemoteConfigure(const _DEVICE_INFO &device) override;

    // The users and system pages' services.
    void RestartApplication(bool ask) override;
    void ReloadAlarmPanelUsers() override;

    // One tick of the 1 s timer: the daily device time synchronisation.
    // Returns the number of devices told to take the computer's time.
    int SecondTick();

    // The right-hand panel, the live view and the alarm pop-up (for the
    // monitor handle's peers); null before they exist.
    CRTMonitorOption *RtMonitorOption() const { return m_pRTMonitorOption; }
    CDisplayWidget *DisplayWidget() const { return m_pDisplayWidget; }
    CAlarmVideoDlg *AlarmVideoDlg() const { return m_pAlarmVideoDlg; }
    CEMapDlg *EMapDlg() const { return m_pEMapDlg; }
    CPlayBackDlg *PlayBackDlg() const { return m_pPlayBackDlg; }
    CDeviceManagePage *DeviceManagePage() const { return m_pDeviceManagePage; }
    CSubRemoteCfg *SubRemoteCfg() const { return m_pSubRemoteCfg; }
    QWidget *CurrentPage() const { return m_pCurPage; }

public slots:
    void intPageMonitor(bool checked = false);
    void intPlayback(bool checked = false);
    void intPagePersManage(bool checked = false);
    void intPageDevManage(bool checked = false);
    void intPageBusManage(bool checked = false);
    void intPageSysManage(bool checked = false);
    void intPageRemoteCfg(unsigned long devId = 0);
    void slot_ChangePage(int page);
    void SetFullScreen(bool full);
    void on_m_btnFullScreen_clicked(bool full);
    void on_maxBtn_clicked(bool checked);
    void on_Minibtn_clicked();
    // Closes the application, or restarts it (exit code 773), after asking
    // about an unsaved map and, when ask is true, whether to; the local
    // recordings are stopped first, the window handling events meanwhile. A
    // call while a close runs does nothing.
    void on_closeBtn_clicked(bool restart = false, bool ask = true);
    // How many passes the close makes over the local recordings and the wait
    // between two (10 of 1 s unless set).
    static void SetRecordingStopPasses(int passes, int interval_ms);
    void TitleClick();

    void slot_KeyBtnClick();
    void slot_ButtonClick(QAction *action);
    // ILivePageHost, as are slot_changeWndNum and slot_ViewPaneMessage.
    void slot_onActiveWnd(int wndNo) override;
    void slot_setDecVoice(int wndNo, int volume) override;
    void slot_setVoice(int volume);
    void slot_changeWndNum(int count) override;
    void slot_showTipMessage(QString text);
    void slot_showStatusLine(QString text);
    void slot_ShowAllInfoDlg();
    void slot_ViewPaneMessage(int wndNo, Btn_type_EX type) override;
    void slot_freshRtMonitor(int wndNo);
    void slot_ShowAlarmviewPane();
    void slot_ShowEmap();
    // IBackupControlHost: backup commands by number from the pages: 0 and 2
    // start, 1 pauses timed recording, 3 stops, 4 restarts; others do nothing.
    void slot_SendBackUpProgress(int command) override;
    void slot_BackUpFinished(int exitCode, QProcess::ExitStatus status);
    // A tour button: pressed while down it stops the running tour, else it
    // offers the tour plans by name; the chosen one starts (right 0 only).
    void slot_TourTaskChanged(CMyToolButton *button);
    // Starts the plan at the action's index and checks the button owning
    // the action's menu.
    void slot_MenuTrigger(QAction *action);
    // With Basic/RecoverPreview on: writes the live panes the operator opened
    // (those the monitor handle keeps while they wait for their device
    // included), the pane count and the running tour to the user's
    // preview.xml (at quit and logout).
    void SavePreview();

public:
    // With Basic/RecoverPreview on: shows again what SavePreview wrote; once,
    // after the window is shown.
    void restorePreview();

public slots:

signals:
    void sig_SetWndMessage(int wndNo, int wndKind, QString text);
    void sig_SetWndTitle(int wndNo, int wndKind, QString title);
    void sig_setActiceWnd(int wndNo);
    void sig_resetWnd(int wndNo);
    void sig_resetAlarmWnd(int wndNo);
    void sig_SetWndBtnState(int wndNo, Btn_type_EX type, int state);
    void sig_RefreshWndBtnStatus(CPlayWndInfo *pane);
    void sig_SetFunctionParam(int wndNo, int param);
    void sig_startReconnectTimer();
    void sig_freshRtMonitor(int wndNo);
    void sig_showAlarmVideoDlg(bool show);
    void sig_ShowEmap();
    void sig_SetChannelImage(TreeItemToken devItem, int channel, int image, bool ipCamera, bool alarm);
    void sig_SetDevImage(TreeItemToken devItem, int image, bool ipCamera);
    void sig_CreateDevChannelItem(TreeItemToken devItem, long devId, int channels, int alarmOutputs,
                                  bool ipCamera);
    void sig_insertDeviceToPlaybackDlg(long devId, int param);
    void sig_delGroupDevFromPlaybackDlg(long devId, long groupId, int param);
    void sig_AddDevice(long devId);
    void sig_DelDevice(long devId, long groupId);
    void sig_UpdateDevice(long devId);
    void sig_AddGroupOrg(long groupId);
    void sig_EditGroupOrg(long groupId);
    void sig_DelGroupOrg(long groupId);
    void sig_DelDevTreeItem(TreeItemToken item, bool deleteItem);
    void sig_showTipMessage(QString text);
    void sig_showStatusLine(QString text);
    void sig_ShowbusPage();
    void sig_BackStatusChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Page { PAGE_MONITOR, PAGE_PLAYBACK, PAGE_USERS, PAGE_DEVICES, PAGE_BUSINESS, PAGE_SYSTEM, PAGE_COUNT };

    void initUI();
    void OEMInterFaceTweaks();
    void ConnectServices();
    // Whether the logged-in user may open a page (the tab's right).
    bool MayOpen(Page page) const;
    void ApplyRights();
    void ShowCentrePage(QWidget *page);
    void SelectTab(QToolButton *tab);
    void SendNotify(int type, int64_t devId);
    // The operation log's row of the operator's login, at construction.
    void InsertLoginRow();
    // Stops every local recording and waits, at most a bounded time, less
    // once StopClear() is called.
    void DealWithClear();
    // DealWithClear on a worker thread while this one handles events; true
    // when the window still exists afterwards. An application that quits
    // meanwhile ends the wait.
    bool StopRecordingsWhileResponsive();
    // Ends the passes of a DealWithClear that runs and waits until it no
    // longer uses this window.
    void StopClear();
    void CloseAllWork();
    // Before a way out (quit, logout, restart, a close): asks about what the
    // operator has not saved and would lose (the e-map's change). False when
    // it is still unsaved: the way out stops.
    bool UnsavedWorkSettled();
    void Warn(const QString &text);

    // The form; its status line tells the last snapshot or recording outcome.
    std::unique_ptr<Ui_CMainWidget> m_ui;
    QLabel *m_titleText = nullptr;
    QToolButton *m_tabs[PAGE_COUNT] = {}; // the form's tab buttons, by page

    QToolButton *m_pCurTabBtn = nullptr;
    QWidget *m_pOptionPage = nullptr;
    QWidget *m_pCurPage = nullptr;
    CRTMonitorOption *m_pRTMonitorOption = nullptr;
    CDisplayWidget *m_pDisplayWidget = nullptr;
    CDeviceManagePage *m_pDeviceManagePage = nullptr;
    CSystemManagePage *m_pSystemManagePage = nullptr;
    CPersonnelManagePage *m_pPersonnelManagePage = nullptr;
    CBusManagePage *m_pBusManagePage = nullptr;
    CPlayBackDlg *m_pPlayBackDlg = nullptr;
    CAlarmVideoDlg *m_pAlarmVideoDlg = nullptr;
    CAlarmNoticeWidget *m_pAlarmNoticeWidget = nullptr;
    CAlarmNoticeBar *m_pAlarmNoticeBar = nullptr;
    CEMapDlg *m_pEMapDlg = nullptr;
    CSubRemoteCfg *m_pSubRemoteCfg = nullptr;

    CAppMsgDispatch m_dispatch;
    // What the pages below follow of this window's signals.
    CDeviceEvents m_deviceEvents;
    CBackupEvents m_backupEvents;
    std::unique_ptr<CLogicBootstrap> m_bootstrap;
    std::unique_ptr<CClient> m_backupClient;
    std::atomic<bool> m_bStopClear{false};
    std::mutex m_clearMutex;
    std::condition_variable m_clearWake; // the stop flag was set, or a clear ended
    bool m_clearRunning = false;
    bool m_bFullScreen = false;
    bool m_bTornDown = false;
    // A close is stopping the recordings; they have been stopped.
    bool m_closing = false;
    bool m_recordingsStopped = false;
    int m_timerId = 0;
    // The previous tick of the 1 s timer, and the day of the last device
    // time synchronisation.
    QDateTime m_lastTick;
    QDate m_lastSyncDay;
};

// The one main window while it exists, else null.
extern CMainWidget *g_mainDlg;
