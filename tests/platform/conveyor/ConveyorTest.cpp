#include <conveyor/CvClock.h>
#include <conveyor/CvTCPClient.h>
#include <conveyor/CvTCPServer.h>

#include "SocketIo.h"

#include "LoopbackPeer.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Frames are text lines. The listener takes at most maxTake bytes per onData
// and holds at most 64 unread bytes, so the connection must offer the rest
// again after the lines are delivered.
class LineListener : public ICvListener {
public:
    explicit LineListener(int maxTake = 1 << 30) : m_maxTake(maxTake) {}

    int onData(int, int conn, const char *data, int length, const char *) override
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        std::string &pending = m_pending[conn];
        const int room = static_cast<int>(64 - std::min<size_t>(pending.size(), 64));
        const int take = std::min({length, m_maxTake, room});
        pending.append(data, static_cast<size_t>(take));
        return take;
    }
    int onDealData(int, int conn, char *buffer, int capacity) override
    {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(m_pendingMutex);
            std::string &pending = m_pending[conn];
            const size_t end = pending.find('\n');
            if (end == std::string::npos || static_cast<int>(end) >= capacity)
                return 1;
            std::memcpy(buffer, pending.data(), end);
            line.assign(buffer, end);
            pending.erase(0, end + 1);
        }
        Deliver(conn, line);
        return 0;
    }
    int onSendDataAck(int, int, int) override { return 1; }
    int onConnect(int, int conn, const char *peer, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected.push_back(conn);
        m_peer = peer;
        m_cond.notify_all();
        return 0;
    }
    int onClose(int, int conn) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed.push_back(conn);
        m_cond.notify_all();
        return 1;
    }
    int onDisconnect(int, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_disconnects;
        m_cond.notify_all();
        return 1;
    }
    int onReconnect(int, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_reconnects;
        m_cond.notify_all();
        return 1;
    }

    virtual void Deliver(int conn, const std::string &line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::to_string(conn) + ":" + line);
        m_threads.insert(std::this_thread::get_id());
        m_cond.notify_all();
    }

    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 30000ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, timeout, pred);
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::string> m_lines;
    std::set<std::thread::id> m_threads;
    std::vector<int> m_connected, m_closed;
    std::string m_peer;
    int m_disconnects = 0;
    int m_reconnects = 0;

private:
    int m_maxTake;
    std::mutex m_pendingMutex;
    std::map<int, std::string> m_pending;
};

KQ_LIB::CReferableObj<KQ_LIB::CAutoBuffer> TextBuffer(const std::string &text)
{
    return KQ_LIB::CAutoBuffer::CreateBuffer(static_cast<int>(text.size()), text.data());
}

} // namespace

TEST(CvTCPClient, DeliversInOrderOnOneThreadWhateverTheListenerTakesAtOnce)
{
    LoopbackPeer peer;
    LineListener listener(7);
    CvTCPClient client(&listener, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
    EXPECT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 2) << "already connected";
    const int conn = peer.Accept(30000);
    ASSERT_GE(conn, 0);

    std::string expected;
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(std::string(static_cast<size_t>(i % 50), 'a' + i % 26) + std::to_string(i));
    for (const auto &line : lines)
        expected += line + "\n";
    // Odd-sized writes so lines straddle reads.
    for (size_t at = 0; at < expected.size(); at += 333)
        ASSERT_TRUE(peer.Write(conn, expected.data() + at, std::min<size_t>(333, expected.size() - at)));

    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_lines.size() == lines.size(); }));
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(listener.m_lines[i], "0:" + lines[i]);
    EXPECT_EQ(listener.m_threads.size(), 1u);
    EXPECT_EQ(listener.m_threads.count(std::this_thread::get_id()), 0u);
}

