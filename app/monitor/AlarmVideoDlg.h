#pragma once

#include "MonitorPeers.h"

#include <QString>
#include <QWidget>

// The alarm pop-up video window. Not built yet: a hidden window that takes
// the main window's calls and does nothing with them.
class CAlarmVideoDlg : public QWidget, public IAlarmVideoPopup
{
    Q_OBJECT
public:
    explicit CAlarmVideoDlg(QWidget *parent = nullptr);

    void DealWithAlarmLink(const Alarm_Link_Info &) override;
    void OpenAlarmLinkVideoInside(long, int, int, int, bool, const char *, int) override;
    void StopTimer() {}

public slots:
    void slot_resetWnd(int) {}
    void slot_SetMessage(int, int, QString) {}
    void slot_SetWindTitle(int, int, QString) {}
};
