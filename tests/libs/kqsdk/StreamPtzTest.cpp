// Live video, talk, key frames and the PTZ translation through the plug-in,
// against libLinkCore and the simulator.

#include "KqDevice.h"

#include "LiveApiSupport.h"

#include <atomic>
#include <mutex>

using kqtest::CountTrace;
using kqtest::TraceOf;

namespace {

// These tests drive live video, talk, key frames and PTZ through the KQRv_ calls and compare the
// results with fixture files and with the trace the simulator writes. Each test calls Start before
// it uses the login handle. Frames and audio come back through static callbacks that turn the
// 64-bit user value back into a collector's address, so a stream or talk must be stopped before
// its collector leaves scope. The collectors lock a mutex because the test polls their counts
// while callbacks may still be adding data.
struct Frames {
    struct Frame {
        uint64_t handle;
        uint64_t kind;
        std::vector<uint8_t> bytes;
    };
    std::mutex mutex;
    std::vector<Frame> frames;
    // Both flags are used outside the mutex, hence atomic. The test sets stopped, and a callback
    // that then still runs records itself in afterStop.
    std::atomic<bool> stopped{false};
    std::atomic<bool> afterStop{false};

    static void Callback(uint64_t handle, uint64_t kind, const uint8_t *data, uint64_t length, uint64_t user)
    {
        auto *self = reinterpret_cast<Frames *>(user);
        if (self->stopped)
            self->afterStop = true;
        std::lock_guard<std::mutex> lock(self->mutex);
        // Frames past the 200th are ignored, which bounds memory on a long run. A wait on Count
        // must therefore ask for no more than 200; the largest here asks for 60.
        if (self->frames.size() < 200)
            self->frames.push_back({handle, kind, std::vector<uint8_t>(data, data + length)});
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
};

class StreamPtzTest : public kqtest::KqDeviceTest {};

} // namespace

TEST_F(StreamPtzTest, LiveFramesReachTheCallbackAsTheDeviceSentThem)
{
    const std::string fixture = "v704_alaw_A.frm";
    Start({"--stream", wdtest::FixturePath(fixture)});
    const livetest::StreamModel model(fixture);
    Frames frames;
    int64_t error = 1;
    const int64_t play = KQRv_StartRealPlay(login, 0, 1, nullptr, Frames::Callback,
                                            reinterpret_cast<uint64_t>(&frames), &error);
    ASSERT_NE(play, 0) << error;
    ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= 60; }));
    EXPECT_EQ(KQRv_StopRealPlay(play, 0, 0), 1);
    // Set only once the stop call has returned, so a frame delivered while the stop is in progress
    // does not count as late.
    frames.stopped = true;
    {
        std::lock_guard<std::mutex> lock(frames.mutex);
        // The device keeps its own pace, so a slow start may miss its first
        // frames: from the first one received, each frame follows in order.
        const auto same = [&](const Frames::Frame &got, const livetest::ExpectedFrame &f) {
            // The length is compared before the bytes, so std::equal reads no further into the
            // model than the expected frame.
            return got.kind == uint64_t(f.kind) && got.bytes.size() == f.length
                && std::equal(got.bytes.begin(), got.bytes.end(), model.bytes.begin() + long(f.offset));
        };
        size_t first = 0;
        while (first < model.frames.size() && !same(frames.frames[0], model.frames[first]))
            ++first;
        ASSERT_LT(first, model.frames.size()) << "the first frame is no frame of the stream";
        for (size_t i = 0; i < 60; ++i) {
            // The index wraps because the stream may start over during the 60 frames. With a model
            // of 50 frames and first at 45, i = 5 gives (45 + 5) % 50 = 0, the first frame again.
            const livetest::ExpectedFrame &expected = model.frames[(first + i) % model.frames.size()];
            ASSERT_EQ(frames.frames[i].handle, uint64_t(play));
            EXPECT_EQ(frames.frames[i].kind, uint64_t(expected.kind)) << i;
            // Must end the test on a mismatch, since the comparison below takes its length from
            // the received frame.
            ASSERT_EQ(frames.frames[i].bytes.size(), expected.length) << i;
            EXPECT_TRUE(std::equal(frames.frames[i].bytes.begin(), frames.frames[i].bytes.end(),
                                   model.bytes.begin() + long(expected.offset)))
                << i;
        }
    }
    // Waiting for the device's own end of stream also gives a late frame time to arrive before
    // afterStop is checked.
    EXPECT_TRUE(sim.WaitForTrace("LIVEEND"));
    EXPECT_FALSE(frames.afterStop) << "a frame arrived after the stop returned";
    EXPECT_EQ(KQRv_StopRealPlay(play, 0, 0), 0) << "an unknown handle";
}

