#pragma once

#include "AppReceivers.h"
#include "DownItem.h"
#include "PlaybackHandle.h"
#include "ReceivedCalls.h"

#include <QRect>
#include <QWidget>

#include <functional>

class CDownloadList;

// The playback window, a window of its own. Not built yet: it notes the
// messages routed to it and owns the download queue (hidden).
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

    // The queue takes the entry over; true.
    bool InsertDownItem(_DownItem *item);
    CDownloadList *DownloadList() const { return m_downloadList; }

    CReceivedCalls m_calls;

public slots:
    void slot_InsertDev(long, int) {}
    void slot_DelGroupDev(long, long, int) {}
    void slot_UpDateDevice(long) {}
    void slot_FlushDownLoadStatus(unsigned long playId, int status, const QString &text);

signals:
    void sig_changeMainPage(int page);
    void sig_FlushDownLoadStatus(ulong playId, int status, const QString &text);

private:
    // Every answer and report takes this one queued way, in arrival order.
    void PostToGui(std::function<void()> work);
    void OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response);
    void OnNotifyOnGui(const Inner_Msg &msg);
    void OnPlayPoseNotify(const Inner_Msg &msg);

    CDownloadList *m_downloadList = nullptr;
};
