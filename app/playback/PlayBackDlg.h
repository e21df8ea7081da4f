#pragma once

#include "AppReceivers.h"
#include "PlayWndInfo.h"
#include "PlaybackHandle.h"
#include "PlaybackMetaTypes.h"
#include "SearchSource.h"

#include <ViewPane.h>

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class CDevRecordSearchWidget;
class CDownloadList;
class CLocalFileOpener;
class CLocalRecordSearchWidget;
class CMyToolBox;
class CSearchResultFrame;
class QButtonGroup;
class Ui_CPlayBackDlg;
struct _DownItem;

// The playback window, a frameless window of its own beside the main window:
// the program's window bar over a copy of the main window's tab strip (with
// full screen), a tool box of the device record search, the local record search
// and the download list, and a display area with the four playback panes or
// the download queue. The panes play a device's recordings by time (one
// channel, or up to four in step), a device's or this computer's files, and
// take snapshots and clips.
//
// Answers, notifications and the handle's reports arrive on other threads;
// each is copied and handed to the GUI thread through one queued path, in
// arrival order, and handled there. Pane records are read and changed under
// their lock.
class CPlayBackDlg : public QDialog, public IPlaybackPageReceiver, public IPlaybackHandlePage {
    Q_OBJECT
public:
    static constexpr int kPanes = 4;

    explicit CPlayBackDlg(QWidget *parent = nullptr);
    ~CPlayBackDlg() override;

    // The main window's Playback tab: its geometry and full-screen state.
    void ShowNormalPlayback(QRect geometry, bool fullScreen);
    void SetmaxBtnchecked(bool checked);
    void SetFullScreen(bool full);

    // Application message thread: copied and handled on the GUI thread.
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    // A pane in use shows the text, an idle one none.
    void SetWndMessage(int pane, const QString &text) override;

    // The playback handle's page (any thread).
    void FlushDownLoadStatus(unsigned long playId, int status, const QString &text) override;
    void ResetWndBtnStatus(int pane) override;

    // The download queue takes the entry over; true when it was queued.
    bool InsertDownItem(_DownItem *item);

    // A capture (kind 1) or clip (kind 2) file of a pane, made unique in its
    // folder; format: snapshot 0 JPEG else BMP, clip 1 AVI else H.264.
    bool GetFileName(int kind, int pane, QString &path, int format);

    CDownloadList *DownloadList() const { return m_downloadList; }
    CDevRecordSearchWidget *DevRecordSearch() const { return m_devSearch; }
    CSearchResultFrame *SearchResultFrame() const { return m_pSearchResultFrame; }
    CViewPane *ViewPane() const { return m_pViewPane; }
    CMyToolBox *ToolBox() const { return m_toolBox; }
    // The tool box's page of the local records.
    CLocalRecordSearchWidget *LocalRecordPage() const { return m_localSearch; }
    const Ui_CPlayBackDlg &Form() const { return *m_ui; }
    QWidget *DisplayedWidget() const { return m_displayed; }
    bool IsFullScreenOn() const { return m_fullScreen; }
    // Device and channel of the record query answered last.
    int64_t LastAnsweredDevice() const { return m_answeredDevId; }
    int LastAnsweredChannel() const { return m_answeredChannel; }

    // A device into or out of the device panel (out of it, its network
    // playback in the panes stops) and the local panel.
    void InsertDeviceToDevWidget(long devId);
    void DelDeviceFromDevWidget(long devId, long groupId);
    void InsertDeviceToLocWidget(long devId);
    void DelDeviceFromLocWidget(long devId, long groupId);
    // A toolbar button state of pane 0-3.
    void SetWndBtnStatus(int pane, Btn_type_EX button, int state);
    // Every second of the day colours back to "no record".
    void ResetTimerColor();

public slots:
    void slot_switPage(QWidget *page);
    void slot_btnClicked(int id);
    void slot_fullScreen(bool full);
    void on_maxBtn_clicked(bool checked);
    void slot_ShowSearchResult();

    void slot_InsertDev(long devId, int kind);
    void slot_DelGroupDev(long devId, long groupId, int kinds);
    void slot_UpDateDevice(long devId);

