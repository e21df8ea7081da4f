#pragma once

#include "AppReceivers.h"
#include "PlaybackHandle.h"
#include "PlaybackMetaTypes.h"
#include "ReceivedCalls.h"

#include <QDateTime>
#include <QRect>
#include <QWidget>

#include <functional>

class CDevRecordSearchWidget;
class CDownloadList;
class CSearchResultFrame;
struct _DownItem;

// The playback window, a window of its own. Built so far: the device record
// search panel, the search result table and the download queue (all hidden)
// with the answers to the record queries and the downloads' answers and
// progress; it still notes the messages routed to it.
//
// Answers, notifications and the handle's reports arrive on other threads;
// each is copied and handed to the GUI thread through one queued path, in
// arrival order, and handled there.
class CPlayBackDlg : public QWidget, public IPlaybackPageReceiver, public IPlaybackHandlePage
{
    Q_OBJECT
public:
    explicit CPlayBackDlg(QWidget *parent = nullptr);
    ~CPlayBackDlg() override;

    void ShowNormalPlayback(QRect geometry, bool fullScreen);
    void SetmaxBtnchecked(bool) {}

    // Application message thread: copied and handled on the GUI thread.
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    void SetWndMessage(int pane, const QString &text) override;

    // The playback handle's page (any thread).
    void FlushDownLoadStatus(unsigned long playId, int status, const QString &text) override;
    void ResetWndBtnStatus(int) override {}

    // The download queue takes the entry over; true when it was queued.
    bool InsertDownItem(_DownItem *item);
    CDownloadList *DownloadList() const { return m_downloadList; }

    CDevRecordSearchWidget *DevRecordSearch() const { return m_devSearch; }
    CSearchResultFrame *SearchResultFrame() const { return m_pSearchResultFrame; }
    // Device and channel of the record query answered last.
    int64_t LastAnsweredDevice() const { return m_answeredDevId; }
    int LastAnsweredChannel() const { return m_answeredChannel; }

    CReceivedCalls m_calls;

public slots:
    void slot_InsertDev(long devId, int kind);
    void slot_DelGroupDev(long devId, long groupId, int kinds);
    void slot_UpDateDevice(long) {}
    void slot_ShowSearchResult();
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    // Notes the files asked for; panes to play them in come with the page.
    void slot_StartFilePlayback(Series_Play_Info_t info);
    void slot_Messagebox(QString title, QString text);
    void slot_FlushDownLoadStatus(ulong playId, int status, QString text);

signals:
    void sig_changeMainPage(int page);
    void sig_ClearSearchResult();
    void sig_ShowDevRecords(RQ_Record_Result_Info result);
    void sig_Messagebox(QString title, QString text);
    void sig_FlushDownLoadStatus(ulong playId, int status, QString text);

private:
    // Every answer and report takes this one queued way, in arrival order.
    void PostToGui(std::function<void()> work);
    void OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response);
    void OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response);
    void OnNotifyOnGui(const Inner_Msg &msg);
    void OnPlayPoseNotify(const Inner_Msg &msg);

    CDevRecordSearchWidget *m_devSearch = nullptr;
    CSearchResultFrame *m_pSearchResultFrame = nullptr;
    CDownloadList *m_downloadList = nullptr;
    int64_t m_answeredDevId = 0;
    int m_answeredChannel = 0;
};
