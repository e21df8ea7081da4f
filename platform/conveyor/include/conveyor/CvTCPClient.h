#pragma once
// A TCP client connection. Received bytes reach the listener on the
// connection's own I/O thread; Send may be called from any thread.

#include <conveyor/CvListener.h>
#include <conveyor/CvObject.h>
#include <mortar/AutoBuffer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace detail {
struct ClientShared;
struct ClientConn;
} // namespace detail

class CvTCPClient : public ICvObject {
public:
    CvTCPClient(ICvListener *listener, int reserved);
    ~CvTCPClient() override;

    // Connects to a numeric or resolvable IPv4 address within timeout_ms
    // (non-blocking connect). 0 on success, 2 when already connected, negative
    // on failure (-1 bad address, -2 refused or unreachable, -3 time-out).
    int Connect(const char *address, int port, int timeout_ms);
    // Closes the connection and stops its I/O thread; no onDisconnect follows.
    // May be called from a listener call of this very connection.
    int Close();
    // Writes the whole buffer (never a part of it) and returns the bytes
    // written; -1 when not connected or the write failed. Thread-safe.
    int Send(int reserved, KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer);
    // The packet Heartbeat() sends; silence_s is the silence limit of
    // disconnect detection in seconds.
    int SetKeepLifePacket(const unsigned char *packet, int length, unsigned int silence_s);
    // Sends the keep-alive packet when one is set and the connection is up.
    int Heartbeat();
    bool IsConnected() const;

    int SetIsReconnect(int on) override;
    int SetIsDetectDisconn(int on) override;

private:
    std::shared_ptr<detail::ClientConn> CurrentConn() const;
    void StopThread();

    std::shared_ptr<detail::ClientShared> m_shared;
    mutable std::mutex m_connMutex; // guards m_conn
    std::shared_ptr<detail::ClientConn> m_conn;
    std::mutex m_lifeMutex; // serialises Connect and Close; guards m_thread
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_threadDone; // set by m_thread as its last act
};