    void slot_onActiveWnd(int pane);
    void slot_StartTimePlayback();
    void slot_SeekTimePlayback(int pane);
    void slot_StartFilePlayback(Series_Play_Info_t info);
    void slot_BtnClicked(int pane, Btn_type_EX button);
    void slot_SliderMoved(int pane, int value);
    void slot_VoiceChange(int pane, int volume);

    void slot_SetWndPose(int pane, ulong value, bool byTime);
    void slot_Messagebox(QString title, QString text);
    void slot_ResetWndBtnStatus(int pane);
    void slot_SetSpeedInfo(int pane, int code);
    void slot_SetWndBtnStatus(int pane, Btn_type_EX button, int state);
    void slot_SetWndMessage(int pane, QString text);
    void slot_FlushDownLoadStatus(ulong playId, int status, QString text);
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);

signals:
    void sig_changeMainPage(int page);
    // The page's full-screen button: the main window follows.
    void sig_mainFullScreen(bool full);
    void sig_ClearSearchResult();
    void sig_ShowDevRecords(RQ_Record_Result_Info result);
    void sig_wndPose(int pane, ulong value, bool byTime);
    void sig_Messagebox(QString title, QString text);
    void sig_ResetWndBtnStatus(int pane);
    void sig_SetSpeedInfo(int pane, int code);
    void sig_SetWndBtnStatus(int pane, Btn_type_EX button, int state);
    void sig_SetWndMessage(int pane, QString text);
    void sig_FlushDownLoadStatus(ulong playId, int status, QString text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_Minibtn_clicked();
    void on_closeBtn_clicked();
    // A file the operator chose with a pane's open button.
    void PlayChosenLocalFile(Series_Play_Info_t info);

private:
    // The folder of capture (kind 1) or clip (kind 2) files.
    static QString FileFolder(int kind);
    // Tells the operator that a clip or snapshot was not made at path (its
    // folder when empty).
    void TellNotMade(int kind, const QString &path);
    // What the page needs of a pane record, read under its lock.
    struct PaneState {
        bool exists = false;
        int state = 0;
        CPlayWndInfo::StreamOpen streamOpen = CPlayWndInfo::STREAM_CLOSED;
        bool byTime = false;
        int64_t devId = 0;
        int channel = 0;
        int speed = 1024;
        int64_t playId = 0;
        bool clip = false;
        bool audio = false;
        bool audioEnabled = false;
        bool holdPosition = false;
        bool hasColours = false;
    };
    static PaneState Pane(int pane);
    static bool InNetworkPlayback(const PaneState &p) { return p.state == 2 || p.byTime; }

    void translations();
    void OEMInterFaceTweaks();
    void ChangeViewType();
    void SeekActiveTimePlayback(int pane);
    void ShowRecords(const RQ_Record_Result_Info &result);
    void SetWndSliderPose(int pane, unsigned long value, bool byTime);
    void PaneButton(int pane, Btn_type_EX button);
    void OpenLocalFile(int pane);
    void StopDeviceInPanes(long devId);

    // Every answer and report takes this one queued way, in arrival order.
    void PostToGui(std::function<void()> work);
    void OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response);
    // A seek that succeeded: playId plays on at normal speed in the panes
    // its request named (-1 names none); a time seek that named no pane
    // moved the pane that plays playId.
    void OnSeekAnswer(uint32_t playId, bool paneOfPlayId, int first, int second);
    void OnPlayPoseNotify(const Inner_Msg &msg);

    std::unique_ptr<Ui_CPlayBackDlg> m_ui;
    QPointer<CPlaybackHandle> m_handle; // the handle this page registered with
    QWidget *m_mainWindow = nullptr;
    CDevRecordSearchWidget *m_devSearch = nullptr;
    CLocalRecordSearchWidget *m_localSearch = nullptr;
    CLocalFileOpener *m_fileOpener = nullptr;
    QWidget *m_downloadEntry = nullptr; // the tool box's empty download page
    CSearchResultFrame *m_pSearchResultFrame = nullptr;
    CDownloadList *m_downloadList = nullptr;
    CViewPane *m_pViewPane = nullptr;
    CMyToolBox *m_toolBox = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QWidget *m_displayed = nullptr;
    bool m_fullScreen = false;
    int m_leftRight = 0;
    std::unique_ptr<uint32_t[]> m_dayColours;
    int64_t m_answeredDevId = 0;
    int m_answeredChannel = 0;
};
