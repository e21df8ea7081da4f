// Devices that leave one kind of request unanswered and answer everything
// else stay online: one that ignores a configuration read, one that never
// answers the channel names the program reads at every login, and one that
// never answers the device information read (asked at login, and the
// question a give-up first asks). All play a live stream for 120 s of real
// time under the default answer bound of 30 s, at once, their ignored request
// asked again and again, each logged in once.

#include <LinkCore.h>

#include "DevSimProcess.h"
#include "DisconnectReports.h"
#include "LiveApiSupport.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The bytes of a live stream as they arrive.
struct StreamBytes {
    std::mutex mutex;
    std::condition_variable cond;
    uint64_t bytes = 0;

    static int OnData(long, long, const unsigned char *, long length, long user)
    {
        auto *self = reinterpret_cast<StreamBytes *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes += static_cast<uint64_t>(std::max(length, 0L));
        self->cond.notify_all();
        return 0;
    }
    uint64_t Now()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
    bool MoreThan(uint64_t seen, std::chrono::seconds within)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, within, [&] { return bytes > seen; });
    }
};

} // namespace

TEST(StayOnline, DevicesThatLeaveOneRequestUnansweredStayOnlineWithTheirStreamsAndLogInOnce)
{
    // The default bound, whatever the environment says.
    ::unsetenv("WD_LINK_ANSWER_SILENCE_MS");
    const struct Case {
        const char *name;
        const char *device;
        const char *held; // command and sub-type the device never answers
        unsigned long id; // the configuration read that asks it, as the program reads it
        unsigned long size;
        int wait_ms;
        bool readsNamesFirst; // reads the channel names after login, as the program does
    } cases[] = {
        {"a device that ignores reads of its network record", "dvr1", "1042 15", 20, 144, 8000, false},
        {"a device that never answers the channel names read at every login", "dvr2", "1048 36", 31, 2048, 1000,
         false},
        {"a device that never answers the device information read", "dvr3", "1020 0", 17, 396, 1000, true},
    };
    const std::string stream = wdtest::FixturePath("v704_alaw_A.frm");
    std::vector<std::string> args = {"--control", "stdin"};
    for (const Case &c : cases)
        args.insert(args.end(), {"--device", c.device, "--channels", "2", "--stream", stream});
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    int commands = 0;
    for (const Case &c : cases) {
        ASSERT_TRUE(sim.Command(std::string(c.device) + " hold " + c.held));
        ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    }
    DisconnectReports reports;
    ASSERT_EQ(NET_SDK_Init(DisconnectReports::OnDisconnect, reinterpret_cast<unsigned long>(&reports)), 1);

    const auto stayOnline = [&](const Case &c) {
        SCOPED_TRACE(c.name);
        NET_SDK_DEVICEINFO info{};
        int error = 0;
        const long login = NET_SDK_Login("127.0.0.1", sim.Port(c.device), DevSimProcess::kDefaultUser,
                                         DevSimProcess::kDefaultPassword, &info, 0, &error, 30000, 1);
        ASSERT_NE(login, 0) << error;
        if (c.readsNamesFirst) {
            std::vector<char> names(2048);
            unsigned long returned = 0;
            EXPECT_GT(NET_SDK_GetDevConfig(login, 31, -1, names.data(), names.size(), &returned, 8000), 0);
        }
        StreamBytes flow;
        const NET_SDK_CLIENTINFO client{0, 0, 0, 0};
        const long live = NET_SDK_RealPlay(login, &client);
        ASSERT_NE(live, 0) << NET_SDK_GetLastError();
        EXPECT_EQ(NET_SDK_SetRealDataCallBack(live, StreamBytes::OnData, reinterpret_cast<long>(&flow)), 1);

        // Asked at once and then every 20 s, for 120 s; a drop ends it early.
        const Clock::time_point end = Clock::now() + 120s;
        bool dropped = false;
        int asked = 0;
        while (!dropped && Clock::now() < end) {
            std::vector<char> record(c.size);
            unsigned long returned = 0;
            EXPECT_LE(NET_SDK_GetDevConfig(login, c.id, -1, record.data(), c.size, &returned, c.wait_ms), 0)
                << "the read the device holds was answered";
            ++asked;
            dropped = reports.WaitFor(login, std::min(end, Clock::now() + 20s));
        }
        EXPECT_FALSE(dropped) << "dropped after the read was asked " << asked << " times";
        const uint64_t seen = flow.Now();
        EXPECT_GT(seen, 0u);
        EXPECT_TRUE(flow.MoreThan(seen, 30s)) << "the stream no longer plays";
        EXPECT_EQ(NET_SDK_DelRealDataCallBack(live, StreamBytes::OnData, reinterpret_cast<long>(&flow)), 1);
        EXPECT_EQ(NET_SDK_StopRealPlay(live), 1);
        EXPECT_EQ(livetest::CountLines(sim, "LOGIN", " dev=" + std::string(c.device) + " "), 1);
        EXPECT_EQ(NET_SDK_Logout(login), 1);
    };
    {
        std::vector<std::thread> devices;
        for (const Case &c : cases)
            devices.emplace_back(stayOnline, std::cref(c));
        for (std::thread &device : devices)
            device.join();
    }
    NET_SDK_Cleanup();
}
