// The camera records plug-in against the simulator: the records it keeps
// round-trip in its store and never reach the device, while every other
// code goes through libKQSDK to the simulator.
#include "CameraRecordsPlugin.h"

#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace camera_records_sim {

// Configuration writes (1040) the simulator received.
int ConfigWritesAt(const DevSimProcess &sim)
{
    int frames = 0;
    for (const std::string &line : sim.TraceLines())
        frames += line.rfind("RX", 0) == 0 && DevSimProcess::TraceField(line, "cmd") == "1040";
    return frames;
}

TEST(CameraRecordsSim, KeptRecordsRoundTripInThePluginAndTheRestReachTheSimulator)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1"})) << sim.LastError();
    camtest::CameraRecordsPlugin plugin;
    ASSERT_TRUE(plugin.Ok());
    ASSERT_TRUE(plugin.InitSDK(7));
    ASSERT_TRUE(plugin.Login("127.0.0.1", sim.Port("dvr1")));

    // Nothing preloaded: the kept codes fail, whatever the channel.
    std::vector<unsigned char> out(64, 0xEE);
    EXPECT_FALSE(plugin.GetDevConfig(plugin.LoginHandle(), 110, 1, nullptr, out.data(), 0, 0, false));
    EXPECT_FALSE(plugin.GetDevConfig(plugin.LoginHandle(), 10, -1, nullptr, out.data(), 0, 0, false));

    std::vector<unsigned char> image(camtest::kCameraImageBytes);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7 + 1);
    plugin.Preload(10, -1, image);
    std::vector<unsigned char> read(camtest::kCameraImageBytes + 4, 0xEE);
    ASSERT_TRUE(plugin.GetDevConfig(plugin.LoginHandle(), 10, -1, nullptr, read.data(), 0, 0, false));
    EXPECT_EQ(std::vector<unsigned char>(read.begin(), read.begin() + 24), image);
    EXPECT_EQ(read[24], 0xEE) << "exactly the record's 24 bytes";

    // A write of code 6 on channel 3 keeps 224 bytes for that channel only.
    std::vector<unsigned char> svac(camtest::kSvacRecordBytes, 0x5A);
    ASSERT_TRUE(plugin.SetDevConfig(plugin.LoginHandle(), 6, 3, svac.data(), 0, false));
    EXPECT_EQ(plugin.Stored(6, 3), svac);
    EXPECT_TRUE(plugin.Stored(6, 2).empty());
    image[5] = 99;
    ASSERT_TRUE(plugin.SetDevConfig(plugin.LoginHandle(), 10, -1, image.data(), 0, false));
    EXPECT_EQ(plugin.Stored(10, -1), image);
    EXPECT_EQ(plugin.Served(10, -1, false), 2);
    EXPECT_EQ(plugin.Served(10, -1, true), 1);

    plugin.Refuse(10, true);
    EXPECT_FALSE(plugin.SetDevConfig(plugin.LoginHandle(), 10, -1, image.data(), 0, false));
    plugin.Refuse(10, true, false);

    // The general record comes from the simulator; once its read is in the
    // trace, the writes above would be too had they left the plug-in.
    std::vector<unsigned char> general(192, 0);
    ASSERT_TRUE(plugin.GetDevConfig(plugin.LoginHandle(), 47, -1, nullptr, general.data(), 0, 0, false));
    ASSERT_TRUE(sim.WaitForTrace("cmd=1042"));
    EXPECT_EQ(ConfigWritesAt(sim), 0);

    plugin.Logout();
    plugin.UnInitSDK();
}

} // namespace camera_records_sim
