// The manager against the device simulator and a device that stops reading:
// a callback never runs after the call that stops it has returned, a stop
// from inside a callback returns, one device that takes no data holds up no
// other device's keep-alives, and a frozen simulator is dropped.

#include "protocol/ByteOrder.h"
#include "session/DvrDevice.h"
#include "session/Manager.h"
#include "transport/TcpCliSocket.h"

#include "DevSimProcess.h"
#include "LoopbackPeer.h"
#include "RawDevice.h"
#include "TestFrames.h"
#include "TestThreads.h"

#include <mortar/ThreadReaper.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Threads of the manager get this long to end once no callback runs on them;
// the slow callbacks below outlast it.
constexpr unsigned long kThreadBound_ms = 200;
constexpr auto kSlowCallback = 600ms;

// What a callback does and what the test sees of it.
struct Probe {
    CManager *manager = nullptr;
    long handle = 0;
    enum Action { Sleep, Logout, Cleanup, CleanupAndInit } action = Sleep;

    std::mutex mutex;
    std::condition_variable cond;
    int entered = 0, left = 0;
    int actionResult = 0;

    void Run()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++entered;
            cond.notify_all();
        }
        int result = 0;
        switch (action) {
        case Sleep:
            std::this_thread::sleep_for(kSlowCallback);
            break;
        case Logout:
            result = manager->Logout_Dev(handle);
            break;
        case Cleanup:
            // Long enough for a Cleanup on another thread to be waiting for
            // this callback when it calls its own.
            std::this_thread::sleep_for(100ms);
            result = manager->Uninit();
            break;
        case CleanupAndInit:
            result = manager->Uninit() + manager->Init(nullptr, 0);
            break;
        }
        std::lock_guard<std::mutex> lock(mutex);
        actionResult = result;
        ++left;
        cond.notify_all();
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, 30s, [this] { return entered > 0; });
    }
    bool WaitLeft()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, 30s, [this] { return left > 0; });
    }
    int Left()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return left;
    }

    static bool OnAlarm(long, char *, unsigned long, long user)
    {
        reinterpret_cast<Probe *>(user)->Run();
        return true;
    }
    static void OnDisconnect(long, char *, long, unsigned long user)
    {
        reinterpret_cast<Probe *>(user)->Run();
    }
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start({"--device", "a", "--device", "b"})) << sim.LastError();
    }
    void TearDown() override
    {
        manager.Uninit();
        EXPECT_EQ(KQ_LIB::ReapRetiredThreads(30000), 0u) << "a thread of the manager never ended";
    }

    long Login(CManager &m, const char *device)
    {
        int error = 0;
        const long handle = m.Login_Dev("127.0.0.1", sim.Port(device), "admin", "123456", nullptr, &error, 0, 5000, 1);
        EXPECT_NE(handle, 0) << "login error " << error;
        return handle;
    }

    DevSimProcess sim;
    CManager manager{kThreadBound_ms};
    const char state[44] = {1};
};

} // namespace

TEST_F(ManagerTest, CleanupReturnsOnlyAfterACallbackThatOutlastsTheThreadBound)
{
    Probe probe;
    ASSERT_EQ(manager.Init(nullptr, 0), 0);
    manager.SetMessCallBack(Probe::OnAlarm, reinterpret_cast<unsigned long>(&probe));
    const long handle = Login(manager, "a");
    ASSERT_NE(handle, 0);
    manager.QueueAlarm(handle, state);
    ASSERT_TRUE(probe.WaitEntered());
    manager.Uninit();
    EXPECT_EQ(probe.Left(), 1) << "the callback ran on after the cleanup returned";
}

TEST_F(ManagerTest, LogoutReturnsOnlyAfterTheDevicesCallback)
{
    Probe probe;
    ASSERT_EQ(manager.Init(Probe::OnDisconnect, reinterpret_cast<unsigned long>(&probe)), 0);
    const long handle = Login(manager, "a");
    ASSERT_NE(handle, 0);
    sim.Kill(SIGKILL);
    ASSERT_TRUE(probe.WaitEntered());
    EXPECT_EQ(manager.Logout_Dev(handle), 0);
    EXPECT_EQ(probe.Left(), 1) << "the callback ran on after the logout returned";
}

