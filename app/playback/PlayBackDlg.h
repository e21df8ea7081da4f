#pragma once

#include "AppReceivers.h"
#include "ReceivedCalls.h"

#include <QRect>
#include <QWidget>

// The playback window, a window of its own. Not built yet: an empty window
// that notes the messages routed to it.
class CPlayBackDlg : public QWidget, public IPlaybackPageReceiver
{
    Q_OBJECT
public:
    explicit CPlayBackDlg(QWidget *parent = nullptr);

    void ShowNormalPlayback(QRect geometry, bool fullScreen);
    void SetmaxBtnchecked(bool) {}

    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    void SetWndMessage(int pane, const QString &text) override;

    CReceivedCalls m_calls;

public slots:
    void slot_InsertDev(long, int) {}
    void slot_DelGroupDev(long, long, int) {}
    void slot_UpDateDevice(long) {}

signals:
    void sig_changeMainPage(int page);
};
