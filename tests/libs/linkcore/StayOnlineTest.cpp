// Under the default answer bound of 30 s, with a live stream, for 120 s of
// real time, all devices at once: a device that leaves one kind of request
// unanswered, whether it answered that kind before or never did, stays
// online with one login however often the request is asked again, also when
// its client logs in without the library's device information read; a
// device that holds every read a give-up could ask about is asked once and
// dropped; a device that answers late stays while each answer comes within
// the bound of its request, however many callers poll it, and is dropped
// when it does not; devices that
// stop reading, go silent or send only junk or keep-alives are dropped once
// they owe an answer, and log in again once they behave.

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

// A configuration read as the program makes it.
struct Read {
    unsigned long id = 0; // 0: none
    unsigned long size = 0;
    int wait_ms = 0;
};
constexpr Read kNetwork{20, 144, 8000}; // 1042/15
constexpr Read kNames{31, 2048, 1000};  // 1048/36, the channel names read after every login
constexpr Read kInfo{17, 396, 1000};    // 1020/0, the device information read at every login
constexpr Read kAnswered{36, 516, 8000}; // 1042/16, which every device here answers
constexpr Read kNone{};

// 1 when the device answered the read, else its error.
int ReadOnce(long login, const Read &read)
{
    std::vector<char> record(read.size);
    unsigned long returned = 0;
    return NET_SDK_GetDevConfig(login, read.id, -1, record.data(), read.size, &returned, read.wait_ms);
}

} // namespace

