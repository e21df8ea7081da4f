#include <conveyor/CvTCPClient.h>

#include "ConnectionPump.h"
#include "SocketIo.h"

#include <mortar/ThreadReaper.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace detail {

// What outlives one connection: the listener, the switches, the keep-alive.
struct ClientShared {
    ICvListener *listener = nullptr;
    int objectId = 0;
    std::atomic<bool> reconnect{false};
    std::atomic<bool> detect{false};
    std::mutex keepAliveMutex;
    std::vector<char> keepAlive;
    std::atomic<unsigned int> silence_s{0};
    std::atomic<int> sendTimeout_ms{kSendTimeoutMs};
    std::atomic<int> checkPeriod_ms{0};
};

// One connection and its I/O thread's state.
struct ClientConn {
    std::shared_ptr<ClientShared> shared;
    std::string address;
    int port = 0;
    int timeout_ms = 0;
    std::mutex sendMutex; // one writer at a time
    std::mutex fdMutex;   // short: guards replacing, shutting down and closing fd
    std::atomic<int> fd{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
    std::mutex waitMutex;
    std::condition_variable waitCond;
    CallGate gate; // the I/O thread calls the listener only through it
    PumpBuffers buffers;
    // Bytes the socket took from Send and Heartbeat, for the stall measure.
    std::atomic<uint64_t> written{0};
    // Of the I/O thread only.
    int checkPeriod_ms = 0;
    int64_t lastCheck_ms = 0;
    int64_t lastWait_ms = 0; // when it last came out of its wait for the socket
    bool putOff = false;     // the last check was put off
    SendProgress progress;
};

namespace {

void ApplySilenceLimit(ClientConn &c)
{
    const int fd = c.fd.load();
    if (fd < 0)
        return;
    const unsigned int silence = c.shared->silence_s.load();
    SetSilenceLimit(fd, c.shared->detect.load() ? silence : 0);
}

enum class CheckOutcome { Keep, Break, Stopped };

// Delivers what the socket holds now, and no more: a peer that sends without
// pause cannot keep the check waiting. Broken when the peer is gone.
CheckOutcome ReadHeld(ClientConn &c, const std::string &peer)
{
    const int fd = c.fd.load();
    int held = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &held) != 0)
        return CheckOutcome::Keep;
    while (held > 0) {
        const size_t want = std::min(static_cast<size_t>(held), c.buffers.chunk.size());
        const ssize_t n = recv(fd, c.buffers.chunk.data(), want, MSG_DONTWAIT);
        if (n > 0) {
            held -= static_cast<int>(n);
            if (!PumpReceived(c.shared->listener, c.shared->objectId, 0, c.buffers, static_cast<int>(n),
                              peer.c_str(), c.gate))
                return CheckOutcome::Stopped;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return CheckOutcome::Break;
    }
    return CheckOutcome::Keep;
}

// The periodic check, once it is due. The listener judges what the socket
// held when the check fell due, read first: an answer that waited unread
// while this thread was held up is not taken for silence. A check the
// listener put off is made at the next period, before anything more is
// read, so that what the thread reads then cannot hold it off again.
CheckOutcome CheckConnection(ClientConn &c, const std::string &peer)
{
    const int64_t due = c.lastCheck_ms + c.checkPeriod_ms;
    if (NowMs() < due)
        return CheckOutcome::Keep;
    if (!c.putOff) {
        const CheckOutcome read = ReadHeld(c, peer);
        if (read != CheckOutcome::Keep)
            return read;
    }
    const int64_t now = NowMs();
    // Held up since the check fell due, or, when it fell due while the
    // thread was taking in what came, since the thread last waited.
    const int64_t heldUp = std::max<int64_t>(0, now - std::min(due, c.lastWait_ms));
    c.lastCheck_ms = now;
    // The count first: a send between the two reads can only hide progress.
    const uint64_t written = c.written.load();
    const int stalled_ms = c.progress.Update(written, UnsentBytes(c.fd.load()), now);
    if (!c.gate.Enter())
        return CheckOutcome::Stopped;
    const int verdict = c.shared->listener->onCheck(c.shared->objectId, 0, stalled_ms,
                                                    static_cast<int>(std::min<int64_t>(heldUp, INT32_MAX)));
    c.gate.Leave();
    c.putOff = verdict == ICvListener::kCheckPutOff;
    return verdict == 0 || c.putOff ? CheckOutcome::Keep : CheckOutcome::Break;
}

// Reads until the connection breaks (true) or is stopped (false).
bool ReadUntilBroken(ClientConn &c)
{
    const std::string peer = c.address;
    while (!c.stop.load()) {
        if (c.checkPeriod_ms > 0) {
            const CheckOutcome check = CheckConnection(c, peer);
            if (check == CheckOutcome::Stopped)
                return false;
            if (check == CheckOutcome::Break) {
                std::lock_guard<std::mutex> lock(c.fdMutex);
                const int fd = c.fd.load();
                if (fd >= 0)
                    shutdown(fd, SHUT_RDWR);
                return !c.stop.load();
            }
        }
        // Wakes when the next check falls due.
        int wait_ms = -1;
        if (c.checkPeriod_ms > 0)
            wait_ms = static_cast<int>(
                std::clamp<int64_t>(c.lastCheck_ms + c.checkPeriod_ms - NowMs(), 0, c.checkPeriod_ms));
        pollfd p{c.fd.load(), POLLIN, 0};
        const int r = poll(&p, 1, wait_ms);
        c.lastWait_ms = NowMs();
        if (r == 0)
            continue;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return true;
        }
        const ssize_t n = recv(p.fd, c.buffers.chunk.data(), c.buffers.chunk.size(), 0);
        if (n > 0) {
            if (!PumpReceived(c.shared->listener, c.shared->objectId, 0, c.buffers,
                              static_cast<int>(n), peer.c_str(), c.gate))
                return false;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        return true;
    }
    return false;
}

// Tries once a second until connected (true) or stopped (false).
bool Reconnect(ClientConn &c)
{
    {
        std::lock_guard<std::mutex> sending(c.sendMutex);
        std::lock_guard<std::mutex> lock(c.fdMutex);
        const int old = c.fd.exchange(-1);
        if (old >= 0)
            close(old);
    }
    while (!c.stop.load()) {
        {
            std::unique_lock<std::mutex> lock(c.waitMutex);
            c.waitCond.wait_for(lock, std::chrono::seconds(1), [&c] { return c.stop.load(); });
        }
        if (c.stop.load())
            return false;
        const int fd = ConnectTcp(c.address.c_str(), c.port, c.timeout_ms, &c.stop);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> sending(c.sendMutex);
        std::lock_guard<std::mutex> lock(c.fdMutex);
        if (c.stop.load()) {
            close(fd);
            return false;
        }
        c.written.store(0);
        c.progress = SendProgress();
        c.lastCheck_ms = c.lastWait_ms = NowMs();
        c.putOff = false;
        c.fd.store(fd);
        ApplySilenceLimit(c);
        c.connected.store(true);
        return true;
    }
    return false;
}

void RunClient(std::shared_ptr<ClientConn> conn)
{
    ClientConn &c = *conn;
    ICvListener *listener = c.shared->listener;
    const int object = c.shared->objectId;
    for (;;) {
        if (!ReadUntilBroken(c) || c.stop.load())
            return;
        c.connected.store(false);
        if (!c.gate.Enter())
            return;
        listener->onDisconnect(object, 0);
        c.gate.Leave();
        if (c.stop.load() || !c.shared->reconnect.load())
            return;
        if (!Reconnect(c) || !c.gate.Enter())
            return;
        listener->onReconnect(object, 0);
        c.gate.Leave();
    }
}

} // namespace
} // namespace detail

