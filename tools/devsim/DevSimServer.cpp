/*
 * Moves bytes between the network and the simulated devices in one loop. Start has to succeed
 * before Run: it builds the devices and fills m_listeners, and Run then polls those sockets along
 * with the stop descriptor, standard input, the LAN socket and the DDNS sockets. Received bytes go
 * through Receive into the connection's Feed, and what that queues leaves through Flush, at once
 * or when poll reports room. A closed connection stays in m_conns with fd -1 until the pass ends,
 * because poll results are matched to connections by index.
 */
#include "DevSimServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "DdnsServer.h"
#include "LanResponder.h"
#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

// A reader this far behind is not reading at all; keeping more would only
// grow memory.
constexpr size_t kMaxPendingOutput = 16u << 20;
constexpr size_t kReadChunk = 64 * 1024;
// Bounds the accepts on one listener per pass, so a flood of connections cannot starve the rest.
// Those left in the backlog make the next poll return at once.
constexpr int kAcceptBurst = 64;
// How long a listener is left alone after accept ran out of descriptors or memory. The waiting
// connection keeps the socket readable, so without a pause poll would return at once, over and
// over.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Poll time-out while something has to be checked by the clock: idle connections or a paused
// listener.
constexpr int kTickMs = 50;
// A pass this much past its time is traced as held up.
constexpr int kHeldUpMs = 400;
constexpr size_t kMaxDatagram = 65536;
constexpr size_t kMaxControlLine = 4096;

std::string PeerText(const sockaddr_in &addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
}

