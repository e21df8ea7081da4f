// Live video and PTZ through the public API against the device simulator,
// which sends a real H.264/audio fixture in framing A at its rate.

#include "LiveApiSupport.h"
#include "TestThreads.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace livetest;
using namespace std::chrono_literals;

namespace {

const char *const kFixture = "v704_alaw_A.frm";

// What the callbacks of one stream received.
struct Received {
    std::mutex mutex;
    std::vector<uint8_t> firstPacket;
    uint64_t bytes = 0;
    uint64_t hash = kFnvStart;
    uint64_t packets = 0;
    std::vector<std::pair<int, int>> frames; // kind, payload length
    bool frameFieldsConsistent = true;
    std::atomic<int> slowPackets{0}; // packets to take slowly

    static int Raw(long, long type, const unsigned char *data, long length, long user)
    {
        auto *self = reinterpret_cast<Received *>(user);
        if (self->slowPackets.load() > 0) {
            --self->slowPackets;
            std::this_thread::sleep_for(20ms);
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->packets++ == 0)
            self->firstPacket.assign(data, data + length);
        self->bytes += static_cast<uint64_t>(length);
        self->hash = Fnv(self->hash, data, static_cast<size_t>(length));
        self->frameFieldsConsistent &= type == 0;
        return 0;
    }
    static int Frame(long, const NET_SDK_PACKET_INFO_EX *frame, unsigned long user)
    {
        auto *self = reinterpret_cast<Received *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->frames.emplace_back(frame->frameKind, frame->payloadLength);
        self->frameFieldsConsistent &= frame->payload >= frame->frame &&
                                       frame->payload + frame->payloadLength == frame->frame + frame->frameLength;
        return 0;
    }
    uint64_t Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
};

// Where the first packet a stream delivered lies in what the device sent:
// packets begin at a frame, or 32 KiB into one.
long long FindStart(const StreamModel &model, const std::vector<uint8_t> &first)
{
    for (const ExpectedFrame &frame : model.frames) {
        for (size_t in = 0; in < frame.length; in += 32768) {
            const size_t at = frame.offset + in;
            if (at + first.size() <= model.bytes.size() &&
                std::memcmp(model.bytes.data() + at, first.data(), first.size()) == 0)
                return static_cast<long long>(at);
        }
    }
    return -1;
}

class LiveTest : public DeviceFixture {
protected:
    long Play(int channel = 0)
    {
        NET_SDK_CLIENTINFO info{channel, 0, 0, 0};
        return NET_SDK_RealPlay(login, &info);
    }