CvTCPClient::CvTCPClient(ICvListener *listener, int)
    : m_shared(std::make_shared<detail::ClientShared>())
{
    m_shared->listener = listener;
    m_shared->objectId = ObjectId();
}

CvTCPClient::~CvTCPClient()
{
    Close();
}

std::shared_ptr<detail::ClientConn> CvTCPClient::CurrentConn() const
{
    std::lock_guard<std::mutex> lock(m_connMutex);
    return m_conn;
}

void CvTCPClient::StopThread()
{
    std::shared_ptr<detail::ClientConn> conn;
    {
        std::lock_guard<std::mutex> lock(m_connMutex);
        conn = std::move(m_conn);
    }
    // Closed from its own thread: hand the thread over before the peer can
    // see the close, so a Cleanup that follows the close finds it.
    const bool ownThread = m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
    if (ownThread)
        KQ_LIB::RetireThread(std::move(m_thread), std::move(m_threadEnd));
    if (conn) {
        conn->stop.store(true);
        conn->connected.store(false);
        {
            std::lock_guard<std::mutex> lock(conn->waitMutex);
            conn->waitCond.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(conn->fdMutex);
            const int fd = conn->fd.load();
            if (fd >= 0)
                shutdown(fd, SHUT_RDWR);
        }
        // From here on the listener is called no more; a call in progress on
        // another thread is waited for, one on this thread is the caller.
        conn->gate.Close(!ownThread);
    }
    if (!ownThread)
        KQ_LIB::JoinWithin(m_thread, std::move(m_threadEnd), detail::kThreadJoinMs);
    m_threadEnd.reset();
    KQ_LIB::ReapFinishedThreads();
    if (conn) {
        std::lock_guard<std::mutex> sending(conn->sendMutex);
        std::lock_guard<std::mutex> lock(conn->fdMutex);
        const int fd = conn->fd.exchange(-1);
        if (fd >= 0)
            close(fd);
    }
}

