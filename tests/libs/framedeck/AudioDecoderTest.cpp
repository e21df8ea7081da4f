/*
 * Feeds the audio decoder one frame at a time and checks the PCM it writes into the caller's
 * buffer and the byte count it returns, which is 0 for a frame it refuses. Fixture streams go
 * through DecodeInFrames and are compared with reference PCM, while hand-made frames pin the
 * device's ADPCM down to single samples. Each table row gets a new decoder, so no state passes
 * between rows; the block-size test keeps one decoder across its calls.
 */
#include "AudioDecoder.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace framedeck;

namespace {

constexpr int kOut = 16384; // the decode graph's sound buffer

// Decodes a stream frame by frame and joins the PCM.
std::vector<std::uint8_t> DecodeInFrames(AudioDecoder &dec, const std::vector<std::uint8_t> &in,
                                         size_t frame, int type)
{
    std::vector<std::uint8_t> pcm;
    std::vector<std::uint8_t> out(kOut);
    for (size_t at = 0; at < in.size(); at += frame) {
        const int n = static_cast<int>(std::min(frame, in.size() - at));
        const int got = dec.decode(in.data() + at, n, out.data(), kOut, type, 16);
        EXPECT_GT(got, 0) << "frame at " << at;
        pcm.insert(pcm.end(), out.begin(), out.begin() + std::max(got, 0));
    }
    return pcm;
}

} // namespace

TEST(AudioDecoder, DecodesLikeFfmpeg)
{
    // Each device frame is decoded alone; the joined PCM equals what ffmpeg's
    // own decoder makes of the whole input.
    const struct
    {
        const char *input, *reference;
        size_t frame;
        int type;
    } cases[] = {
        {"a.alaw", "a.alaw.ref", 160, kAudioG711A},
        {"a.mulaw", "a.mulaw.ref", 320, kAudioG711U},
        {"a.s16le", "a.s16le", 640, kAudioPcm16},
        {"a.ima", "a.ima.ref", 256, kAudioImaAdpcm},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const std::vector<std::uint8_t> in = wdtest::ReadFixture(c.input);
        const std::vector<std::uint8_t> ref = wdtest::ReadFixture(c.reference);
        ASSERT_FALSE(in.empty());
        ASSERT_FALSE(ref.empty());
        AudioDecoder dec;
        const std::vector<std::uint8_t> pcm = DecodeInFrames(dec, in, c.frame, c.type);
        ASSERT_EQ(pcm.size(), ref.size());
        EXPECT_TRUE(pcm == ref);
    }
}

TEST(AudioDecoder, ImaAdpcmFollowsAChangeOfBlockSize)
{
    const std::vector<std::uint8_t> in = wdtest::ReadFixture("a.ima");
    const std::vector<std::uint8_t> ref = wdtest::ReadFixture("a.ima.ref");
    ASSERT_GE(in.size(), 3 * 256u);
    AudioDecoder dec;
    std::vector<std::uint8_t> out(kOut);
    // A frame is one block, whatever its length: a 512-byte frame, then the
    // fixture's 256-byte blocks again (505 samples each).
    EXPECT_EQ(dec.decode(in.data(), 512, out.data(), kOut, kAudioImaAdpcm, 16), 2 * 1017);
    // A 256-byte block holds one sample in its four-byte head and two in each of the other 252
    // bytes: 1 + 504 = 505. By the same rule the 512-byte frame gives 1 + 2 * 508 = 1,017.
    ASSERT_EQ(dec.decode(in.data() + 512, 256, out.data(), kOut, kAudioImaAdpcm, 16), 1010);
    // Input bytes 512 to 767 are the fixture's third block, so the reference starts after two
    // blocks of PCM. The block's own head restarts the predictor, so the odd frame before it
    // leaves no trace.
    EXPECT_EQ(std::memcmp(out.data(), ref.data() + 2 * 1010, 1010), 0);
    EXPECT_EQ(dec.decode(in.data(), 3, out.data(), kOut, kAudioImaAdpcm, 16), 0) << "no block head";
}

