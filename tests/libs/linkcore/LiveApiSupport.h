#pragma once
// Shared by the API tests of live video, talk, alarms and device control: a
// simulated device logged in through the public API, and a model of the
// framed stream it sends, read with the framing definitions alone.

#include <LinkCore.h>

#include <chunksieve/Framing.h>

#include "DevSimProcess.h"
#include "MediaFixtures.h"
#include "ProcessCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace livetest {

// Frame kinds as NET_SDK_PACKET_INFO_EX gives them.
struct ExpectedFrame {
    size_t offset;  // in the stream as sent (file head left out)
    size_t length;  // header included
    int kind;
    int payloadLength;
};

// The stream a device sends from a framed fixture: its bytes without the
// file head, and its frames.
struct StreamModel {
    std::vector<uint8_t> bytes;
    std::vector<ExpectedFrame> frames;

    explicit StreamModel(const std::string &fixture)
    {
        std::vector<uint8_t> file = wdtest::ReadFixture(fixture);
        size_t pos = file.size() >= 4 && std::memcmp(file.data(), "JFAV", 4) == 0 ? 4 : 0;
        bytes.assign(file.begin() + long(pos), file.end());
        for (size_t at = 0; at + framing::kHeaderASize <= bytes.size();) {
            framing::HeaderA a;
            if (!framing::ReadHeaderA(bytes.data() + at, &a) || at + a.length > bytes.size())
                break;
            int kind = NET_SDK_FRAME_OTHER;
            switch (a.type) {
            case framing::kTypeAKey: kind = NET_SDK_FRAME_VIDEO_KEY; break;
            case framing::kTypeAPredicted: kind = NET_SDK_FRAME_VIDEO_P; break;
            case framing::kTypeABidirectional: kind = NET_SDK_FRAME_VIDEO_B; break;
            case framing::kTypeAAudio: kind = NET_SDK_FRAME_AUDIO; break;
            }
            frames.push_back({at, a.length, kind, int(a.length - framing::kHeaderASize - a.extensionLength)});
            at += a.length;
        }
        bytes.resize(frames.empty() ? 0 : frames.back().offset + frames.back().length);
    }

    // The byte at position i of the stream looped.
    uint8_t At(uint64_t i) const { return bytes[size_t(i % bytes.size())]; }
};

inline uint64_t Fnv(uint64_t hash, const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 1469598103934665603ull;

using wdtest::Descriptors;
using wdtest::Threads;

// The value of key= in the last trace line that starts with kind and
// contains needle.
inline std::string LastField(const DevSimProcess &sim, const std::string &kind, const std::string &key,
                             const std::string &needle = "")
{
    std::string value;
    for (const std::string &line : sim.TraceLines())
        if (line.rfind(kind + " ", 0) == 0 && line.find(needle) != std::string::npos)
            value = DevSimProcess::TraceField(line, key);
    return value;
}

inline int CountLines(const DevSimProcess &sim, const std::string &kind, const std::string &needle = "")
{
    int count = 0;
    for (const std::string &line : sim.TraceLines())
        count += line.rfind(kind + " ", 0) == 0 && line.find(needle) != std::string::npos;
    return count;
}

// A device of the simulator with the library started and logged in.
class DeviceFixture : public ::testing::Test {
protected:
    void TearDown() override { NET_SDK_Cleanup(); }

    void Start(std::vector<std::string> deviceArgs, std::vector<std::string> processArgs = {})
    {
        StartSimulator(deviceArgs, processArgs);
        InitAndLogin();
    }
    void StartSimulator(std::vector<std::string> deviceArgs, std::vector<std::string> processArgs = {})
    {
        std::vector<std::string> args = processArgs;
        args.insert(args.end(), {"--device", "dvr1"});
        args.insert(args.end(), deviceArgs.begin(), deviceArgs.end());
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    }
    void InitAndLogin()
    {
        ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
        login = NET_SDK_Login("127.0.0.1", sim.Port("dvr1"), "admin", "123456", nullptr, 0, nullptr, 30000, 1);
        ASSERT_NE(login, 0) << NET_SDK_GetLastError();
    }

    DevSimProcess sim;
    long login = 0;
};

} // namespace livetest
