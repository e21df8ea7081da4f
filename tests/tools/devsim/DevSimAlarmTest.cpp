// The simulator's scheduled alarms (--alarm-every), on a device and a
// connection without sockets, its clock given by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FrameReader.h"
#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace {

using devsim::ISimService;

// The alarm states (channel, type, state) a connection was sent so far.
std::vector<std::vector<uint32_t>> SentAlarmStates(devsim::CSimConnection &conn)
{
    size_t size = 0;
    const char *bytes = conn.Pending(size);
    devsim::CFrameReader reader;
    reader.Append(reinterpret_cast<const uint8_t *>(bytes), size);
    conn.Consumed(size);
    std::vector<std::vector<uint32_t>> states;
    devsim::SFrame frame;
    std::string reason;
    while (reader.Next(frame, reason) == devsim::CFrameReader::EResult::Frame) {
        if (frame.header.command != 1504 || frame.payloadSize < 16 + 12)
            continue;
        const uint8_t *state = frame.payload + 16;
        states.push_back({devsim::ReadU32(state), devsim::ReadU32(state + 4), devsim::ReadU32(state + 8)});
    }
    return states;
}

TEST(DevSimAlarms, ScheduledMotionAlarmIsRaisedFirstThenEndedInTurn)
{
    devsim::SDeviceConfig config;
    config.name = "dvr1";
    config.alarmEveryMs = 60000;
    devsim::CTrace trace;
    const auto start = ISimService::Clock::now();
    devsim::CSimDevice device(config, trace);
    devsim::CSimConnection conn(device, device.NextConnectionId());
    conn.SetSession(device.NewSession());

    // The alarm subscription, as the program sends it.
    devsim::SFrame subscribe;
    subscribe.header.session = conn.Session();
    subscribe.header.command = 1500;
    const uint8_t words[8] = {};
    subscribe.payload = words;
    subscribe.payloadSize = sizeof words;
    device.OnFrame(conn, subscribe);
    ASSERT_TRUE(SentAlarmStates(conn).empty());

    // Motion (4) on channel 0: state 0 raises it, 1 ends it; one toggle a
    // period, the first a period after the start.
    const std::chrono::milliseconds period(config.alarmEveryMs);
    auto now = start + period + std::chrono::seconds(1);
    const std::vector<std::vector<uint32_t>> expected[] = {{{0, 4, 0}}, {{0, 4, 1}}, {{0, 4, 0}}};
    for (const auto &sent : expected) {
        device.Tick(now - std::chrono::seconds(2));
        EXPECT_TRUE(SentAlarmStates(conn).empty()) << "before its time";
        device.Tick(now);
        EXPECT_EQ(SentAlarmStates(conn), sent);
        now += period;
    }
}

} // namespace
