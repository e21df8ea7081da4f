#pragma once
// A simulated device logged in through the public API, for the tests of one
// family of calls.

#include <LinkCore.h>

#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The simulator's record files, made at build time.
const std::string kSimDisk = std::string(WD_FIXTURE_DIR) + "/simdisk";

inline std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    // The device's record file whose name holds `part` (pictures: record type 10).
    NET_SDK_FILE_DATA FileNamed(const std::string &part, int channel = 0)
    {
        NET_SDK_FINDINFO find{channel, part.find(".jpg") != std::string::npos ? 10 : 0, {2000, 1, 1, 0, 0, 0},
                              {2030, 1, 1, 0, 0, 0}};
        NET_SDK_FILE_DATA files[64];
        int count = 0;
        EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 64, &count, 30000), 1) << NET_SDK_GetLastError();
        for (int i = 0; i < count; ++i)
            if (std::string(files[i].name).find(part) != std::string::npos)
                return files[i];
        ADD_FAILURE() << "no file " << part;
        return NET_SDK_FILE_DATA{};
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
