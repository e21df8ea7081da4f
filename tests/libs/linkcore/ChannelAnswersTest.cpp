// What the control, alarm and snapshot channels make of a device's answers,
// with a raw loopback peer playing the device: short answers, answers to
// another request, alarm packets of the wrong length, a BMP snapshot whose
// later packets carry no request id.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "session/AlarmDeal.h"
#include "session/DevControl.h"
#include "session/DvrDevice.h"
#include "session/PtzControl.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include <LinkCore.h>

#include "DeviceOverLoopback.h"
#include "TestFrames.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Plays the device by hand against the session classes: a test starts a call, reads the request
// that reaches the peer, writes back a frame built for the case and checks what the call returns.
// Calls that wait for their answer run in a ScopedThread, because the test's own thread has to
// supply that answer; Join must come before the result is read. Answers are matched by request id,
// so a good answer is built from the id just read.
class ChannelAnswers : public DeviceOverLoopback {
protected:
    // An answer: {session, result, 0, 0} and data behind it.
    static std::vector<uint8_t> Answer(uint32_t result, const std::string &data = "")
    {
        // Four 32-bit words make the 16-byte head; the result is the second, at offset 4.
        std::vector<uint8_t> payload = Words({kSession, result, 0, 0});
        payload.insert(payload.end(), data.begin(), data.end());
        return payload;
    }

    CDevControl control;
};

} // namespace

TEST_F(ChannelAnswers, SerialAnswersAreReadOnlyWithinTheirBytes)
{
    // The cases share one device and their order counts: the second makes the caller question the
    // device, and that question is still open when the third fails, so the third expects none.
    struct Case {
        const char *name;
        bool read;
        std::vector<uint8_t> payload; // empty: the answer carries the wrong request id
        int expected;
        std::string data;
        // The caller gives up and the device is asked whether it still answers
        // (only once while that question is out).
        bool asks;
    } cases[] = {
        {"read: data behind the 16-byte head", true, Answer(100, "COM1"), 0, "COM1", false},
        {"read: an answer shorter than its head is refused", true, Words({kSession, 100, 0}), -10005, "", true},
        {"read: the answer of another request", true, {}, -10005, "", false},
        {"write: the result word", false, Answer(100), 0, "", false},
        {"write: an answer too short for its result word", false, Words({kSession}), -11000, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64] = {};
        int length = -1;
        int result = 1;
        ScopedThread caller([&] {
            result = c.read ? control.SerialRead(device, NET_SDK_SERIAL_PORT1, buffer, sizeof buffer, &length)
                            : control.SerialWrite(device, NET_SDK_SERIAL_PORT2, "AT", 2);
        });
        const Request request = ReadRequest();
        EXPECT_EQ(request.header.command, c.read ? 1574 : 1572);
        // Control answers carry the request id plus one.
        const uint32_t id = c.payload.empty() ? request.header.requestId : request.header.requestId + 1;
        // In the case with the wrong id the body is a valid answer, so only the id, one too low,
        // can cause the refusal.
        ASSERT_TRUE(peer.Write(conn, MakeFrame(request.header.command + 1, c.payload.empty() ? Answer(100, "X") : c.payload, id)));
        caller.Join();
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0 && c.read) {
            EXPECT_EQ(std::string(buffer, size_t(length)), c.data);
        }
        if (c.asks)
            ExpectQuestion();
    }
}