TEST_F(ManagerTest, StopsFromInsideACallbackReturnAndEndTheDeliveries)
{
    struct Case {
        const char *name;
        Probe::Action action;
        bool cleanupMeanwhile; // another thread cleans up while the callback runs
    } cases[] = {
        {"logout", Probe::Logout, false},
        {"cleanup", Probe::Cleanup, false},
        {"cleanup while another thread cleans up", Probe::Cleanup, true},
        {"cleanup, then init again", Probe::CleanupAndInit, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CManager m(kThreadBound_ms);
        Probe probe;
        probe.manager = &m;
        probe.action = c.action;
        ASSERT_EQ(m.Init(nullptr, 0), 0);
        m.SetMessCallBack(Probe::OnAlarm, reinterpret_cast<unsigned long>(&probe));
        probe.handle = Login(m, "b");
        ASSERT_NE(probe.handle, 0);
        // The second alarm must not follow the stop made in the first.
        m.QueueAlarm(probe.handle, state);
        m.QueueAlarm(probe.handle, state);
        ASSERT_TRUE(probe.WaitEntered());
        if (c.cleanupMeanwhile) {
            EXPECT_EQ(m.Uninit(), 1);
        }
        ASSERT_TRUE(probe.WaitLeft()) << "the stop inside the callback did not return";
        EXPECT_GE(probe.actionResult, 0);
        m.Uninit();
        // Every thread of the manager has ended: no delivery can follow.
        EXPECT_EQ(KQ_LIB::ReapRetiredThreads(30000), 0u);
        std::lock_guard<std::mutex> lock(probe.mutex);
        EXPECT_EQ(probe.entered, 1);
    }
}

TEST_F(ManagerTest, ADeviceThatStopsReadingHoldsUpNoOtherDevicesKeepAlive)
{
    // The stalled device stays connected for as long as the test runs.
    const ScopedLinkBounds bounds({3600 * 1000, 3600 * 1000, 3600 * 1000});
    ASSERT_EQ(manager.Init(nullptr, 0), 0);
    const long lively = Login(manager, "b");
    ASSERT_NE(lively, 0);

    // A device that answers the login, then never reads again.
    LoopbackPeer stalledDevice;
    int conn = -1;
    ScopedThread answer([&] {
        conn = stalledDevice.Accept(30000);
        if (conn < 0 || stalledDevice.ReadExactly(conn, 92, 30000).size() != 92)
            return;
        stalledDevice.Write(conn, MakeFrame(1001, Words({1, 0, 100, 0, 7, 0})));
    });
    int error = 0;
    const long stalled = manager.Login_Dev("127.0.0.1", static_cast<unsigned short>(stalledDevice.Port()), "admin",
                                           "123456", nullptr, &error, 0, 30000, 1);
    answer.Join();
    ASSERT_NE(stalled, 0) << error;
    CDvrDevice *device = nullptr;
    ASSERT_EQ(manager.IsDeviceValid(stalled, &device, nullptr, nullptr), 0);

    // A send that fills both socket buffers and then waits on the stalled
    // device for longer than the test runs.
    static_cast<CTcpCliSocket *>(device->MainTransport())->SetSendTimeout(3600 * 1000);
    std::vector<char> big(64 << 20);
    std::atomic<bool> sendEnded{false};
    ScopedThread sender([&] {
        device->MainTransport()->WriteData(0, 0, big.data(), static_cast<int>(big.size()));
        sendEnded = true;
    });
    const bool stuck = WaitUntil([&] { return stalledDevice.Unread(conn) > 0; });
    size_t before = 0;
    for (const auto &line : sim.TraceLines())
        before += line.find("dev=b conn=1 cmd=1006") != std::string::npos;
    const bool keptAlive = stuck && sim.WaitForTrace("dev=b conn=1 cmd=1006", static_cast<int>(before) + 2, 30000);
    const bool sendEndedFirst = sendEnded.load();
    stalledDevice.Close(conn); // ends the send
    sender.Join();
    manager.EndDeviceUse(device);

    ASSERT_TRUE(stuck);
    EXPECT_TRUE(keptAlive) << "the lively device got no keep-alive while the other one stalled";
    EXPECT_FALSE(sendEndedFirst);
}

TEST_F(ManagerTest, AFrozenDeviceWhoseSystemStillAcknowledgesIsDroppedAndLogsInAgainWhenItRuns)
{
    // A small bound for the sends that cannot leave; frames as usual.
    const ScopedLinkBounds bounds({300, 15000, 3600 * 1000});
    struct Reports {
        std::atomic<long> handle{0};
        static void On(long handle, char *, long, unsigned long user)
        {
            reinterpret_cast<Reports *>(user)->handle = handle;
        }
    } reports;
    ASSERT_EQ(manager.Init(Reports::On, reinterpret_cast<unsigned long>(&reports)), 0);
    const long handle = Login(manager, "a");
    ASSERT_NE(handle, 0);
    CDvrDevice *device = nullptr;
    ASSERT_EQ(manager.IsDeviceValid(handle, &device, nullptr, nullptr), 0);

    // The simulator stops; its system takes bytes until its buffer is full.
    sim.Kill(SIGSTOP);
    static_cast<CTcpCliSocket *>(device->MainTransport())->SetSendTimeout(3600 * 1000);
    std::vector<char> big(64 << 20);
    {
        ScopedThread sender([&] { device->MainTransport()->WriteData(0, 0, big.data(), static_cast<int>(big.size())); });
        EXPECT_TRUE(WaitUntil([&] { return reports.handle.load() == handle; })) << "the frozen device was not reported";
    }
    manager.EndDeviceUse(device);
    sim.Kill(SIGCONT);
    EXPECT_EQ(manager.Logout_Dev(handle), 0);
    EXPECT_NE(Login(manager, "a"), 0);
}
