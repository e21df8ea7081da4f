#pragma once
// A connection to a device reached by cloud ID: one channel of the P2P kit.
// It sends the check packet before its first data, turns the received bytes
// into frames like a TCP connection, and does its own keep-alive and
// silence detection, driven by Heartbeat().

#include "transport/FrameAssembler.h"
#include "transport/TcpSocket.h"
#include "transport/TransportHandlers.h"

#include <glnk/GlnkChannel.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CGlinkSocket : public CTcpSocket, public DataSourceListener {
public:
    // Frames are taken into a buffer of this size: a frame must be smaller.
    static constexpr int kWorkBuffer = 36864;
    static constexpr int64_t kKeepAliveInterval_ms = 15000;
    static constexpr int64_t kSilenceLimit_ms = 60000;

    CGlinkSocket();
    ~CGlinkSocket() override;

    // CTcpSocket. ConnectHost takes a cloud ID (the port is the table's) and
    // waits up to timeout_ms.
    int StartListen(const char *, int, TransportAcceptHandler, void *) override { return 1; }
    int StopListen() override { return 1; }
    int ConnectHost(const char *cloudId, int port, int timeout_ms) override;
    void AbortConnect() override;
    int Disconnect() override;
    bool IsConnected() const override { return m_connected.load(); }
    int SetIsReConn(int) override { return 1; }
    int SetIsDetectDisconn(int on) override;
    // Keeps the packet; it goes out when 15 s passed since the last one.
    int SetKeepLife(const unsigned char *packet, int length, unsigned int value) override;
    int GetSpecialData(unsigned char *out, int capacity) override;
    int SetCallBack(TransportDisconnectHandler disconnect, TransportFrameHandler frame, TransportFrameHandler raw,
                    void *user) override;
    // Sends the check packet first on a new connection. The bytes written, or
    // 0 when they could not be sent.
    int WriteData(int conn, int reserved, const char *data, int length) override;
    KQ_LIB::COSEvent &GetEvent() override { return m_loginEvent; }
    // Silence of more than 60 s (with detection on) is reported once as a
    // disconnection; otherwise the keep-alive goes out when it is due.
    int Heartbeat() override;

    // DataSourceListener, on the kit's threads.
    void onConnecting() override {}
    void onConnected(int mode, const char *ip, unsigned short port) override;
    void onModeChanged(int, const char *, unsigned short) override {}
    void onDisconnected(int reason) override;
    void onReConnecting() override {}
    void incomingData(unsigned char *data, unsigned int length) override;

private:
    // Writes to the channel, up to 2 tries while connected.
    bool Send(const uint8_t *data, int length);
    void ReportDisconnect();

    std::mutex m_channelMutex; // guards m_channel and serialises writes
    GlnkChannel *m_channel = nullptr;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_checkSent{false};
    std::atomic<bool> m_detect{false};
    std::atomic<int> m_connectResult{0};
    std::atomic<bool> m_connectAborted{false};
    std::mutex m_keepAliveMutex;
    std::vector<uint8_t> m_keepAlive;
    std::atomic<int64_t> m_lastKeepAlive_ms{0};
    std::atomic<int64_t> m_lastActivity_ms{0};

    CTransportHandlers m_handlers; // the raw handler is kept, never called
    KQ_LIB::COSEvent m_connectEvent;
    KQ_LIB::COSEvent m_loginEvent;
    std::mutex m_captureMutex;
    unsigned char m_capture[20 + 199] = {};
    int m_captureLength = 0;
    CFrameAssembler m_receive{true};
    std::vector<char> m_work;
    // False once destroyed: a frame handler may delete this object.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};