    // Checks that the callbacks got every byte the device sent after the
    // first one they saw, and the frames of those bytes in order.
    void ExpectTailOfSent(Received &received, const StreamModel &model, bool frames)
    {
        ASSERT_TRUE(sim.WaitForTrace("LIVEEND", 1, 120000));
        const uint64_t sent = std::stoull(LastField(sim, "LIVEEND", "bytes"));
        const uint64_t sentFrames = std::stoull(LastField(sim, "LIVEEND", "frames"));
        // The model of what was sent is the device's own account of it.
        uint64_t hash = kFnvStart;
        for (uint64_t i = 0; i < sent; ++i) {
            const uint8_t byte = model.At(i);
            hash = Fnv(hash, &byte, 1);
        }
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        ASSERT_EQ(LastField(sim, "LIVEEND", "fnv"), text);

        std::vector<uint8_t> first;
        {
            std::lock_guard<std::mutex> lock(received.mutex);
            first = received.firstPacket;
        }
        ASSERT_FALSE(first.empty());
        const long long start = FindStart(model, first);
        ASSERT_GE(start, 0) << "the first packet is no piece of the stream";
        ASSERT_TRUE(WaitUntil([&] { return received.Bytes() >= sent - static_cast<uint64_t>(start); }, 120s));
        std::lock_guard<std::mutex> lock(received.mutex);
        EXPECT_EQ(received.bytes, sent - static_cast<uint64_t>(start));
        uint64_t tail = kFnvStart;
        for (uint64_t i = static_cast<uint64_t>(start); i < sent; ++i) {
            const uint8_t byte = model.At(i);
            tail = Fnv(tail, &byte, 1);
        }
        EXPECT_EQ(received.hash, tail) << "the raw bytes differ from what the device sent";
        EXPECT_TRUE(received.frameFieldsConsistent);
        if (!frames)
            return;
        // The frame callback was set before the raw one, so it may also have
        // frames from before the first packet: what it got is an unbroken
        // tail of what was sent that holds every frame from that packet on.
        std::vector<std::pair<int, int>> sentList;
        size_t fromStart = 0;
        for (uint64_t i = 0; i < sentFrames; ++i) {
            const ExpectedFrame &f = model.frames[i % model.frames.size()];
            const uint64_t at = (i / model.frames.size()) * model.bytes.size() + f.offset;
            sentList.emplace_back(f.kind, f.payloadLength);
            if (at >= static_cast<uint64_t>(start))
                ++fromStart;
        }
        ASSERT_GE(received.frames.size(), fromStart);
        ASSERT_LE(received.frames.size(), sentList.size());
        EXPECT_TRUE(std::equal(received.frames.begin(), received.frames.end(),
                               sentList.end() - static_cast<long>(received.frames.size())))
            << "the frames differ from what the device sent";
        int kinds[11] = {};
        for (const auto &frame : received.frames)
            ++kinds[frame.first];
        EXPECT_GT(kinds[NET_SDK_FRAME_VIDEO_KEY], 0);
        EXPECT_GT(kinds[NET_SDK_FRAME_VIDEO_P], 0);
        EXPECT_GT(kinds[NET_SDK_FRAME_AUDIO], 0);
    }
};

} // namespace

TEST_F(LiveTest, TenSecondsOfChannelZeroArriveWholeAndInOrder)
{
    const StreamModel model(kFixture);
    ASSERT_FALSE(model.frames.empty());
    StartSimulator({"--stream", wdtest::FixturePath(kFixture), "--live-limit", "10000"});
    // A sanitizer's runtime starts a thread of its own with the first thread.
    std::thread([] {}).join();
    const int threadsBefore = Threads();
    const int descriptorsBefore = Descriptors();
    InitAndLogin();

    const long live = Play(0);
    ASSERT_NE(live, 0) << NET_SDK_GetLastError();
    Received received;
    ASSERT_EQ(NET_SDK_SetRealDataCallBack_EX(live, Received::Frame, reinterpret_cast<unsigned long>(&received)), 1);
    ASSERT_EQ(NET_SDK_SetRealDataCallBack(live, Received::Raw, reinterpret_cast<long>(&received)), 1);

    // A second opening of the same stream shares it: the device is asked once.
    const long again = Play(0);
    EXPECT_EQ(again, live);
    ExpectTailOfSent(received, model, true);
    EXPECT_EQ(CountLines(sim, "LIVE", "action=start"), 1);
    EXPECT_EQ(CountLines(sim, "SUBLIVE"), 1);

    // The first stop ends one opening; with the callbacks gone the second closes it.
    EXPECT_EQ(NET_SDK_StopRealPlay(live), 1);
    EXPECT_EQ(CountLines(sim, "LIVE", "action=stop"), 0);
    EXPECT_EQ(NET_SDK_DelRealDataCallBack(live, Received::Raw, 0), 1);
    EXPECT_EQ(NET_SDK_DelRealDataCallBack_EX(live, Received::Frame, 0), 1);
    EXPECT_EQ(NET_SDK_StopRealPlay(live), 1);
    ASSERT_TRUE(sim.WaitForTrace("action=stop", 1, 30000));
    const std::string subConn = LastField(sim, "SUBLIVE", "conn");
    EXPECT_TRUE(sim.WaitForTrace("CLOSE", 1, 30000));
    EXPECT_EQ(CountLines(sim, "CLOSE", "conn=" + subConn), 1) << "the stream's connection stays open";
    EXPECT_EQ(NET_SDK_StopRealPlay(live), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);

    EXPECT_EQ(NET_SDK_Logout(login), 1);
    EXPECT_EQ(NET_SDK_Cleanup(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Threads() == threadsBefore; })) << Threads() << " threads";
    EXPECT_EQ(Descriptors(), descriptorsBefore);
}

