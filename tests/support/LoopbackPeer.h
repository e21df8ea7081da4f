#pragma once
// A raw TCP peer on 127.0.0.1 for transport tests: listens on a free port,
// accepts connections and reads or writes plain bytes, so a test can send a
// short frame, stall or close mid-frame. Blocking calls with time-outs.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (bind(m_listen, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 &&
            listen(m_listen, 16) == 0 &&
            getsockname(m_listen, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
            m_port = ntohs(sa.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseAll();
        if (m_listen >= 0)
            close(m_listen);
    }
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    int Port() const { return m_port; }

    // Stops listening: later connects are refused.
    void StopListening()
    {
        if (m_listen >= 0)
            close(m_listen);
        m_listen = -1;
    }

    // Accepts the next connection; its index, or -1 on time-out.
    int Accept(int timeout_ms = 2000)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            return -1;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return -1;
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_conns.push_back(fd);
        return static_cast<int>(m_conns.size()) - 1;
    }

    bool Write(int conn, const void *data, size_t length)
    {
        const char *p = static_cast<const char *>(data);
        while (length > 0) {
            const ssize_t n = send(m_conns.at(conn), p, length, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Write(int conn, const std::vector<uint8_t> &bytes)
    {
        return Write(conn, bytes.data(), bytes.size());
    }

    // Reads exactly length bytes (empty on time-out or close).
    std::vector<uint8_t> ReadExactly(int conn, size_t length, int timeout_ms = 2000)
    {
        std::vector<uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (out.size() < length) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{m_conns.at(conn), POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                return {};
            uint8_t buf[65536];
            const size_t want = length - out.size() < sizeof buf ? length - out.size() : sizeof buf;
            const ssize_t n = recv(m_conns.at(conn), buf, want, 0);
            if (n <= 0)
                return {};
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    // True when bytes or the peer's close wait to be read, within the time.
    bool WaitReadable(int conn, int timeout_ms)
    {
        pollfd p{m_conns.at(conn), POLLIN, 0};
        return poll(&p, 1, timeout_ms) > 0;
    }

    // Bytes that arrived on the connection and wait unread (-1 on error).
    int Unread(int conn) const
    {
        int bytes = 0;
        return ioctl(m_conns.at(conn), FIONREAD, &bytes) == 0 ? bytes : -1;
    }

    // True once every byte written on the connection is in the other end's
    // socket (its side acknowledged them all), within the time: then a read
    // there finds them.
    bool WaitArrived(int conn, int timeout_ms = 30000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            int waiting = 0;
            if (ioctl(m_conns.at(conn), SIOCOUTQ, &waiting) == 0 && waiting == 0)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // True when the peer closed the connection within the time.
    bool WaitClosed(int conn, int timeout_ms = 2000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{m_conns.at(conn), POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                return false;
            uint8_t buf[4096];
            const ssize_t n = recv(m_conns.at(conn), buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
    }

    void Close(int conn)
    {
        if (m_conns.at(conn) >= 0)
            close(m_conns[conn]);
        m_conns[conn] = -1;
    }
    void CloseAll()
    {
        for (size_t i = 0; i < m_conns.size(); ++i)
            Close(static_cast<int>(i));
    }

private:
    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_conns;
};
