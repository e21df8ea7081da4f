/*
 * Checks the conversion of planar YV12 pictures to packed rows of blue, green and red bytes, and
 * the 32-bit variant that samples a smaller picture. The main expectation comes from Reference,
 * which computes each pixel alone with the blending and the two arithmetics expected of the
 * conversion, so output is compared byte for byte. Output buffers start out as 0xA5, which makes a
 * write into row padding or by a refused call show up in the comparison. The sampled variant is
 * measured against the whole conversion, and the lane routines against their plain forms.
 */
#include "YV12ToRGB24.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A YV12 picture with room for strides: U and V planes of
// ceil(width / 2) x ceil(height / 2) samples.
struct Picture
{
    int width = 0;
    int height = 0;
    int yStride = 0;
    int cStride = 0;
    std::vector<uint8_t> y, u, v;

    // Odd sides round up: 35 x 13 gives chroma planes of 18 x 7 samples. The member order matters,
    // as the strides feed the plane sizes and v takes its size from u.
    Picture(int w, int h, int yPad = 0, int cPad = 0)
        : width(w), height(h), yStride(w + yPad), cStride((w + 1) / 2 + cPad),
          y(static_cast<size_t>(yStride) * h), u(static_cast<size_t>(cStride) * ((h + 1) / 2)), v(u.size())
    {
    }
    uint8_t Y(int r, int x) const { return y[static_cast<size_t>(r) * yStride + x]; }
    uint8_t U(int k, int c) const { return u[static_cast<size_t>(k) * cStride + c]; }
    uint8_t V(int k, int c) const { return v[static_cast<size_t>(k) * cStride + c]; }
};

// Halves round up: Avg(1, 2) is 2. Nested calls round twice, so their order cannot be changed
// freely.
int Avg(int a, int b)
{
    return (a + b + 1) / 2;
}

int Clamp(int value, int lo, int hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

// The conversion written pixel by pixel from its description: blended luma
// and chroma, then the 16-bit lane arithmetic for rows 2 .. height - 3 in
// whole groups of 16 columns, the table arithmetic everywhere else.
std::vector<uint8_t> Reference(const Picture &p, int dstStride)
{
    std::vector<uint8_t> out(static_cast<size_t>(dstStride) * p.height, 0xA5);
    const int pairs = (p.height + 1) / 2;
    // Whole groups of 16: a width of 35 gives 32 lane columns and leaves three to the tables, a
    // width of 15 gives 0.
    const int laneColumns = p.width / 16 * 16;
    for (int r = 0; r < p.height; ++r) {
        const int k = r / 2;
        for (int x = 0; x < p.width; ++x) {
            int Y = p.Y(r, x);
            // The row itself counts half and its neighbours a quarter each. The first and last
            // rows lack a neighbour and stay as they are, so pictures of one or two rows are not
            // blended.
            if (r > 0 && r < p.height - 1)
                Y = Avg(Avg(p.Y(r - 1, x), p.Y(r + 1, x)), Y);
            int U = p.U(k, x / 2);
            int V = p.V(k, x / 2);
            // Chroma rows are blended in the same way, with the first and last left alone; with
            // one or two of them there is nothing to blend.
            if (k > 0 && k < pairs - 1) {
                U = Avg(Avg(p.U(k - 1, x / 2), p.U(k + 1, x / 2)), U);
                V = Avg(Avg(p.V(k - 1, x / 2), p.V(k + 1, x / 2)), V);
            }
            int b, g, red;
            // Pictures of up to four rows have no lane rows; five rows have one, row 2.
            if (r >= 2 && r <= p.height - 3 && x < laneColumns) {
                // Mirrors saturating 16-bit addition. With Y and U both 255 the blue sum is 17686
                // + 16383 = 34069, held at 32767 and then clamped to 255; a wrapping sum would
                // turn negative and give 0.
                const auto sat = [](int s) { return Clamp(s, -32768, 32767); };
                const int yp = (Y - 16) * 74, u = U - 128, v = V - 128;
                b = Clamp(sat(yp + u * 129) >> 6, 0, 255);
                g = Clamp(sat(yp - sat(u * 25 + v * 52)) >> 6, 0, 255);
                red = Clamp(sat(yp + v * 102) >> 6, 0, 255);
            } else {
                // These coefficients are scaled by 2^13, the lanes' by 2^6, so the two can differ
                // by rounding. Negative sums become 0 before the shift.
                const auto fix = [](int64_t s) { return s < 0 ? 0 : static_cast<int>(std::min<int64_t>(s >> 13, 255)); };
                const int64_t t = 9535 * (Y - 16);
                b = fix(t + 16531 * (U - 128));
                g = fix(t - (3203 * (U - 128) + 6660 * (V - 128)));
                red = fix(t + 13074 * (V - 128));
            }
            uint8_t *px = &out[static_cast<size_t>(r) * dstStride + 3 * x];
            px[0] = static_cast<uint8_t>(b);
            px[1] = static_cast<uint8_t>(g);
            px[2] = static_cast<uint8_t>(red);
        }
    }
    return out;
}

// The buffer and dstStride stay the same for bottomUp; the sign of the height alone asks for the
// reversed rows.
std::vector<uint8_t> Convert(const Picture &p, int dstStride, bool bottomUp = false)
{
    std::vector<uint8_t> out(static_cast<size_t>(dstStride) * p.height, 0xA5);
    YV12ToRGB24DI_xme(out.data(), dstStride, p.y.data(), p.u.data(), p.v.data(), p.yStride, p.cStride,
                      static_cast<unsigned>(p.width), bottomUp ? -p.height : p.height);
    return out;
}

void Fill(Picture &p, int yv, int uv, int vv)
{
    std::fill(p.y.begin(), p.y.end(), static_cast<uint8_t>(yv));
    std::fill(p.u.begin(), p.u.end(), static_cast<uint8_t>(uv));
    std::fill(p.v.begin(), p.v.end(), static_cast<uint8_t>(vv));
}

// The padding gets noise too, so samples wrongly taken from it can show as a difference from
// Reference. A given seed yields the same picture in every run.
void Noise(Picture &p, unsigned seed)
{
    std::mt19937 gen(seed);
    for (auto *plane : {&p.y, &p.u, &p.v})
        for (auto &b : *plane)
            b = static_cast<uint8_t>(gen());
}

} // namespace

