/*
 * Builds request frames as byte strings and exchanges them with a server on the loopback address
 * over one blocking TCP socket. MakeFrame puts a 20-byte little-endian header before the payload,
 * and ReadFrame takes the same layout apart into a RawFrame. Sending and reading work on the
 * socket in m_fd, so Connect has to succeed first. Login joins both directions: it sends a login
 * frame, reads one reply and returns the session id that later frames carry.
 */
#pragma once
// A tiny client that speaks to the simulator with frames built by hand, byte
// by byte, so that the tests do not share the simulator's own frame code.
#include "WriteAll.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

struct RawFrame {
    uint8_t start = 0;
    uint32_t session = 0;
    uint32_t req = 0;
    uint8_t ch = 0;
    uint8_t sub = 0;
    uint16_t cmd = 0;
    std::string payload;

    // Reads four payload bytes with the lowest first, so 64 00 00 00 gives 100. A payload too
    // short for them gives 0xDEADBEEF, which makes a test's comparison fail instead of reading
    // past the end.
    uint32_t Word(size_t offset) const
    {
        if (offset + 4 > payload.size())
            return 0xDEADBEEF;
        const auto *p = reinterpret_cast<const uint8_t *>(payload.data()) + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Cuts a fixed-size field at its first NUL. A field filled to its last byte has none, and then
    // find returns npos and the whole field is kept. An offset beyond the payload's size makes
    // substr throw.
    std::string Text(size_t offset, size_t size) const
    {
        std::string field = payload.substr(offset, size);
        return field.substr(0, field.find('\0'));
    }
};

inline void PutU32(std::string &out, uint32_t v)
{
    // Shifting gives the same bytes on every host: 1000 is appended as E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

inline std::string U32s(std::initializer_list<uint32_t> words)
{
    std::string out;
    for (uint32_t w : words)
        PutU32(out, w);
    return out;
}

// Header: FF 00 00 00, session, request id, channel, sub-type, u16 command,
// u32 payload length.
inline std::string MakeFrame(uint16_t cmd, uint32_t session, uint32_t req,
                             const std::string &payload, uint8_t ch = 0, uint8_t sub = 0)
{
    // The list form keeps the three zero bytes, where a string literal would end at the first of
    // them.
    std::string f = {char(0xFF), 0, 0, 0};
    PutU32(f, session);
    PutU32(f, req);
    f += char(ch);
    f += char(sub);
    f += char(cmd & 0xFF);
    f += char(cmd >> 8);
    PutU32(f, uint32_t(payload.size()));
    return f + payload;
}

// User name (32 bytes), password digest (32 bytes), u32 1, u32 2.
inline std::string LoginPayload(const std::string &user, const std::string &digest)
{
    // Cutting and then padding makes each field exactly 32 bytes, so the digest starts at 32 and
    // the numbers at 64, 72 bytes in all. A name of 32 or more characters leaves no NUL in its
    // field.
    std::string p = user.substr(0, 32);
    p.resize(32, '\0');
    std::string d = digest.substr(0, 32);
    d.resize(32, '\0');
    return p + d + U32s({1, 2});
}

class RawClient {
public:
    RawClient() = default;
    ~RawClient() { Close(); }
    // A copy would hold the same descriptor, and both destructors would close it.
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool Connect(uint16_t port)
    {
        // Connecting again first gives up the earlier descriptor, which would otherwise leak.
        Close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        // Small frames go out at once instead of being held back to be joined with later ones.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            Close();
            return false;
        }
        return true;
    }

    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Closes with a reset instead of an orderly shutdown.
    void Reset()
    {
        // Linger switched on with a time of zero makes close send a reset. It has to be set before
        // Close, while the descriptor is still open.
        linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        Close();
    }

    bool Send(const std::string &bytes)
    {
        // MSG_NOSIGNAL turns writing to a closed peer into a failed call; without it SIGPIPE would
        // end the test process.
        return wdtest::WriteAll(bytes.data(), bytes.size(), [this](const char *data, size_t size) {
            return ::send(m_fd, data, size, MSG_NOSIGNAL);
        });
    }

    bool ReadFrame(RawFrame &frame, int timeout_ms = 5000)
    {
        // Header and payload share this one deadline, so the payload only gets the time the header
        // left over.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string header;
        if (!ReadExactly(header, 20, deadline))
            return false;
        const auto *h = reinterpret_cast<const uint8_t *>(header.data());
        auto u32 = [&](int o) {
            return uint32_t(h[o]) | uint32_t(h[o + 1]) << 8 | uint32_t(h[o + 2]) << 16 |
                   uint32_t(h[o + 3]) << 24;
        };
        frame.start = h[0];
        frame.session = u32(4);
        frame.req = u32(8);
        frame.ch = h[12];
        frame.sub = h[13];
        frame.cmd = uint16_t(h[14] | h[15] << 8);
        uint32_t length = u32(16);
        // An oversized length fails before any payload is read; the header fields of frame are
        // already filled in by then.
        if (length > 1000000)
            return false;
        return ReadExactly(frame.payload, length, deadline);
    }

    // Reads size bytes as they come, frames or not.
    bool ReadBytes(std::string &out, size_t size, int timeout_ms = 5000)
    {
        return ReadExactly(out, size, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
    }

    // Sends a login and returns the session id of the reply (0 when refused
    // or when no reply came).
    uint32_t Login(const std::string &user, const std::string &digest, RawFrame *reply = nullptr)
    {
        RawFrame r;
        if (!Send(MakeFrame(1000, 0, 0, LoginPayload(user, digest))) || !ReadFrame(r))
            return 0;
        // Filled in before the reply is judged, so a test can also look into a refusal.
        if (reply)
            *reply = r;
        return r.cmd == 1001 && r.Word(8) == 100 ? r.Word(16) : 0;
    }

    // True when the peer closes (or resets) the connection within the time;
    // anything it sends before is read and dropped.
    bool WaitClosed(int timeout_ms = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // Worked out anew each round, so data that arrives does not restart the timeout.
            int left = Left(deadline);
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, left) <= 0)
                return false;
            char buf[4096];
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
            if (n < 0 && errno != EINTR)
                return false;
        }
    }

    // True when nothing has arrived (the connection is open and silent).
    bool Silent()
    {
        char c;
        // Peeking leaves the byte in place for a later ReadFrame. A closed connection gives 0 here
        // and so does not count as silent.
        ssize_t n = ::recv(m_fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    static int Left(std::chrono::steady_clock::time_point deadline)
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
        // Never negative, because poll takes a negative timeout as waiting forever.
        return ms > 0 ? int(ms) : 0;
    }

    bool ReadExactly(std::string &out, size_t size, std::chrono::steady_clock::time_point deadline)
    {
        // After a failure out holds the bytes that did arrive. A size of 0, as for an empty
        // payload, succeeds without touching the socket.
        out.clear();
        while (out.size() < size) {
            pollfd pfd{m_fd, POLLIN, 0};
            int r = ::poll(&pfd, 1, Left(deadline));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            char buf[65536];
            // Asking for no more than is still wanted leaves the start of the next frame in the
            // socket.
            ssize_t n = ::recv(m_fd, buf, std::min(sizeof buf, size - out.size()), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            out.append(buf, size_t(n));
        }
        return true;
    }

    // -1 means not connected, which lets Close be called repeatedly.
    int m_fd = -1;
};
