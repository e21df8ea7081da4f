/*
 * Accepts TCP connections over IPv4 and passes their traffic to an ICvListener, with one accept
 * thread per successful Listen and one reader thread per accepted connection. RunAccept announces
 * a peer through onConnect, then starts RunConnection, which feeds received bytes to PumpReceived
 * until the peer closes, a read fails, the pump refuses or Close sets the stop flag. The threads
 * hold ServerShared by shared_ptr, so that state outlives a server object destroyed before them.
 * Ended connections stay in the map until Close, or ReapEnded on the next accept or Heartbeat,
 * takes them out.
 */
#include <conveyor/CvTCPServer.h>

#include "ConnectionPump.h"
#include "SocketIo.h"

#include <mortar/ThreadReaper.h>

#include <arpa/inet.h>
#include <cerrno>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace detail {

// Send and CloseConnection take sendMutex before fdMutex; keep that order, or the two can
// deadlock. Close takes fdMutex alone for its shutdown, so it can cut short a Send that is waiting
// inside SendAll.
struct ServerConn {
    int id = 0;
    std::string peer;
    std::mutex sendMutex;
    std::mutex fdMutex;
    int fd = -1; // guarded by fdMutex once the connection thread runs
    std::atomic<bool> stop{false};
    CallGate gate; // the connection's thread calls the listener only through it
    KQ_LIB::ThreadEnd end = std::make_shared<KQ_LIB::CThreadEnd>(); // marked by the thread as its last act
    std::atomic<bool> closeReported{false}; // onClose goes out once per connection
    std::thread thread;
};

// One Listen: its socket and its accept thread's stop flag and gate.
struct AcceptState {
    int fd = -1;
    std::atomic<bool> stop{false};
    CallGate gate; // the accept thread calls the listener only through it
};

struct ServerShared {
    ICvListener *listener = nullptr;
    int objectId = 0;
    std::atomic<int> listenFd{-1};
    std::atomic<int> port{0};
    std::mutex mutex; // guards conns and nextId
    std::map<int, std::shared_ptr<ServerConn>> conns;
    // Carries on across Close and Listen, so a new connection does not take the id of an earlier
    // one.
    int nextId = 1;
};

namespace {

void RunConnection(std::shared_ptr<ServerShared> shared, std::shared_ptr<ServerConn> conn)
{
    PumpBuffers buffers;
    int fd;
    {
        std::lock_guard<std::mutex> lock(conn->fdMutex);
        fd = conn->fd;
    }
    while (!conn->stop.load()) {
        pollfd p{fd, POLLIN, 0};
        // There is no time-out: the thread sleeps until data, a hang-up or the shutdown in Close
        // wakes it.
        const int r = poll(&p, 1, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = recv(fd, buffers.chunk.data(), buffers.chunk.size(), 0);
        if (n > 0) {
            if (!PumpReceived(shared->listener, shared->objectId, conn->id, buffers,
                              static_cast<int>(n), conn->peer.c_str(), conn->gate))
                break;
            continue;
        }
        // The socket is non-blocking, so a wake-up without data goes back to poll. A result of 0
        // means the peer has finished sending and ends the loop, as does any other error.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        break;
    }
    // Close may report the same connection; the exchange on closeReported lets whichever comes
    // first call onClose and makes the other skip it.
    if (conn->gate.Enter()) {
        if (!conn->closeReported.exchange(true))
            shared->listener->onClose(shared->objectId, conn->id);
        conn->gate.Leave();
    }
    // Marked after the last listener call because ReapEnded joins marked threads and should find
    // next to nothing left to wait for.
    conn->end->Mark();
}

// Waiting for sendMutex keeps the descriptor open until a running Send is done with it; otherwise
// the kernel could give the same number to a new socket in mid-write. With fd at -1 a second call
// does nothing and a later Send returns -1.
void CloseConnection(ServerConn &conn)
{
    std::lock_guard<std::mutex> sending(conn.sendMutex);
    std::lock_guard<std::mutex> lock(conn.fdMutex);
    if (conn.fd >= 0) {
        close(conn.fd);
        conn.fd = -1;
    }
}

// Joins and forgets connections whose thread has ended.
void ReapEnded(ServerShared &shared)
{
    // Collected under the mutex but joined after its release, so senders are not held up. Only
    // marked threads are taken, so a connection thread that calls Heartbeat from its listener does
    // not join itself.
    std::vector<std::shared_ptr<ServerConn>> ended;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        for (auto it = shared.conns.begin(); it != shared.conns.end();) {
            if (it->second->end->Marked()) {
                ended.push_back(it->second);
                it = shared.conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &conn : ended) {
        KQ_LIB::JoinWithin(conn->thread, conn->end, kThreadJoinMs);
        CloseConnection(*conn);
    }
}

void RunAccept(std::shared_ptr<ServerShared> shared, std::shared_ptr<AcceptState> state)
{
    const int listenFd = state->fd;
    while (!state->stop.load()) {
        pollfd p{listenFd, POLLIN, 0};
        const int r = poll(&p, 1, -1);
        if (r < 0 && errno != EINTR)
            return;
        // Close sets stop before it shuts the listening socket down, so the wake-up caused by that
        // shutdown is caught here, ahead of accept4.
        if (state->stop.load())
            return;
        if (r <= 0)
            continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        SetNoDelay(fd);
        ReapEnded(*shared);
        auto conn = std::make_shared<ServerConn>();
        int peerPort = 0;
        conn->peer = PeerText(fd, &peerPort);
        conn->fd = fd;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            conn->id = shared->nextId++;
        }
        if (!state->gate.Enter()) {
            CloseConnection(*conn);
            return;
        }
        shared->listener->onConnect(shared->objectId, conn->id, conn->peer.c_str(), peerPort);
        state->gate.Leave();
        // onConnect may itself have called Close. This connection is not in conns yet, so Close
        // could not find it and its socket has to be closed here.
        if (state->stop.load()) {
            CloseConnection(*conn);
            return;
        }
        // Held from the thread's start to the map entry: a Send from the new thread's first
        // listener call waits for the mutex and then finds its id.
        std::lock_guard<std::mutex> lock(shared->mutex);
        try {
            conn->thread = std::thread(RunConnection, shared, conn);
        } catch (...) {
            CloseConnection(*conn);
            continue;
        }
        shared->conns[conn->id] = conn;
    }
}

} // namespace
} // namespace detail

