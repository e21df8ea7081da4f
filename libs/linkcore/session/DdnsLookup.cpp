/*
 * Asks a DDNS server for device entries over a non-blocking TCP socket: connect, send the request,
 * read a fixed head that tells the text's length, then read the text and parse it into the
 * caller's array. One deadline is set before the connect and handed to each step, so a slow step
 * leaves less time for the later ones. Waiting is done in poll, entered when a socket call can't
 * go on.
 */
#include "session/DdnsLookup.h"

#include "protocol/DdnsMessage.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit. Part milliseconds are cut off:
// 0.7 ms left gives 0, and poll then only checks without waiting.
int LeftMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

class CSocket {
public:
    ~CSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

bool Connect(CSocket &socket, const NET_SearchMode &mode, Clock::time_point deadline)
{
    // strnlen keeps the copy inside the field when its text fills it without a terminator.
    const std::string server(mode.server, strnlen(mode.server, sizeof mode.server));
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (server.empty() || mode.port == 0 || getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    sockaddr_in address = *reinterpret_cast<sockaddr_in *>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(mode.port);
    socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket.fd < 0)
        return false;
    if (::connect(socket.fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{socket.fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // A socket also turns writable when the connect has failed, so SO_ERROR is read to tell the
    // two apart.
    return ::poll(&p, 1, LeftMs(deadline)) == 1 &&
           ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SendAll(int fd, const std::vector<uint8_t> &bytes, Clock::time_point deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL a peer that has closed gives an error here instead of a SIGPIPE, which
        // would by default end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, LeftMs(deadline)) <= 0)
            return false;
    }
    return true;
}

enum class ReadResult { kWhole, kClosed, kTimeout, kFailed };

// Reads until size bytes are in, the peer closes, or the deadline passes.
ReadResult ReadUpTo(int fd, uint8_t *out, size_t size, size_t &received, Clock::time_point deadline)
{
    // received counts from the start of out and carries over between calls, so the second call,
    // with a larger size, goes on where the head ended.
    while (received < size) {
        const ssize_t n = ::recv(fd, out + received, size - received, 0);
        if (n > 0) {
            received += static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            return ReadResult::kClosed;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return ReadResult::kFailed;
        pollfd p{fd, POLLIN, 0};
        // A poll that fails while time is left counts as a failure, not as a timeout.
        if (::poll(&p, 1, LeftMs(deadline)) <= 0)
            return LeftMs(deadline) == 0 ? ReadResult::kTimeout : ReadResult::kFailed;
    }
    return ReadResult::kWhole;
}

} // namespace

int DdnsLookup(const NET_SearchMode &mode, NET_DDNS_INFO *entries, int capacity, int *count, int total_ms)
{
    if (!entries || !count || capacity < 0 || *count < 0)
        return NET_SDK_ERR_INVALID_ARG;
    const std::vector<uint8_t> request = BuildDdnsRequest(mode.byUser != 0, mode.key, sizeof mode.key);
    if (request.empty())
        return NET_SDK_ERR_INVALID_ARG;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total_ms);
    CSocket socket;
    if (!Connect(socket, mode, deadline) || !SendAll(socket.fd, request, deadline))
        return NET_SDK_ERR_CONNECT;

    // The reply goes into one bounded buffer with room for a terminator.
    std::vector<uint8_t> reply(kDdnsReplyLimit + 1, 0);
    size_t received = 0;
    const ReadResult head = ReadUpTo(socket.fd, reply.data(), kDdnsHead, received, deadline);
    if (head == ReadResult::kTimeout)
        return NET_SDK_ERR_TIMEOUT;
    uint32_t textLength = 0;
    // The length comes from the peer, so it is held against the buffer's limit before it becomes a
    // read size. Comparing with the limit less the head avoids adding to a length that may be
    // huge.
    if (head != ReadResult::kWhole || !ReadDdnsReplyHead(reply.data(), textLength) ||
        textLength > kDdnsReplyLimit - kDdnsHead)
        return NET_SDK_ERR_NO_RESULT;
    const ReadResult text = ReadUpTo(socket.fd, reply.data(), kDdnsHead + textLength, received, deadline);
    int result = 0;
    if (text == ReadResult::kTimeout) {
        result = NET_SDK_ERR_TIMEOUT;
    } else if (text == ReadResult::kFailed) {
        result = NET_SDK_ERR_NO_RESULT;
    } else {
        // A reply cut short is read as far as it came.
        ParseDdnsDevices(reinterpret_cast<const char *>(reply.data() + kDdnsHead), received - kDdnsHead, entries,
                         capacity, *count);
    }
    // explicit_bzero, because a plain memset of memory about to be freed may be optimized away.
    explicit_bzero(reply.data(), reply.size());
    return result;
}
