#pragma once
// A TCP client connection. Received bytes reach the listener on the
// connection's own I/O thread; Send may be called from any thread.

#include <conveyor/CvListener.h>
#include <conveyor/CvObject.h>
#include <mortar/AutoBuffer.h>
#include <mortar/ThreadReaper.h>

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
    // Ends a Connect under way on another thread (-3) and fails every later
    // one at once, from any thread: the owner gave the connection up.
    void AbortConnect();
    // Closes the connection and stops its I/O thread. Once it has returned no
    // listener call of this connection runs (it waits for one in progress on
    // another thread) and no onDisconnect follows. May be called from a
    // listener call of this very connection: that call is then the last.
    int Close();
    // Writes the whole buffer (never a part of it) and returns the bytes
    // written; -1 when not connected or the write failed, also when it could
    // not finish within the send time-out (the connection then breaks).
    // Thread-safe.
    int Send(int reserved, KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer);
    // The bound of one write in milliseconds (10,000 unless set); -1 for 0 or less.
    int SetSendTimeout(int timeout_ms);
    // The I/O thread calls the listener's onCheck every period_ms (0, the
    // default: never), timed with CvNowMs; takes effect at the next connect.
    // -1 for a negative period. No check is left out, however late the
    // thread comes to it: a check that falls due first delivers what the
    // socket held at that moment (no more, so a peer that sends without
    // pause cannot hold it off), then calls onCheck with how long the thread
    // was held up. A check the listener put off is made at the next period,
    // before anything more is read.
    int SetCheckPeriod(int period_ms);
    // The packet Heartbeat() sends; silence_s is the silence limit of
    // disconnect detection in seconds.
    int SetKeepLifePacket(const unsigned char *packet, int length, unsigned int silence_s);
    // Sends the keep-alive packet when one is set and the connection is up,
    // without waiting for the peer: 1 sent; 0 nothing to send, a send under
    // way or a peer that takes no data now; -1 the write failed.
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
    KQ_LIB::ThreadEnd m_threadEnd; // marked by m_thread as its last act
    std::atomic<bool> m_connectAborted{false};
};
