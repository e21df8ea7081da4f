// How long each configuration read and write waits for the device: reads
// 8,000 ms whatever the caller asks, writes the caller's wait, composite
// writes 2,000 ms a record. The waits are watched, not sat out.

#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/Manager.h"

#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace {

// Drives the configuration object directly on a device borrowed from a logged-in manager, with its
// wait function replaced by one that notes each requested time-out here. A call made by the test
// runs through that function, which then either waits on the event or reports a time-out at once.
// The test takes the noted list after each call and compares it with the expected waits. The mutex
// covers the list, not the flag.
struct Waits {
    std::mutex mutex;
    std::vector<unsigned long> asked;
    bool timeOut = false; // answer every wait with a time-out at once

    // Moves the list out under the lock, so the next call starts from an empty one and is judged
    // by its own waits.
    std::vector<unsigned long> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(asked);
    }
};

class ConfigWaitsTest : public ::testing::Test {
protected:
    // The order matters: the simulator must listen before the login, and the login must succeed
    // before its handle can be turned into a device pointer.
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
        ASSERT_EQ(manager.Init(nullptr, 0), 0);
        int error = 0;
        handle =
            manager.Login_Dev("127.0.0.1", sim.Port("dvr1"), "admin", "123456", nullptr, &error, 0, 30000, 1);
        ASSERT_NE(handle, 0) << error;
        ASSERT_EQ(manager.IsDeviceValid(handle, &device, nullptr, nullptr), 0);
    }
    void TearDown() override
    {
        // Gives back the device obtained from IsDeviceValid while the manager is still
        // initialised.
        manager.EndDeviceUse(device);
        manager.Uninit();
    }

    DevSimProcess sim;
    CManager manager{10000};
    long handle = 0;
    CDvrDevice *device = nullptr;
    // Declared before config, whose wait function uses it: members are destroyed in reverse order,
    // so this outlives config.
    Waits waits;
    Cdeviceconfig config{[this](KQ_LIB::COSEvent &event, unsigned long timeout_ms) {
        {
            std::lock_guard<std::mutex> lock(waits.mutex);
            waits.asked.push_back(timeout_ms);
        }
        // The lock is already released here, so a real wait does not hold up Take.
        return waits.timeOut ? 1 : KQ_LIB::WaitForSingleObjectEx(event, timeout_ms);
    }};
};

} // namespace

TEST_F(ConfigWaitsTest, ReadsWritesAndTheLogSearchEachWaitTheirOwnTime)
{
    std::vector<char> buffer(466228);
    unsigned long returned = 0;
    using Waited = std::vector<unsigned long>;
    struct Case {
        const char *name;
        std::function<int()> call;
        // One entry for each wait, in order. The general record written with 50 ms expects two
        // entries of 2000, so the caller's 50 appears nowhere.
        Waited waited;
    } cases[] = {
        {"a read asking for 1,000 ms",
         [&] { return config.GetDevConfig(device, 19, 0, buffer.data(), 396, &returned, 1000); },
         Waited{8000}},
        {"an ability read",
         [&] { return config.GetDevConfig(device, 10, -1, buffer.data(), 3028, &returned, 1); },
         Waited{8000}},
        {"users, groups and rights",
         [&] { return config.GetDevConfig(device, 1, -1, buffer.data(), 466228, &returned, 1); },
         Waited{8000, 8000, 8000}},
        {"the general record",
         [&] { return config.GetDevConfig(device, 18, -1, buffer.data(), 192, &returned, 1); },
         Waited{8000, 8000, 8000}},
        {"a write", [&] { return config.SetDevConfig(device, 32, -1, buffer.data(), 12, 1234); },
         Waited{1234}},
        {"the general record written",
         [&] { return config.SetDevConfig(device, 18, -1, buffer.data(), 192, 50); }, Waited{2000, 2000}},
        {"channel modes written",
         [&] { return config.SetDevConfig(device, 85, -1, buffer.data(), 2184, 50); }, Waited{2000}},
        {"the device log",
         [&] {
             NET_SDK_LogSearchCondition condition{};
             return config.FindDVRLog(device, condition, reinterpret_cast<NET_SDK_LogList *>(buffer.data()));
         },
         Waited{10000}},
        {"a read sent without waiting",
         [&] { return config.GetDevConfig(device, 19, 0, buffer.data(), 396, &returned, 0); }, Waited{}},
    };
    for (Case &c : cases) {
        // Success is 0 at this level, unlike the 1 that the public API returns.
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(waits.Take(), c.waited) << c.name;
    }

    // No answer within the wait: -10005, after the read's full 8,000 ms.
    waits.timeOut = true;
    EXPECT_EQ(config.GetDevConfig(device, 19, 0, buffer.data(), 396, &returned, 1000), -10005);
    EXPECT_EQ(waits.Take(), Waited{8000});
    // The write gives the same error, but after the caller's own 777 ms.
    EXPECT_EQ(config.SetDevConfig(device, 32, -1, buffer.data(), 12, 777), -10005);
    EXPECT_EQ(waits.Take(), Waited{777});
}
