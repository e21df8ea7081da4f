/*
 * Runs CvBroadcast against real UDP sockets on loopback, with a plain socket as the other end.
 * Datagrams sent to the port that LocalPort() reports reach DatagramListener::onData on a thread
 * other than the test's, so the tests poll with WaitUntil before they check what was recorded.
 * They cover whole delivery in both directions, closing from outside and from inside a delivery,
 * and the addresses Open refuses. In each test the listener is declared before the socket, so it
 * outlives it.
 */
#include <conveyor/CvBroadcast.h>

#include "TestThreads.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

class DatagramListener : public ICvListener {
public:
    int onData(int, int, const char *data, int length, const char *peer) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The explicit length keeps an empty datagram as an empty entry, so it still counts.
            datagrams.emplace_back(data, static_cast<size_t>(length));
            peers.emplace_back(peer);
        }
        // Runs after the lock is released and the datagram is recorded, so the delivery that
        // closes the socket is itself counted.
        if (closeFromInside)
            closeFromInside->Close();
        if (slow) {
            inSlow = true;
            std::this_thread::sleep_for(200ms);
            slowLeft = true;
        }
        return length;
    }
    int onDealData(int, int, char *, int) override { return 1; }
    int onSendDataAck(int, int, int) override { return 1; }
    int onConnect(int, int, const char *, int) override { return 1; }
    int onClose(int, int) override { return 1; }
    int onDisconnect(int, int) override { return 1; }
    int onReconnect(int, int) override { return 1; }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return datagrams.size();
    }

    std::mutex mutex;
    std::vector<std::string> datagrams, peers;
    // Read in onData without the lock, so set it, like slow, before any datagram is sent.
    CvBroadcast *closeFromInside = nullptr;
    bool slow = false;
    std::atomic<bool> inSlow{false}, slowLeft{false};
};

// A plain UDP socket on 127.0.0.1.
struct Peer {
    Peer()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left 0, so bind picks a free one and getsockname reads it back.
        socklen_t len = sizeof sa;
        ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~Peer() { ::close(fd); }
    void SendTo(int toPort, const std::string &text) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    std::string Receive() const
    {
        char buffer[2048];
        // Blocks until a datagram arrives; an error and an empty datagram both come back as an
        // empty string.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    int fd;
    int port;
};

KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> Buffer(const std::string &text)
{
    return KQ_LIB::CAutoBuffer::CreateBuffer(static_cast<int>(text.size()), text.data());
}

} // namespace

TEST(CvBroadcast, SendsToItsTargetAndDeliversEveryDatagramWhole)
{
    Peer peer;
    DatagramListener listener;
    CvBroadcast socket(&listener, 0);
    ASSERT_EQ(socket.Open("127.0.0.1", 0, "127.0.0.1", peer.port), 0);
    ASSERT_NE(socket.LocalPort(), 0);
    EXPECT_EQ(socket.Open("127.0.0.1", 0, "127.0.0.1", peer.port), -1) << "open already";
    EXPECT_EQ(socket.Send(Buffer("search")), 6);
    EXPECT_EQ(peer.Receive(), "search");
    peer.SendTo(socket.LocalPort(), "one");
    peer.SendTo(socket.LocalPort(), std::string(1400, 'x'));
    peer.SendTo(socket.LocalPort(), "");
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() >= 3; }));
    socket.Close();
    // Taken only after Close: held across it, a delivery waiting for this mutex in onData could
    // never finish, and Close waits for deliveries.
    std::lock_guard<std::mutex> lock(listener.mutex);
    EXPECT_EQ(listener.datagrams, (std::vector<std::string>{"one", std::string(1400, 'x'), ""}));
    EXPECT_EQ(listener.peers[0], "127.0.0.1:" + std::to_string(peer.port));
    EXPECT_EQ(socket.Send(Buffer("late")), -1) << "closed";
}

TEST(CvBroadcast, CloseWaitsForADeliveryOrEndsWithTheOneItIsCalledFrom)
{
    Peer peer;
    {
        DatagramListener listener;
        listener.slow = true;
        CvBroadcast socket(&listener, 0);
        ASSERT_EQ(socket.Open(nullptr, 0, "127.0.0.1", peer.port), 0);
        peer.SendTo(socket.LocalPort(), "slow");
        // Close must start while onData sleeps its 200 ms; slowLeft is then true afterwards only
        // if Close waited for the delivery to end.
        ASSERT_TRUE(WaitUntil([&] { return listener.inSlow.load(); }));
        socket.Close();
        EXPECT_TRUE(listener.slowLeft.load()) << "a delivery ran on after Close returned";
    }
    DatagramListener listener;
    CvBroadcast socket(&listener, 0);
    listener.closeFromInside = &socket;
    ASSERT_EQ(socket.Open("127.0.0.1", 0, "127.0.0.1", peer.port), 0);
    peer.SendTo(socket.LocalPort(), "first");
    peer.SendTo(socket.LocalPort(), "second");
    // The port drops to 0 once the delivery of "first" has closed the socket on its own thread.
    ASSERT_TRUE(WaitUntil([&] { return socket.LocalPort() == 0; }));
    ICvObject::Cleanup(); // joins the thread that closed its own socket
    // Two datagrams were sent, but "second" must not be delivered after the close made during
    // "first".
    EXPECT_EQ(listener.Count(), 1u);
}

TEST(CvBroadcast, RefusesAddressesThatAreNotIpv4)
{
    DatagramListener listener;
    CvBroadcast socket(&listener, 0);
    EXPECT_LT(socket.Open("localhost", 0, "127.0.0.1", 9), 0);
    EXPECT_LT(socket.Open("127.0.0.1", 0, nullptr, 9), 0);
    EXPECT_LT(socket.Open("127.0.0.1", 0, "127.0.0.1", 0), 0);
    // 70000 is above 65535; cut to 16 bits it would pass as port 4464, so the range has to be
    // checked before any narrowing.
    EXPECT_LT(socket.Open("127.0.0.1", 70000, "127.0.0.1", 9), 0);
}