// Turns pairs of hex digits into bytes, so "0aff" gives the two bytes 0x0A and 0xFF. Empty input
// selects the built-in packet, and a last digit without a partner is left out.
std::string CheckPacket(const std::string &hex)
{
    if (hex.empty())
        return std::string(reinterpret_cast<const char *>(kDefaultP2PCheck), sizeof kDefaultP2PCheck);
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

CDevSimServer::CDevSimServer(const SDevSimConfig &config) : m_config(config) {}

// CloseAll reports each connection still open to its device, so it runs here, while m_devices
// still exists. After Run it finds nothing left to close.
CDevSimServer::~CDevSimServer()
{
    CloseAll();
}

// Moves the calling thread into the configured network namespace. A socket belongs to the
// namespace its thread was in when it was created, so this has to come before the first
// OpenSocket.
bool CDevSimServer::EnterNamespace(std::string &error)
{
    if (m_config.netns.empty())
        return true;
    const std::string path = "/var/run/netns/" + m_config.netns;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
        // The message is built before close, which may overwrite errno.
        error = "cannot enter network namespace " + m_config.netns + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Takes the address in network byte order and the port in host order. With port 0 the kernel picks
// a free port, and boundPort receives the one really in use.
int CDevSimServer::OpenSocket(int type, uint32_t addressNbo, int port, std::string &error, uint16_t *boundPort)
{
    int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // SO_REUSEADDR lets a restarted simulator bind its port again while connections of the
    // previous run are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (type == SOCK_DGRAM)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = addressNbo;
    addr.sin_port = htons(uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) != 0)) {
        error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Read back from the socket rather than copied from the argument, as only the kernel knows
    // what port 0 became.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    if (boundPort)
        *boundPort = ntohs(addr.sin_port);
    return fd;
}

bool CDevSimServer::Listen(CSimDevice *device, uint32_t addressNbo, int port, bool p2p, std::string &error)
{
    uint16_t bound = 0;
    const int fd = OpenSocket(SOCK_STREAM, addressNbo, port, error, &bound);
    if (fd < 0) {
        error = "device " + device->Name() + (p2p ? " (P2P)" : "") + ": " + error;
        return false;
    }
    if (p2p) {
        device->SetP2PPort(bound);
    } else {
        // A device listening on every address names the loopback one as its own.
        const uint32_t own = addressNbo == htonl(INADDR_ANY) ? htonl(INADDR_LOOPBACK) : addressNbo;
        device->SetListenAddress(own, bound);
    }
    SListener listener;
    listener.fd = fd;
    // A plain pointer is enough: the device is owned through a unique_ptr in m_devices, so its
    // address stays the same when that vector grows.
    listener.device = device;
    listener.p2p = p2p;
    m_listeners.push_back(listener);
    return true;
}

bool CDevSimServer::Start(std::string &error)
{
    if (!m_config.traceFile.empty() && !m_trace.Open(m_config.traceFile)) {
        error = "cannot open trace file " + m_config.traceFile + ": " + std::strerror(errno);
        return false;
    }
    // The address is parsed before any device is made, so a bad one fails with nothing to undo but
    // the open trace.
    in_addr bindAddr{};
    if (inet_pton(AF_INET, m_config.bind.c_str(), &bindAddr) != 1) {
        error = "--bind takes an IPv4 address, not '" + m_config.bind + "'";
        return false;
    }
    if (!EnterNamespace(error))
        return false;
    m_p2pCheck = CheckPacket(m_config.p2pCheckHex);
    // One failing device ends the whole start. The steps run left to right and stop at the first
    // failure, so `error` holds that step's message. A negative P2P port means no P2P listener,
    // and negative LAN and DDNS ports switch those services off in the same way.
    for (const SDeviceConfig &dc : m_config.devices) {
        m_devices.push_back(std::make_unique<CSimDevice>(dc, m_trace));
        CSimDevice *device = m_devices.back().get();
        if (!device->Prepare(error) || !Listen(device, bindAddr.s_addr, dc.port, false, error) ||
            (dc.p2pPort >= 0 && !Listen(device, bindAddr.s_addr, dc.p2pPort, true, error))) {
            CloseAll();
            return false;
        }
    }
    if (m_config.lanPort >= 0) {
        // Searches are broadcast: only a socket bound to every address hears them.
        m_lanFd = OpenSocket(SOCK_DGRAM, htonl(INADDR_ANY), m_config.lanPort, error, &m_lanPort);
        if (m_lanFd < 0) {
            error = "LAN responder: " + error;
            CloseAll();
            return false;
        }
    }
    if (m_config.ddnsPort >= 0) {
        m_ddnsFd = OpenSocket(SOCK_STREAM, bindAddr.s_addr, m_config.ddnsPort, error, &m_ddnsPort);
        if (m_ddnsFd < 0) {
            error = "DDNS server: " + error;
            CloseAll();
            return false;
        }
    }
    m_controlOpen = m_config.controlStdin;
    return true;
}

std::vector<std::pair<std::string, uint16_t>> CDevSimServer::Ports() const
{
    std::vector<std::pair<std::string, uint16_t>> out;
    for (const auto &d : m_devices)
        out.emplace_back(d->Name(), d->Port());
    return out;
}

// Devices whose P2P port is 0 are left out, so this list can be shorter than Ports() and has to be
// matched to it by name, not by index.
std::vector<std::pair<std::string, uint16_t>> CDevSimServer::P2PPorts() const
{
    std::vector<std::pair<std::string, uint16_t>> out;
    for (const auto &d : m_devices)
        if (d->P2PPort() != 0)
            out.emplace_back(d->Name(), d->P2PPort());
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
            // Only a shortage of descriptors or memory pauses the listener. Run then polls it for
            // no events until pausedUntil has passed.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                listener.pausedUntil = Clock::now() + kAcceptPause;
            return;  // EAGAIN, or a connection that vanished before accept
        }
        // Small answers go out at once instead of waiting for earlier data to be acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        SConn c;
        c.fd = fd;
        // The connection lives on the heap because m_conns moves its elements as it grows and is
        // compacted, while others, such as CHeldRequests, keep a CSimConnection pointer.
        c.conn = std::make_unique<CSimConnection>(*listener.device,
                                                  listener.device->NextConnectionId());
        if (listener.p2p)
            c.conn->ExpectCheckPacket(m_p2pCheck);
        // The idle time counts from the accept, so a peer that never sends a byte is dropped too.
        c.lastRx = Clock::now();
        listener.device->OnOpen(*c.conn, PeerText(peer) + (listener.p2p ? " p2p=1" : ""));
        m_conns.push_back(std::move(c));
    }
}

// Reads at most one chunk per call, so a busy sender cannot hold up the others; poll reports
// whatever is left in the next pass.
bool CDevSimServer::Receive(SConn &c)
{
    uint8_t buf[kReadChunk];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    // Zero means the peer closed its side, a negative value a real error. Both end the connection
    // without a drop reason.
    if (n <= 0) {
        CloseConnection(c);
        return false;
    }
    c.lastRx = Clock::now();
    c.conn->Feed(buf, size_t(n));
    // Checked before Flush: when Feed has dropped the connection, output still queued for it is
    // not sent.
    if (c.conn->Dropped()) {
        CloseConnection(c);
        return false;
    }
    return Flush(c);
}

