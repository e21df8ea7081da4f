#pragma once
// A simulated device logged in through the plug-in, for the plug-in's tests
// against the real libLinkCore.

#include <KQSDK.h>
#include <LinkCore.h>

#include "DevSimProcess.h"
#include "JoinGuard.h"
#include "MediaFixtures.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kqtest {

inline int CountTrace(const DevSimProcess &sim, const std::string &kind, const std::string &needle = "")
{
    int count = 0;
    for (const std::string &line : sim.TraceLines())
        count += line.rfind(kind + " ", 0) == 0 && line.find(needle) != std::string::npos;
    return count;
}

// Trace lines of one kind, in order.
inline std::vector<std::string> TraceOf(const DevSimProcess &sim, const std::string &kind)
{
    std::vector<std::string> lines;
    for (const std::string &line : sim.TraceLines())
        if (line.rfind(kind + " ", 0) == 0)
            lines.push_back(line);
    return lines;
}

class KqDeviceTest : public ::testing::Test {
protected:
    void TearDown() override { KQRv_UnInitSDK(); }

    // Starts dvr1 with these options, initialises the plug-in, logs in.
    void Start(std::vector<std::string> deviceArgs = {}, std::vector<std::string> processArgs = {})
    {
        std::vector<std::string> args = processArgs;
        args.insert(args.end(), {"--device", "dvr1"});
        args.insert(args.end(), deviceArgs.begin(), deviceArgs.end());
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
        ASSERT_TRUE(KQRv_InitSDK(7));
        info = _Out_DevInfo{};
        login = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
        ASSERT_NE(login, 0) << NET_SDK_GetLastError();
        // The login's alarm subscription is sent, not awaited: let it land
        // before a test counts the device's traffic.
        ASSERT_TRUE(sim.WaitForTrace("action=subscribe"));
    }

    DevSimProcess sim;
    _Out_DevInfo info{};
    int64_t login = 0;
};

} // namespace kqtest