TEST(CvTCPClient, ConcurrentSendsArriveWholeAndReturnTheirLength)
{
    LoopbackPeer peer;
    LineListener listener;
    CvTCPClient client(&listener, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
    const int conn = peer.Accept(30000);

    constexpr int kThreads = 4, kFrames = 200, kSize = 3000;
    std::vector<std::thread> senders;
    std::atomic<int> badResults{0};
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            const std::string frame(kSize, static_cast<char>('A' + t));
            for (int i = 0; i < kFrames; ++i)
                if (client.Send(0, TextBuffer(frame)) != kSize)
                    ++badResults;
        });
    const auto bytes = peer.ReadExactly(conn, size_t{kThreads} * kFrames * kSize, 60000);
    for (auto &s : senders)
        s.join();
    EXPECT_EQ(badResults.load(), 0);
    ASSERT_EQ(bytes.size(), size_t{kThreads} * kFrames * kSize);
    for (size_t at = 0; at < bytes.size(); at += kSize)
        ASSERT_TRUE(std::all_of(bytes.begin() + at, bytes.begin() + at + kSize,
                                [&](uint8_t b) { return b == bytes[at]; }))
            << "frame at " << at << " was interleaved";
}

TEST(CvTCPClient, ReportsOneDisconnectWhenThePeerGoesAndNoneOnClose)
{
    LoopbackPeer peer;
    LineListener listener;
    {
        CvTCPClient client(&listener, 0);
        ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
        peer.Accept(30000);
        peer.CloseAll();
        ASSERT_TRUE(listener.WaitFor([&] { return listener.m_disconnects > 0; }));
        EXPECT_FALSE(client.IsConnected());
        EXPECT_EQ(client.Send(0, TextBuffer("x\n")), -1);
        EXPECT_EQ(client.Heartbeat(), 0);
        std::this_thread::sleep_for(50ms);
        client.Close();
    }
    EXPECT_EQ(listener.m_disconnects, 1);

    LineListener quiet;
    CvTCPClient client(&quiet, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
    const int conn = peer.Accept(30000);
    client.Close();
    EXPECT_TRUE(peer.WaitClosed(conn, 30000));
    EXPECT_EQ(quiet.m_disconnects, 0);
}

TEST(CvTCPClient, RefusedPortAndBadAddressFail)
{
    LoopbackPeer peer;
    const int port = peer.Port();
    peer.StopListening();
    LineListener listener;
    CvTCPClient client(&listener, 0);
    EXPECT_LT(client.Connect("127.0.0.1", port, 1000), 0);
    EXPECT_LT(client.Connect("not an address", port, 1000), 0);
    EXPECT_LT(client.Connect("127.0.0.1", 0, 1000), 0);
    EXPECT_FALSE(client.IsConnected());
}

namespace {
// Sleeps in its delivery of the line "slow", on the connection's thread.
class SlowListener : public LineListener {
public:
    void Deliver(int conn, const std::string &line) override
    {
        LineListener::Deliver(conn, line);
        if (line != "slow")
            return;
        {
            std::lock_guard<std::mutex> lock(m_slowMutex);
            m_inSlow = true;
            m_slowCond.notify_all();
        }
        // The delivery sleeps while the close runs.
        std::this_thread::sleep_for(300ms);
        std::lock_guard<std::mutex> lock(m_slowMutex);
        m_slowLeft = true;
    }
    bool WaitInSlow()
    {
        std::unique_lock<std::mutex> lock(m_slowMutex);
        return m_slowCond.wait_for(lock, 30s, [this] { return m_inSlow; });
    }
    bool SlowLeft()
    {
        std::lock_guard<std::mutex> lock(m_slowMutex);
        return m_slowLeft;
    }

private:
    std::mutex m_slowMutex;
    std::condition_variable m_slowCond;
    bool m_inSlow = false, m_slowLeft = false;
};
} // namespace

TEST(CvTCPClient, CloseReturnsOnlyOnceADeliveryInProgressHasLeft)
{
    LoopbackPeer peer;
    SlowListener listener;
    CvTCPClient client(&listener, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 5000), 0);
    const int conn = peer.Accept(30000);
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(peer.Write(conn, "slow\nlate\n", 10));
    ASSERT_TRUE(listener.WaitInSlow());
    client.Close();
    EXPECT_TRUE(listener.SlowLeft()) << "a delivery ran on after Close returned";
    std::lock_guard<std::mutex> lock(listener.m_mutex);
    EXPECT_EQ(listener.m_lines, std::vector<std::string>{"0:slow"}) << "nothing is delivered after Close";
}