TEST_F(StreamPtzTest, StreamTypesPickMainOrSubAndUserZeroDeliversNothing)
{
    Start({"--stream", wdtest::FixturePath("v704_alaw_A.frm")});
    struct Row {
        int32_t type;
        const char *stream;
    };
    for (const Row row : {Row{0, "0"}, Row{1, "0"}, Row{2, "1"}, Row{3, "1"}, Row{4, "1"}}) {
        // A new collector for each row, so the wait below can be met only by a frame of this row's
        // stream.
        Frames frames;
        const int64_t play = KQRv_StartRealPlay(login, 1, row.type, nullptr, Frames::Callback,
                                                reinterpret_cast<uint64_t>(&frames), nullptr);
        ASSERT_NE(play, 0);
        ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= 1; }));
        EXPECT_EQ(livetest::LastField(sim, "LIVE", "stream", "action=start"), row.stream) << row.type;
        EXPECT_EQ(KQRv_StopRealPlay(play, 0, 0), 1);
    }

    // A stream started with user value 0 shares the channel with one that
    // delivers, yet gets no frame.
    Frames silent, heard;
    // The user value is 0 where the collector's address would go. Callback would read through a
    // null pointer if it were called for this stream.
    const int64_t quiet = KQRv_StartRealPlay(login, 2, 0, nullptr, Frames::Callback, 0, nullptr);
    ASSERT_NE(quiet, 0);
    const int64_t loud = KQRv_StartRealPlay(login, 2, 0, nullptr, Frames::Callback,
                                            reinterpret_cast<uint64_t>(&heard), nullptr);
    ASSERT_NE(loud, 0);
    ASSERT_TRUE(WaitUntil([&] { return heard.Count() >= 30; }));
    EXPECT_EQ(KQRv_StopRealPlay(loud, 0, 0), 1);
    EXPECT_EQ(KQRv_StopRealPlay(quiet, 0, 0), 1);
    EXPECT_EQ(silent.Count(), 0u);

    int64_t error = 0;
    EXPECT_EQ(KQRv_StartRealPlay(login + 1000, 0, 0, nullptr, Frames::Callback, 1, &error), 0);
    EXPECT_EQ(error, NET_SDK_ERR_INVALID_HANDLE);
}

