#pragma once

#include "AppReceivers.h"
#include "MonitorPeers.h"
#include "ReceivedCalls.h"

#include <QWidget>

// The right-hand live panel. Not built yet: an empty panel that notes the
// messages routed to it.
class CRTMonitorOption : public QWidget, public IRtMonitorPanel, public IPtzPanelReceiver
{
    Q_OBJECT
public:
    explicit CRTMonitorOption(QWidget *parent = nullptr);

    void RefreshInterface(int) {}
    // Device status (1) from the monitor handle; PTZ answers and notify 15.
    void OnLogicMsgNotify(Inner_Msg &msg) override;
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;

    CReceivedCalls m_calls;

signals:
    void sig_ShowAlarmViewPane();
};
