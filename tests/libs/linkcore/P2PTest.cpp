// Devices reached by cloud ID through the P2P kit (platform glnk) against
// the simulator's P2P port: login, live video, keep-alive and the silence
// rule. The P2P clock is the test's, so 15 s and 60 s pass at once.

#include <LinkCore.h>

#include "transport/P2PClock.h"

#include "DevSimProcess.h"
#include "LiveApiSupport.h"
#include "MediaFixtures.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using livetest::CountLines;

namespace {

// The clock in milliseconds. It is atomic because the test moves it forward while the library may
// be reading it from another thread. No test sets it back, so time only grows across the whole
// process.
std::atomic<int64_t> g_now{1000000};
int64_t FakeNow()
{
    return g_now.load();
}

const char *const kCloudId = "WD0123456789";

// The status callback is given no user value, so its reports go into static storage. They stay
// there from one test to the next, because nothing clears them.
struct Statuses {
    static std::mutex mutex;
    static std::vector<std::pair<std::string, int>> reports;
    static void Callback(char *id, int status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The pair holds a std::string, so the ID is copied here and the pointer need not outlive
        // the callback.
        reports.emplace_back(id, status);
    }
    static bool Has(const std::string &id, int status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &r : reports)
            if (r.first == id && r.second == status)
                return true;
        return false;
    }
};
std::mutex Statuses::mutex;
std::vector<std::pair<std::string, int>> Statuses::reports;

struct Disconnects {
    std::atomic<int> count{0};
    std::atomic<long> handle{0};
    static void Callback(long login, char *, long, unsigned long user)
    {
        auto *self = reinterpret_cast<Disconnects *>(user);
        // The handle is stored before the count is raised, so a test that has seen the count reach
        // 1 reads the handle that belongs to that report.
        self->handle = login;
        ++self->count;
    }
};

class P2PTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID in the name keeps test processes that run side by side from overwriting
        // each other's table.
        m_table = std::string(::testing::TempDir()) + "/glnk-table-" + std::to_string(::getpid());
        setenv("WD_GLNK_TABLE", m_table.c_str(), 1);
        SetP2PClockForTest(FakeNow);
    }
    void TearDown() override
    {
        // Cleanup runs while FakeNow is still installed, so the library does not see time jump to
        // another clock while it shuts down. The simulator is a member of the fixture and is
        // destroyed after this, so it is still there during cleanup.
        NET_SDK_Cleanup();
        SetP2PClockForTest(nullptr);
        ::unlink(m_table.c_str());
    }

    void StartDevice(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--device", "dvr1", "--p2p-port", "0",
                                         "--stream", wdtest::FixturePath("v704_alaw_A.frm")};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
        // The table can be written only after the start: port 0 lets the simulator pick a port,
        // which is then read back through P2PPort. The stream closes on return, so the file is
        // complete before the test goes on.
        std::ofstream table(m_table);
        table << "# cloud id, host, port\n" << kCloudId << " 127.0.0.1 " << sim.P2PPort("dvr1") << "\n";
    }
    long Login(int *error = nullptr)
    {
        return NET_SDK_Login(kCloudId, 0, "admin", "123456", nullptr, NET_SDK_LOGIN_CLOUD_ID, error, 0, 1);
    }

    DevSimProcess sim;
    std::string m_table;
};

} // namespace

// Declared first: the kit is process-wide and, once started, stays.
TEST_F(P2PTest, RegistrationNeedsTheKitStarted)
{
    NET_SDK_AddPreLink(kCloudId);
    EXPECT_EQ(NET_SDK_GetIDPreStatus(kCloudId), -10000) << "nothing was entered";
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    int error = 0;
    EXPECT_EQ(NET_SDK_Login(kCloudId, 0, "admin", "123456", nullptr, NET_SDK_LOGIN_CLOUD_ID, &error, 0, 1), 0);
    EXPECT_EQ(error, -11307);
}

