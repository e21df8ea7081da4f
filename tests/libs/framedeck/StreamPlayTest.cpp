// Stream sources: framing A fed through PLAY_SDK_InputData in random chunks,
// in both open modes. Every picture and every sound sample must come out as
// ffmpeg decodes the source.
#include "PortTestUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace fdport;
using fdtest::WaitFor;

namespace {

// Feeds the bytes in chunks of 1 byte to 64 KiB as a device sends a stream,
// no faster than the port plays it: each chunk once the port has read the
// ones before. (A real-time port with more than a second of bytes waiting
// skips what piled up.) False when the port reads nothing or takes no chunk.
bool Feed(unsigned long port, const std::vector<uint8_t> &data, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> chunk(1, 65536);
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t n = std::min(chunk(random), data.size() - pos);
        unsigned char *p = const_cast<unsigned char *>(data.data() + pos);
        if (!WaitFor([&] { return PLAY_SDK_GetSourceBufferRemain(port) == 0; })
            || !WaitFor([&] { return PLAY_SDK_InputData(port, p, n) == 1; }))
            return false;
        pos += n;
    }
    return true;
}

std::atomic<int> g_drained{0};

void OnDrained(long, unsigned long waiting, long)
{
    if (waiting <= 1000)
        ++g_drained;
}

class StreamPlay : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(StreamPlay, EveryPictureAndAllSoundAsFfmpegDecodesThem)
{
    const int mode = GetParam();
    const std::vector<uint8_t> stream = wdtest::ReadFixture("v704_alaw_A.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    const std::vector<uint8_t> sound = wdtest::ReadFixture("a.alaw.ref");
    ASSERT_EQ(md5.size(), 100u);
    ASSERT_EQ(sound.size(), 64000u);
    fdtest::TempDir dir;
    const std::string record = dir.file("record.frm");

    const unsigned long port = 40 + static_cast<unsigned long>(mode);
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_SetStreamOpenMode(port, static_cast<unsigned long>(mode)), 1);
    EXPECT_EQ(PLAY_SDK_GetStreamOpenMode(port), mode);
    ASSERT_EQ(PLAY_SDK_OpenStream(port, nullptr, 0, 1 << 20), 1);
    EXPECT_EQ(PLAY_SDK_GetBufferValue(port, 1), 1u << 20);
    EXPECT_EQ(PLAY_SDK_InputData(port, const_cast<uint8_t *>(stream.data()), 100), 0)
        << "nothing is taken before playing starts";
    ASSERT_EQ(PLAY_SDK_PlaySound(port), 1);
    ASSERT_EQ(PLAY_SDK_StartDataRecord(port, record.c_str(), 0), 1);
    g_drained = 0;
    ASSERT_EQ(PLAY_SDK_SetSourceBufCallBack(port, 1000, OnDrained, 0), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(Feed(port, stream, 1234u + static_cast<unsigned>(mode)));

    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 100 && log.Audio().size() >= sound.size(); },
                        std::chrono::seconds(60)));
    ASSERT_EQ(PLAY_SDK_StopDataRecord(port), 1);
    EXPECT_EQ(log.Md5s(), md5);
    EXPECT_TRUE(log.Audio() == std::vector<unsigned char>(sound.begin(), sound.end()))
        << "sound differs from ffmpeg's decoding";
    EXPECT_EQ(PLAY_SDK_GetSourceBufferRemain(port), 0u);
    EXPECT_TRUE(fdtest::ReadFile(record) == std::vector<unsigned char>(stream.begin(), stream.end()))
        << "the record holds the stream's bytes unchanged";
    EXPECT_EQ(log.fileEnds, 0) << "a stream never ends";
    // The buffer ran dry many times while it was fed: one notice until re-armed.
    EXPECT_EQ(g_drained, 1);
    ASSERT_EQ(PLAY_SDK_ResetSourceBufFlag(port), 1);
    EXPECT_TRUE(fdtest::WaitFor([] { return g_drained == 2; }));
    ASSERT_EQ(PLAY_SDK_Stop(port), 1);
    EXPECT_EQ(PLAY_SDK_CloseFile(port), 0) << "the port holds a stream";
    EXPECT_EQ(PLAY_SDK_CloseStream(port), 1);
    EXPECT_EQ(PLAY_SDK_CloseStream(port), 0);
}

INSTANTIATE_TEST_SUITE_P(OpenModes, StreamPlay, ::testing::Values(PLAY_SDK_STREAM_LIVE, PLAY_SDK_STREAM_FILE),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == PLAY_SDK_STREAM_LIVE ? std::string("RealTime")
                                                                       : std::string("FileLike");
                         });