TEST_F(StreamPtzTest, KeyFramesAndTalk)
{
    Start();
    EXPECT_TRUE(KQRv_MakeKeyFrame(login, 1, 0));
    EXPECT_TRUE(KQRv_MakeKeyFrame(login, 2, 3));
    // Both entries must be there before keys[0] and keys[1] are read.
    ASSERT_TRUE(sim.WaitForTrace("KEYFRAME", 2));
    const std::vector<std::string> keys = TraceOf(sim, "KEYFRAME");
    EXPECT_EQ(DevSimProcess::TraceField(keys[0], "ch") + "/" + DevSimProcess::TraceField(keys[0], "stream"), "1/0");
    // Stream type 3 reaches the device as stream 1, the same mapping as for live video.
    EXPECT_EQ(DevSimProcess::TraceField(keys[1], "ch") + "/" + DevSimProcess::TraceField(keys[1], "stream"), "2/1");
    EXPECT_FALSE(KQRv_MakeKeyFrame(login + 1000, 0, 0));

    struct Heard {
        std::mutex mutex;
        std::string bytes;
        static void Callback(uint64_t, const uint8_t *data, uint64_t length, uint8_t, uint64_t user)
        {
            auto *self = reinterpret_cast<Heard *>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            // Blocks are joined in order of arrival, so the test depends on the byte sequence and
            // not on how the audio is split on its way back.
            self->bytes.append(reinterpret_cast<const char *>(data), length);
        }
        size_t Size()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return bytes.size();
        }
    } heard;
    // The format record is not used, not even read.
    const int64_t talk = KQRv_StartTalk(login, nullptr, Heard::Callback, reinterpret_cast<uint64_t>(&heard));
    ASSERT_NE(talk, 0) << NET_SDK_GetLastError();
    const std::vector<uint8_t> audio = wdtest::ReadFixture("a.alaw");
    ASSERT_GE(audio.size(), 1600u);
    // Five blocks of 320 bytes, at offsets 0, 320, 640, 960 and 1280. The simulator is expected to
    // send the same audio back.
    for (size_t at = 0; at < 1600; at += 320)
        ASSERT_EQ(KQRv_SendTalkData(talk, reinterpret_cast<const char *>(audio.data() + at), 320), 1);
    ASSERT_TRUE(WaitUntil([&] { return heard.Size() >= 1600; }));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        EXPECT_EQ(heard.bytes, std::string(reinterpret_cast<const char *>(audio.data()), 1600));
    }
    EXPECT_TRUE(KQRv_StopTalk(talk, 0));
    EXPECT_EQ(KQRv_SendTalkData(talk, "x", 1), 0);
    EXPECT_FALSE(KQRv_StopTalk(talk, 0));
}