TEST(AudioDecoder, DeviceAdpcm)
{
    // The head is the predictor and the step, both 16-bit little-endian. A code adds its low three
    // bits times the step, negated by its top bit, then scales the step. 0x9A gives code A first:
    // -2 * 100 = -200; the step falls to 89, and code 9 leads to -289. In the growth row the step
    // goes from 1,000 to 2,398, so the second sample is 7,000 + 7 * 2,398 = 23,786.
    const struct
    {
        const char *what;
        std::vector<std::uint8_t> in;
        std::vector<std::int16_t> out;
    } cases[] = {
        {"head only", {0, 0, 16, 0}, {}},
        {"zero code keeps predictor and step", {0x10, 0, 16, 0, 0x00}, {16, 16}},
        {"low nibble first", {100, 0, 16, 0, 0x21}, {116, 148}},
        {"sign bits 3 and 7", {0, 0, 100, 0, 0x9A}, {-200, -289}},
        {"step grows by 614/256", {0, 0, 0xE8, 0x03, 0x77}, {7000, 23786}},
        {"clamped high", {0x00, 0x7D, 0xE8, 0x03, 0x07}, {32767, 32767}},
        {"clamped low", {0x00, 0x83, 0xE8, 0x03, 0x0F}, {-32768, -32768}},
        {"step at least 16", {0, 0, 1, 0, 0x11, 0x01}, {1, 17, 33, 33}},
    };
    for (const auto &c : cases) {
        AudioDecoder dec;
        std::vector<std::uint8_t> out(kOut);
        const int got = dec.decode(c.in.data(), static_cast<int>(c.in.size()), out.data(), kOut,
                                   kAudioDeviceAdpcm, 16);
        ASSERT_EQ(got, static_cast<int>(c.out.size() * 2)) << c.what;
        std::vector<std::int16_t> samples(c.out.size());
        if (!samples.empty())
            std::memcpy(samples.data(), out.data(), samples.size() * 2);
        EXPECT_EQ(samples, c.out) << c.what;
    }
}

TEST(AudioDecoder, LengthLimitsAndOutputRoom)
{
    const struct
    {
        // The length limit and the output room are separate reasons for a 0. 4,095 ADPCM bytes
        // pass both: 4,091 code bytes at four PCM bytes each make 16,364, under 16,384. The last
        // row fails on room alone, needing 400 bytes where 399 are given.
        int type, length, outputSize, result;
    } cases[] = {
        {kAudioG711A, 4095, kOut, 8190},
        {kAudioG711A, 4096, kOut, 0},
        {kAudioRawPcm, 8191, kOut, 8191},
        {kAudioRawPcm2, 8192, kOut, 0},
        {kAudioDeviceAdpcm, 4095, kOut, 4095 * 4 - 16},
        {kAudioDeviceAdpcm, 4096, kOut, 0},
        {10, 8192, kOut, 8192},
        {10, 8193, kOut, 0},
        {kAudioNone, 100, kOut, 0},
        {kAudioPcm16, 5, kOut, 4},            // a trailing odd byte is no sample
        {kAudioG711U, 0, kOut, 0},
        {kAudioG711U, 9000, kOut, 0},         // 18,000 bytes would not fit
        {kAudioPcm16, 20000, kOut, 0},
        {kAudioG711A, 100, 199, 0},
        {kAudioDeviceAdpcm, 104, 399, 0},
    };
    std::vector<std::uint8_t> in(20000, 0x80);
    for (const auto &c : cases) {
        AudioDecoder dec;
        // The 64 guard bytes lie past the size the decoder is told, so a small overrun shows in
        // them.
        std::vector<std::uint8_t> out(static_cast<size_t>(c.outputSize) + 64, 0xEE);
        EXPECT_EQ(dec.decode(in.data(), c.length, out.data(), c.outputSize, c.type, 16), c.result)
            << "type " << c.type << " length " << c.length;
        EXPECT_EQ(dec.lastLength(), c.result);
        for (size_t i = static_cast<size_t>(c.outputSize); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the output, type " << c.type;
    }
    AudioDecoder dec;
    std::uint8_t out[2] = {0xEE, 0xEE};
    const std::uint8_t unsigned8[2] = {0x80, 0x00};
    ASSERT_EQ(dec.decode(unsigned8, 2, out, 2, 10, 8), 2);
    EXPECT_EQ(out[0], 0x00) << "unsigned 8-bit silence becomes signed silence";
    EXPECT_EQ(out[1], 0x80);
}