int CvTCPClient::Connect(const char *address, int port, int timeout_ms)
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (auto conn = CurrentConn(); conn && conn->connected.load())
        return 2;
    StopThread();
    const int fd = detail::ConnectTcp(address, port, timeout_ms, &m_connectAborted);
    if (fd < 0)
        return fd;
    auto conn = std::make_shared<detail::ClientConn>();
    conn->shared = m_shared;
    conn->address = address;
    conn->port = port;
    conn->timeout_ms = timeout_ms;
    conn->checkPeriod_ms = m_shared->checkPeriod_ms.load();
    conn->lastCheck_ms = conn->lastWait_ms = detail::NowMs();
    conn->fd.store(fd);
    conn->connected.store(true);
    detail::ApplySilenceLimit(*conn);
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        m_thread = std::thread([conn, end] {
            detail::RunClient(conn);
            end->Mark();
        });
    } catch (...) {
        close(fd);
        return -2;
    }
    m_threadEnd = std::move(end);
    std::lock_guard<std::mutex> lock(m_connMutex);
    m_conn = std::move(conn);
    return 0;
}

void CvTCPClient::AbortConnect()
{
    m_connectAborted.store(true);
}

int CvTCPClient::Close()
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    StopThread();
    return 0;
}

int CvTCPClient::Send(int, KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer)
{
    auto conn = CurrentConn();
    if (!conn || !buffer || !conn->connected.load())
        return -1;
    std::lock_guard<std::mutex> lock(conn->sendMutex);
    const int sent = detail::SendAll(conn->fd.load(), buffer->GetBuf(), static_cast<size_t>(buffer->BufferSize()),
                                     m_shared->sendTimeout_ms.load());
    if (sent > 0)
        conn->written.fetch_add(static_cast<uint64_t>(sent));
    return sent;
}

int CvTCPClient::SetSendTimeout(int timeout_ms)
{
    if (timeout_ms <= 0)
        return -1;
    m_shared->sendTimeout_ms.store(timeout_ms);
    return 0;
}

int CvTCPClient::SetCheckPeriod(int period_ms)
{
    if (period_ms < 0)
        return -1;
    m_shared->checkPeriod_ms.store(period_ms);
    return 0;
}

int CvTCPClient::SetKeepLifePacket(const unsigned char *packet, int length, unsigned int silence_s)
{
    {
        std::lock_guard<std::mutex> lock(m_shared->keepAliveMutex);
        if (packet && length > 0)
            m_shared->keepAlive.assign(reinterpret_cast<const char *>(packet),
                                       reinterpret_cast<const char *>(packet) + length);
        else
            m_shared->keepAlive.clear();
    }
    m_shared->silence_s.store(silence_s);
    if (auto conn = CurrentConn()) {
        std::lock_guard<std::mutex> lock(conn->fdMutex);
        detail::ApplySilenceLimit(*conn);
    }
    return 0;
}

int CvTCPClient::Heartbeat()
{
    auto conn = CurrentConn();
    if (!conn || !conn->connected.load())
        return 0;
    std::vector<char> packet;
    {
        std::lock_guard<std::mutex> lock(m_shared->keepAliveMutex);
        packet = m_shared->keepAlive;
    }
    if (packet.empty())
        return 0;
    // Never waits for the peer: a connection with a send under way is not
    // idle, and one whose peer takes nothing is left to disconnect detection.
    std::unique_lock<std::mutex> lock(conn->sendMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    const int sent = detail::SendAllIfWritable(conn->fd.load(), packet.data(), packet.size(),
                                               m_shared->sendTimeout_ms.load());
    if (sent > 0)
        conn->written.fetch_add(static_cast<uint64_t>(sent));
    return sent > 0 ? 1 : sent;
}

bool CvTCPClient::IsConnected() const
{
    auto conn = CurrentConn();
    return conn && conn->connected.load();
}

int CvTCPClient::SetIsReconnect(int on)
{
    ICvObject::SetIsReconnect(on);
    m_shared->reconnect.store(on != 0);
    return 1;
}

int CvTCPClient::SetIsDetectDisconn(int on)
{
    ICvObject::SetIsDetectDisconn(on);
    m_shared->detect.store(on != 0);
    if (auto conn = CurrentConn()) {
        std::lock_guard<std::mutex> lock(conn->fdMutex);
        detail::ApplySilenceLimit(*conn);
    }
    return 1;
}