TEST_F(ChannelAnswers, AlarmPacketsOfTheWrongLengthAreDropped)
{
    struct Sink {
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> states;
        static void Take(void *user, long handle, const char *state)
        {
            auto *self = static_cast<Sink *>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            // The state is what remains of a 60-byte packet behind its first 16 bytes. It is
            // copied under the lock because the test counts the list while packets may still be
            // coming in.
            self->states.emplace_back(state, state + 44);
            EXPECT_EQ(handle, kHandle);
        }
        size_t Count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return states.size();
        }
    } sink;
    CAlarmDeal alarms(Sink::Take, &sink);
    ASSERT_EQ(alarms.SetupAlarmChan(device), 0);
    const Request subscribe = ReadRequest();
    EXPECT_EQ(subscribe.header.command, 1500);
    EXPECT_EQ(ReadLe32(subscribe.payload.data() + 4), 1500u);
    // 60 is the one length accepted. It goes last, so waiting for one delivery also waits for the
    // three bad packets ahead of it.
    for (size_t length : {59u, 61u, 16u, 60u}) {
        std::vector<uint8_t> payload(length, 0);
        // The length is written where the delivered state begins, so a state tells which packet it
        // came from. The 16-byte packet has no room at that offset.
        if (length >= 28)
            WriteLe32(payload.data() + 16, static_cast<uint32_t>(length));
        ASSERT_TRUE(peer.Write(conn, MakeFrame(1504, payload)));
    }
    ASSERT_TRUE(WaitUntil([&] { return sink.Count() >= 1; }));
    // A marker after them: once it is through, so are the packets before it.
    EXPECT_EQ(alarms.CloseAlarmChan(device), 0);
    EXPECT_EQ(ReadRequest().header.command, 1502);
    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_EQ(sink.states.size(), 1u) << "a packet of the wrong length was delivered";
    EXPECT_EQ(ReadLe32(sink.states[0].data()), 60u);
    // The first close ended the subscription, so a second one finds nothing to close.
    EXPECT_EQ(alarms.CloseAlarmChan(device), NET_SDK_ERR_INVALID_HANDLE);
}

TEST_F(ChannelAnswers, ABmpSnapshotGathersPacketsWithoutTheirRequestIdUpToTheEmptyOne)
{
    // The empty packet ends the picture: BM12, 3456 and 78 are joined to 10 bytes. With nothing
    // ahead of the empty one there is no picture, and the call fails with -11000.
    struct Case {
        const char *name;
        std::vector<std::string> packets; // the first carries the request id plus one
        int expected;
        std::string picture;
    } cases[] = {
        {"three packets and the empty last one", {"BM12", "3456", "78", ""}, 0, "BM12345678"},
        {"only the empty last one", {""}, -11000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer(64);
        int length = -1;
        int result = 1;
        ScopedThread caller([&] { result = control.CatchPicInBuffer(device, -1, buffer.data(), 64, &length); });
        const Request request = ReadRequest();
        EXPECT_EQ(request.header.command, 1560);
        // Channel -1 travels as a word with all bits set.
        EXPECT_EQ(ReadLe32(request.payload.data() + 12), 0xFFFFFFFFu);
        for (size_t i = 0; i < c.packets.size(); ++i) {
            const std::vector<uint8_t> bytes(c.packets[i].begin(), c.packets[i].end());
            // Only the first packet can be matched by its id. The others carry 0 and have to be
            // taken by the snapshot in progress.
            ASSERT_TRUE(peer.Write(conn, MakeFrame(1561, bytes, i == 0 ? request.header.requestId + 1 : 0)));
        }
        caller.Join();
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(std::string(buffer.data(), size_t(length)), c.picture);
        }
    }
}

TEST_F(ChannelAnswers, APtzRequestThatCannotBeSentFails)
{
    CPtzControl ptz;
    // The same arguments succeed while the connection is up, so the failure further down comes
    // from the closed connection alone.
    EXPECT_EQ(ptz.PTZControl(device, 0, 15, 1, 0, 0, false), 0);
    EXPECT_EQ(ReadRequest().header.command, 1400);
    device->device_close(); // the main connection is gone
    EXPECT_EQ(ptz.PTZControl(device, 0, 15, 1, 0, 0, false), NET_SDK_ERR_OPEN_CHANNEL);
    // Command 0 is tried with both values of the last argument. It must fail too, and not return 0
    // on the ground that there is nothing to do.
    EXPECT_EQ(ptz.PTZControl(device, 0, 0, 1, 0, 0, false), NET_SDK_ERR_OPEN_CHANNEL) << "nothing held";
    EXPECT_EQ(ptz.PTZControl(device, 0, 0, 1, 0, 0, true), NET_SDK_ERR_OPEN_CHANNEL);
}
