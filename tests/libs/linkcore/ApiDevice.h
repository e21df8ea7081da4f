#pragma once
// A simulated device logged in through the public API, for the tests of one
// family of calls.

#include "LiveApiSupport.h"
#include "MediaFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

// The simulator's record files, made at build time.
const std::string kSimDisk = wdtest::FixturePath("simdisk");

using wdtest::ReadBytes;

class ApiDeviceTest : public livetest::DeviceFixture {
protected:
    // Starts device dvr1 with these options and logs in as admin.
    void Start(std::vector<std::string> args = {})
    {
        DeviceFixture::Start(args);
        port = sim.Port("dvr1");
        handle = login;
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
        NET_SDK_FINDINFO find{channel,
                              part.find(".jpg") != std::string::npos ? 10 : 0,
                              {2000, 1, 1, 0, 0, 0},
                              {2030, 1, 1, 0, 0, 0}};
        NET_SDK_FILE_DATA files[64];
        int count = 0;
        EXPECT_EQ(NET_SDK_FindFileByName(handle, &find, files, 64, &count, 30000), 1)
            << NET_SDK_GetLastError();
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

    int port = 0;
    long handle = 0; // the login's
};