TEST_F(P2PTest, LoginByCloudIdLiveVideoKeepAliveAndSilence)
{
    StartDevice();
    // Registered before the IDs are entered, so that an early report is not missed. Note the
    // return values: this call and NET_SDK_Init give 1 for success, NET_SDK_InitGlink gives 0.
    ASSERT_EQ(NET_SDK_GlinkStatusChangeCallback(Statuses::Callback, 0), 1);
    ASSERT_EQ(NET_SDK_InitGlink("KQClient", "68912078", "5081726394", 101, 1), 0);
    EXPECT_EQ(NET_SDK_InitGlink("KQClient", "68912078", "5081726394", 101, 1), 0) << "started once";
    // Also shows that an AddPreLink made before the kit was started, as in the test above, left
    // nothing behind.
    EXPECT_EQ(NET_SDK_GetIDPreStatus(kCloudId), -10000);
    // 1 means just that the ID was accepted. That it cannot be reached comes later, as status -1
    // through the callback.
    EXPECT_EQ(NET_SDK_AddPreLink("WD-NOT-IN-TABLE"), 1);
    EXPECT_EQ(NET_SDK_AddPreLink(kCloudId), 1);
    ASSERT_TRUE(WaitUntil([] { return Statuses::Has(kCloudId, 0); }));
    EXPECT_EQ(NET_SDK_GetIDPreStatus(kCloudId), 0);
    ASSERT_TRUE(WaitUntil([] { return Statuses::Has("WD-NOT-IN-TABLE", -1); }));

    Disconnects disconnects;
    ASSERT_EQ(NET_SDK_Init(Disconnects::Callback, reinterpret_cast<unsigned long>(&disconnects)), 1);
    // Starts at 1 so that the 0 expected below proves a successful login writes it. The refused
    // logins start from 0 for the same reason.
    int error = 1;
    const long login = Login(&error);
    ASSERT_NE(login, 0) << error;
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(sim.WaitForTrace("LOGIN", 1, 30000));
    EXPECT_EQ(livetest::LastField(sim, "LOGIN", "result"), "100");
    EXPECT_GE(CountLines(sim, "OPEN", "p2p=1"), 1);
    EXPECT_EQ(CountLines(sim, "DROP", "reason=check"), 0);

    // Live video over a channel of its own.
    struct Frames {
        std::atomic<int> keys{0}, all{0};
        static int Callback(long, const NET_SDK_PACKET_INFO_EX *frame, unsigned long user)
        {
            auto *self = reinterpret_cast<Frames *>(user);
            self->keys += frame->frameKind == NET_SDK_FRAME_VIDEO_KEY;
            ++self->all;
            return 0;
        }
    } frames;
    NET_SDK_CLIENTINFO info{0, 0, 0, 0};
    const long live = NET_SDK_RealPlay(login, &info);
    ASSERT_NE(live, 0) << NET_SDK_GetLastError();
    ASSERT_EQ(NET_SDK_SetRealDataCallBack_EX(live, Frames::Callback, reinterpret_cast<unsigned long>(&frames)), 1);
    ASSERT_TRUE(WaitUntil([&] { return frames.keys.load() >= 2 && frames.all.load() >= 100; }));
    // The claim line names the connection the stream used, and that number must belong to exactly
    // one opened connection. The "peer=" after it keeps conn=1 from matching conn=12.
    const std::string subConn = livetest::LastField(sim, "SUBLIVE", "conn");
    EXPECT_EQ(CountLines(sim, "OPEN", "conn=" + subConn + " peer=127.0.0.1"), 1);
    EXPECT_GE(CountLines(sim, "OPEN", "p2p=1"), 2) << "the stream came on a P2P channel";
    EXPECT_EQ(NET_SDK_DelRealDataCallBack_EX(live, Frames::Callback, 0), 1);
    EXPECT_EQ(NET_SDK_StopRealPlay(live), 1);
    // The device must have stopped streaming before the clock moves, since late frames would count
    // as bytes received and spoil the silence check.
    ASSERT_TRUE(sim.WaitForTrace("action=stop", 1, 30000));

    // No keep-alive before 15 s have passed, one after.
    g_now += 14900;
    // The fake clock is now 100 ms short of the limit. Heartbeats run in real time, hence a real
    // sleep.
    std::this_thread::sleep_for(2500ms); // heartbeats that must send nothing
    EXPECT_EQ(CountLines(sim, "RX", "cmd=1006"), 0);
    // 14900 + 200 = 15100 ms, just past the limit.
    g_now += 200;
    ASSERT_TRUE(sim.WaitForTrace("cmd=1006", 1, 30000));
    EXPECT_EQ(livetest::LastField(sim, "RX", "len", "cmd=1006"), "0");
    EXPECT_EQ(disconnects.count.load(), 0);

    // 60 s without a byte from the device: reported once as a disconnection.
    g_now += 60500;
    ASSERT_TRUE(WaitUntil([&] { return disconnects.count.load() >= 1; }));
    EXPECT_EQ(disconnects.handle.load(), login);
    g_now += 60500;
    std::this_thread::sleep_for(2500ms); // heartbeats that must report nothing more
    EXPECT_EQ(disconnects.count.load(), 1);
    // The handle outlives the reported disconnection and still has to be logged out.
    EXPECT_EQ(NET_SDK_Logout(login), 1);
}

TEST_F(P2PTest, AChannelWithoutTheDevicesCheckPacketIsRefused)
{
    StartDevice({"--p2p-check", "00112233445566778899aabbccddeeff"});
    // Returns 0 whether this test runs alone or after one that has already started the kit.
    ASSERT_EQ(NET_SDK_InitGlink("KQClient", "68912078", "5081726394", 101, 1), 0);
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    int error = 0;
    EXPECT_EQ(Login(&error), 0);
    EXPECT_EQ(error, -10005);
    EXPECT_TRUE(sim.WaitForTrace("reason=check", 1, 30000));
    // Read after the drop was traced: the channel was refused before a login request went out.
    EXPECT_EQ(CountLines(sim, "LOGIN"), 0);
}