TEST_F(StreamPtzTest, PtzCommandsTranslateToTheDevicesCodes)
{
    Start();
    // Application code, stop, p0, p8, p16 -> device code and the request
    // words that carry the values ("-": not sent for that code).
    struct Row {
        int64_t code;
        bool stop;
        int64_t p0, p8, p16;
        int sent;
        const char *w5, *w6, *w7;
    };
    // Direction codes 0 to 3 and 32 to 35 halve p8 and add 1, rounding down: 9 gives 9 / 2 + 1 =
    // 5. Codes 4 to 7 pass p8 on unchanged, so 5 stays 5. For these, w6 tells a start (65535) from
    // a stop (4294967295). Codes 11 to 13 carry p8 in w6 instead. Code 14 becomes 28 or 29
    // depending on the stop flag, with p0 in w7. Codes 37 and 38 use all three values in reverse
    // order: p16 in w5, p8 in w6, p0 in w7.
    const Row rows[] = {
        {0, false, 0, 6, 0, 0, "4", "65535", "-"},  // speed 6 -> 6 / 2 + 1
        {1, false, 0, 2, 0, 1, "2", "65535", "-"},
        {2, false, 0, 7, 0, 2, "4", "65535", "-"},
        {3, true, 0, 1, 0, 3, "1", "4294967295", "-"},
        {32, false, 0, 6, 0, 4, "4", "65535", "-"},
        {33, false, 0, 6, 0, 6, "4", "65535", "-"},
        {34, false, 0, 3, 0, 5, "2", "65535", "-"},
        {35, false, 0, 9, 0, 7, "5", "65535", "-"},
        {4, false, 0, 5, 0, 9, "5", "65535", "-"},
        {5, false, 0, 5, 0, 8, "5", "65535", "-"},
        {6, false, 0, 3, 0, 11, "3", "65535", "-"},
        {7, false, 0, 3, 0, 10, "3", "65535", "-"},
        {8, false, 0, 2, 0, 12, "2", "65535", "-"},
        {9, false, 0, 2, 0, 13, "2", "65535", "-"},
        {11, false, 1, 7, 0, 19, "-", "7", "-"},
        {12, false, 1, 8, 0, 17, "-", "8", "-"},
        {13, false, 1, 9, 0, 18, "-", "9", "-"},
        {14, false, 3, 0, 0, 28, "-", "-", "3"},
        {14, true, 4, 0, 0, 29, "-", "-", "4"},
        {37, false, 2, 5, 6, 26, "6", "5", "2"},
        {38, false, 2, 5, 6, 27, "6", "5", "2"},
        {39, false, 2, 0, 0, 30, "-", "-", "2"},
        {40, false, 0, 0, 0, 20, "-", "-", "-"},
        {41, false, 0, 0, 0, 21, "-", "-", "-"},
        {42, false, 0, 0, 0, 22, "-", "-", "-"},
        {43, false, 0, 0, 0, 23, "-", "-", "-"},
        {44, false, 0, 0, 0, 24, "-", "-", "-"},
        {45, false, 0, 0, 0, 25, "-", "-", "-"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        Qon_PtzCfgParam param{};
        param.value1 = row.p0;
        param.value2 = row.p8;
        param.value3 = row.p16;
        param.stop = row.stop;
        // The number of entries so far is also the index of the next one, so line below is the
        // entry this row caused.
        const size_t before = TraceOf(sim, "PTZ").size();
        ASSERT_TRUE(KQRv_SendPtzCtrl(login, 1, row.code, &param, nullptr, 0, false));
        ASSERT_TRUE(WaitUntil([&] { return TraceOf(sim, "PTZ").size() > before; }));
        const std::string line = TraceOf(sim, "PTZ")[before];
        EXPECT_EQ(DevSimProcess::TraceField(line, "code"), std::to_string(row.sent));
        EXPECT_EQ(DevSimProcess::TraceField(line, "ch"), "1");
        if (std::string(row.w5) != "-") {
            EXPECT_EQ(DevSimProcess::TraceField(line, "w5"), row.w5);
        }
        if (std::string(row.w6) != "-") {
            EXPECT_EQ(DevSimProcess::TraceField(line, "w6"), row.w6);
        }
        if (std::string(row.w7) != "-") {
            EXPECT_EQ(DevSimProcess::TraceField(line, "w7"), row.w7);
        }
        // Device codes up to 13 are the held movements. Row 3 is already a stop and needs no
        // second one.
        if (row.sent <= 13 && !row.stop) {
            // End the held movement before the next row.
            param.stop = true;
            // Counted before sending, then waited on until it rises. Without the wait, the stop's
            // entry could arrive after the next row has taken its count and be mistaken for that
            // row's command.
            const int stops = CountTrace(sim, "PTZ", "w6=4294967295");
            ASSERT_TRUE(KQRv_SendPtzCtrl(login, 1, row.code, &param, nullptr, 0, false));
            ASSERT_TRUE(WaitUntil([&] { return CountTrace(sim, "PTZ", "w6=4294967295") > stops; }));
        }
    }

    // Codes without a device command: false and nothing sent.
    Qon_PtzCfgParam param{};
    const size_t before = TraceOf(sim, "PTZ").size();
    for (int64_t code : {10, 15, 16, 31, 36, 46, 47, 48, 49, 50, -1})
        EXPECT_FALSE(KQRv_SendPtzCtrl(login, 1, code, &param, nullptr, 0, false)) << code;
    // Code 0 is valid, as the first row shows, so the refusal here comes from the null parameter
    // record.
    EXPECT_FALSE(KQRv_SendPtzCtrl(login, 1, 0, nullptr, nullptr, 0, false));
    // A valid command sent last acts as a marker. Once it is traced, a total of exactly one new
    // entry, with device code 20, shows that the refused calls before it left nothing in the
    // trace.
    ASSERT_TRUE(KQRv_SendPtzCtrl(login, 1, 40, &param, nullptr, 0, false));
    ASSERT_TRUE(WaitUntil([&] { return TraceOf(sim, "PTZ").size() > before; }));
    EXPECT_EQ(TraceOf(sim, "PTZ").size(), before + 1);
    EXPECT_EQ(DevSimProcess::TraceField(TraceOf(sim, "PTZ").back(), "code"), "20");
}
