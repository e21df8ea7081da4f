// The H.264 decoder wrapper over the run-time decoder library, on real streams.
#include "KQDecoder.h"

#include "AccessUnitSplitter.h"
#include "MediaFixtures.h"

#include <codecbridge/CodecBridge.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavutil/md5.h>
}

using namespace framedeck;

namespace {

// Gives the digest as lower-case hex text, the form compared with the strings of ReadFrameMd5. The
// hash covers the whole vector, so a slot larger than its picture would never match.
std::string Md5(const std::vector<unsigned char> &data)
{
    std::uint8_t digest[16];
    av_md5_sum(digest, data.data(), static_cast<int>(data.size()));
    char hex[33];
    // Each snprintf writes two digits and a zero that the next round overwrites; the last one, at
    // hex + 30, puts its zero in hex[32].
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// The units hold offsets into h264, so the bytes must be loaded before they are split and must
// stay unchanged afterwards.
struct Stream
{
    std::vector<std::uint8_t> h264;
    std::vector<AccessUnit> units;

    explicit Stream(const char *name) : h264(wdtest::ReadFixture(name))
    {
        units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    }
    // Passes the slot's size as the room available, so the caller sizes the slot for the picture
    // first. The tests rely on three results: 1 for a picture written, 0 for none, -1 for a
    // failure. The index i is not checked.
    int Decode(KQDecoder &dec, size_t i, std::vector<unsigned char> &slot) const
    {
        return dec.decode(h264.data() + units[i].offset, static_cast<int>(units[i].length),
                          slot.data(), static_cast<int>(slot.size()), 2,
                          units[i].kind == PictureKind::Key);
    }
};

// Planar 4:2:0 takes a full luma plane and two quarter-size chroma planes: 704 x 576 gives 405,504
// x 3 / 2 = 608,256 bytes.
std::vector<unsigned char> Slot(int w, int h)
{
    return std::vector<unsigned char>(size_t(w) * h * 3 / 2);
}

const std::string kBridge = WD_SDK_DIR "/libCodecBridge.so.1.0.0";

} // namespace

TEST(KQDecoder, EveryAccessUnitGivesFfmpegsPicture)
{
    const Stream s("v704.h264");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    // Equal counts let one index serve both lists in the loop below.
    ASSERT_EQ(s.units.size(), md5.size());
    KQDecoder dec;
    ASSERT_EQ(dec.init(kBridge), 0);
    std::vector<unsigned char> slot = Slot(704, 576);
    for (size_t i = 0; i < s.units.size(); ++i) {
        ASSERT_EQ(s.Decode(dec, i, slot), 1) << "access unit " << i;
        EXPECT_EQ(Md5(slot), md5[i]) << "frame " << i;
    }
    EXPECT_EQ(dec.pictureWidth(), 704);
    EXPECT_EQ(dec.pictureHeight(), 576);
}

TEST(KQDecoder, SizeChangeMidwayIsFollowed)
{
    const Stream s("vsize.h264");
    std::vector<std::string> md5 = wdtest::ReadFrameMd5("vsize1.framemd5");
    // Taken before the second list is appended: it is the index of the first picture of the new
    // size.
    const size_t firstPart = md5.size();
    for (const std::string &m : wdtest::ReadFrameMd5("vsize2.framemd5"))
        md5.push_back(m);
    ASSERT_EQ(s.units.size(), md5.size());
    KQDecoder dec;
    ASSERT_EQ(dec.init(kBridge), 0);
    std::vector<unsigned char> slot = Slot(352, 288);
    for (size_t i = 0; i < s.units.size(); ++i) {
        if (i == firstPart) {
            // The key frame that brings the new size resizes the slot.
            ASSERT_EQ(s.units[i].kind, PictureKind::Key);
            // Decoder and slot change together, before the key frame is decoded; the slot grows
            // from 152,064 to 608,256 bytes.
            dec.resize(704, 576);
            slot = Slot(704, 576);
        }
        ASSERT_EQ(s.Decode(dec, i, slot), 1) << "access unit " << i;
        EXPECT_EQ(Md5(slot), md5[i]) << "frame " << i;
    }
}

TEST(KQDecoder, UndecodableDataFailsAndAKeyFrameRecovers)
{
    const Stream s("v704.h264");
    KQDecoder dec;
    ASSERT_EQ(dec.init(kBridge), 0);
    std::vector<unsigned char> noise(4096);
    // Computed rather than random, so every run feeds the same bytes; noise[4], for example, is
    // 0xEF.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    // A start code in front makes the noise look like the beginning of a NAL unit.
    noise[0] = noise[1] = noise[2] = 0;
    noise[3] = 1;
    std::vector<unsigned char> slot = Slot(704, 576);
    EXPECT_EQ(dec.decode(noise.data(), int(noise.size()), slot.data(), int(slot.size()), 2, 0), -1);
    dec.reset();
    EXPECT_EQ(s.Decode(dec, 0, slot), 1);
}

TEST(KQDecoder, PictureOfAnotherSizeThanTheSlotIsNotCopied)
{
    const Stream s("v704.h264");
    KQDecoder dec;
    ASSERT_EQ(dec.init(kBridge), 0);
    // The 64 bytes beyond the size given to decode are a guard: the loop below finds a write past
    // the end as well as a partial copy.
    std::vector<unsigned char> small(Slot(352, 288).size() + 64, 0xEE);
    EXPECT_EQ(dec.decode(s.h264.data() + s.units[0].offset, int(s.units[0].length), small.data(),
                         352 * 288 * 3 / 2, 2, 1),
              -1);
    for (unsigned char b : small)
        ASSERT_EQ(b, 0xEE);
    // After a reset the next key frame decodes into a slot of its size.
    dec.reset();
    std::vector<unsigned char> slot = Slot(704, 576);
    // Decoding can only resume at a key frame, so the test first makes sure that unit 50 is one.
    ASSERT_EQ(s.units[50].kind, PictureKind::Key);
    EXPECT_EQ(s.Decode(dec, 50, slot), 1);
}

TEST(KQDecoder, BFramePicturesTrailTheirAccessUnits)
{
    const Stream s("vbf.h264");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("vbf.framemd5");
    KQDecoder dec;
    ASSERT_EQ(dec.init(kBridge), 0);
    std::vector<unsigned char> slot = Slot(704, 576);
    std::vector<std::string> got;
    for (size_t i = 0; i < s.units.size(); ++i) {
        const int r = s.Decode(dec, i, slot);
        ASSERT_GE(r, 0);
        // On 0 the slot holds no new picture, and hashing it would count an old one twice.
        if (r == 1)
            got.push_back(Md5(slot));
    }
    EXPECT_LT(got.size(), s.units.size()) << "some pictures are still held back";
    // Without this lower bound, a decoder that gave no pictures would pass the comparison loop.
    ASSERT_GT(got.size(), s.units.size() / 2);
    // Pictures are matched by order of output, not by the access unit that released them.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], md5[i]) << "picture " << i;
}

TEST(KQDecoder, MissingLibraryLeavesNoDecoder)
{
    KQDecoder dec;
    EXPECT_EQ(dec.init("/nonexistent/libCodecBridge.so.1.0.0"), -1);
    EXPECT_FALSE(dec.loaded());
    // A library without the entry point.
    EXPECT_EQ(dec.init(WD_SDK_DIR "/libChunkSieve.so"), -1);
    unsigned char in[4] = {0, 0, 0, 1}, out[16];
    // With no decoder the answer is 0, no picture, and not the -1 of a failed decode.
    EXPECT_EQ(dec.decode(in, 4, out, 16, 2, 1), 0);

    // By default the library is looked for beside the module holding the
    // wrapper (here the test program itself).
    char exe[4096] = {0};
    // readlink adds no terminating zero; the zeroed buffer and the byte kept back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string dir(exe);
    dir.resize(dir.find_last_of('/'));
    EXPECT_EQ(KQDecoder::DefaultLibraryPath(), dir + "/libCodecBridge.so.1.0.0");
}

TEST(KQDecoder, NoDecoderObjectFailsTheInit)
{
    KQDecoder dec;
    EXPECT_EQ(dec.init(WD_TEST_DIR "/libframedeck_failing_bridge.so"), -1);
    EXPECT_FALSE(dec.loaded());
    unsigned char in[4] = {0, 0, 0, 1}, out[16];
    EXPECT_EQ(dec.decode(in, 4, out, 16, 2, 1), 0);
}

// The decoder never waits for room: an eleventh picture pushes the oldest out.
TEST(KQDecoder, AFullRingDropsItsOldestPicture)
{
    ListBuf_st ring;
    // A 4 x 2 picture takes 12 bytes: 8 of luma, then 2 of U from offset 8 and 2 of V from offset
    // 10.
    std::vector<std::uint8_t> planes(4 * 2 * 3 / 2);
    AVDEC_PICTURE p{};
    p.nWidth = 4;
    p.nHeight = 2;
    p.nStrideY = 4;
    p.nStrideU = p.nStrideV = 2;
    p.pY = planes.data();
    p.pU = planes.data() + 8;
    p.pV = planes.data() + 10;
    for (int i = 0; i < ListBuf_st::kSlots + 1; ++i) {
        // The same planes are refilled for each push, so the check of the oldest slot below also
        // needs PushData to have copied them.
        std::fill(planes.begin(), planes.end(), std::uint8_t(i));
        ASSERT_TRUE(ring.PushData(p));
    }
    EXPECT_EQ(ring.count, ListBuf_st::kSlots);
    EXPECT_EQ(ring.slots[ring.readPos].data[0], 1) << "picture 0 was dropped";
    p.nWidth = 3;
    EXPECT_FALSE(ring.PushData(p)) << "odd sides are refused";
}