// Sends until the queue is empty or the kernel takes no more. True can therefore leave bytes
// pending, and Run then polls the connection for POLLOUT. After false, c.fd is -1.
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
    // Measured after sending, so only what the kernel would not take counts against the 16 MiB.
    if (c.conn->PendingSize() > kMaxPendingOutput) {
        CloseConnection(c, "slow");
        return false;
    }
    return true;
}

void CDevSimServer::CloseConnection(SConn &c, const std::string &dropReason)
{
    // Makes a second close harmless: the descriptor number may already belong to another socket,
    // and OnClose runs once per connection.
    if (c.fd < 0)
        return;
    // The reason is set before OnClose, so that the device finds it on the connection.
    if (!dropReason.empty())
        c.conn->Drop(dropReason);
    ::close(c.fd);
    c.fd = -1;
    c.conn->Device().OnClose(*c.conn);
}

void CDevSimServer::DropRebooted()
{
    for (const auto &device : m_devices) {
        // TakeReboot is asked once per device and pass, and its answer covers every connection of
        // that device.
        if (!device->TakeReboot())
            continue;
        for (SConn &c : m_conns) {
            if (c.fd < 0 || &c.conn->Device() != device.get())
                continue;
            // The answer to the reboot command goes out first.
            if (Flush(c))
                CloseConnection(c, "reboot");
        }
    }
}

void CDevSimServer::DropIdle(Clock::time_point now)
{
    for (SConn &c : m_conns) {
        if (c.fd < 0)
            continue;
        // Zero or less turns the check off for this device. Only received bytes renew lastRx: a
        // peer that merely reads a stream still times out. With 1000 ms and checks at least every
        // 50 ms, a silent connection normally goes about 1000 to 1050 ms after its last byte.
        int timeoutMs = c.conn->Device().Config().idleTimeoutMs;
        if (timeoutMs > 0 && now - c.lastRx > std::chrono::milliseconds(timeoutMs))
            CloseConnection(c, "idle");
    }
}

// Serves failed starts, the end of Run and the destructor. Clearing the lists and setting both
// descriptors to -1 means a repeated call closes nothing twice.
void CDevSimServer::CloseAll()
{
    for (SConn &c : m_conns)
        CloseConnection(c);
    m_conns.clear();
    for (SListener &l : m_listeners)
        ::close(l.fd);
    m_listeners.clear();
    for (SDdnsConn &c : m_ddnsConns)
        ::close(c.fd);
    m_ddnsConns.clear();
    for (int *fd : {&m_lanFd, &m_ddnsFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CDevSimServer::ReceiveLan()
{
    CLanResponder responder(m_devices, m_trace);
    // Empties the socket in one go: it is non-blocking, so recvfrom fails once no datagram is
    // left. An empty datagram gives 0 and is still passed to the responder.
    for (;;) {
        uint8_t datagram[kMaxDatagram];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_lanFd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            return;
        for (const std::string &answer : responder.Answer(datagram, size_t(n), PeerText(from)))
            ::sendto(m_lanFd, answer.data(), answer.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&from), len);
    }
}

void CDevSimServer::AcceptDdns()
{
    for (int i = 0; i < kAcceptBurst; ++i) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(m_ddnsFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        SDdnsConn c;
        c.fd = fd;
        c.peer = PeerText(peer);
        // The new entry lies past the ones polled in this pass, so it is first served in the next.
        m_ddnsConns.push_back(std::move(c));
    }
}

// Carries one DDNS exchange: collect the request, send the reply, close. On false the descriptor
// is closed already and the caller has to erase the entry.
bool CDevSimServer::ServeDdns(SDdnsConn &c, short revents)
{
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ::close(c.fd);
            return false;
        }
        // A request may arrive in pieces, so the text so far is kept in the connection, while the
        // CDdnsServer is made afresh for each piece. Once answered, further input is read but
        // dropped.
        if (n > 0 && !c.answered) {
            c.in.append(buf, size_t(n));
            CDdnsServer server(m_devices, m_trace);
            const CDdnsServer::EResult r = server.Feed(c.in, c.out, c.peer);
            if (r == CDdnsServer::EResult::Bad) {
                m_trace.Event("DDNS", "-", 0, " from=" + c.peer + " bad");
                ::close(c.fd);
                return false;
            }
            c.answered = r == CDdnsServer::EResult::Reply;
        }
    }
    // `sent` remembers how far a partial send got. While it is below the size of `out`, Run polls
    // for POLLOUT and the next call continues from there.
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if (n <= 0) {
            ::close(c.fd);
            return false;
        }
        c.sent += size_t(n);
    }
    if (c.answered && c.sent == c.out.size()) {
        ::close(c.fd);
        return false;
    }
    return true;
}

