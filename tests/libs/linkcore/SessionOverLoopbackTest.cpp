// A device session over a real connection to a raw loopback peer that plays
// the device: replies in pieces, late, refused, short, or not at all.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include <LinkCore.h>
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include "LoopbackPeer.h"
#include "TestFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Request {
    DvrFrameHeader header;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> Reply(uint16_t command, uint32_t requestId, uint32_t result, size_t dataBytes,
                           uint8_t fill = 0x5A)
{
    std::vector<uint8_t> payload(16 + dataBytes, fill);
    std::fill(payload.begin(), payload.begin() + 16, 0);
    WriteLe32(payload.data() + 4, result);
    return MakeFrame(command, payload, requestId);
}

class SessionOverLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *connection = new CTcpCliSocket;
        ASSERT_EQ(connection->ConnectHost("127.0.0.1", peer.Port(), 1000), 0);
        conn = peer.Accept();
        ASSERT_GE(conn, 0);
        DvrDeviceInfo info;
        info.words[1] = 4;
        device = new CDvrDevice(1, info, connection, "127.0.0.1", peer.Port(), "admin", Disconnected, this);
        device->SetSessionId(0x55);
        connection->SetCallBack(OnDisconnect, OnOtherPacket, nullptr, device);
    }
    void TearDown() override
    {
        if (device) {
            device->device_close();
            device->device_DecRef();
        }
    }

    Request ReadRequest()
    {
        Request r;
        const auto head = peer.ReadExactly(conn, kFrameHeaderSize);
        EXPECT_EQ(head.size(), 20u);
        if (head.size() == 20) {
            DecodeFrameHeader(head.data(), head.size(), r.header);
            r.payload = peer.ReadExactly(conn, r.header.length);
        }
        return r;
    }

    static void Disconnected(CDvrDevice *, void *self) { ++static_cast<SessionOverLoopback *>(self)->disconnects; }

    LoopbackPeer peer;
    int conn = -1;
    CDvrDevice *device = nullptr;
    Cdeviceconfig config;
    std::atomic<int> disconnects{0};
};

} // namespace

TEST_F(SessionOverLoopback, ReadsDeviceInformationFromAReplyInPieces)
{
    unsigned char info[396];
    int returned = -1;
    int result = 1;
    std::thread caller([&] { result = config.QueryConfig(device, 1020, 0, -1, info, sizeof info, &returned, true, 2000); });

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
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(returned, 396);
    EXPECT_STREQ(reinterpret_cast<char *>(info), "V2.01");
}

TEST_F(SessionOverLoopback, ReadAndWriteResults)
{
    struct Case {
        const char *name;
        bool write;
        uint16_t replyCommand;
        int replyResult;
        size_t replyData; // bytes after the 16-byte result block
        bool answer;
        int expected;
    } cases[] = {
        {"read refused", false, 1021, 205, 0, true, -11302},
        {"read never answered", false, 0, 0, 0, false, -10005},
        {"read answered for another request", false, 1043, 100, 0, true, -10005},
        {"write accepted", true, 1041, 100, 0, true, 0},
        {"write refused", true, 1041, 104, 0, true, -11305},
        {"write never answered", true, 0, 0, 0, false, -10005},
    };
    for (const Case &c : cases) {
        int result = 1;
        std::thread caller([&] {
            unsigned char buffer[396];
            int returned = 0;
            const uint8_t record[52] = {1, 2, 3};
            result = c.write ? config.SetupConfig(device, 1040, 24, 0, record, sizeof record, 1000)
                             : config.QueryConfig(device, 1020, 0, -1, buffer, sizeof buffer, &returned, true, 1000);
        });
        const Request request = ReadRequest();
        if (c.write) {
            EXPECT_EQ(request.header.command, 1040) << c.name;
            EXPECT_EQ(request.payload.size(), 12u + 52u) << c.name;
            EXPECT_EQ(ReadLe32(request.payload.data() + 4), 24u) << c.name;
        }
        if (c.answer) {
            const uint32_t id = c.replyCommand == 1043 ? request.header.requestId + 1 : request.header.requestId;
            ASSERT_TRUE(peer.Write(conn, Reply(c.replyCommand, id, static_cast<uint32_t>(c.replyResult), c.replyData)));
        }
        caller.join();
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST_F(SessionOverLoopback, AWriteReplyWithoutResultWordEndsAtOnce)
{
    int result = 1;
    const auto start = std::chrono::steady_clock::now();
    std::thread caller([&] {
        const uint8_t value[4] = {1};
        result = config.SetupConfig(device, 1040, 43, 0, value, sizeof value, 5000);
    });
    const Request request = ReadRequest();
    ASSERT_TRUE(peer.Write(conn, MakeFrame(1041, Words({0}), request.header.requestId)));
    caller.join();
    EXPECT_EQ(result, -11000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(SessionOverLoopback, APeerClosingMidFrameIsOneDisconnect)
{
    auto reply = Reply(1021, 0, 100, 396);
    ASSERT_TRUE(peer.Write(conn, reply.data(), 100));
    peer.CloseAll();
    for (int i = 0; i < 200 && disconnects.load() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(disconnects.load(), 1);
    EXPECT_FALSE(device->IsOnline());

    // Requests on a broken connection fail at once.
    unsigned char buffer[396];
    int returned = 0;
    EXPECT_EQ(config.QueryConfig(device, 1020, 0, -1, buffer, sizeof buffer, &returned, true, 300), -11200);
}
