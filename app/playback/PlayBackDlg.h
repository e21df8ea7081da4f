#pragma once

#include "AppReceivers.h"
#include "PlaybackMetaTypes.h"
#include "ReceivedCalls.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class CSearchResultFrame;
struct _DownItem;

// The playback window, a window of its own. Not built yet: an empty window
// that notes the messages routed to it.
class CPlayBackDlg : public QWidget, public IPlaybackPageReceiver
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

    // Queues a download entry and takes it over: true. Until the download
    // queue is built the entries wait here in order.
    bool InsertDownItem(_DownItem *item);
    const std::vector<std::unique_ptr<_DownItem>> &PendingDownItems() const { return m_pendingDownItems; }

    CSearchResultFrame *SearchResultFrame() const { return m_pSearchResultFrame; }

    CReceivedCalls m_calls;

public slots:
    void slot_InsertDev(long, int) {}
    void slot_DelGroupDev(long, long, int) {}
    void slot_UpDateDevice(long) {}
    void slot_ShowSearchResult();
    // Notes the files asked for; panes to play them in come with the page.
    void slot_StartFilePlayback(Series_Play_Info_t info);

signals:
    void sig_changeMainPage(int page);
    void sig_ClearSearchResult();
    void sig_ShowDevRecords(RQ_Record_Result_Info result);

private:
    CSearchResultFrame *m_pSearchResultFrame = nullptr;
    std::vector<std::unique_ptr<_DownItem>> m_pendingDownItems;
};
