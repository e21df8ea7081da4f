#pragma once

#include "MonitorPeers.h"

#include <QWidget>

// The e-map window. Not built yet: a hidden window that takes the main
// window's calls and does nothing with them.
class CEMapDlg : public QWidget, public IEmapWindow
{
    Q_OBJECT
public:
    explicit CEMapDlg(QWidget *parent = nullptr);

    void DealEmapAlarm(unsigned long, int, int, int) override;
    void AllAlarmMiss(unsigned long, int) override;

public slots:
    void slot_DelDevice(long, long) {}
    void slot_DelGroupOrg(long) {}
};