TEST(CvTCPClient, HeartbeatNeverWaitsForAPeerThatStopsReading)
{
    LoopbackPeer peer; // accepts, and never reads
    LineListener listener;
    CvTCPClient client(&listener, 0);
    // Sends may wait far longer than the test: only the peer's going ends one.
    ASSERT_EQ(client.SetSendTimeout(3600 * 1000), 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 5000), 0);
    const int conn = peer.Accept(30000);
    ASSERT_GE(conn, 0);
    const unsigned char packet[] = {'k', 'a', '\n'};
    client.SetKeepLifePacket(packet, 3, 20);

    // A frame far larger than both socket buffers: its send stays under way.
    std::atomic<bool> sendEnded{false};
    std::atomic<int> sendResult{0};
    std::thread sender([&] {
        sendResult = client.Send(0, KQ_LIB::CAutoBuffer::CreateBuffer(64 << 20, nullptr));
        sendEnded = true;
    });
    const bool sending = WaitUntil([&] { return peer.Unread(conn) > 0; });
    const int heartbeat = sending ? client.Heartbeat() : -2;
    const bool sendEndedFirst = sendEnded.load();
    peer.Close(conn); // ends the send
    sender.join();

    ASSERT_TRUE(sending);
    EXPECT_EQ(heartbeat, 0) << "no keep-alive into a connection with a send under way";
    EXPECT_FALSE(sendEndedFirst) << "the heartbeat waited for the stalled send";
    EXPECT_EQ(sendResult.load(), -1);
}

TEST(CvTCPClient, HeartbeatSendsTheKeepAlivePacket)
{
    LoopbackPeer peer;
    LineListener listener;
    CvTCPClient client(&listener, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
    const int conn = peer.Accept(30000);
    EXPECT_EQ(client.Heartbeat(), 0) << "nothing to send yet";
    const unsigned char packet[] = {'k', 'a', '\n'};
    client.SetKeepLifePacket(packet, 3, 20);
    client.SetIsDetectDisconn(1);
    EXPECT_EQ(client.Heartbeat(), 1);
    EXPECT_EQ(client.Heartbeat(), 1);
    const auto bytes = peer.ReadExactly(conn, 6, 30000);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ka\nka\n");
}

namespace {
// Closes and deletes its own client from inside a delivery.
class SelfClosingListener : public LineListener {
public:
    void Deliver(int conn, const std::string &line) override
    {
        LineListener::Deliver(conn, line);
        if (line == "bye") {
            delete m_client;
            m_client = nullptr;
        }
    }
    CvTCPClient *m_client = nullptr;
};
} // namespace

TEST(CvTCPClient, CanBeDeletedFromItsOwnDelivery)
{
    LoopbackPeer peer;
    SelfClosingListener listener;
    listener.m_client = new CvTCPClient(&listener, 0);
    ASSERT_EQ(listener.m_client->Connect("127.0.0.1", peer.Port(), 1000), 0);
    const int conn = peer.Accept(30000);
    ASSERT_TRUE(peer.Write(conn, "hello\nbye\nlost\n", 15));
    EXPECT_TRUE(peer.WaitClosed(conn, 30000));
    ICvObject::Cleanup(); // joins the connection's thread
    EXPECT_EQ(listener.m_lines, (std::vector<std::string>{"0:hello", "0:bye"}));
    EXPECT_EQ(listener.m_disconnects, 0);
}

TEST(CvTCPClient, ReconnectsByItselfWhenAsked)
{
    LoopbackPeer peer;
    LineListener listener;
    CvTCPClient client(&listener, 0);
    client.SetIsReconnect(1);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 1000), 0);
    peer.Close(peer.Accept(30000));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_disconnects == 1; }));
    const int second = peer.Accept(30000);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_reconnects == 1; }));
    EXPECT_EQ(client.Send(0, TextBuffer("again\n")), 6);
    EXPECT_EQ(peer.ReadExactly(second, 6, 30000).size(), 6u);
    ASSERT_TRUE(peer.Write(second, "back\n", 5));
    ASSERT_TRUE(listener.WaitFor([&] { return !listener.m_lines.empty(); }));
    EXPECT_EQ(listener.m_lines[0], "0:back");
}

