// A device session over a real connection to a raw loopback peer that plays
// the device: replies in pieces, late, refused, short, or not at all.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include <LinkCore.h>

#include "DeviceOverLoopback.h"
#include "TestFrames.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> Reply(uint16_t command, uint32_t requestId, uint32_t result, size_t dataBytes,
                           uint8_t fill = 0x5A)
{
    std::vector<uint8_t> payload(16 + dataBytes, fill);
    std::fill(payload.begin(), payload.begin() + 16, 0);
    WriteLe32(payload.data() + 4, result);
    return MakeFrame(command, payload, requestId);
}

class SessionOverLoopback : public DeviceOverLoopback {
protected:
    Cdeviceconfig config;
};

} // namespace

TEST_F(SessionOverLoopback, ReadsDeviceInformationFromAReplyInPieces)
{
    unsigned char info[396];
    int returned = -1;
    int result = 1;
    ScopedThread caller([&] { result = config.QueryConfig(device, 1020, 0, -1, info, sizeof info, &returned, true, 30000); });

    const Request request = ReadRequest();
    EXPECT_EQ(request.header.command, 1020);
    EXPECT_EQ(request.header.session, 0x55u);
    ASSERT_EQ(request.payload.size(), 12u);
    EXPECT_EQ(ReadLe32(request.payload.data()), 0x55u);
    EXPECT_EQ(ReadLe32(request.payload.data() + 8), 0xFFFFFFFFu);

    auto reply = Reply(1021, request.header.requestId, 100, 396);
    std::memcpy(reply.data() + 36, "V2.01", 6);
    // A short piece, a stall, then the rest.
    ASSERT_TRUE(peer.Write(conn, reply.data(), 7));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(peer.Write(conn, reply.data() + 7, reply.size() - 7));
    caller.Join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(returned, 396);
    EXPECT_STREQ(reinterpret_cast<char *>(info), "V2.01");
}

