#include <conveyor/CvTCPServer.h>

#include "ConnectionPump.h"
#include "SocketIo.h"
#include "ThreadGraveyard.h"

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

struct ServerConn {
    int id = 0;
    std::string peer;
    std::mutex sendMutex;
    std::mutex fdMutex;
    int fd = -1; // guarded by fdMutex once the connection thread runs
    std::atomic<bool> stop{false};
    ThreadDone done = std::make_shared<std::atomic<bool>>(false); // the thread has ended
    std::atomic<bool> closeReported{false}; // onClose goes out once per connection
    std::thread thread;
};

struct ServerShared {
    ICvListener *listener = nullptr;
    int objectId = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> listenFd{-1};
    std::atomic<int> port{0};
    std::mutex mutex; // guards conns and nextId
    std::map<int, std::shared_ptr<ServerConn>> conns;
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
        const int r = poll(&p, 1, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = recv(fd, buffers.chunk.data(), buffers.chunk.size(), 0);
        if (n > 0) {
            if (!PumpReceived(shared->listener, shared->objectId, conn->id, buffers,
                              static_cast<int>(n), conn->peer.c_str(), conn->stop))
                break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        break;
    }
    if (!conn->stop.load() && !conn->closeReported.exchange(true))
        shared->listener->onClose(shared->objectId, conn->id);
    conn->done->store(true);
}

void CloseConnection(ServerConn &conn)
{
    std::lock_guard<std::mutex> sending(conn.sendMutex);
    std::lock_guard<std::mutex> lock(conn.fdMutex);
    if (conn.fd >= 0) {
        close(conn.fd);
        conn.fd = -1;
    }
}

void JoinOrRetire(std::thread &thread, ThreadDone done)
{
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        RetireThread(std::move(thread), std::move(done));
    else
        thread.join();
}

// Joins and forgets connections whose thread has ended.
void ReapEnded(ServerShared &shared)
{
    std::vector<std::shared_ptr<ServerConn>> ended;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        for (auto it = shared.conns.begin(); it != shared.conns.end();) {
            if (it->second->done->load()) {
                ended.push_back(it->second);
                it = shared.conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &conn : ended) {
        JoinOrRetire(conn->thread, conn->done);
        CloseConnection(*conn);
    }
}

void RunAccept(std::shared_ptr<ServerShared> shared)
{
    const int listenFd = shared->listenFd.load();
    while (!shared->stop.load()) {
        pollfd p{listenFd, POLLIN, 0};
        const int r = poll(&p, 1, -1);
        if (r < 0 && errno != EINTR)
            return;
        if (shared->stop.load())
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
        shared->listener->onConnect(shared->objectId, conn->id, conn->peer.c_str(), peerPort);
        if (shared->stop.load()) {
            CloseConnection(*conn);
            return;
        }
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
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
        close(fd);
        return -2;
    }
    m_shared->stop.store(false);
    m_shared->listenFd.store(fd);
    m_shared->port.store(ntohs(sa.sin_port));
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        m_acceptThread = std::thread([shared = m_shared, done] {
            detail::RunAccept(shared);
            done->store(true);
        });
    } catch (...) {
        m_shared->listenFd.store(-1);
        m_shared->port.store(0);
        close(fd);
        return -2;
    }
    m_acceptDone = std::move(done);
    return 0;
}

int CvTCPServer::Close()
{
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (!m_acceptThread.joinable())
        return 0;
    const bool ownThread = [this] {
        if (m_acceptThread.get_id() == std::this_thread::get_id())
            return true;
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (auto &entry : m_shared->conns)
            if (entry.second->thread.get_id() == std::this_thread::get_id())
                return true;
        return false;
    }();
    m_shared->stop.store(true);
    const int listenFd = m_shared->listenFd.load();
    shutdown(listenFd, SHUT_RDWR);
    detail::JoinOrRetire(m_acceptThread, std::move(m_acceptDone));
    std::map<int, std::shared_ptr<detail::ServerConn>> conns;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        conns.swap(m_shared->conns);
    }
    for (auto &entry : conns) {
        auto &conn = *entry.second;
        conn.stop.store(true);
        std::lock_guard<std::mutex> lock(conn.fdMutex);
        if (conn.fd >= 0)
            shutdown(conn.fd, SHUT_RDWR);
    }
    for (auto &entry : conns) {
        detail::JoinOrRetire(entry.second->thread, entry.second->done);
        detail::CloseConnection(*entry.second);
        if (!ownThread && !entry.second->closeReported.exchange(true))
            m_shared->listener->onClose(m_shared->objectId, entry.first);
    }
    close(listenFd);
    m_shared->listenFd.store(-1);
    m_shared->port.store(0);
    detail::ReapFinishedThreads();
    return 0;
}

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
        target = it->second;
    }
    std::lock_guard<std::mutex> sending(target->sendMutex);
    int fd;
    {
        std::lock_guard<std::mutex> lock(target->fdMutex);
        fd = target->fd;
    }
    return detail::SendAll(fd, buffer->GetBuf(), static_cast<size_t>(buffer->BufferSize()));
}

int CvTCPServer::LocalPort() const
{
    return m_shared->port.load();
}
