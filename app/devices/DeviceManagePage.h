#pragma once

#include "AppReceivers.h"
#include "ReceivedCalls.h"

#include <QWidget>

// The device management page. Not built yet: an empty page that notes the
// messages routed to it.
class CDeviceManagePage : public QWidget, public IDeviceManageReceiver
{
    Q_OBJECT
public:
    explicit CDeviceManagePage(QWidget *parent = nullptr);

    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response) override;
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response) override;
    void OnSearchResult(int result, int channel, int param) override;

    CReceivedCalls m_calls;
};
