#include "DevSimServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

// A reader this far behind is not reading at all; keeping more would only
// grow memory.
constexpr size_t kMaxPendingOutput = 16u << 20;
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kAcceptBurst = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kTickMs = 50;
// Streams add output while a connection has less than this waiting.
constexpr size_t kRefillMark = 256 * 1024;

std::string PeerText(const sockaddr_in &addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace

CDevSimServer::CDevSimServer(const SDevSimConfig &config) : m_config(config) {}

CDevSimServer::~CDevSimServer()
{
    CloseAll();
}

bool CDevSimServer::Start(std::string &error)
{
    if (!m_config.traceFile.empty() && !m_trace.Open(m_config.traceFile)) {
        error = "cannot open trace file " + m_config.traceFile + ": " + std::strerror(errno);
        return false;
    }
    in_addr bindAddr{};
    if (inet_pton(AF_INET, m_config.bind.c_str(), &bindAddr) != 1) {
        error = "--bind takes an IPv4 address, not '" + m_config.bind + "'";
        return false;
    }
    for (const SDeviceConfig &dc : m_config.devices) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::string("socket: ") + std::strerror(errno);
            CloseAll();
            return false;
        }
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr = bindAddr;
        addr.sin_port = htons(dc.port);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(fd, SOMAXCONN) != 0) {
            error = "device " + dc.name + " cannot listen on " + m_config.bind + ":" +
                    std::to_string(dc.port) + ": " + std::strerror(errno);
            ::close(fd);
            CloseAll();
            return false;
        }
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_devices.push_back(std::make_unique<CSimDevice>(dc, m_trace));
        // A device listening on every address names the loopback one as its own.
        uint32_t own = bindAddr.s_addr == htonl(INADDR_ANY) ? htonl(INADDR_LOOPBACK) : bindAddr.s_addr;
        m_devices.back()->SetListenAddress(own, ntohs(addr.sin_port));
        SListener listener;
        listener.fd = fd;
        listener.device = m_devices.back().get();
        m_listeners.push_back(listener);
    }
    return true;
}

std::vector<std::pair<std::string, uint16_t>> CDevSimServer::Ports() const
{
    std::vector<std::pair<std::string, uint16_t>> out;
    for (const auto &d : m_devices)
        out.emplace_back(d->Name(), d->Port());
    return out;
}

void CDevSimServer::Accept(SListener &listener)
{
    for (int i = 0; i < kAcceptBurst; ++i) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr *>(&peer), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                listener.pausedUntil = Clock::now() + kAcceptPause;
            return;  // EAGAIN, or a connection that vanished before accept
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        SConn c;
        c.fd = fd;
        c.conn = std::make_unique<CSimConnection>(*listener.device,
                                                  listener.device->NextConnectionId());
        c.lastRx = Clock::now();
        listener.device->OnOpen(*c.conn, PeerText(peer));
        m_conns.push_back(std::move(c));
    }
}

bool CDevSimServer::Receive(SConn &c)
{
    uint8_t buf[kReadChunk];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (n <= 0) {
        CloseConnection(c);
        return false;
    }
    c.lastRx = Clock::now();
    c.conn->Feed(buf, size_t(n));
    if (c.conn->Dropped()) {
        CloseConnection(c);
        return false;
    }
    return Flush(c);
}

bool CDevSimServer::Flush(SConn &c)
{
    while (c.conn->PendingSize() > 0) {
        size_t size = 0;
        const char *data = c.conn->Pending(size);
        ssize_t n = ::send(c.fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            CloseConnection(c);
            return false;
        }
        c.conn->Consumed(size_t(n));
    }
    if (c.conn->PendingSize() > kMaxPendingOutput) {
        CloseConnection(c, "slow");
        return false;
    }
    return true;
}

void CDevSimServer::CloseConnection(SConn &c, const std::string &dropReason)
{
    if (c.fd < 0)
        return;
    if (!dropReason.empty())
        c.conn->Drop(dropReason);
    ::close(c.fd);
    c.fd = -1;
    c.conn->Device().OnClose(*c.conn);
}

void CDevSimServer::DropIdle(Clock::time_point now)
{
    for (SConn &c : m_conns) {
        if (c.fd < 0)
            continue;
        int timeoutMs = c.conn->Device().Config().idleTimeoutMs;
        if (timeoutMs > 0 && now - c.lastRx > std::chrono::milliseconds(timeoutMs))
            CloseConnection(c, "idle");
    }
}

void CDevSimServer::CloseAll()
{
    for (SConn &c : m_conns)
        CloseConnection(c);
    m_conns.clear();
    for (SListener &l : m_listeners)
        ::close(l.fd);
    m_listeners.clear();
}

void CDevSimServer::Run(int stopFd)
{
    bool needTick = false;
    for (const auto &d : m_devices)
        needTick = needTick || d->Config().idleTimeoutMs > 0;

    std::vector<pollfd> fds;
    for (;;) {
        for (SConn &c : m_conns)
            if (c.fd >= 0 && !c.conn->Dropped() && c.conn->PendingSize() < kRefillMark)
                c.conn->Device().Refill(*c.conn);
        const Clock::time_point now = Clock::now();
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        bool paused = false;
        for (const SListener &l : m_listeners) {
            bool on = l.pausedUntil <= now;
            paused = paused || !on;
            fds.push_back({l.fd, short(on ? POLLIN : 0), 0});
        }
        for (const SConn &c : m_conns) {
            short events = POLLIN;
            if (c.conn->PendingSize() > 0)
                events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        int timeout = needTick || paused ? kTickMs : -1;
        int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;

        // Connections accepted in this pass are appended after the ones
        // polled, so the index of fds still matches.
        const size_t polledConns = m_conns.size();
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (fds[1 + i].revents & POLLIN)
                Accept(m_listeners[i]);
        }
        const size_t base = 1 + m_listeners.size();
        for (size_t i = 0; i < polledConns; ++i) {
            SConn &c = m_conns[i];
            short rev = fds[base + i].revents;
            if (c.fd < 0 || rev == 0)
                continue;
            if (rev & (POLLIN | POLLHUP | POLLERR)) {
                if (!Receive(c))
                    continue;
            }
            if (rev & POLLOUT)
                Flush(c);
        }
        if (needTick)
            DropIdle(Clock::now());
        // Forget closed connections.
        size_t keep = 0;
        for (size_t i = 0; i < m_conns.size(); ++i) {
            if (m_conns[i].fd >= 0) {
                if (keep != i)
                    m_conns[keep] = std::move(m_conns[i]);
                ++keep;
            }
        }
        m_conns.resize(keep);
    }
    CloseAll();
}

}  // namespace devsim
