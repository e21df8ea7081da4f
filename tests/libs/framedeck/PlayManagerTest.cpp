/*
 * Checks the per-port settings store, the YUV to BGR conversion and the JPEG encoder by calling
 * them directly, without playing anything. The manager tests write a value for one port and read
 * it back, then look at a neighbouring port or at port 100, which is refused. The colour tests
 * first pin single pixels to fixed numbers, and the picture test then uses the single-pixel
 * function as its reference. The encoder test measures a full encode before repeating it with too
 * little room.
 */
#include "EncodePic.h"
#include "PlayManager.h"
#include "YuvToRgb.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

using namespace framedeck;

TEST(PlayManager, PortSettings)
{
    CPlayManager m;
    EXPECT_EQ(m.GetFluency(3), 4);
    EXPECT_FALSE(m.SetFluencyLevel(3, 0));
    EXPECT_FALSE(m.SetFluencyLevel(3, 8));
    // Levels 1 to 7 are accepted and read back mirrored as 8 minus the level: 7 gives 1 and 1
    // gives 7. An untouched port reads 4, the middle.
    EXPECT_TRUE(m.SetFluencyLevel(3, 7));
    EXPECT_EQ(m.GetFluency(3), 1);
    EXPECT_TRUE(m.SetFluencyLevel(3, 1));
    EXPECT_EQ(m.GetFluency(3), 7);
    EXPECT_TRUE(m.SetStreamOpenMode(4, PLAY_SDK_STREAM_FILE));
    EXPECT_EQ(m.GetStreamOpenMode(4), PLAY_SDK_STREAM_FILE);
    EXPECT_EQ(m.GetStreamOpenMode(5), PLAY_SDK_STREAM_LIVE);
    EXPECT_FALSE(m.SetStreamOpenMode(100, PLAY_SDK_STREAM_FILE));
    EXPECT_FALSE(m.SetFluencyLevel(100, 3));
}

TEST(PlayManager, LastErrorStaysUntilAnotherErrorIsRecorded)
{
    CPlayManager m;
    EXPECT_EQ(m.GetLastError(9), 0);
    m.SetLastError(9, 2);
    m.SetPicQuality(9, 1); // a later success clears nothing
    EXPECT_EQ(m.GetLastError(9), 2);
    m.SetLastError(9, 6);
    EXPECT_EQ(m.GetLastError(9), 6);
    EXPECT_EQ(m.GetLastError(8), 0);
    // Port 100 is outside the table, so the write must be dropped and the read must answer 0.
    m.SetLastError(100, 2);
    EXPECT_EQ(m.GetLastError(100), 0);
    EXPECT_EQ(m.GetVersion(), 202753);
}

TEST(YuvToRgb, KnownColours)
{
    const struct
    {
        int y, u, v;
        int r, g, b;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},       // black
        {235, 128, 128, 254, 254, 254}, // white: 13-bit fixed point truncates
        {128, 128, 128, 130, 130, 130},
        {81, 90, 240, 254, 0, 0},      // red (negative sums clamp to 0)
        {145, 54, 34, 0, 255, 0},      // green
        {41, 240, 110, 0, 0, 255},     // blue
        {255, 255, 255, 255, 125, 255}, // clamped above
        {0, 0, 0, 0, 135, 0},
    };
    for (const auto &c : cases) {
        std::uint8_t bgr[3];
        // The result is stored blue first, hence the reversed indices in the checks. Grey 128
        // gives 9535 * 112 = 1067920, divided by 8192 and truncated to 130.
        YuvToBgr(static_cast<std::uint8_t>(c.y), static_cast<std::uint8_t>(c.u),
                 static_cast<std::uint8_t>(c.v), bgr);
        EXPECT_EQ(bgr[2], c.r) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(bgr[1], c.g) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(bgr[0], c.b) << c.y << "," << c.u << "," << c.v;
    }
}

TEST(YuvToRgb, EachChromaSampleServesATwoByTwoBlockBottomRowFirst)
{
    // 4 x 2 picture: left block red, right block blue; top row lighter.
    const std::uint8_t pic[4 * 2 + 2 + 2] = {81, 81, 41, 41, //
                                             91, 91, 51, 51, //
                                             90, 240,        // U
                                             240, 110};      // V
    std::uint8_t out[2 * 12] = {};
    // Rows are 12 bytes long, 4 pixels of 3 bytes. The picture's top row therefore lands at out +
    // 12, and its fourth pixel 9 bytes further on.
    Yuv420ToBgrBottomUp(pic, 4, 2, out, 12);
    std::uint8_t top[3], bottom[3];
    YuvToBgr(81, 90, 240, top);
    YuvToBgr(91, 90, 240, bottom);
    EXPECT_EQ(std::vector<std::uint8_t>(out + 12, out + 15), std::vector<std::uint8_t>(top, top + 3));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), std::vector<std::uint8_t>(bottom, bottom + 3));
    std::uint8_t blue[3];
    YuvToBgr(41, 240, 110, blue);
    EXPECT_EQ(std::vector<std::uint8_t>(out + 12 + 9, out + 12 + 12),
              std::vector<std::uint8_t>(blue, blue + 3));
}

TEST(JpegEncoder, FullOutputBufferFailsWithoutWritingPastIt)
{
    fdtest::TempDir tmp;
    std::vector<unsigned char> pic = fdtest::TestPicture(tmp, 352, 288);
    ASSERT_FALSE(pic.empty());
    std::vector<unsigned char> out(300000);
    const int full = PicJpeg_Enc(out.data(), int(out.size()), pic.data(), 352, 288);
    ASSERT_GT(full, 1000);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    // Finding the end marker in the last two bytes shows that the returned count is the exact
    // length of the stream.
    EXPECT_EQ(out[full - 2], 0xFF);
    EXPECT_EQ(out[full - 1], 0xD9);

    // The encoder is told about the first half alone; the 32 bytes of 0xEE behind it reveal any
    // write past that limit.
    std::vector<unsigned char> small(size_t(full / 2) + 32, 0xEE);
    EXPECT_EQ(PicJpeg_Enc(small.data(), full / 2, pic.data(), 352, 288), 0);
    for (size_t i = size_t(full / 2); i < small.size(); ++i)
        ASSERT_EQ(small[i], 0xEE);
    EXPECT_EQ(PicJpeg_Enc(nullptr, 1000, pic.data(), 352, 288), 0);
    EXPECT_EQ(PicJpeg_Enc(out.data(), int(out.size()), pic.data(), 15, 288), 0);
    EXPECT_EQ(EncodePic::PictureJpeg_Enc(pic.data(), 352, 288, tmp.file("missing/x.jpg").c_str()), 0);
}