TEST_F(SessionOverLoopback, ReadAndWriteResults)
{
    // Answered cases wait longer than any loaded machine takes; the others
    // wait briefly for the answer that never comes.
    struct Case {
        const char *name;
        bool write;
        uint32_t readSubType; // record of 396 (0) or 2,500 bytes (1)
        uint16_t replyCommand;
        int replyResult;
        size_t replyData; // bytes after the 16-byte result block
        bool answer;
        int expected;
        // The caller gives up and the device is asked whether it still
        // answers: with the channel names, not the device information read it
        // was given up on; and only once while that question is out, however
        // many other requests the device answers meanwhile.
        bool asks;
    } cases[] = {
        {"read refused", false, 0, 1021, 205, 0, true, -11302, false},
        {"read never answered", false, 0, 0, 0, 0, false, -10005, true},
        {"read answered for another request", false, 0, 1043, 100, 0, true, -10005, false},
        {"read of a record longer than the buffer", false, 1, 1021, 100, 2500, true, -10002, false},
        {"write accepted", true, 0, 1041, 100, 0, true, 0, false},
        {"write refused", true, 0, 1041, 104, 0, true, -11305, false},
        {"write never answered", true, 0, 0, 0, 0, false, -10005, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool comes = c.answer && c.replyCommand != 1043;
        const int wait_ms = comes ? 30000 : 300;
        int result = 1, returned = -1;
        unsigned char buffer[396 + 4];
        std::memset(buffer, 0xEE, sizeof buffer);
        ScopedThread caller([&] {
            const uint8_t record[52] = {1, 2, 3};
            result = c.write ? config.SetupConfig(device, 1040, 24, 0, record, sizeof record, wait_ms)
                             : config.QueryConfig(device, 1020, c.readSubType, -1, buffer, 396, &returned, true, wait_ms);
        });
        const Request request = ReadRequest();
        if (c.write) {
            EXPECT_EQ(request.header.command, 1040);
            EXPECT_EQ(request.payload.size(), 12u + 52u);
            EXPECT_EQ(ReadLe32(request.payload.data() + 4), 24u);
        }
        if (c.answer) {
            const uint32_t id = c.replyCommand == 1043 ? request.header.requestId + 1 : request.header.requestId;
            ASSERT_TRUE(peer.Write(conn, Reply(c.replyCommand, id, static_cast<uint32_t>(c.replyResult), c.replyData)));
        }
        caller.Join();
        EXPECT_EQ(result, c.expected);
        if (c.expected == -10002) {
            EXPECT_EQ(returned, 0);
            EXPECT_EQ(buffer[0], 0xEE) << "a record that does not fit was copied in part";
        }
        EXPECT_EQ(buffer[396], 0xEE) << "written past the buffer";
        if (c.asks)
            ExpectQuestion(1048, 36);
    }
}

TEST_F(SessionOverLoopback, AWriteReplyWithoutResultWordEndsAtOnce)
{
    // The wait is longer than the test may run: only the reply can end it
    // (a time-out would be -10005).
    int result = 1;
    ScopedThread caller([&] {
        const uint8_t value[8] = {1};
        result = config.SetupConfig(device, 1040, 23, 0, value, sizeof value, 3600 * 1000);
    });
    const Request request = ReadRequest();
    ASSERT_TRUE(peer.Write(conn, MakeFrame(1041, Words({0}), request.header.requestId)));
    caller.Join();
    EXPECT_EQ(result, -11000);
}

TEST_F(SessionOverLoopback, APeerClosingMidFrameIsOneDisconnect)
{
    auto reply = Reply(1021, 0, 100, 396);
    ASSERT_TRUE(peer.Write(conn, reply.data(), 100));
    peer.CloseAll();
    ASSERT_TRUE(WaitUntil([this] { return disconnects.load() > 0; }));
    // A second report would come at once.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(disconnects.load(), 1);
    EXPECT_FALSE(device->IsOnline());

    // Requests on a broken connection fail at once.
    unsigned char buffer[396];
    int returned = 0;
    EXPECT_EQ(config.QueryConfig(device, 1020, 0, -1, buffer, sizeof buffer, &returned, true, 300), -11200);
}

TEST_F(SessionOverLoopback, TheGeneralRecordsFirstRefusedWriteIsTheAnswer)
{
    // Both parts written and answered; then a refused first part.
    for (uint32_t firstResult : {100u, 205u}) {
        SCOPED_TRACE(firstResult);
        int result = 1;
        std::vector<char> record(192, 0);
        record[32] = 7;
        std::memcpy(record.data() + 44, "general", 8);
        record[116] = 1;
        ScopedThread caller([&] { result = config.SetDevConfig(device, 18, -1, record.data(), 192, 1000); });
        const Request first = ReadRequest();
        ASSERT_EQ(ReadLe32(first.payload.data() + 4), 33u);
        ASSERT_EQ(first.payload.size(), 12u + 84u);
        EXPECT_EQ(first.payload[12], 7);
        EXPECT_STREQ(reinterpret_cast<const char *>(first.payload.data() + 24), "general");
        ASSERT_TRUE(peer.Write(conn, Reply(1041, first.header.requestId, firstResult, 0)));
        if (firstResult == 100) {
            const Request second = ReadRequest();
            ASSERT_EQ(ReadLe32(second.payload.data() + 4), 34u);
            ASSERT_EQ(second.payload.size(), 12u + 76u);
            EXPECT_EQ(second.payload[12], 1);
            ASSERT_TRUE(peer.Write(conn, Reply(1041, second.header.requestId, 100, 0)));
        }
        caller.Join();
        EXPECT_EQ(result, firstResult == 100 ? 0 : -11302);
    }
    // The refused write was the last request: nothing else follows it.
    unsigned char buffer[396];
    int returned = 0;
    ScopedThread marker(
        [&] { config.QueryConfig(device, 1020, 0, -1, buffer, sizeof buffer, &returned, true, 300); });
    const Request next = ReadRequest();
    EXPECT_EQ(next.header.command, 1020);
}

TEST_F(SessionOverLoopback, ClosingTheDeviceEndsALiveClaimStillWaitingForItsAnswer)
{
    std::atomic<int> error{0};
    std::atomic<bool> opened{false};
    // A wait far beyond any test's run: only the close can end it.
    ScopedThread opener([&] {
        afk_media_channel_param_s param;
        param.channel = 1;
        param.wait_ms = 24 * 3600 * 1000;
        CDvrChannel *channel = device->device_open_channel(kKindLive, &param);
        opened = channel != nullptr;
        error = param.error;
    });
    // The claim arrives on a sub-connection of its own and stays unanswered.
    const int sub = peer.Accept(30000);
    ASSERT_GE(sub, 0);
    const auto head = peer.ReadExactly(sub, kFrameHeaderSize, 30000);
    ASSERT_EQ(head.size(), kFrameHeaderSize);
    DvrFrameHeader claim;
    DecodeFrameHeader(head.data(), head.size(), claim);
    EXPECT_EQ(claim.command, 1413);

    device->device_close();
    opener.Join();
    EXPECT_FALSE(opened.load());
    EXPECT_EQ(error.load(), NET_SDK_ERR_INVALID_HANDLE);
}
