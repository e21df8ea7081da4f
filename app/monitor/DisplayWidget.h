#pragma once

#include "MonitorPeers.h"

#include <ViewPane.h>
#include <QString>
#include <QWidget>

class CPlayWndInfo;

// The live view with its panes. Not built yet: an empty page that takes the
// main window's calls and does nothing with them.
class CDisplayWidget : public QWidget, public IReconnectTimer
{
    Q_OBJECT
public:
    explicit CDisplayWidget(QWidget *parent = nullptr);

    void StartReconnectTime() override {}
    void refreshWndStatus(CPlayWndInfo *) {}
    void setPageNum(int) {}
    void setVoice(int) {}

public slots:
    void slot_resetWnd(int) {}
    void slot_startReconnectTimer() {}
    void slot_SetWndBtnState(int, Btn_type_EX, int) {}
    void slot_SetMessage(int, int, QString) {}
    void slot_SetWindTitle(int, int, QString) {}
    void slot_setActiveWnd(int) {}
    void slot_RefreshWndBtnStatus(CPlayWndInfo *) {}
    void slot_SetFunctionParam(int, int) {}
    void slot_OnWndBtnClicked(int, Btn_type_EX) {}
};