namespace {
int ConnectRaw(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

TEST(CvTCPServer, KeepsConnectionsApartAndReportsTheirEnd)
{
    LineListener listener;
    CvTCPServer server(&listener, 0);
    ASSERT_EQ(server.Listen("127.0.0.1", 0), 0);
    ASSERT_GT(server.LocalPort(), 0);

    const int a = ConnectRaw(server.LocalPort());
    const int b = ConnectRaw(server.LocalPort());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_connected.size() == 2; }));
    EXPECT_EQ(listener.m_peer, "127.0.0.1");
    ASSERT_EQ(send(a, "from a\n", 7, 0), 7);
    ASSERT_EQ(send(b, "from b\n", 7, 0), 7);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_lines.size() == 2; }));
    std::set<std::string> got(listener.m_lines.begin(), listener.m_lines.end());
    const std::string idA = std::to_string(listener.m_connected[0]);
    const std::string idB = std::to_string(listener.m_connected[1]);
    EXPECT_TRUE(got.count(idA + ":from a") + got.count(idB + ":from a") == 1);
    EXPECT_NE(idA, idB);

    // Send to one connection only.
    for (int id : listener.m_connected)
        EXPECT_EQ(server.Send(id, 0, TextBuffer("hi\n")), 3);
    char buf[8] = {};
    EXPECT_EQ(recv(a, buf, sizeof buf, 0), 3);
    EXPECT_EQ(server.Send(999, 0, TextBuffer("x")), -1);

    close(a);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_closed.size() == 1; }));
    server.Heartbeat();
    server.Close();
    EXPECT_EQ(listener.m_closed.size(), 2u) << "Close reports the connection still open";
    EXPECT_EQ(server.LocalPort(), 0);
    close(b);
}

namespace {
// Deletes its own client from inside a delivery once its partner is about to
// do the same.
class PairedSelfClosingListener : public LineListener {
public:
    void Deliver(int conn, const std::string &line) override
    {
        LineListener::Deliver(conn, line);
        if (line != "bye")
            return;
        // Both threads leave the gate within microseconds of each other.
        m_arrived->fetch_add(1);
        while (m_arrived->load() < 2)
            std::this_thread::yield();
        delete m_client;
        m_client = nullptr;
    }
    CvTCPClient *m_client = nullptr;
    std::atomic<int> *m_arrived = nullptr;
};

int ThreadCount()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}
} // namespace

TEST(CvTCPClient, TwoConnectionsMayCloseThemselvesAtOnce)
{
    LoopbackPeer peer;
    // A runtime helper thread that starts with the first thread (ThreadSanitizer's)
    // starts now, before the count.
    std::thread([] {}).join();
    const int threadsBefore = ThreadCount();
    for (int round = 0; round < 40; ++round) {
        std::atomic<int> arrived{0};
        PairedSelfClosingListener listeners[2];
        int conns[2];
        for (int i = 0; i < 2; ++i) {
            listeners[i].m_arrived = &arrived;
            listeners[i].m_client = new CvTCPClient(&listeners[i], 0);
            ASSERT_EQ(listeners[i].m_client->Connect("127.0.0.1", peer.Port(), 1000), 0);
            conns[i] = peer.Accept(30000);
            ASSERT_GE(conns[i], 0);
        }
        for (int conn : conns)
            ASSERT_TRUE(peer.Write(conn, "bye\n", 4));
        for (int conn : conns)
            ASSERT_TRUE(peer.WaitClosed(conn, 30000)) << "round " << round;
        ICvObject::Cleanup();
        for (int conn : conns)
            peer.Close(conn);
    }
    // Threads that wait for each other would stay behind.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST(SendProgress, MeasuresHowLongWrittenBytesWaitWithoutLeaving)
{
    // (bytes ever written, bytes still in the socket, now) -> stalled for
    struct Step {
        uint64_t written, waiting;
        int64_t now;
        int stalled;
    } steps[] = {
        {0, 0, 0, 0},
        {100, 0, 10, 0},        // all gone
        {1000, 900, 20, 0},     // waiting starts
        {1000, 900, 70, 50},    // nothing left since
        {2000, 1900, 100, 80},  // more written, none of it gone
        {2000, 1800, 120, 0},   // some left: progress
        {2000, 1800, 200, 80},
        {2000, 0, 210, 0},      // drained
        {3000, 500, 220, 0},
        {3000, 500, 400, 180},
    };
    detail::SendProgress progress;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(progress.Update(s.written, s.waiting, s.now), s.stalled);
    }
}