TEST_F(LiveTest, ASlowConsumerHoldsTheStreamBackAndLosesNothing)
{
    const StreamModel model(kFixture);
    Start({"--stream", wdtest::FixturePath(kFixture), "--live-limit", "3000"});
    const long live = Play(0);
    ASSERT_NE(live, 0) << NET_SDK_GetLastError();
    Received received;
    received.slowPackets = 60; // 1.2 s behind, while the device keeps its pace
    ASSERT_EQ(NET_SDK_SetRealDataCallBack_EX(live, Received::Frame, reinterpret_cast<unsigned long>(&received)), 1);
    ASSERT_EQ(NET_SDK_SetRealDataCallBack(live, Received::Raw, reinterpret_cast<long>(&received)), 1);
    ExpectTailOfSent(received, model, true);
}

TEST_F(LiveTest, StopFromInsideACallbackReturnsAndEndsTheCallbacks)
{
    Start({"--stream", wdtest::FixturePath(kFixture)});
    struct Stopper {
        std::atomic<long> live{0};
        std::atomic<int> calls{0};
        std::atomic<int> callsAfterStop{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> stopResult{-1};
        static int Frame(long handle, const NET_SDK_PACKET_INFO_EX *, unsigned long user)
        {
            auto *self = reinterpret_cast<Stopper *>(user);
            if (self->stopped.load())
                ++self->callsAfterStop;
            if (++self->calls == 3) {
                NET_SDK_DelRealDataCallBack_EX(handle, Frame, 0);
                self->stopResult = NET_SDK_StopRealPlay(handle);
                self->stopped = true;
            }
            return 0;
        }
    } stopper;
    const long live = Play(0);
    ASSERT_NE(live, 0);
    ASSERT_EQ(NET_SDK_SetRealDataCallBack_EX(live, Stopper::Frame, reinterpret_cast<unsigned long>(&stopper)), 1);
    ASSERT_TRUE(WaitUntil([&] { return stopper.stopped.load(); }));
    EXPECT_EQ(stopper.stopResult.load(), 1);
    EXPECT_TRUE(sim.WaitForTrace("action=stop", 1, 30000));
    EXPECT_EQ(stopper.callsAfterStop.load(), 0);
    EXPECT_EQ(NET_SDK_StopRealPlay(live), 0) << "the stream is gone";
    // The channel opens again.
    const long next = Play(0);
    EXPECT_NE(next, 0) << NET_SDK_GetLastError();
    EXPECT_NE(next, live) << "handles are not reused";
}

TEST_F(LiveTest, RefusalsAndLogoutClosingStreams)
{
    Start({"--stream", wdtest::FixturePath(kFixture), "--channels", "2"});
    struct Case {
        const char *name;
        long login;
        int channel;
        long expected;
    } cases[] = {
        {"channel the device does not have", login, 2, -10002},
        {"negative channel", login, -1, -10002},
        {"handle not logged in", login + 1000, 0, -10003},
    };
    for (const Case &c : cases) {
        NET_SDK_CLIENTINFO info{c.channel, 0, 0, 0};
        EXPECT_EQ(NET_SDK_RealPlay(c.login, &info), 0) << c.name;
        EXPECT_EQ(NET_SDK_GetLastError(), c.expected) << c.name;
    }
    EXPECT_EQ(NET_SDK_RealPlay(login, nullptr), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(CountLines(sim, "SUBLIVE"), 0) << "nothing was claimed for a refused stream";

    // Logout closes the streams whatever their callbacks and openings.
    const long a = Play(0), b = Play(1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    Received received;
    ASSERT_EQ(NET_SDK_SetRealDataCallBack(a, Received::Raw, reinterpret_cast<long>(&received)), 1);
    EXPECT_EQ(NET_SDK_Logout(login), 1);
    ASSERT_TRUE(sim.WaitForTrace("action=stop", 2, 30000));
    const uint64_t after = received.Bytes();
    EXPECT_EQ(NET_SDK_StopRealPlay(a), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    EXPECT_EQ(received.Bytes(), after) << "a callback ran after the logout returned";
}

TEST_F(LiveTest, HeldMovementsRepeatUntilStoppedAndOneShotsGoOnce)
{
    Start({});
    // Move up, held: repeated while held, the stop goes out after the last repeat.
    ASSERT_EQ(NET_SDK_PTZControl(login, 1, 0, 4, 0, 0, false), 1);
    ASSERT_TRUE(sim.WaitForTrace("code=0 ", 5, 60000));
    ASSERT_EQ(NET_SDK_PTZControl(login, 1, 0, 4, 0, 0, true), 1);
    ASSERT_TRUE(sim.WaitForTrace("w6=4294967295", 1, 30000));
    // A one-shot command (a preset) after the stop: sent once.
    ASSERT_EQ(NET_SDK_PTZControl(login, 1, 15, 7, 0, 0, false), 1);
    ASSERT_TRUE(sim.WaitForTrace("code=15 ", 1, 30000));

    std::vector<long> held;
    std::vector<std::string> order;
    for (const std::string &line : sim.TraceLines()) {
        if (line.rfind("PTZ ", 0) != 0)
            continue;
        const std::string code = DevSimProcess::TraceField(line, "code");
        const bool stop = DevSimProcess::TraceField(line, "w6") == "4294967295";
        order.push_back(code + (stop ? "stop" : ""));
        EXPECT_EQ(DevSimProcess::TraceField(line, "ch"), "1");
        if (code == "0" && !stop) {
            EXPECT_EQ(DevSimProcess::TraceField(line, "w5"), "4");
            EXPECT_EQ(DevSimProcess::TraceField(line, "w6"), "65535");
            held.push_back(std::stol(DevSimProcess::TraceField(line, "t_ms")));
        }
    }
    ASSERT_GE(held.size(), 5u);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], "0stop") << "a repeat followed the stop";
    EXPECT_EQ(order.back(), "15");
    // About every 301 ms: a loaded machine delays single repeats, never
    // sends them early on average.
    const double mean = double(held.back() - held[1]) / double(held.size() - 2);
    EXPECT_GE(mean, 280.0);
    for (size_t i = 2; i < held.size(); ++i)
        EXPECT_GE(held[i] - held[i - 1], 150) << "repeat " << i;

    // Another command on the same channel takes the held one's place.
    ASSERT_EQ(NET_SDK_PTZControl(login, 1, 2, 3, 0, 0, false), 1);
    ASSERT_EQ(NET_SDK_PTZControl(login, 1, 3, 3, 0, 0, false), 1);
    ASSERT_TRUE(sim.WaitForTrace("code=3 ", 3, 60000));
    const int lefts = CountLines(sim, "PTZ", "code=2 ");
    ASSERT_TRUE(sim.WaitForTrace("code=3 ", 5, 60000));
    EXPECT_EQ(CountLines(sim, "PTZ", "code=2 "), lefts) << "the replaced movement is still repeated";
    EXPECT_EQ(NET_SDK_Logout(login), 1);

    EXPECT_EQ(NET_SDK_PTZControl(login, 1, 0, 4, 0, 0, false), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
}