TEST(YV12ToRGB24, MatchesTheReferenceByteForByte)
{
    // Padding bytes (0xA5) outside each row must stay untouched, so strides
    // show in the comparison too.
    struct Case
    {
        const char *name;
        int width, height, yPad, cPad, dstPad;
        int y, u, v; // -1: noise
    } const cases[] = {
        {"black", 48, 16, 0, 0, 0, 16, 128, 128},
        {"white", 48, 16, 0, 0, 0, 255, 128, 128},
        {"studio white 235", 32, 8, 0, 0, 0, 235, 128, 128},
        {"blue and red saturate", 32, 8, 0, 0, 0, 255, 255, 255},
        {"below black", 32, 8, 0, 0, 0, 0, 0, 0},
        {"green saturates", 32, 8, 0, 0, 0, 255, 0, 0},
        {"smallest even 2x4", 2, 4, 0, 0, 0, -1, -1, -1},
        {"CIF noise", 352, 288, 0, 0, 0, -1, -1, -1},
        {"odd width and height", 35, 13, 0, 0, 0, -1, -1, -1},
        {"one pixel", 1, 1, 0, 0, 0, -1, -1, -1},
        {"one row", 40, 1, 0, 0, 0, -1, -1, -1},
        {"two rows", 40, 2, 0, 0, 0, -1, -1, -1},
        {"three rows", 40, 3, 0, 0, 0, -1, -1, -1},
        {"five rows", 33, 5, 0, 0, 0, -1, -1, -1},
        {"width below a group", 15, 9, 0, 0, 0, -1, -1, -1},
        {"padded strides", 50, 10, 14, 9, 7, -1, -1, -1},
        {"4-byte aligned rows", 18, 12, 0, 0, 2, -1, -1, -1},
    };
    unsigned seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Picture p(c.width, c.height, c.yPad, c.cPad);
        if (c.y < 0)
            Noise(p, seed++);
        else
            Fill(p, c.y, c.u, c.v);
        const int stride = c.width * 3 + c.dstPad;
        EXPECT_EQ(Convert(p, stride), Reference(p, stride));
    }
}

TEST(YV12ToRGB24, ColoursOfBothArithmetics)
{
    // Pixel (2, 0) lies in the 16-bit lanes, (0, 0) and column 16 of a
    // 17-wide picture in the tables.
    struct Case
    {
        int y, u, v;
        uint8_t lanes[3];
        uint8_t tables[3];
    } const cases[] = {
        {16, 128, 128, {0, 0, 0}, {0, 0, 0}},
        {255, 128, 128, {255, 255, 255}, {255, 255, 255}},
        {235, 128, 128, {253, 253, 253}, {254, 254, 254}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        // Six rows make rows 2 and 3 lane rows, and 17 columns leave column 16 to the tables.
        Picture p(17, 6);
        // A flat picture is unchanged by the blending, so what differs is the arithmetic: for luma
        // 235, 219 * 74 >> 6 is 253 in the lanes and 219 * 9535 >> 13 is 254 in the tables.
        Fill(p, c.y, c.u, c.v);
        const int stride = 17 * 3;
        const std::vector<uint8_t> out = Convert(p, stride);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[2 * stride + i], c.lanes[i]);
            EXPECT_EQ(out[i], c.tables[i]);
            EXPECT_EQ(out[2 * stride + 16 * 3 + i], c.tables[i]);
        }
    }
}

