/*
 * Opens, tunes and writes TCP sockets and supplies the clock for connections. ConnectTcp and the
 * senders try the socket call first and fall back to poll against a deadline when it cannot finish
 * at once. Those deadlines use SteadyNowMs, while NowMs goes through CvNowMs and follows a clock
 * set by CvSetClockForTest. SendAll and SendAllIfWritable share SendFrom and differ in how the
 * first bytes go out. SendProgress keeps its state between calls without a lock, so calls on one
 * object must not overlap.
 */
#include "SocketIo.h"

#include <conveyor/CvClock.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<int64_t (*)()> g_connectionClock{nullptr};

// The real clock, for the waits on sockets: a test's clock stands still.
int64_t SteadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int64_t CvNowMs()
{
    // Loaded once, so a concurrent reset to null cannot fall between the test and the call.
    if (int64_t (*now)() = g_connectionClock.load())
        return now();
    return SteadyNowMs();
}

void CvSetClockForTest(int64_t (*now)())
{
    g_connectionClock.store(now);
}

namespace detail {

namespace {

bool ResolveIpv4(const char *address, in_addr *out)
{
    if (!address || !*address)
        return false;
    // A dotted address is taken as it is; other text goes to the resolver, and its first IPv4
    // result is used.
    if (inet_pton(AF_INET, address, out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(address, nullptr, &hints, &result) != 0 || !result)
        return false;
    *out = reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

} // namespace

int64_t NowMs()
{
    return CvNowMs();
}

uint64_t UnsentBytes(int fd)
{
    int bytes = 0;
    if (fd < 0 || ioctl(fd, SIOCOUTQ, &bytes) != 0 || bytes < 0)
        return 0;
    return static_cast<uint64_t>(bytes);
}

// Progress means that written minus waiting reaches a new high; writing more does not count. With
// 1000 written and 400 waiting at 5000 ms, 600 have left and the wait starts. At 7000 ms, 1500
// written and 900 waiting still make 600, so the result is 2000; with 800 waiting it would be 700,
// and the wait would start again.
int SendProgress::Update(uint64_t written, uint64_t waiting, int64_t now_ms)
{
    if (waiting == 0) {
        m_since_ms = -1;
        if (written > m_leftMost)
            m_leftMost = written;
        return 0;
    }
    const uint64_t left = written > waiting ? written - waiting : 0;
    if (m_since_ms < 0 || left > m_leftMost) {
        if (left > m_leftMost)
            m_leftMost = left;
        m_since_ms = now_ms;
        return 0;
    }
    const int64_t stalled = now_ms - m_since_ms;
    return stalled > INT32_MAX ? INT32_MAX : static_cast<int>(stalled);
}

void SetNoDelay(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void SetSilenceLimit(int fd, unsigned int silence_s)
{
    // The kernel option takes milliseconds, so 30 s becomes 30000.
    unsigned int ms = silence_s * 1000u;
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms);
}

// On success the caller owns the descriptor; the failure paths after socket() close it. With
// timeout_ms at 0 or below, a connect still in progress gives -3 at once.
int ConnectTcp(const char *address, int port, int timeout_ms, const std::atomic<bool> *stop)
{
    in_addr ip{};
    if (port <= 0 || port > 65535 || !ResolveIpv4(address, &ip))
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    SetNoDelay(fd);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = ip;
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        close(fd);
        return -2;
    }
    // Polled in slices so that a Close() during a reconnect ends the wait.
    const int64_t deadline = SteadyNowMs() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        if (stop && stop->load()) {
            close(fd);
            return -3;
        }
        const int64_t left = deadline - SteadyNowMs();
        if (left <= 0) {
            close(fd);
            return -3;
        }
        pollfd p{fd, POLLOUT, 0};
        // With 250 ms left and no answer the waits are about 100, 100 and 50 ms, and stop is
        // checked before each.
        const int r = poll(&p, 1, static_cast<int>(left < 100 ? left : 100));
        if (r < 0 && errno != EINTR) {
            close(fd);
            return -2;
        }
        if (r > 0)
            break;
    }
    int error = 0;
    socklen_t len = sizeof error;
    // poll reports a failed connect as ready too; SO_ERROR tells it from a completed one.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
        close(fd);
        return -2;
    }
    return fd;
}

namespace {

int SendFrom(int fd, const char *data, size_t length, size_t sent, int timeout_ms)
{
    // One deadline covers the whole write and does not restart as bytes go out.
    const int64_t deadline = SteadyNowMs() + (timeout_ms > 0 ? timeout_ms : 0);
    while (sent < length) {
        const ssize_t n = send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int64_t left = deadline - SteadyNowMs();
            if (left > 0) {
                pollfd p{fd, POLLOUT, 0};
                // A poll that times out also continues, which gives send one last try before the
                // spent deadline ends the loop.
                if (poll(&p, 1, static_cast<int>(left)) >= 0 || errno == EINTR)
                    continue;
            }
        }
        // When nothing was written the stream is still whole, so the socket is left open.
        if (sent > 0)
            shutdown(fd, SHUT_RDWR);
        return -1;
    }
    return static_cast<int>(sent);
}

} // namespace

int SendAll(int fd, const char *data, size_t length, int timeout_ms)
{
    if (fd < 0)
        return -1;
    return SendFrom(fd, data, length, 0, timeout_ms);
}

int SendAllIfWritable(int fd, const char *data, size_t length, int timeout_ms)
{
    if (fd < 0)
        return -1;
    if (length == 0)
        return 0;
    ssize_t n;
    do {
        n = send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    // If the first send took 300 of 1000 bytes, SendFrom goes on at offset 300 and returns 1000.
    return SendFrom(fd, data, length, static_cast<size_t>(n), timeout_ms);
}

// On failure the text is empty and *port keeps the caller's value.
std::string PeerText(int fd, int *port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    char text[INET_ADDRSTRLEN] = {};
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0) {
        inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        if (port)
            *port = ntohs(sa.sin_port);
    }
    return text;
}

} // namespace detail