namespace {
// Breaks its connection once written bytes have waited breakAfter_ms.
class StallListener : public LineListener {
public:
    explicit StallListener(int breakAfter_ms) : m_breakAfter_ms(breakAfter_ms) {}
    int onCheck(int, int, int sendStalled_ms, int) override
    {
        ++m_checks;
        return sendStalled_ms >= m_breakAfter_ms ? 1 : 0;
    }
    std::atomic<int> m_checks{0};

private:
    int m_breakAfter_ms;
};
} // namespace

TEST(CvTCPClient, TheCheckBreaksAConnectionWhoseBytesCannotLeave)
{
    LoopbackPeer peer; // accepts, and never reads
    StallListener listener(100);
    CvTCPClient client(&listener, 0);
    ASSERT_EQ(client.SetSendTimeout(3600 * 1000), 0);
    ASSERT_EQ(client.SetCheckPeriod(10), 0);
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 5000), 0);
    const int conn = peer.Accept(30000);
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(WaitUntil([&] { return listener.m_checks.load() >= 3; })) << "no check while idle";
    EXPECT_TRUE(client.IsConnected()) << "an idle connection broke";

    std::atomic<int> sendResult{0};
    {
        ScopedThread sender([&] { sendResult = client.Send(0, KQ_LIB::CAutoBuffer::CreateBuffer(64 << 20, nullptr)); });
        EXPECT_TRUE(listener.WaitFor([&] { return listener.m_disconnects >= 1; })) << "the stalled connection was not broken";
    }
    EXPECT_EQ(sendResult.load(), -1);
    EXPECT_FALSE(client.IsConnected());
}

namespace {

std::atomic<int64_t> g_checkNow{0};
int64_t CheckClock()
{
    return g_checkNow.load();
}

// The connections' clock is the test's, from 0, while it lives.
struct CheckClockInPlace {
    CheckClockInPlace()
    {
        g_checkNow = 0;
        CvSetClockForTest(CheckClock);
    }
    ~CheckClockInPlace() { CvSetClockForTest(nullptr); }
};

// Holds the connection's thread inside the delivery of each line "hold"
// until the test lets it go; answers each line "more" by having the peer
// send another, so the socket is never found empty; notes what each check
// found delivered and how long it was told the thread was held up, and
// returns the verdicts it is given, then 0.
class CheckingListener : public LineListener {
public:
    struct Check {
        int64_t at;
        int heldUp_ms;
        size_t linesDelivered;
    };

    void Deliver(int conn, const std::string &line) override
    {
        if (line == "more") {
            if (m_peer && m_streaming.load())
                m_peer->Write(m_peerConn, "more\n", 5);
            ++m_streamed;
            return;
        }
        LineListener::Deliver(conn, line);
        if (line != "hold")
            return;
        std::unique_lock<std::mutex> lock(m_holdMutex);
        const int mine = ++m_entered;
        m_holdChanged.notify_all();
        m_holdChanged.wait(lock, [&] { return m_released >= mine; });
    }
    int onCheck(int, int, int, int heldUp_ms) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_checks.push_back({CvNowMs(), heldUp_ms, m_lines.size()});
        m_cond.notify_all();
        if (m_verdicts.empty())
            return 0;
        const int verdict = m_verdicts.front();
        m_verdicts.erase(m_verdicts.begin());
        return verdict;
    }