TEST(YV12ToRGB24, BlendsInteriorLinesAndKeepsTheEdges)
{
    // 2x4: rows 0 and 3 keep their luma, rows 1 and 2 are blended; both row
    // pairs use their own chroma. Each row is compared with a one-row grey
    // picture of the luma it should have used.
    Picture p(2, 4);
    // Neutral chroma makes the three bytes of a pixel equal, so byte 0 can stand for the pixel.
    Fill(p, 0, 128, 128);
    const uint8_t rows[4] = {40, 200, 60, 120};
    for (int r = 0; r < 4; ++r)
        p.y[r * 2] = p.y[r * 2 + 1] = rows[r];
    // A one-row picture is not blended and uses the table arithmetic, as the 2x4 one does
    // throughout, so the bytes compare directly.
    const auto grey = [](int yv) {
        Picture one(2, 1);
        Fill(one, yv, 128, 128);
        return Convert(one, 6)[0];
    };
    const std::vector<uint8_t> out = Convert(p, 6);
    EXPECT_EQ(out[0], grey(40));
    // The blended luma is 125 for row 1 and 110 for row 2. Row 2 blends with the source's 200, not
    // with the 125 already computed.
    EXPECT_EQ(out[6], grey(Avg(Avg(40, 60), 200)));
    EXPECT_EQ(out[12], grey(Avg(Avg(200, 120), 60)));
    EXPECT_EQ(out[18], grey(120));
}

TEST(YV12ToRGB24, NegativeHeightWritesBottomUp)
{
    Picture p(37, 11, 3, 1);
    Noise(p, 77);
    const int stride = 37 * 3 + 1;
    const std::vector<uint8_t> down = Convert(p, stride);
    const std::vector<uint8_t> up = Convert(p, stride, true);
    for (int r = 0; r < p.height; ++r)
        EXPECT_TRUE(std::equal(down.begin() + r * stride, down.begin() + (r + 1) * stride,
                               up.begin() + (p.height - 1 - r) * stride))
            << r;
}

TEST(YV12ToRGB24, EmptyPicturesWriteNothing)
{
    Picture p(4, 4);
    std::vector<uint8_t> out(64, 0xA5);
    // Zero width, zero height and a missing luma plane in turn; the other arguments would do for a
    // 4 x 4 picture.
    YV12ToRGB24DI_xme(out.data(), 12, p.y.data(), p.u.data(), p.v.data(), 4, 2, 0, 4);
    YV12ToRGB24DI_xme(out.data(), 12, p.y.data(), p.u.data(), p.v.data(), 4, 2, 4, 0);
    YV12ToRGB24DI_xme(out.data(), 12, nullptr, p.u.data(), p.v.data(), 4, 2, 4, 4);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xA5));
}

namespace {

// The first four rounds of random lanes take the corners of the range
// instead, where the 16-bit sums saturate.
template <size_t Luma, size_t Chroma>
void SaturateInFirstRounds(int round, uint8_t (&y)[Luma], uint8_t (&u)[Chroma], uint8_t (&v)[Chroma])
{
    if (round >= 4)
        return;
    // Rounds 0 to 3 pair luma 0, 255, 0, 255 with U 0, 0, 255, 255, and V is the opposite of U.
    // Round 3 gives the blue sum that exceeds 16 bits.
    std::fill(std::begin(y), std::end(y), round & 1 ? 255 : 0);
    std::fill(std::begin(u), std::end(u), round & 2 ? 255 : 0);
    std::fill(std::begin(v), std::end(v), round & 2 ? 0 : 255);
}

} // namespace

TEST(YV12ToRGB24, LanesAgreeWithTheirPlainForm)
{
    std::mt19937 gen(5);
    for (int round = 0; round < 2000; ++round) {
        // Eight chroma samples serve 16 columns, two each, and 16 pixels of three bytes fill the
        // 48-byte outputs.
        uint8_t y[16], u[8], v[8];
        for (auto &b : y)
            b = static_cast<uint8_t>(gen());
        for (int i = 0; i < 8; ++i) {
            u[i] = static_cast<uint8_t>(gen());
            v[i] = static_cast<uint8_t>(gen());
        }
        SaturateInFirstRounds(round, y, u, v);
        uint8_t a[48], b[48];
        YV12Lanes::ConvertLanes16(a, y, u, v);
        YV12Lanes::ConvertLanes16Plain(b, y, u, v);
        ASSERT_TRUE(std::equal(a, a + 48, b)) << round;
    }
}

