// BMP and JPEG files of real pictures, checked with ffmpeg's own tools.
#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// Joins four bytes with the lowest first, so the bytes 36 00 00 00 (hex) give 54. The top byte is
// widened to 32 bits unsigned before the shift, because a byte of 128 or more shifted by 24 would
// not fit an int. Nothing checks at against the size, so callers assert the file's length before
// reading fields.
std::uint32_t Le32(const std::vector<unsigned char> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Le16(const std::vector<unsigned char> &b, size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// ffmpeg's BMP of the same planar picture.
std::vector<unsigned char> FfmpegBmp(const fdtest::TempDir &dir, int w, int h)
{
    // src.yuv has to be in dir already, which is why the caller runs TestPicture on the same
    // directory first. The command's output is not looked at here; the caller compares the size of
    // the returned data before it indexes into it.
    const std::string out = dir.file("ff.bmp");
    fdtest::Run("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(w)
                + "x" + std::to_string(h) + " -i '" + dir.file("src.yuv") + "' -pix_fmt bgr24 '"
                + out + "' && echo ok");
    return fdtest::ReadFile(out);
}

} // namespace

TEST(BmpFile, SizeLayoutAndPixelsMatchFfmpeg)
{
    // CIF rows are already a multiple of 4 bytes; 6 and 50 pixels need padding.
    const struct
    {
        int w, h;
        // Expected size is the 54 header bytes plus padded rows. 352 pixels take 1056 bytes, times
        // 288 rows is 304128, plus 54 is 304182. 6 pixels take 18 bytes, padded to 20; 50 take
        // 150, padded to 152.
        std::uint32_t fileSize;
    } cases[] = {{352, 288, 304182}, {6, 4, 54 + 20 * 4}, {50, 20, 54 + 152 * 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        fdtest::TempDir tmp;
        std::vector<unsigned char> pic = fdtest::TestPicture(tmp, c.w, c.h);
        // Planar 4:2:0 holds a full luma plane and two chroma planes of a quarter each: 6 x 4
        // gives 24 + 6 + 6 = 36 bytes.
        ASSERT_EQ(pic.size(), size_t(c.w) * c.h * 3 / 2);
        const std::string path = tmp.file("out.bmp");
        ASSERT_EQ(PLAY_SDK_ConvertToBmpFile(reinterpret_cast<char *>(pic.data()),
                                            static_cast<long>(pic.size()), c.w, c.h, path.c_str()),
                  1);
        const std::vector<unsigned char> bmp = fdtest::ReadFile(path);
        // Fatal on purpose: the header checks below read up to offset 33 and the pixel loop reads
        // to the end of the file.
        ASSERT_EQ(bmp.size(), c.fileSize);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(Le32(bmp, 2), c.fileSize);
        // Pixels start right after the 14-byte file header and the 40-byte info header whose own
        // size is read next.
        EXPECT_EQ(Le32(bmp, 10), 54u);
        EXPECT_EQ(Le32(bmp, 14), 40u);
        EXPECT_EQ(Le32(bmp, 18), std::uint32_t(c.w));
        // A positive height marks the rows as stored bottom first; a top-down file would carry a
        // negative one.
        EXPECT_EQ(Le32(bmp, 22), std::uint32_t(c.h));
        EXPECT_EQ(Le16(bmp, 26), 1);
        EXPECT_EQ(Le16(bmp, 28), 24);
        EXPECT_EQ(Le32(bmp, 30), 0u);

        // Same rows in the same order (bottom row first) and padding as
        // ffmpeg's BMP writer; colours within its rounding.
        const std::vector<unsigned char> ref = FfmpegBmp(tmp, c.w, c.h);
        ASSERT_EQ(ref.size(), bmp.size());
        // Rounds the row up to a multiple of 4: for 6 pixels, 18 + 3 = 21, and clearing the low
        // two bits leaves 20.
        const size_t row = (size_t(c.w) * 3 + 3) & ~size_t(3);
        int worst = 0;
        for (int y = 0; y < c.h; ++y) {
            // x counts bytes, not pixels, so one loop covers all three colour channels and then
            // the padding behind them.
            for (size_t x = 0; x < row; ++x) {
                const size_t at = 54 + y * row + x;
                if (x >= size_t(c.w) * 3) {
                    ASSERT_EQ(bmp[at], 0) << "padding";
                } else {
                    // Keeps the largest difference of any single channel over the whole picture,
                    // so one bad pixel cannot hide in an average.
                    worst = std::max(worst, std::abs(int(bmp[at]) - int(ref[at])));
                }
            }
        }
        EXPECT_LE(worst, 3);
    }
}

namespace {

// BT.601 limited range in 13-bit fixed point, clamped: the writer's colours.
void OddBmpExpectedBgr(int y, int u, int v, unsigned char bgr[3])
{
    // The shift divides by 8192 and drops the fraction: y = 235 with neutral chroma gives 9535 *
    // 219 = 2088165, which becomes 254, not 255. Negative sums stay negative after the shift and
    // are raised to 0.
    const auto clamp = [](int x) { return static_cast<unsigned char>(std::min(255, std::max(0, x >> 13))); };
    const int luma = 9535 * (y - 16);
    bgr[0] = clamp(luma + 16531 * (u - 128));
    bgr[1] = clamp(luma - 3203 * (u - 128) - 6660 * (v - 128));
    bgr[2] = clamp(luma + 13074 * (v - 128));
}

} // namespace

TEST(BmpFile, OddSidedPictureReadsBackThroughABmpReader)
{
    // Chroma planes of ceil(w/2) x ceil(h/2): the last column or row keeps
    // its own chroma samples. ffmpeg reads the file back as top-down rows.
    const struct
    {
        int w, h;
    } cases[] = {{7, 5}, {351, 287}, {1, 1}, {3, 4}, {4, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        fdtest::TempDir tmp;
        const std::vector<unsigned char> pic = fdtest::TestPicture(tmp, c.w, c.h);
        // Rounded up, so 7 x 5 has chroma planes of 4 x 3 and a picture of 35 + 2 * 12 = 59 bytes.
        // Even a 1 x 1 picture keeps one sample in each chroma plane.
        const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
        ASSERT_EQ(pic.size(), size_t(c.w) * c.h + 2 * size_t(cw) * ch);
        const std::string path = tmp.file("odd.bmp");
        // The cast just fits the char pointer parameter. The comparison below takes its expected
        // colours from pic again, so the conversion must leave its input unchanged.
        ASSERT_EQ(PLAY_SDK_ConvertToBmpFile(reinterpret_cast<char *>(const_cast<unsigned char *>(pic.data())),
                                            static_cast<long>(pic.size()), c.w, c.h, path.c_str()),
                  1);
        const std::vector<unsigned char> bmp = fdtest::ReadFile(path);
        // Odd widths exercise the padding as well: 7 pixels take 21 bytes, stored as 24, and 1
        // pixel takes 3, stored as 4.
        const size_t row = (size_t(c.w) * 3 + 3) & ~size_t(3);
        ASSERT_EQ(bmp.size(), 54 + row * c.h);
        EXPECT_EQ(Le32(bmp, 2), bmp.size());
        EXPECT_EQ(Le32(bmp, 18), std::uint32_t(c.w));
        EXPECT_EQ(Le32(bmp, 22), std::uint32_t(c.h));

        const std::string raw = tmp.file("read.bgr");
        // The shell prints ok only when ffmpeg succeeds, so finding that word stands for a zero
        // exit status.
        ASSERT_NE(fdtest::Run("ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgr24 '" + raw
                              + "' && echo ok")
                      .find("ok"),
                  std::string::npos);
        const std::vector<unsigned char> read = fdtest::ReadFile(raw);
        // Raw output has no row padding: 7 x 5 gives 105 bytes, although the BMP's pixel data take
        // 120.
        ASSERT_EQ(read.size(), size_t(c.w) * c.h * 3);
        const unsigned char *u = pic.data() + size_t(c.w) * c.h;
        const unsigned char *v = u + size_t(cw) * ch;
        int mismatches = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // Halving both coordinates picks the sample shared by a 2 x 2 block. In the 7 x 5
                // picture the corner pixel 6,4 maps to 2 * 4 + 3 = 11, the last of 12 samples.
                const size_t chroma = size_t(y / 2) * cw + x / 2;
                unsigned char want[3];
                OddBmpExpectedBgr(pic[size_t(y) * c.w + x], u[chroma], v[chroma], want);
                const unsigned char *got = read.data() + (size_t(y) * c.w + x) * 3;
                // The counter rises for every wrong pixel, but just the first three are printed,
                // which keeps a wholly wrong picture from flooding the log.
                if (std::memcmp(want, got, 3) != 0 && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(BmpFile, BadArgumentsAreRefusedAndLeaveTheFileAlone)
{
    fdtest::TempDir tmp;
    // Exactly one 352 x 288 picture, 152064 bytes, so that full - 1 is the smallest possible
    // shortage.
    std::vector<char> pic(352 * 288 * 3 / 2, 16);
    const std::string path = tmp.file("keep.bmp");
    const long full = static_cast<long>(pic.size());
    // Each row spoils one aspect of a call that would otherwise be valid. The huge sides multiply
    // to 2^40 pixels, whose low 32 bits are all zero, so a size computed in 32 bits would come to
    // 0 and slip past a check of the buffer's length.
    const struct
    {
        const char *what;
        char *picture;
        long size, w, h;
        const char *path;
    } cases[] = {
        {"no picture", nullptr, full, 352, 288, path.c_str()},
        {"zero width", pic.data(), full, 0, 288, path.c_str()},
        {"zero height", pic.data(), full, 352, 0, path.c_str()},
        {"negative height", pic.data(), full, 352, -288, path.c_str()},
        {"buffer too short", pic.data(), full - 1, 352, 288, path.c_str()},
        {"huge sides", pic.data(), full, 1L << 20, 1L << 20, path.c_str()},
        {"no path", pic.data(), full, 352, 288, nullptr},
    };
    for (const auto &c : cases) {
        // Written afresh for every row, so a file damaged by one case cannot make the following
        // ones fail too.
        fdtest::WriteFile(path, "precious");
        EXPECT_EQ(PLAY_SDK_ConvertToBmpFile(c.picture, c.size, c.w, c.h, c.path), 0) << c.what;
        EXPECT_EQ(PLAY_SDK_ConvertToJpgFile(c.picture, c.size, c.w, c.h, c.path), 0) << c.what;
        const auto kept = fdtest::ReadFile(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious") << c.what;
    }
    // The JPEG writer takes even sides only.
    const long oddSides[][2] = {{351, 288}, {352, 287}};
    // The buffer is more than long enough for both sizes (351 x 288 needs 151776 of the 152064
    // bytes), so a refusal comes from the odd side and not from the length.
    for (const auto &sides : oddSides) {
        fdtest::WriteFile(path, "precious");
        EXPECT_EQ(PLAY_SDK_ConvertToJpgFile(pic.data(), full, sides[0], sides[1], path.c_str()), 0);
        const auto kept = fdtest::ReadFile(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
    }
    // The parent directories do not exist, so opening the output must fail and the writer may not
    // create them.
    const std::string nowhere = tmp.file("missing/dir/x.bmp");
    EXPECT_EQ(PLAY_SDK_ConvertToBmpFile(pic.data(), full, 352, 288, nowhere.c_str()), 0);
    EXPECT_FALSE(fdtest::Exists(nowhere));
}

namespace {

// The luma plane of a JPEG, without colour conversion.
std::vector<unsigned char> JpegLuma(const std::vector<unsigned char> &jpeg, int &w, int &h)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the decompressor is created, since creating it
    // can already report errors, and it must live as long as cinfo.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the vector without copying it, so jpeg must stay alive and
    // unchanged until decoding is finished.
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set between reading the header, which fills in a default output space, and starting, which
    // fixes it. With YCbCr output the first byte of each pixel is the decoded luma, free of the
    // rounding an RGB conversion would add.
    cinfo.out_color_space = JCS_YCbCr;
    jpeg_start_decompress(&cinfo);
    w = static_cast<int>(cinfo.output_width);
    h = static_cast<int>(cinfo.output_height);
    std::vector<unsigned char> row(size_t(w) * 3), luma(size_t(w) * h);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next
        // row.
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int x = 0; x < w; ++x)
            luma[size_t(y) * w + x] = row[size_t(x) * 3];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return luma;
}

} // namespace

TEST(JpegFile, FullHdPictureIsCroppedTo1072RowsAndCloseToTheSource)
{
    fdtest::TempDir tmp;
    std::vector<unsigned char> pic = fdtest::TestPicture(tmp, 1920, 1080);
    ASSERT_EQ(pic.size(), 1920u * 1080 * 3 / 2);
    const std::string path = tmp.file("snap.jpg");
    ASSERT_EQ(PLAY_SDK_ConvertToJpgFile(reinterpret_cast<char *>(pic.data()),
                                        static_cast<long>(pic.size()), 1920, 1080, path.c_str()),
              1);
    const std::string probe = fdtest::Run("ffprobe -v error -show_entries stream=width,height -of "
                                          "csv=p=0 '" + path + "'");
    // 1080 is 67 * 16 + 8, so the last 8 rows are dropped and 67 * 16 = 1072 remain.
    EXPECT_EQ(probe, "1920,1072\n");

    int w = 0, h = 0;
    const std::vector<unsigned char> luma = JpegLuma(fdtest::ReadFile(path), w, h);
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1072);
    double se = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row y is compared with source row y, so the test also requires the crop to come off
            // the bottom; dropping rows at the top would shift the picture and ruin the figure.
            const double d = double(luma[size_t(y) * w + x]) - pic[size_t(y) * 1920 + x];
            se += d * d;
        }
    const double mse = se / (double(w) * h);
    // Identical planes would divide by zero, so 99 dB stands for a perfect match. The 40 dB limit
    // below corresponds to a mean squared error of about 6.5.
    const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    RecordProperty("luma_psnr_db", std::to_string(psnr));
    std::printf("JPEG 1920x1080 -> 1920x1072, luma PSNR %.2f dB\n", psnr);
    EXPECT_GT(psnr, 40.0);
}

TEST(JpegFile, ExportedEncoderFillsTheCallersBuffer)
{
    fdtest::TempDir tmp;
    const std::vector<unsigned char> pic = fdtest::TestPicture(tmp, 360, 288);
    ASSERT_EQ(pic.size(), 360u * 288 * 3 / 2);
    // 414720 bytes against a raw picture of 155520, so lack of room should not be what decides the
    // result.
    std::vector<unsigned char> out(360 * 288 * 4);
    const int bytes = PicJpeg_Enc(out.data(), static_cast<int>(out.size()), pic.data(), 360, 288);
    ASSERT_GT(bytes, 0);
    out.resize(static_cast<size_t>(bytes));
    int w = 0, h = 0;
    const std::vector<unsigned char> luma = JpegLuma(out, w, h);
    EXPECT_EQ(w, 352) << "rounded down to a multiple of 16";
    EXPECT_EQ(h, 288);
    // The two planes have different row lengths, 352 in the decoded picture and 360 in the source;
    // the 8 rightmost source columns are left out of the comparison.
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::abs(int(luma[size_t(y) * w + x]) - int(pic[size_t(y) * 360 + x])));
    EXPECT_LE(worst, 24) << "quality 100";
    EXPECT_EQ(PicJpeg_Enc(nullptr, 1000, pic.data(), 360, 288), 0);
}

TEST(JpegFile, PicturesBelowOneBlockAreRefused)
{
    fdtest::TempDir tmp;
    // 1536 bytes are ample for every size tried here (14 x 32 needs 672), so the refusals come
    // from a side shorter than 16. The last call, with 16 x 16, is the smallest size accepted.
    std::vector<char> pic(32 * 32 * 3 / 2, 100);
    EXPECT_EQ(PLAY_SDK_ConvertToJpgFile(pic.data(), long(pic.size()), 14, 32,
                                        tmp.file("a.jpg").c_str()),
              0);
    EXPECT_EQ(PLAY_SDK_ConvertToJpgFile(pic.data(), long(pic.size()), 32, 14,
                                        tmp.file("b.jpg").c_str()),
              0);
    EXPECT_FALSE(fdtest::Exists(tmp.file("a.jpg")));
    EXPECT_EQ(PLAY_SDK_ConvertToJpgFile(pic.data(), long(pic.size()), 16, 16,
                                        tmp.file("c.jpg").c_str()),
              1);
}