CvTCPServer::CvTCPServer(ICvListener *listener, int)
    : m_shared(std::make_shared<detail::ServerShared>())
{
    m_shared->listener = listener;
    m_shared->objectId = ObjectId();
}

CvTCPServer::~CvTCPServer()
{
    Close();
}

// Returns 0 on success, -1 for a bad address or port or while an earlier accept thread is still
// held, and -2 when the socket or the thread cannot be set up. A null or empty address listens on
// all interfaces.
int CvTCPServer::Listen(const char *address, int port)
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (m_acceptThread.joinable() || port < 0 || port > 65535)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (address && *address) {
        if (inet_pton(AF_INET, address, &sa.sin_addr) != 1)
            return -1;
    } else {
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t len = sizeof sa;
    // getsockname writes the bound address back into sa. With port 0 the kernel picks a free port,
    // and this is how LocalPort learns it.
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
        close(fd);
        return -2;
    }
    auto state = std::make_shared<detail::AcceptState>();
    state->fd = fd;
    m_shared->listenFd.store(fd);
    m_shared->port.store(ntohs(sa.sin_port));
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        m_acceptThread = std::thread([shared = m_shared, state, end] {
            detail::RunAccept(shared, state);
            end->Mark();
        });
    } catch (...) {
        m_shared->listenFd.store(-1);
        m_shared->port.store(0);
        close(fd);
        return -2;
    }
    // m_lifeMutex is still held, so a Close called from an early onConnect waits until both
    // members are set.
    m_acceptEnd = std::move(end);
    m_accept = std::move(state);
    return 0;
}

int CvTCPServer::Close()
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (!m_acceptThread.joinable())
        return 0;
    // True when a listener callback on the accept thread or on a connection's thread is calling
    // Close; the loop below then makes no onClose calls.
    const bool ownThread = [this] {
        if (m_acceptThread.get_id() == std::this_thread::get_id())
            return true;
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (auto &entry : m_shared->conns)
            if (entry.second->thread.get_id() == std::this_thread::get_id())
                return true;
        return false;
    }();
    // A thread that closes its own server is handed over before any peer can
    // see the close, so a Cleanup that follows the close finds it.
    const bool acceptThread = m_acceptThread.get_id() == std::this_thread::get_id();
    if (acceptThread)
        KQ_LIB::RetireThread(std::move(m_acceptThread), m_acceptEnd);
    m_accept->stop.store(true);
    const int listenFd = m_accept->fd;
    shutdown(listenFd, SHUT_RDWR);
    m_accept->gate.Close(!acceptThread);
    KQ_LIB::JoinWithin(m_acceptThread, std::move(m_acceptEnd), detail::kThreadJoinMs);
    m_acceptEnd.reset();
    m_accept.reset();
    std::map<int, std::shared_ptr<detail::ServerConn>> conns;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        conns.swap(m_shared->conns);
    }
    // Every connection is told to stop before the first join, so the threads wind down side by
    // side instead of one after another.
    for (auto &entry : conns) {
        auto &conn = *entry.second;
        if (conn.thread.get_id() == std::this_thread::get_id())
            KQ_LIB::RetireThread(std::move(conn.thread), conn.end);
        conn.stop.store(true);
        std::lock_guard<std::mutex> lock(conn.fdMutex);
        if (conn.fd >= 0)
            shutdown(conn.fd, SHUT_RDWR);
    }
    for (auto &entry : conns) {
        auto &conn = *entry.second;
        conn.gate.Close(conn.thread.joinable());
        KQ_LIB::JoinWithin(conn.thread, conn.end, detail::kThreadJoinMs);
        detail::CloseConnection(conn);
        if (!ownThread && !conn.closeReported.exchange(true))
            m_shared->listener->onClose(m_shared->objectId, entry.first);
    }
    close(listenFd);
    m_shared->listenFd.store(-1);
    m_shared->port.store(0);
    KQ_LIB::ReapFinishedThreads();
    return 0;
}

// Without this call, the thread and socket of a connection that has ended stay until the next
// accept or Close.
int CvTCPServer::Heartbeat()
{
    detail::ReapEnded(*m_shared);
    return 0;
}

int CvTCPServer::Send(int conn, unsigned long, KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer)
{
    if (!buffer)
        return -1;
    std::shared_ptr<detail::ServerConn> target;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        auto it = m_shared->conns.find(conn);
        if (it == m_shared->conns.end())
            return -1;
        // The copy keeps the connection alive once the map lock is dropped, so a slow peer delays
        // senders to itself but not senders to others.
        target = it->second;
    }
    std::lock_guard<std::mutex> sending(target->sendMutex);
    int fd;
    {
        std::lock_guard<std::mutex> lock(target->fdMutex);
        fd = target->fd;
    }
    return detail::SendAll(fd, buffer->GetBuf(), static_cast<size_t>(buffer->BufferSize()), detail::kSendTimeoutMs);
}

int CvTCPServer::LocalPort() const
{
    return m_shared->port.load();
}