void CDevSimServer::ReadControl()
{
    char buf[1024];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // End of input or a real error closes the control channel for good, and Run then puts -1
        // in its poll slot.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_controlOpen = false;
        return;
    }
    m_controlInput.append(buf, size_t(n));
    size_t nl;
    // Runs each complete line and keeps the rest for the next read: "a x\nb" runs "a x" and leaves
    // "b" waiting for its newline.
    while ((nl = m_controlInput.find('\n')) != std::string::npos) {
        std::istringstream line(m_controlInput.substr(0, nl));
        m_controlInput.erase(0, nl + 1);
        std::vector<std::string> words;
        std::string word, deviceName;
        line >> deviceName;
        while (line >> word)
            words.push_back(word);
        bool taken = false;
        // The first word picks the device by name and only the words after it are passed on. A
        // name that matches no device leaves `taken` false, so the line is traced as refused.
        for (auto &device : m_devices)
            if (device->Name() == deviceName)
                taken = device->Command(words);
        m_trace.Event("COMMAND", deviceName.empty() ? "-" : deviceName, 0, taken ? " taken" : " refused");
    }
    // An unfinished line past the limit is thrown away, so input without newlines cannot grow the
    // buffer for ever.
    if (m_controlInput.size() > kMaxControlLine)
        m_controlInput.clear();
}

// Ticks every device, even when an earlier one is already due, and returns the shortest wait as a
// poll time-out.
int CDevSimServer::TickDevices()
{
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    for (auto &device : m_devices)
        next = std::min(next, device->Tick(now));
    if (next == Clock::time_point::max())
        return -1;
    // Measured against a fresh clock, as the ticks themselves took time. With 12.4 ms to go the
    // cast gives 12 and the result is 13; 3 ms late gives -3 and so 0.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    // Rounded up: a wake-up before the due time would only poll again.
    return wait.count() < 0 ? 0 : int(wait.count()) + 1;
}

void CDevSimServer::FlushPending()
{
    for (SConn &c : m_conns)
        if (c.fd >= 0 && c.conn->PendingSize() > 0)
            Flush(c);
}

