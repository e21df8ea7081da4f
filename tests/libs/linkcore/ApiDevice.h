#pragma once
// A simulated device logged in through the public API, for the tests of one
// family of calls.

#include <LinkCore.h>

#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ApiDeviceTest : public ::testing::Test {
protected:
    void TearDown() override { NET_SDK_Cleanup(); }

    // Starts device dvr1 with these options and logs in as admin.
    void Start(std::vector<std::string> args = {})
    {
        std::vector<std::string> all = {"--device", "dvr1"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(sim.Start(all)) << sim.LastError();
        port = sim.Port("dvr1");
        ASSERT_NE(port, 0);
        ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
        int error = 0;
        // Longer than a loaded machine takes to answer.
        handle = NET_SDK_Login("127.0.0.1", port, "admin", "123456", nullptr, 0, &error, 30000, 1);
        ASSERT_NE(handle, 0) << error;
    }

    // The trace lines of frames the device received with this command.
    std::vector<std::string> Received(int command) const
    {
        std::vector<std::string> lines;
        const std::string needle = " cmd=" + std::to_string(command) + " ";
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("RX", 0) == 0 && line.find(needle) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    size_t ReceivedCount() const
    {
        size_t n = 0;
        for (const std::string &line : sim.TraceLines())
            n += line.rfind("RX", 0) == 0 && line.find(" cmd=1006 ") == std::string::npos;
        return n;
    }

    DevSimProcess sim;
    int port = 0;
    long handle = 0;
};
