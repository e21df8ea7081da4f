#pragma once

#include "AppReceivers.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "ReceivedCalls.h"

#include <QDateTime>
#include <QRect>
#include <QWidget>

class CDevRecordSearchWidget;

// The playback window, a window of its own. Built so far: the device record
// search panel (hidden) and the answers to its record queries; it still notes
// the messages routed to it.
//
// Answers and notifications arrive on the application message thread; each
// is copied and handed to the GUI thread through one queued path, in arrival
// order, and handled there.
class CPlayBackDlg : public QWidget, public IPlaybackPageReceiver, public IPlaybackHandlePage
{
    Q_OBJECT
public:
    explicit CPlayBackDlg(QWidget *parent = nullptr);
    ~CPlayBackDlg() override;

    void ShowNormalPlayback(QRect geometry, bool fullScreen);
    void SetmaxBtnchecked(bool) {}

    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    void SetWndMessage(int pane, const QString &text) override;
    void FlushDownLoadStatus(unsigned long playId, int status, const QString &text) override;
    void ResetWndBtnStatus(int) override {}

    CDevRecordSearchWidget *DevRecordSearch() const { return m_devSearch; }
    // The records last handed to the result table (empty after a clear).
    const RQ_Record_Result_Info &ShownRecords() const { return m_shownRecords; }
    // Device and channel of the record query answered last.
    int64_t LastAnsweredDevice() const { return m_answeredDevId; }
    int LastAnsweredChannel() const { return m_answeredChannel; }

    CReceivedCalls m_calls;

public slots:
    void slot_InsertDev(long devId, int kind);
    void slot_DelGroupDev(long devId, long groupId, int kinds);
    void slot_UpDateDevice(long) {}
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    void slot_ShowSearchResult() {}

signals:
    void sig_changeMainPage(int page);
    void sig_ClearSearchResult();
    void sig_ShowDevRecords(RQ_Record_Result_Info records);
    void sig_Messagebox(QString title, QString text);
    void sig_FlushDownLoadStatus(ulong playId, int status, QString text);

private:
    void OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response);
    void OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response);
    void ShowRecords(const RQ_Record_Result_Info &records);
    void ShowMessage(const QString &title, const QString &text);

    CDevRecordSearchWidget *m_devSearch = nullptr;
    RQ_Record_Result_Info m_shownRecords;
    int64_t m_answeredDevId = 0;
    int m_answeredChannel = 0;
};
