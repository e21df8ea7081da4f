#pragma once
// The alarm-centre listener: devices connect to it and push alarm messages
// (command 1508), which go to the application's callback.

#include <LinkCore.h>

#include "session/DeliveryGate.h"

#include <memory>
#include <mutex>

class CTcpSvrSocket;

class CAlarmCenter {
public:
    CAlarmCenter();
    ~CAlarmCenter();
    CAlarmCenter(const CAlarmCenter &) = delete;
    CAlarmCenter &operator=(const CAlarmCenter &) = delete;

    // Listens on every address. 0; -10002 bad port, null callback or already
    // listening; -11200 the port cannot be listened on.
    int Start(int port, NET_SDK_AlarmCenterCallBack callback, long user);
    // 0, or -10002 when not listening. No callback runs once it has returned.
    int Stop();
    // The port listened on, 0 when not listening.
    int Port() const;

private:
    static int OnFrame(int object, int conn, char *frame, int length, void *self);

    mutable std::mutex m_mutex; // serialises Start and Stop
    std::unique_ptr<CTcpSvrSocket> m_server;
    // A server stopped from inside its own callback: its thread is still in
    // use, so it is freed by the next Start or Stop, or the destructor.
    std::unique_ptr<CTcpSvrSocket> m_retired;
    std::shared_ptr<CDeliveryGate> m_gate;
    NET_SDK_AlarmCenterCallBack m_callback = nullptr;
    long m_user = 0;
};