TEST(StayOnline, DevicesThatHoldOneKindOfRequestStayOnlineAndHungOnesAreDroppedAndComeBack)
{
    // The default bound, whatever the environment says.
    ::unsetenv("WD_LINK_ANSWER_SILENCE_MS");
    const struct Case {
        const char *name;
        const char *device;
        const char *fromStart;           // a control line before the login, or null
        bool bare;                       // logged in without the device information, as a client of the library may
        std::vector<Read> answeredFirst; // after the login, before `then`
        std::vector<std::string> then;   // control lines once those were answered
        Read asked;                      // asked at once and then every `period`, never answered in time
        Read between;                    // asked after it each time, and answered
        std::chrono::seconds period;
        const char *comeBack; // null: stays online; else dropped, and this ends the misbehaviour
        int heldChecks;       // when not -1: device information reads the device held
        int callers = 1;      // more: each asks `asked` again as soon as it gave up, and nothing between
    } cases[] = {
        {"a device that ignores reads of its network record", "dvr1", "hold 1042 15", false, {}, {}, kNetwork,
         kNone, 20s, nullptr, -1},
        {"a device that never answers the channel names read at every login", "dvr2", "hold 1048 36", false, {},
         {}, kNames, kNone, 20s, nullptr, -1},
        {"a device that never answers the device information read (asked at login)", "dvr3", "hold 1020 0", false,
         {kNames}, {}, kInfo, kNone, 20s, nullptr, -1},
        {"a device that answered its network record and then holds it", "dvr4", nullptr, false, {kNames, kNetwork},
         {"hold 1042 15"}, kNetwork, kNone, 20s, nullptr, -1},
        {"a device that answered the channel names at login and then holds them, the names refreshed", "dvr5",
         nullptr, false, {kNames}, {"hold 1048 36"}, kNames, kNone, 20s, nullptr, -1},
        {"a device that then holds the reads of every login too, answering others: asked once, dropped", "dvr6",
         nullptr, false, {kNames}, {"hold 1042 15", "hold 1020 0", "hold 1048 36"}, kNetwork, kAnswered, 5s,
         "lift all", 1},
        {"a device that stops reading", "dvr7", nullptr, false, {kNames}, {"stop-reading"}, kNetwork, kNone, 20s,
         "behave", -1},
        {"a silent device", "dvr8", nullptr, false, {kNames}, {"silent"}, kNetwork, kNone, 20s, "behave", -1},
        {"a device that sends only junk", "dvr9", nullptr, false, {kNames}, {"junk-only"}, kNetwork, kNone, 20s,
         "behave", -1},
        {"a device that sends only keep-alives", "dvr10", nullptr, false, {kNames}, {"keep-alive-only"}, kNetwork,
         kNone, 20s, "behave", -1},
        {"a bare login to a device that answered its network record and then holds it", "dvr11", nullptr, true,
         {kNetwork}, {"hold 1042 15"}, kNetwork, kNone, 20s, nullptr, -1},
        {"a bare login to a device that never answers its device information and answers every other read",
         "dvr12", "hold 1020 0", true, {}, {}, kInfo, kAnswered, 20s, nullptr, -1},
        {"a bare login to a device that never answers its device information and holds its network record, "
         "answering others",
         "dvr13", "hold 1020 0", true, {}, {"hold 1042 15"}, kNetwork, kAnswered, 5s, nullptr, -1},
        {"a device that answers its device information 25 s late, polled for it, the names never read", "dvr14",
         "late 1020 0 25000", false, {}, {}, kInfo, kNone, 5s, nullptr, -1},
        // The edge row: 3 s, a tenth of the bound, left to a loaded machine.
        {"a device that answers its device information 27 s late, polled for it, the names never read", "dvr15",
         "late 1020 0 27000", false, {}, {}, kInfo, kNone, 5s, nullptr, -1},
        {"a device that answers its device information 35 s late, polled for it: dropped", "dvr16",
         "late 1020 0 35000", false, {}, {}, kInfo, kNone, 5s, "lift all", -1},
        {"24 callers polling the device information of a bare login, each read answered 25 s late", "dvr17",
         "late 1020 0 25000", true, {}, {}, kInfo, kNone, 0s, nullptr, -1, 24},
        {"40 callers polling the device information of a bare login, each read answered 25 s late", "dvr18",
         "late 1020 0 25000", true, {}, {}, kInfo, kNone, 0s, nullptr, -1, 40},
    };
    const std::string stream = wdtest::FixturePath("v704_alaw_A.frm");
    std::vector<std::string> args = {"--control", "stdin"};
    for (const Case &c : cases)
        args.insert(args.end(), {"--device", c.device, "--channels", "2", "--stream", stream});
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    DisconnectReports reports;
    ASSERT_EQ(NET_SDK_Init(DisconnectReports::OnDisconnect, reinterpret_cast<unsigned long>(&reports)), 1);

    const auto run = [&](const Case &c) {
        SCOPED_TRACE(c.name);
        const std::string device = std::string(" dev=") + c.device + " ";
        int commands = 0;
        const auto command = [&](const std::string &line) {
            return sim.Command(std::string(c.device) + " " + line) &&
                   sim.WaitForTrace(device + "conn=0 taken", ++commands);
        };
        // Requests of that kind ("COMMAND sub=SUBTYPE") the device held.
        const auto held = [&](const std::string &kind) {
            const std::string tail = " cmd=" + kind;
            int count = 0;
            for (const std::string &line : sim.TraceLines())
                count += line.rfind("HELD ", 0) == 0 && line.find(device) != std::string::npos &&
                         line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            return count;
        };
        const auto logIn = [&] {
            NET_SDK_DEVICEINFO info{};
            int error = 0;
            const long login = NET_SDK_Login("127.0.0.1", sim.Port(c.device), DevSimProcess::kDefaultUser,
                                             DevSimProcess::kDefaultPassword, c.bare ? nullptr : &info, 0, &error,
                                             30000, 1);
            EXPECT_NE(login, 0) << error;
            return login;
        };
        if (c.fromStart) {
            ASSERT_TRUE(command(c.fromStart));
        }
        const long login = logIn();
        ASSERT_NE(login, 0);
        for (const Read &read : c.answeredFirst)
            ASSERT_EQ(ReadOnce(login, read), 1) << "read " << read.id;
        StreamBytes flow;
        const NET_SDK_CLIENTINFO client{0, 0, 0, 0};
        const long live = NET_SDK_RealPlay(login, &client);
        ASSERT_NE(live, 0) << NET_SDK_GetLastError();
        EXPECT_EQ(NET_SDK_SetRealDataCallBack(live, StreamBytes::OnData, reinterpret_cast<long>(&flow)), 1);
        EXPECT_TRUE(flow.MoreThan(0, 30s)) << "the stream does not play";
        for (const std::string &line : c.then)
            ASSERT_TRUE(command(line)) << line;

        // Asked at once and then every period, for 120 s; a drop ends it early.
        const Clock::time_point end = Clock::now() + 120s;
        bool dropped = false;
        std::atomic<int> asked{0}, answeredInTime{0};
        int answeredBetween = 0;
        if (c.callers > 1) {
            std::atomic<bool> over{false};
            std::vector<std::thread> callers;
            for (int i = 0; i < c.callers; ++i)
                callers.emplace_back([&] {
                    while (!over) {
                        answeredInTime += ReadOnce(login, c.asked) > 0;
                        ++asked;
                    }
                });
            dropped = reports.WaitFor(login, end);
            over = true;
            for (std::thread &caller : callers)
                caller.join();
        }
        while (c.callers == 1 && !dropped && Clock::now() < end) {
            answeredInTime += ReadOnce(login, c.asked) > 0;
            ++asked;
            if (c.between.id && ReadOnce(login, c.between) == 1)
                ++answeredBetween;
            dropped = reports.WaitFor(login, std::min(end, Clock::now() + c.period));
        }
        EXPECT_EQ(answeredInTime.load(), 0) << "the read the device holds was answered";
        if (c.between.id) {
            EXPECT_GT(answeredBetween, 1) << "the device answered no other read between";
        }
        if (!c.comeBack) {
            EXPECT_FALSE(dropped) << "dropped after the read was asked " << asked.load() << " times";
            const uint64_t seen = flow.Now();
            EXPECT_TRUE(flow.MoreThan(seen, 30s)) << "the stream no longer plays";
            EXPECT_EQ(NET_SDK_DelRealDataCallBack(live, StreamBytes::OnData, reinterpret_cast<long>(&flow)), 1);
            EXPECT_EQ(NET_SDK_StopRealPlay(live), 1);
            EXPECT_EQ(livetest::CountLines(sim, "LOGIN", device), 1);
            EXPECT_EQ(NET_SDK_Logout(login), 1);
            return;
        }
        EXPECT_TRUE(dropped) << "still online after the read was asked " << asked.load() << " times";
        if (c.heldChecks >= 0) {
            EXPECT_EQ(held("1020 sub=0"), c.heldChecks) << "device information reads held";
            EXPECT_EQ(held("1048 sub=36"), 0) << "the channel names asked as well";
        }
        NET_SDK_StopRealPlay(live);
        EXPECT_EQ(NET_SDK_Logout(login), 1);

        // What the relogin queue does once the device behaves.
        ASSERT_TRUE(command(c.comeBack));
        const long again = logIn();
        ASSERT_NE(again, 0);
        EXPECT_EQ(ReadOnce(again, kNames), 1);
        EXPECT_EQ(livetest::CountLines(sim, "LOGIN", device), 2);
        EXPECT_FALSE(reports.Reported(again));
        EXPECT_EQ(NET_SDK_Logout(again), 1);
    };
    {
        std::vector<std::thread> devices;
        for (const Case &c : cases)
            devices.emplace_back(run, std::cref(c));
        for (std::thread &device : devices)
            device.join();
    }
    NET_SDK_Cleanup();
}