    bool Entered(int holdUp)
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        return m_holdChanged.wait_for(lock, 30000ms, [&] { return m_entered >= holdUp; });
    }
    void Release(int upTo)
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_released = upTo;
        m_holdChanged.notify_all();
    }
    // Moves the clock to `now` and waits for the check that falls due then.
    bool CheckedAt(int64_t now)
    {
        g_checkNow = now;
        return WaitFor([&] { return !m_checks.empty() && m_checks.back().at >= now; });
    }
    std::vector<Check> Checks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_checks;
    }

    std::vector<Check> m_checks; // under m_mutex, as in WaitFor
    std::vector<int> m_verdicts;    // set before the connect
    LoopbackPeer *m_peer = nullptr; // set before the connect
    int m_peerConn = -1;
    std::atomic<bool> m_streaming{true};
    std::atomic<uint64_t> m_streamed{0};

private:
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    int m_entered = 0;
    int m_released = 0;
};

// Lets every hold-up go before the client closes, however the test ends.
struct ReleaseAtEnd {
    CheckingListener &listener;
    ~ReleaseAtEnd() { listener.Release(INT32_MAX); }
};

constexpr int kCheckPeriod_ms = 100;

// A client checked every period on the test's clock, and the peer it
// connects to; every hold-up is let go before the client closes.
struct CheckedConnection {
    CheckClockInPlace clock;
    LoopbackPeer peer;
    CheckingListener listener;
    CvTCPClient client{&listener, 0};
    ReleaseAtEnd releaseAtEnd{listener};

    // The peer's end of the connection, or -1.
    int Connect()
    {
        if (client.SetCheckPeriod(kCheckPeriod_ms) != 0 || client.Connect("127.0.0.1", peer.Port(), 5000) != 0)
            return -1;
        return peer.Accept(30000);
    }
};

} // namespace

// A check is never left out, however late the thread comes to it, and what
// the socket held when it fell due is delivered before it: the check that
// falls due while the thread is held up comes as soon as it is let go, after
// the line that came meanwhile, told how long the thread was held.
TEST(CvTCPClient, ACheckHeldUpComesAsSoonAsTheThreadIsFreeAfterWhatTheSocketHeld)
{
    for (int64_t holdUp_ms : {100, 150, 220, 1000}) {
        SCOPED_TRACE(holdUp_ms);
        CheckedConnection checked;
        LoopbackPeer &peer = checked.peer;
        CheckingListener &listener = checked.listener;
        const int conn = checked.Connect();
        ASSERT_GE(conn, 0);
        // Held from 0, where the last check was.
        ASSERT_TRUE(peer.Write(conn, "hold\n", 5));
        ASSERT_TRUE(listener.Entered(1));
        ASSERT_TRUE(peer.Write(conn, "came\n", 5));
        ASSERT_TRUE(peer.WaitArrived(conn));
        g_checkNow = holdUp_ms;
        listener.Release(1);
        ASSERT_TRUE(listener.WaitFor([&] { return !listener.m_checks.empty(); })) << "no check came";
        const CheckingListener::Check check = listener.Checks().front();
        EXPECT_EQ(check.at, holdUp_ms) << "the check was left out";
        EXPECT_EQ(check.linesDelivered, 2u) << "judged before what the socket held was delivered";
        EXPECT_EQ(check.heldUp_ms, holdUp_ms);
    }
}

