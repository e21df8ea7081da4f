/*
 * Answers two questions about an IPv4 address: whether it lies in one of the computer's own
 * subnets, and whether something there answers an ICMP echo. The subnet test is plain arithmetic
 * on the address entries it is given. Ping builds one echo request, has cal_chksum compute its
 * checksum, sends it through a PingSocket opened for that call, then reads packets until a
 * matching reply or the deadline. The functions share no state, so each call stands on its own.
 */
#include "DeviceNetProbe.h"

#include "AppClock.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

bool CheckSameNetWork(const QList<QNetworkAddressEntry> &entries, const QString &address)
{
    // Dotted quads only: shorthand such as "10.1" names no device.
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        return false;
    // toIPv4Address gives host byte order, so the parsed address is brought to the same order
    // before the bits are compared.
    const quint32 target = ntohl(parsed.s_addr);
    if (target == 0)
        return false;
    for (const QNetworkAddressEntry &entry : entries) {
        bool maskIsIpv4 = false;
        const quint32 mask = entry.netmask().toIPv4Address(&maskIsIpv4);
        // A zero mask would make every address match, so such an entry is passed over like one
        // without an IPv4 mask.
        if (!maskIsIpv4 || mask == 0)
            continue;
        bool entryIsIpv4 = false;
        const quint32 own = entry.ip().toIPv4Address(&entryIsIpv4);
        if (entryIsIpv4 && ((own ^ target) & mask) == 0)
            return true;
    }
    return false;
}

bool CheckSameNetWork(const QList<QNetworkInterface> &interfaces, const QString &address)
{
    QList<QNetworkAddressEntry> entries;
    for (const QNetworkInterface &interface : interfaces)
        entries += interface.addressEntries();
    return CheckSameNetWork(entries, address);
}

QString GetHostIP()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return QString();
}

unsigned short cal_chksum(unsigned short *buffer, int size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer);
    uint32_t sum = 0;
    int left = size;
    for (; left > 1; left -= 2, bytes += 2) {
        uint16_t word;
        std::memcpy(&word, bytes, sizeof word);
        sum += word;
    }
    if (left == 1)
        sum += *bytes;
    // The carries above 16 bits are added back in, twice because the first fold can carry again:
    // 0x1FFFF becomes 0x10000, then 0x10001, whose low half 0x0001 is inverted to 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<unsigned short>(~sum & 0xFFFF);
}

namespace {

constexpr int kPingWaitMs = 2000;
constexpr size_t kEchoRequestSize = 64;
constexpr size_t kIcmpHeaderSize = 8;
constexpr uint8_t kIcmpEchoReply = 0;
constexpr uint8_t kIcmpEchoRequest = 8;

// Owns one descriptor and closes it on every way out of Ping; it can't be copied, as two owners
// would close the same descriptor twice. When both socket calls fail, fd() is negative.
class PingSocket {
public:
    PingSocket()
    {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            // Unprivileged echo: the kernel owns the identifier and strips the IP header.
            m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = false;
        }
    }
    ~PingSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PingSocket(const PingSocket &) = delete;
    PingSocket &operator=(const PingSocket &) = delete;

    int fd() const { return m_fd; }
    bool raw() const { return m_raw; }

private:
    int m_fd = -1;
    bool m_raw = true;
};

// The ICMP message inside a received packet (the IP header skipped on a raw
// socket); null when the packet is too short for an ICMP header.
const unsigned char *PingIcmpOf(const unsigned char *packet, size_t size, bool raw)
{
    size_t offset = 0;
    if (raw) {
        if (size < 20)
            return nullptr;
        // The low four bits of the first byte give the header length in 32-bit words: 0x45 means 5
        // words, 20 bytes. A header with options is longer.
        offset = size_t(packet[0] & 0x0F) * 4;
        if (offset < 20)
            return nullptr;
    }
    if (offset > size || size - offset < kIcmpHeaderSize)
        return nullptr;
    return packet + offset;
}

} // namespace

PingResult Ping(const char *address)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (!address || ::inet_pton(AF_INET, address, &target.sin_addr) != 1)
        return PingResult::CouldNotProbe;
    PingSocket socket;
    if (socket.fd() < 0)
        return PingResult::CouldNotProbe;
    timeval sendTimeout{kPingWaitMs / 1000, 0};
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout) != 0)
        return PingResult::CouldNotProbe;

    // Zero-filled, so the code, the sequence number and the checksum field are 0 when the sum is
    // taken.
    unsigned char request[kEchoRequestSize] = {};
    request[0] = kIcmpEchoRequest;
    uint16_t identifier = static_cast<uint16_t>(::getpid() & 0xFFFF);
    std::memcpy(request + 4, &identifier, sizeof identifier);
    const int64_t sentMs = CAppClock::MSecs();
    timeval now{static_cast<time_t>(sentMs / 1000), static_cast<suseconds_t>(sentMs % 1000 * 1000)};
    std::memcpy(request + 8, &now, std::min(sizeof now, kEchoRequestSize - 8));
    // Summed once all other fields are in place; a byte changed after this would make the checksum
    // wrong.
    const unsigned short checksum =
        cal_chksum(reinterpret_cast<unsigned short *>(request), int(sizeof request));
    std::memcpy(request + 2, &checksum, sizeof checksum);
    const ssize_t sent = ::sendto(socket.fd(), request, sizeof request, 0,
                                  reinterpret_cast<const sockaddr *>(&target), sizeof target);
    if (sent <= 0)
        return PingResult::CouldNotProbe;
    // A datagram ICMP socket puts its local port in the identifier field in place of ours. The
    // port is known only once the socket is bound, which the send does at the latest, so the query
    // follows sendto. Both values stay in network order.
    if (!socket.raw()) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(socket.fd(), reinterpret_cast<sockaddr *>(&local), &length) != 0)
            return PingResult::CouldNotProbe;
        identifier = local.sin_port;
    }

    // One fixed deadline for the whole loop: packets that are skipped use up the wait instead of
    // restarting it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPingWaitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return PingResult::NoAnswer;
        pollfd waitFor{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, int(left));
        if (ready == 0)
            return PingResult::NoAnswer;
        if (ready < 0) {
            // A signal cut the wait short; the next round polls for whatever time is left.
            if (errno == EINTR)
                continue;
            return PingResult::CouldNotProbe;
        }
        unsigned char packet[4096];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(socket.fd(), packet, sizeof packet, 0,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return PingResult::CouldNotProbe;
        }
        // A raw ICMP socket also receives traffic meant for other programs, so sender, type and
        // identifier must all match. Pinging the computer itself can show our own request here
        // too, dropped by its type 8.
        if (from.sin_addr.s_addr != target.sin_addr.s_addr)
            continue;
        const unsigned char *icmp = PingIcmpOf(packet, size_t(got), socket.raw());
        if (!icmp || icmp[0] != kIcmpEchoReply)
            continue;
        uint16_t answeredId;
        std::memcpy(&answeredId, icmp + 4, sizeof answeredId);
        if (answeredId == identifier)
            return PingResult::Answered;
    }
}