// A pane smaller than the picture gets the whole conversion's pixel nearest
// to each of its own (column x * width / dstWidth, row y * height /
// dstHeight), as 0xffRRGGBB: what the label showed when it scaled the whole
// picture down. Sizes cover edge rows and columns outside the 16-bit groups,
// odd sides and strides, a side kept whole, 1 x 1, and the whole picture
// (a pane as large as the picture or larger), padded and with odd sides.
TEST(YV12ToRGB24, SampledIsTheWholeConversionAtTheNearestPixel)
{
    struct Case
    {
        int width, height, yPad, cPad, dstWidth, dstHeight;
    };
    const Case cases[] = {
        {704, 576, 0, 0, 237, 116}, {352, 288, 0, 0, 88, 72},  {1920, 1080, 0, 0, 480, 270},
        {64, 48, 8, 4, 64, 20},     {50, 30, 0, 0, 17, 30},    {37, 23, 3, 1, 19, 7},
        {704, 576, 0, 0, 703, 575}, {16, 16, 0, 0, 1, 1},
        {704, 576, 0, 0, 704, 576}, {64, 48, 8, 4, 64, 48},   {37, 23, 3, 1, 37, 23},
        {16, 4, 0, 0, 16, 4},
    };
    for (const Case &c : cases) {
        Picture p(c.width, c.height, c.yPad, c.cPad);
        Noise(p, static_cast<unsigned>(c.width * 7 + c.dstWidth));
        const std::vector<uint8_t> whole = Convert(p, c.width * 3);
        const int stride = c.dstWidth * 4 + 8;
        std::vector<uint8_t> out(static_cast<size_t>(stride) * c.dstHeight, 0xA5);
        YV12ToRGB32Sampled(out.data(), stride, c.dstWidth, c.dstHeight, p.y.data(), p.u.data(), p.v.data(),
                           p.yStride, p.cStride, c.width, c.height);
        int differing = 0;
        for (int oy = 0; oy < c.dstHeight; ++oy) {
            // The division rounds down, and the product is taken in 64 bits. Going from 704 to 237
            // columns, column 236 reads 236 * 704 / 237 = 701, so the source's last two columns
            // are not reached.
            const int r = static_cast<int>(static_cast<int64_t>(oy) * c.height / c.dstHeight);
            for (int ox = 0; ox < c.dstWidth; ++ox) {
                const int x = static_cast<int>(static_cast<int64_t>(ox) * c.width / c.dstWidth);
                const uint8_t *px = &whole[static_cast<size_t>(r) * c.width * 3 + 3 * x];
                uint32_t got;
                // memcpy reads the pixel without assuming alignment; the value is compared as a
                // native 32-bit number, so its byte order in memory follows the machine.
                std::memcpy(&got, &out[static_cast<size_t>(oy) * stride + 4 * ox], 4);
                differing += got != (0xff000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]);
            }
            // Nothing past the row's pixels.
            differing += out[static_cast<size_t>(oy) * stride + c.dstWidth * 4] != 0xA5;
        }
        EXPECT_EQ(differing, 0) << c.width << "x" << c.height << " -> " << c.dstWidth << "x" << c.dstHeight;
    }
}

TEST(YV12ToRGB24, SampledRefusesWhatItCannotWrite)
{
    Picture p(16, 16);
    // Room for 32 rows of 128 bytes, more than the refused sizes would need, so a mistaken write
    // of such a picture would land in the buffer and be seen.
    std::vector<uint8_t> out(32 * 32 * 4, 0xA5);
    const auto sampled = [&](int dw, int dh, const uint8_t *y) {
        YV12ToRGB32Sampled(out.data(), 128, dw, dh, y, p.u.data(), p.v.data(), 16, 8, 16, 16);
    };
    sampled(17, 8, p.y.data()); // larger than the picture
    sampled(8, 17, p.y.data());
    sampled(0, 8, p.y.data());
    sampled(8, 8, nullptr);
    EXPECT_EQ(out, std::vector<uint8_t>(32 * 32 * 4, 0xA5));
}

TEST(YV12ToRGB24, WideLanesAgreeWithTheirPlainForm)
{
    std::mt19937 gen(9);
    for (int round = 0; round < 2000; ++round) {
        // Chroma comes here as one sample per column, unlike the 8 shared ones of the 24-bit
        // lanes, and the result is one 32-bit value per pixel.
        uint8_t y[16], u[16], v[16];
        for (int i = 0; i < 16; ++i) {
            y[i] = static_cast<uint8_t>(gen());
            u[i] = static_cast<uint8_t>(gen());
            v[i] = static_cast<uint8_t>(gen());
        }
        SaturateInFirstRounds(round, y, u, v);
        uint32_t a[16], b[16];
        YV12Lanes::ConvertLanes16Rgb32(a, y, u, v);
        YV12Lanes::ConvertLanes16Rgb32Plain(b, y, u, v);
        ASSERT_TRUE(std::equal(a, a + 16, b)) << round;
    }
}