// Held up again and again, the thread leaves no check out: each check reads
// first what waits in the socket, the next hold-up among it, so one comes at
// the end of every second hold-up.
TEST(CvTCPClient, HoldUpsInARowLeaveNoCheckOut)
{
    constexpr int kHoldUps = 20;
    constexpr int64_t kHoldUp_ms = kCheckPeriod_ms * 22 / 10;
    CheckedConnection checked;
    LoopbackPeer &peer = checked.peer;
    CheckingListener &listener = checked.listener;
    const int conn = checked.Connect();
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(peer.Write(conn, "hold\n", 5));
    for (int holdUp = 1; holdUp <= kHoldUps; ++holdUp) {
        ASSERT_TRUE(listener.Entered(holdUp)) << "hold-up " << holdUp;
        if (holdUp < kHoldUps) {
            ASSERT_TRUE(peer.Write(conn, "hold\n", 5));
            ASSERT_TRUE(peer.WaitArrived(conn));
        }
        g_checkNow = holdUp * kHoldUp_ms;
        listener.Release(holdUp);
    }
    ASSERT_TRUE(listener.WaitFor([&] {
        return !listener.m_checks.empty() && listener.m_checks.back().at == kHoldUps * kHoldUp_ms;
    })) << "no check at the end of the last hold-up";
    int64_t before = 0;
    for (const CheckingListener::Check &check : listener.Checks()) {
        EXPECT_LE(check.at - before, 2 * kHoldUp_ms) << "a check was left out before " << check.at;
        EXPECT_GT(check.heldUp_ms, 0) << "at " << check.at;
        before = check.at;
    }
}

// A check the listener put off is made as soon as the next one falls due,
// before anything more is read: what the thread reads then cannot hold it
// off again. The one after reads first again.
TEST(CvTCPClient, ACheckPutOffIsMadeAtTheNextPeriodBeforeAnythingMoreIsRead)
{
    CheckedConnection checked;
    LoopbackPeer &peer = checked.peer;
    CheckingListener &listener = checked.listener;
    listener.m_verdicts = {ICvListener::kCheckPutOff};
    const int conn = checked.Connect();
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(peer.Write(conn, "hold\n", 5));
    ASSERT_TRUE(listener.Entered(1));
    ASSERT_TRUE(peer.Write(conn, "first\n", 6));
    ASSERT_TRUE(peer.WaitArrived(conn));
    g_checkNow = 220;
    listener.Release(1);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_checks.size() == 1; }));
    EXPECT_EQ(listener.Checks()[0].linesDelivered, 2u);
    // Held again before the next check falls due, with a line behind.
    ASSERT_TRUE(peer.Write(conn, "hold\n", 5));
    ASSERT_TRUE(listener.Entered(2));
    ASSERT_TRUE(peer.Write(conn, "second\n", 7));
    ASSERT_TRUE(peer.WaitArrived(conn));
    g_checkNow = 440;
    listener.Release(2);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_checks.size() == 2; }));
    EXPECT_EQ(listener.Checks()[1].at, 440);
    EXPECT_EQ(listener.Checks()[1].linesDelivered, 3u) << "the check put off read first";
    ASSERT_TRUE(listener.WaitFor([&] { return listener.m_lines.size() == 4; })) << "the line behind was not read";
    ASSERT_TRUE(listener.CheckedAt(540));
    EXPECT_EQ(listener.Checks().back().linesDelivered, 4u);
    EXPECT_TRUE(checked.client.IsConnected());
}

// A peer that sends without pause, each line read bringing another into the
// socket, cannot keep the checks waiting: a check reads what the socket
// held when it fell due, and no more.
TEST(CvTCPClient, APeerSendingWithoutPauseCannotHoldTheChecksOff)
{
    CheckedConnection checked;
    CheckingListener &listener = checked.listener;
    listener.m_peer = &checked.peer;
    struct StopStreaming {
        CheckingListener &listener;
        ~StopStreaming() { listener.m_streaming = false; }
    } stopStreaming{listener};
    listener.m_peerConn = checked.Connect();
    ASSERT_GE(listener.m_peerConn, 0);
    ASSERT_TRUE(checked.peer.Write(listener.m_peerConn, "more\n", 5));
    ASSERT_TRUE(WaitUntil([&] { return listener.m_streamed.load() > 100; })) << "the stream did not start";
    for (int64_t at = kCheckPeriod_ms; at <= 3 * kCheckPeriod_ms; at += kCheckPeriod_ms)
        ASSERT_TRUE(listener.CheckedAt(at)) << "no check at " << at << " while the peer sends";
    const uint64_t streamed = listener.m_streamed.load();
    EXPECT_TRUE(WaitUntil([&] { return listener.m_streamed.load() > streamed; })) << "the stream stopped";
}