void CDevSimServer::Run(int stopFd)
{
    // Without idle limits there is nothing to check by the clock, and the loop may sleep until a
    // socket or a device needs it.
    bool needTick = false;
    for (const auto &d : m_devices)
        needTick = needTick || d->Config().idleTimeoutMs > 0;
    if (m_controlOpen)
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);

    std::vector<pollfd> fds;
    // How far each pass ran past what it meant to (its work, and a poll
    // that came back after its time-out): a simulator held up on a loaded
    // machine says so in the trace, as its answers and streams come late.
    Clock::time_point passStart = Clock::now();
    Clock::duration allowed{};
    for (;;) {
        {
            const Clock::time_point now = Clock::now();
            // Time spent waiting as planned is not counted. If poll was given 50 ms but came back
            // after 500, and the work took 10, the pass ran 510 - 50 = 460 ms over, which is
            // traced.
            const auto over = std::chrono::duration_cast<std::chrono::milliseconds>(now - passStart - allowed);
            if (over.count() >= kHeldUpMs)
                m_trace.Event("HELDUP", "-", 0, " ms=" + std::to_string(over.count()));
            passStart = now;
            allowed = {};
        }
        // Timed sends first, so that what they queued is written in this pass.
        const int dueMs = TickDevices();
        FlushPending();
        // Refills after the flush: what they add stays pending, so the poll
        // below waits for room and the next pass refills again.
        for (SConn &c : m_conns)
            if (c.fd >= 0 && !c.conn->Dropped() && c.conn->PendingSize() < ISimService::kRefillMark)
                c.conn->Device().Refill(*c.conn);
        const Clock::time_point now = Clock::now();
        // Slots 0 to 3 are fixed, followed by the listeners, the connections and the DDNS
        // connections, in the order of their vectors. poll skips a negative descriptor and reports
        // 0 for it, so an absent source keeps its slot and the later indexes hold.
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({m_controlOpen ? STDIN_FILENO : -1, POLLIN, 0});
        fds.push_back({m_lanFd, POLLIN, 0});
        fds.push_back({m_ddnsFd, POLLIN, 0});
        bool paused = false;
        for (const SListener &l : m_listeners) {
            // A paused listener stays in the list with no events asked for, again to keep the
            // indexes right.
            bool on = l.pausedUntil <= now;
            paused = paused || !on;
            fds.push_back({l.fd, short(on ? POLLIN : 0), 0});
        }
        for (const SConn &c : m_conns) {
            short events = POLLIN;
            if (c.conn->PendingSize() > 0)
                events |= POLLOUT;
            // A device that stops reading hears nothing, not even that the
            // other side closed: its connections are left out of the poll.
            fds.push_back({c.conn->Device().StopsReading() ? -1 : c.fd, events, 0});
        }
        // Remembered because AcceptDdns can add entries before the results are read.
        const size_t polledDdns = m_ddnsConns.size();
        for (const SDdnsConn &c : m_ddnsConns)
            fds.push_back({c.fd, short(POLLIN | (c.sent < c.out.size() ? POLLOUT : 0)), 0});
        // The shorter of the two waits wins: a 50 ms tick with a send due in 20 ms gives 20. With
        // neither, -1 sleeps until a descriptor is ready.
        int timeout = needTick || paused ? kTickMs : -1;
        if (dueMs >= 0 && (timeout < 0 || dueMs < timeout))
            timeout = dueMs;
        const Clock::time_point polled = Clock::now();
        int n = ::poll(fds.data(), fds.size(), timeout);
        // Capped at the time-out, so that a late return from poll counts as held up. An endless
        // wait has no due time and is allowed in full.
        allowed = timeout < 0 ? Clock::now() - polled
                              : std::min<Clock::duration>(Clock::now() - polled, std::chrono::milliseconds(timeout));
        // A signal that interrupts poll does not end the loop.
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents)
            ReadControl();
        if (fds[2].revents)
            ReceiveLan();
        if (fds[3].revents)
            AcceptDdns();

        // Connections accepted in this pass are appended after the ones
        // polled, so the index of fds still matches.
        const size_t polledConns = m_conns.size();
        constexpr size_t kFixed = 4;
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (fds[kFixed + i].revents & POLLIN)
                Accept(m_listeners[i]);
        }
        const size_t base = kFixed + m_listeners.size();
        for (size_t i = 0; i < polledConns; ++i) {
            // This reference is taken after the accepts, since their push_back can move the
            // elements of m_conns.
            SConn &c = m_conns[i];
            short rev = fds[base + i].revents;
            if (c.fd < 0 || rev == 0)
                continue;
            // A device told to stop reading in this pass reads nothing more,
            // though its connection was polled before the command: what came
            // since stays unread from the moment the command is traced as
            // taken.
            if ((rev & (POLLIN | POLLHUP | POLLERR)) && !c.conn->Device().StopsReading()) {
                // Receive has closed the connection when it returns false, so its POLLOUT must not
                // be acted on.
                if (!Receive(c))
                    continue;
            }
            if (rev & POLLOUT)
                Flush(c);
        }
        // Counts the polled connections, not m_conns.size(), which may have grown since.
        const size_t ddnsBase = base + polledConns;
        // Goes backwards, so that an erase only shifts entries already served or never polled, and
        // the index still matches for those to come.
        for (size_t i = polledDdns; i-- > 0;) {
            const short rev = fds[ddnsBase + i].revents;
            if (rev != 0 && !ServeDdns(m_ddnsConns[i], rev))
                m_ddnsConns.erase(m_ddnsConns.begin() + long(i));
        }
        if (needTick)
            DropIdle(Clock::now());
        DropRebooted();
        // Forget closed connections.
        size_t keep = 0;
        // Moves the live connections to the front in their old order: descriptors 7, -1, 9 become
        // 7, 9 with keep = 2. Nothing after this point in the pass uses the poll indexes.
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
