/*
 * Runs a UDP socket with one receiving thread per open object. Open builds a BroadcastState,
 * starts the thread on it and publishes it last; the thread and each Send hold their own
 * reference. Close takes the state out of the object, wakes the thread through the eventfd, shuts
 * the gate and then joins. The descriptors close when the last reference goes, so none is closed
 * under a poll or a send still using it.
 */
#include <conveyor/CvBroadcast.h>

#include "ConnectionPump.h"
#include "SocketIo.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace detail {

// Larger than any IPv4 UDP payload (65,507 bytes), so a datagram is not cut short.
constexpr size_t kMaxDatagram = 65536;

struct BroadcastState {
    int fd = -1;
    int wake = -1; // an eventfd that ends the I/O thread's wait
    sockaddr_in target{};
    std::atomic<int> port{0};
    std::atomic<bool> stop{false};
    CallGate gate;
    std::mutex sendMutex;

    // Also cleans up after an Open that failed halfway, since each descriptor is -1 until it is
    // opened.
    ~BroadcastState()
    {
        if (fd >= 0)
            close(fd);
        if (wake >= 0)
            close(wake);
    }
};

namespace {

// Takes numeric dotted addresses only; null or empty text gives INADDR_ANY, and host names are not
// resolved.
bool ParseIpv4(const char *text, in_addr &out)
{
    if (!text || !*text) {
        out.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, text, &out) == 1;
}

void RunBroadcast(ICvListener *listener, int object, std::shared_ptr<BroadcastState> state)
{
    std::vector<char> datagram(kMaxDatagram);
    while (!state->stop.load()) {
        // Waits without a time-out, so a quiet socket costs nothing and only the eventfd can end
        // the wait for a close.
        pollfd p[2] = {{state->fd, POLLIN, 0}, {state->wake, POLLIN, 0}};
        const int r = poll(p, 2, -1);
        if (r < 0 && errno != EINTR)
            return;
        if (state->stop.load() || p[1].revents)
            return;
        // A negative result here can only be EINTR, and revents is not to be relied on then.
        if (r <= 0)
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // poll can report a datagram that the kernel then discards, for example for a bad
        // checksum. Without MSG_DONTWAIT the thread would block here, where the eventfd cannot
        // wake it.
        const ssize_t n = recvfrom(state->fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        const std::string peer = std::string(address) + ":" + std::to_string(ntohs(from.sin_port));
        if (!state->gate.Enter())
            return;
        // The returned count is not used: each datagram is offered once, and onDealData is not
        // called. An empty datagram arrives with length 0.
        listener->onData(object, 0, datagram.data(), static_cast<int>(n), peer.c_str());
        state->gate.Leave();
    }
}

} // namespace
} // namespace detail

CvBroadcast::CvBroadcast(ICvListener *listener, int) : m_listener(listener) {}

CvBroadcast::~CvBroadcast()
{
    Close();
}

int CvBroadcast::Open(const char *localAddress, int localPort, const char *targetAddress, int targetPort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state)
        return -1;
    in_addr local{}, target{};
    // A null target is refused here because ParseIpv4 would accept it as INADDR_ANY. Port 0 is
    // allowed only locally, where it asks the kernel for a free port.
    if (!detail::ParseIpv4(localAddress, local) || !targetAddress || !detail::ParseIpv4(targetAddress, target) ||
        localPort < 0 || localPort > 65535 || targetPort <= 0 || targetPort > 65535)
        return -1;
    auto state = std::make_shared<detail::BroadcastState>();
    state->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->fd < 0 || state->wake < 0)
        return -2;
    int one = 1;
    setsockopt(state->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(state->fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr = local;
    bound.sin_port = htons(static_cast<uint16_t>(localPort));
    if (bind(state->fd, reinterpret_cast<sockaddr *>(&bound), sizeof bound) != 0)
        return -2;
    socklen_t len = sizeof bound;
    // Reads the address back, since with localPort 0 the kernel chose the port only during bind.
    getsockname(state->fd, reinterpret_cast<sockaddr *>(&bound), &len);
    state->port.store(ntohs(bound.sin_port));
    state->target.sin_family = AF_INET;
    state->target.sin_addr = target;
    state->target.sin_port = htons(static_cast<uint16_t>(targetPort));
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        // The thread gets copies and its own reference to the state, so it never reads the
        // object's members.
        ICvListener *listener = m_listener;
        const int object = ObjectId();
        m_thread = std::thread([listener, object, state, end] {
            detail::RunBroadcast(listener, object, state);
            end->Mark();
        });
    } catch (...) {
        // m_state is still empty, so Open can be tried again; the local state closes its
        // descriptors as it goes.
        return -2;
    }
    m_threadEnd = std::move(end);
    m_state = std::move(state);
    return 0;
}

int CvBroadcast::Close()
{
    std::shared_ptr<detail::BroadcastState> state;
    std::thread thread;
    KQ_LIB::ThreadEnd end;
    bool ownThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Closed from its own thread: hand the thread over before the close
        // can be seen, so a Cleanup that follows the close finds it.
        ownThread = m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
        if (ownThread)
            KQ_LIB::RetireThread(std::move(m_thread), std::move(m_threadEnd));
        // With the state moved out, a second Close returns at once and a new Open is possible.
        state = std::move(m_state);
        thread = std::move(m_thread);
        end = std::move(m_threadEnd);
    }
    if (!state)
        return 0;
    // Set before the write, so the thread finds stop set when the eventfd wakes it.
    state->stop.store(true);
    const uint64_t one = 1;
    ssize_t ignored = write(state->wake, &one, sizeof one);
    (void)ignored;
    // On its own thread the call in progress is the caller itself, and waiting for it would never
    // end.
    state->gate.Close(!ownThread);
    if (thread.joinable())
        KQ_LIB::JoinWithin(thread, std::move(end), detail::kThreadJoinMs);
    return 0;
}

int CvBroadcast::Send(KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> buffer)
{
    std::shared_ptr<detail::BroadcastState> state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Its own reference lets the send run without m_mutex, so a slow send does not hold up
        // Open or Close.
        state = m_state;
    }
    if (!state || !buffer)
        return -1;
    std::lock_guard<std::mutex> sending(state->sendMutex);
    const ssize_t n = sendto(state->fd, buffer->GetBuf(), static_cast<size_t>(buffer->BufferSize()), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr *>(&state->target), sizeof state->target);
    return n == buffer->BufferSize() ? static_cast<int>(n) : -1;
}

int CvBroadcast::LocalPort() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state ? m_state->port.load() : 0;
}
