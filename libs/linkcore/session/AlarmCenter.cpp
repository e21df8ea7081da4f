/*
 * Runs a listening server and hands the messages that devices push to one application callback.
 * Start stores the callback and a new delivery gate, then listens; OnFrame checks a received
 * frame, copies the callback and gate under the mutex and calls out without holding it. Stop
 * closes the gate before it stops the server, so the order in both methods matters.
 */
#include "session/AlarmCenter.h"

#include "protocol/FrameHeader.h"
#include "transport/TcpSvrSocket.h"

namespace {

constexpr uint16_t kCmdAlarmCenterMessage = 1508;

} // namespace

CAlarmCenter::CAlarmCenter() = default;

CAlarmCenter::~CAlarmCenter()
{
    Stop();
}

int CAlarmCenter::Start(int port, NET_SDK_AlarmCenterCallBack callback, long user)
{
    if (port <= 0 || port > 65535 || !callback)
        return NET_SDK_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_retired.reset();
    if (m_server)
        return NET_SDK_ERR_INVALID_ARG;
    auto server = std::make_unique<CTcpSvrSocket>();
    // Stop closes the gate for good, so a new run needs its own; a late delivery holding the old
    // one stays shut out.
    m_gate = std::make_shared<CDeliveryGate>();
    m_callback = callback;
    m_user = user;
    // Gate, callback and user are set before listening, as a device may connect at once. If
    // listening fails, m_server stays empty and Start can be tried again.
    server->SetCallBack(nullptr, OnFrame, nullptr, this);
    if (server->StartListen(nullptr, port, nullptr, nullptr) != 0)
        return NET_SDK_ERR_OPEN_CHANNEL;
    m_server = std::move(server);
    return 0;
}

int CAlarmCenter::Stop()
{
    std::unique_ptr<CTcpSvrSocket> server;
    std::shared_ptr<CDeliveryGate> gate;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_server)
            return NET_SDK_ERR_INVALID_ARG;
        // Taking the server out under the lock makes a second Stop fail. The lock is released
        // before Close, which waits for callbacks: one calling Port() needs m_mutex and would
        // never end.
        server = std::move(m_server);
        gate = m_gate;
    }
    // Deliveries on other threads end first; one on this thread is the caller.
    gate->Close();
    server->StopListen();
    server->SetCallBack(nullptr, nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_retired = std::move(server);
    return 0;
}

int CAlarmCenter::Port() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_server ? m_server->LocalPort() : 0;
}

int CAlarmCenter::OnFrame(int, int conn, char *frame, int length, void *user)
{
    auto *self = static_cast<CAlarmCenter *>(user);
    if (!self || !frame || length < kFrameHeaderSize || static_cast<uint8_t>(frame[0]) != kFrameStart)
        return -1;
    DvrFrameHeader header;
    DecodeFrameHeader(reinterpret_cast<const uint8_t *>(frame), static_cast<size_t>(length), header);
    // The payload length must match the received bytes exactly. Other commands are ignored with 1;
    // -1 is for data that is no frame.
    if (header.command != kCmdAlarmCenterMessage || header.length != static_cast<uint32_t>(length - kFrameHeaderSize))
        return 1;
    std::shared_ptr<CDeliveryGate> gate;
    NET_SDK_AlarmCenterCallBack callback;
    long callbackUser;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        gate = self->m_gate;
        callback = self->m_callback;
        callbackUser = self->m_user;
    }
    if (!gate || !gate->Enter())
        return 1;
    callback(conn, frame + kFrameHeaderSize, header.length, callbackUser);
    gate->Leave();
    return 1;
}
