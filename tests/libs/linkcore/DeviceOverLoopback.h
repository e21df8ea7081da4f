#pragma once
// A device session over a real connection to a raw loopback peer that plays
// the device, for tests that answer requests by hand.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "session/DvrDevice.h"
#include "session/ReplyDispatcher.h"
#include "transport/LinkTimeouts.h"
#include "transport/TcpCliSocket.h"

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

struct Request {
    DvrFrameHeader header;
    std::vector<uint8_t> payload;
};

class DeviceOverLoopback : public ::testing::Test {
protected:
    static constexpr uint32_t kSession = 0x55;
    static constexpr long kHandle = 1;

    void SetUp() override
    {
        LinkTimeouts bounds;
        bounds.answerSilence_ms = answerBound_ms;
        SetLinkTimeoutsForTest(&bounds);
        auto *connection = new CTcpCliSocket;
        SetLinkTimeoutsForTest(nullptr);
        ASSERT_EQ(connection->ConnectHost("127.0.0.1", peer.Port(), 30000), 0);
        conn = peer.Accept(30000);
        ASSERT_GE(conn, 0);
        DvrDeviceInfo info;
        info.words[1] = 4;
        device = new CDvrDevice(kHandle, info, connection, "127.0.0.1", peer.Port(), "admin", Disconnected, this);
        device->SetSessionId(kSession);
        if (loginReadsAnswered) {
            device->NoteAnsweredRead({1020, 0, -1});
            device->NoteAnsweredRead({1048, 36, -1});
        }
        connection->SetCallBack(OnDisconnect, OnOtherPacket, nullptr, device);
    }
    void TearDown() override
    {
        if (device) {
            device->device_close();
            device->device_DecRef();
        }
    }

    // The next request the device got; an empty header when none came in time.
    Request ReadRequest()
    {
        Request r;
        const auto head = peer.ReadExactly(conn, kFrameHeaderSize, 30000);
        EXPECT_EQ(head.size(), 20u);
        if (head.size() == 20) {
            DecodeFrameHeader(head.data(), head.size(), r.header);
            r.payload = peer.ReadExactly(conn, r.header.length, 30000);
        }
        return r;
    }

    // A caller gave up on an answer: the next request asks the device whether
    // it still answers, with that read (by default the device information),
    // left unanswered here. The request, for a test that answers it.
    Request ExpectQuestion(uint16_t command = 1020, uint32_t subType = 0)
    {
        Request question = ReadRequest();
        EXPECT_EQ(question.header.command, command) << "the device was not asked whether it still answers";
        EXPECT_EQ(question.payload.size() >= 8 ? ReadLe32(question.payload.data() + 4) : 0xFFFFFFFFu, subType);
        return question;
    }

    static void Disconnected(CDvrDevice *, void *self) { ++static_cast<DeviceOverLoopback *>(self)->disconnects; }

    // A check a test leaves unanswered must not drop the device before the
    // test ends: the answer bound is tested on its own.
    int answerBound_ms = 3600 * 1000;
    // As after a login that read the device information and the channel
    // names; off: a bare login, as a client of the library makes it.
    bool loginReadsAnswered = true;
    LoopbackPeer peer;
    int conn = -1;
    CDvrDevice *device = nullptr;
    std::atomic<int> disconnects{0};
};
