#pragma once

#include "AppReceivers.h"
#include "ReceivedCalls.h"

#include <QWidget>

// The host page of remote device configuration. Not built yet: an empty page
// that notes the answers routed to it.
class CSubRemoteCfg : public QWidget, public IRemoteConfigReceiver
{
    Q_OBJECT
public:
    explicit CSubRemoteCfg(QWidget *parent = nullptr);

    void SetCurDevID(unsigned long devId) { m_devId = devId; }
    unsigned long CurDevID() const { return m_devId; }
    void ShowConfig(bool) {}

    void OnGetParamCallback(int seq, long value, void *buffer, int result) override;
    void OnSetParamCallback(int seq, long value, void *buffer, int result) override;

    CReceivedCalls m_calls;

private:
    unsigned long m_devId = 0;
};
