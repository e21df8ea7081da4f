#pragma once

#include "MonitorPeers.h"

#include <ViewPane.h>
#include <QPoint>
#include <QString>
#include <QWidget>

class CPlayWndInfo;
class QAction;
class QGridLayout;
class QTimer;

// The live page's video area: 64 live panes (4 shown at start) in one
// CViewPane. It turns what the operator does on the panes (toolbar, menu,
// drag, mouse PTZ, region zoom) into calls of the monitor handle and logic
// messages, shows what the main window reports on the panes, and reopens
// the panes of a device that came back (once a second while any waits).
// GUI thread.
class CDisplayWidget : public QWidget, public IReconnectTimer
{
    Q_OBJECT
public:
    // parent: the window its panes' signals go to; host: the widget it is
    // shown in, when not that window itself.
    explicit CDisplayWidget(QWidget *parent = nullptr, QWidget *host = nullptr);
    ~CDisplayWidget() override;

    // The monitor handle's request for the reconnect pass; any thread.
    void StartReconnectTime() override;

    CViewPane *Container() const { return m_container; }
    bool ReconnectRunning() const;
    // The snapshot file of a pane (empty when it shows nothing or its device
    // is unknown), and the picture format it hands out.
    QString GetFileName(int pane, int, int &format);
    void setVoice(int value);
    void setPageNum(int count);
    QWidget *GetHWND(int pane) const;
    void ResetWnd(int pane);
    void SetWndRecord(int pane, bool on);
    void SetWndAudio(int pane, bool on);

signals:
    void sig_activeWnd(int pane);

public slots:
    void onWndNumberChanged(int count);
    void slot_setActiveWnd(int pane);
    void slot_OnWndBtnClicked(int pane, Btn_type_EX type);
    void slot_resetWnd(int pane);
    void slot_TimerOut();
    void slot_startReconnectTimer();
    void slot_SetWndBtnState(int pane, Btn_type_EX type, int state);
    void slot_SetMessage(int pane, int wndKind, QString text);
    void slot_SetWindTitle(int pane, int wndKind, QString text);
    void slot_OnRBtnWnd(int pane);
    void slot_OnMenuTriggered(QAction *action);
    void slot_OnPTZSend(int pane, int gesture, int action);
    void slot_RectanglePoint(int pane, QPoint start, QPoint current);
    void slot_ExchangeDisplay(int source, int target);
    void slot_RealRange(int pane, QPoint start, QPoint end);
    void slot_DbClickWnd(int pane);
    void refreshWndStatus(CPlayWndInfo *pane);
    void slot_RefreshWndBtnStatus(CPlayWndInfo *pane) { refreshWndStatus(pane); }
    void slot_SetFunctionParam(int pane, int mode);

private:
    void SetMouseFunction(int pane, int mode);
    void ZoomReset(int pane);
    void Audio(int pane);
    static void ShowRecordResult(int result);
    static bool AskStopRecording();

    CViewPane *m_container = nullptr;
    QGridLayout *m_layout = nullptr;
    QTimer *m_reconnect = nullptr;
};
