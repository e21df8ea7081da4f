/*
 * Softens each picture row with the rows above and below it and turns the result into packed
 * pixels. ForEachBlendedRow walks a full-size picture and hands its callback the lines to convert;
 * the callback uses 16-pixel groups in 16-bit fixed point inside the picture and lookup tables
 * near its borders. YV12ToRGB32Sampled blends for itself when the target is smaller, but makes the
 * same choice from the source row and column, so that its pixels match. SSE2 and scalar forms have
 * to give equal bytes, so a change of factor or rounding belongs in ColourLanes16, Pixel16 and
 * ConvertLanes16Plain alike.
 */
#include "YV12ToRGB24.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Products for each byte value, scaled by 8192 (2^13) so that FromTable can finish with a shift.
// Luma is offset by 16 and chroma by 128. Y 235 gives 9535 * 219 = 2088165, which shifted right by
// 13 is 254. The two green tables are subtracted by their users, while bu and rv are added.
struct Tables
{
    int yy[256];
    int bu[256];
    int gu[256];
    int gv[256];
    int rv[256];
    Tables()
    {
        for (int i = 0; i < 256; ++i) {
            yy[i] = 9535 * (i - 16);
            bu[i] = 16531 * (i - 128);
            gu[i] = 3203 * (i - 128);
            gv[i] = 6660 * (i - 128);
            rv[i] = 13074 * (i - 128);
        }
    }
};

// C++ makes concurrent first callers wait until a function-local static is constructed, so
// conversions may start on several threads without a lock of their own.
const Tables &TheTables()
{
    static const Tables tables;
    return tables;
}

// Rounds halves up as _mm_avg_epu8 does, so that the scalar tail of Blend matches its vector part:
// 10 and 13 give 12.
inline unsigned char Avg(unsigned a, unsigned b)
{
    return static_cast<unsigned char>((a + b + 1) >> 1);
}

// Negative sums become 0 before the shift and large results are capped after it. The largest sum,
// blue at Y 255 and U 255, is 2278865 + 2099437 = 4378302, which fits an int, shifts down to 534
// and ends as 255.
inline unsigned char FromTable(int sum)
{
    if (sum < 0)
        return 0;
    return static_cast<unsigned char>(std::min(sum >> 13, 255));
}

// Scalar counterpart of _mm_adds_epi16 and _mm_subs_epi16. A plain cast would wrap a very bright
// blue to a negative number, which Clamp8 would then turn into 0.
inline int16_t Sat16(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

inline unsigned char Clamp8(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// out[i] = avg(avg(above[i], below[i]), row[i]); pavgb rounds the same way.
void Blend(unsigned char *out, const unsigned char *above, const unsigned char *row, const unsigned char *below,
           unsigned count)
{
    unsigned i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const auto load = [i](const unsigned char *p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        };
        // Averaging the neighbours first and the row itself second is what gives the row half of
        // the weight. Both steps round up: 10, 20 and 13 from top to bottom give 12 and then 16,
        // where the exact value is 15.75.
        const __m128i blended = _mm_avg_epu8(_mm_avg_epu8(load(above), load(below)), load(row));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), blended);
    }
#endif
    for (; i < count; ++i)
        out[i] = Avg(Avg(above[i], below[i]), row[i]);
}

// One pixel in the 16-bit arithmetic of the interior groups, as 0xffRRGGBB.
inline uint32_t Pixel16(unsigned char y8, unsigned char u8, unsigned char v8)
{
    // Factors are scaled by 64. yp lies between -1184 and 17686, so the cast loses nothing. Of the
    // sums below, blue alone can leave 16 bits: Y 255 with U 255 gives 17686 + 16383 = 34069,
    // which Sat16 holds at 32767; the shift makes that 511 and Clamp8 makes it 255.
    const int yp = static_cast<int16_t>((y8 - 16) * 74);
    const int u = u8 - 128;
    const int v = v8 - 128;
    const int b = Sat16(yp + u * 129);
    const int g = Sat16(yp - Sat16(u * 25 + v * 52));
    const int r = Sat16(yp + v * 102);
    return 0xff000000u | uint32_t(Clamp8(r >> 6)) << 16 | uint32_t(Clamp8(g >> 6)) << 8 | Clamp8(b >> 6);
}

// One pixel in the 32-bit table arithmetic of the edges, as 0xffRRGGBB.
inline uint32_t PixelTable(const Tables &t, unsigned char y8, unsigned char u8, unsigned char v8)
{
    const int yt = t.yy[y8];
    return 0xff000000u | uint32_t(FromTable(yt + t.rv[v8])) << 16 |
           uint32_t(FromTable(yt - (t.gu[u8] + t.gv[v8]))) << 8 | FromTable(yt + t.bu[u8]);
}

#if defined(__SSE2__)
// The colour arithmetic of 16 pixels, one chroma sample per pixel: blue,
// green and red as saturated bytes, the same as Pixel16 and the plain forms.
void ColourLanes16(__m128i y16, __m128i u16, __m128i v16, __m128i bgr[3])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sub16 = _mm_set1_epi16(16);
    const __m128i sub128 = _mm_set1_epi16(128);
    const __m128i yyMul = _mm_set1_epi16(74);
    const __m128i ugMul = _mm_set1_epi16(25);
    const __m128i vgMul = _mm_set1_epi16(52);
    const __m128i ubMul = _mm_set1_epi16(129);
    const __m128i vrMul = _mm_set1_epi16(102);
    // SSE2 multiplies 16-bit lanes but not bytes, so the sixteen pixels are widened into two
    // halves of eight and packed again at the end. The first index is the half, the second the
    // colour in the order blue, green, red.
    __m128i halves[2][3];
    for (int h = 0; h < 2; ++h) {
        const __m128i yw = h ? _mm_unpackhi_epi8(y16, zero) : _mm_unpacklo_epi8(y16, zero);
        const __m128i uw = _mm_sub_epi16(h ? _mm_unpackhi_epi8(u16, zero) : _mm_unpacklo_epi8(u16, zero), sub128);
        const __m128i vw = _mm_sub_epi16(h ? _mm_unpackhi_epi8(v16, zero) : _mm_unpacklo_epi8(v16, zero), sub128);
        // _mm_mullo_epi16 keeps the low 16 bits of a product, which is enough because the extremes
        // are 239 * 74 = 17686 and -128 * 129 = -16512. Sums can go beyond the range, hence the
        // saturating additions and subtractions.
        const __m128i yp = _mm_mullo_epi16(_mm_sub_epi16(yw, sub16), yyMul);
        const __m128i b = _mm_adds_epi16(yp, _mm_mullo_epi16(uw, ubMul));
        const __m128i gSub = _mm_adds_epi16(_mm_mullo_epi16(uw, ugMul), _mm_mullo_epi16(vw, vgMul));
        const __m128i g = _mm_subs_epi16(yp, gSub);
        const __m128i r = _mm_adds_epi16(yp, _mm_mullo_epi16(vw, vrMul));
        halves[h][0] = _mm_srai_epi16(b, 6);
        halves[h][1] = _mm_srai_epi16(g, 6);
        halves[h][2] = _mm_srai_epi16(r, 6);
    }
    // Packing limits the signed words to 0..255, which does the work of Clamp8, and puts the low
    // half first, so the pixel order is kept.
    for (int c = 0; c < 3; ++c)
        bgr[c] = _mm_packus_epi16(halves[0][c], halves[1][c]);
}

// Sixteen pixels of colour bytes as sixteen 0xffRRGGBB words (bytes blue,
// green, red, 0xff in little-endian words).
void StoreRgb32(uint32_t *dst, const __m128i bgr[3])
{
    const __m128i b = bgr[0];
    const __m128i g = bgr[1];
    const __m128i r = bgr[2];
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    // Interleaves twice: bytes first, into blue-green and red-0xff pairs, then those pairs as
    // 16-bit units, into whole pixels. The low registers hold pixels 0 to 7 and the high ones 8 to
    // 15, which fixes the order of the stores.
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, opaque);
    const __m128i raHigh = _mm_unpackhi_epi8(r, opaque);
    auto *out = reinterpret_cast<__m128i *>(dst);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}
#endif

} // namespace

namespace YV12Lanes {

void ConvertLanes16Rgb32Plain(uint32_t *dst, const unsigned char *y, const unsigned char *u, const unsigned char *v)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = Pixel16(y[i], u[i], v[i]);
}


void ConvertLanes16HalfRgb32(uint32_t *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8)
{
#if defined(__SSE2__)
    // Each chroma sample serves two neighbouring columns.
    const __m128i uRaw = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(u8));
    // Only eight bytes are loaded, so nothing beyond the group's own chroma is read. Interleaving
    // the register with itself doubles each sample, which matches the index i / 2 of the scalar
    // form.
    const __m128i vRaw = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v8));
    __m128i bgr[3];
    ColourLanes16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y)), _mm_unpacklo_epi8(uRaw, uRaw),
                  _mm_unpacklo_epi8(vRaw, vRaw), bgr);
    StoreRgb32(dst, bgr);
#else
    for (int i = 0; i < 16; ++i)
        dst[i] = Pixel16(y[i], u8[i / 2], v8[i / 2]);
#endif
}

void ConvertLanes16Rgb32(uint32_t *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8)
{
#if defined(__SSE2__)
    const auto load = [](const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    __m128i bgr[3];
    ColourLanes16(load(y), load(u8), load(v8), bgr);
    StoreRgb32(dst, bgr);
#else
    ConvertLanes16Rgb32Plain(dst, y, u8, v8);
#endif
}

void ConvertLanes16Plain(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8)
{
    for (int i = 0; i < 16; ++i) {
        const int yp = static_cast<int16_t>((y[i] - 16) * 74);
        const int u = u8[i / 2] - 128;
        const int v = v8[i / 2] - 128;
        const int b = Sat16(yp + u * 129);
        const int g = Sat16(yp - Sat16(u * 25 + v * 52));
        const int r = Sat16(yp + v * 102);
        dst[3 * i] = Clamp8(b >> 6);
        dst[3 * i + 1] = Clamp8(g >> 6);
        dst[3 * i + 2] = Clamp8(r >> 6);
    }
}

void ConvertLanes16(unsigned char *dst, const unsigned char *y, const unsigned char *u8, const unsigned char *v8)
{
#if defined(__SSE2__)
    // Each chroma sample serves two neighbouring columns.
    const __m128i uRaw = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(u8));
    const __m128i vRaw = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v8));
    __m128i packed[3];
    ColourLanes16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y)), _mm_unpacklo_epi8(uRaw, uRaw),
                  _mm_unpacklo_epi8(vRaw, vRaw), packed);

    // SSE2 has no general byte shuffle for weaving three planes into 3-byte pixels, so the colours
    // pass through memory. _mm_store_si128 requires the 16-byte alignment given here.
    alignas(16) unsigned char planes[3][16];
    for (int c = 0; c < 3; ++c)
        _mm_store_si128(reinterpret_cast<__m128i *>(planes[c]), packed[c]);
    for (int i = 0; i < 16; ++i) {
        dst[3 * i] = planes[0][i];
        dst[3 * i + 1] = planes[1][i];
        dst[3 * i + 2] = planes[2][i];
    }
#else
    ConvertLanes16Plain(dst, y, u8, v8);
#endif
}

} // namespace YV12Lanes

namespace {

// The rows of a picture as the whole conversion sees them: row(r, luma, u, v)
// for each row r, its luma blended with the rows beside it (the first and
// last as they are) and its row pair's chroma blended the same way, each
// chroma pair once.
template <class Row>
void ForEachBlendedRow(const unsigned char *y, const unsigned char *u, const unsigned char *v, int yStride,
                       int chromaStride, unsigned width, int rows, Row &&row)
{
    const unsigned chromaWidth = (width + 1) / 2;
    const int pairs = (rows + 1) / 2;
    // One luma line and two chroma lines share this block and are overwritten as the rows advance,
    // so a callback must not keep the pointers it receives.
    std::vector<unsigned char> scratch(width + 2 * chromaWidth + 16);
    unsigned char *yLine = scratch.data();
    unsigned char *uLine = yLine + width;
    unsigned char *vLine = uLine + chromaWidth;

    const auto yRow = [&](int r) { return y + static_cast<std::ptrdiff_t>(r) * yStride; };
    const auto cRow = [&](const unsigned char *plane, int k) {
        return plane + static_cast<std::ptrdiff_t>(k) * chromaStride;
    };

    // These outlive the loop body because an odd row reuses the chroma set by the even row before
    // it. The rows therefore have to be visited in order from 0.
    const unsigned char *uk = nullptr;
    const unsigned char *vk = nullptr;
    for (int r = 0; r < rows; ++r) {
        const unsigned char *luma = yRow(r);
        if (r > 0 && r < rows - 1) {
            Blend(yLine, yRow(r - 1), luma, yRow(r + 1), width);
            luma = yLine;
        }
        if (r % 2 == 0) {
            const int k = r / 2;
            // The outer chroma pairs lack a neighbour on one side and are used straight from the
            // source. With 6 rows there are 3 pairs, and only pair 1, for rows 2 and 3, is
            // blended.
            if (k == 0 || k == pairs - 1) {
                uk = cRow(u, k);
                vk = cRow(v, k);
            } else {
                Blend(uLine, cRow(u, k - 1), cRow(u, k), cRow(u, k + 1), chromaWidth);
                Blend(vLine, cRow(v, k - 1), cRow(v, k), cRow(v, k + 1), chromaWidth);
                uk = uLine;
                vk = vLine;
            }
        }
        row(r, luma, uk, vk);
    }
}

} // namespace

void YV12ToRGB24DI_xme(unsigned char *dst, int dstStride, const unsigned char *y, const unsigned char *u,
                       const unsigned char *v, int yStride, int chromaStride, unsigned int width, int height)
{
    if (!dst || !y || !u || !v || width == 0 || height == 0 || width > 1u << 20)
        return;
    const int rows = std::abs(height);
    // Starts at the last row in memory and steps backwards. With 4 rows and a stride of 300,
    // source row 0 lands at offset 900 and row 3 at offset 0.
    if (height < 0) {
        dst += static_cast<std::ptrdiff_t>(rows - 1) * dstStride;
        dstStride = -dstStride;
    }
    const Tables &t = TheTables();
    const unsigned groups = width / 16;
    ForEachBlendedRow(y, u, v, yStride, chromaStride, width, rows,
                      [&](int r, const unsigned char *luma, const unsigned char *uk, const unsigned char *vk) {
        unsigned char *out = dst + static_cast<std::ptrdiff_t>(r) * dstStride;
        unsigned x = 0;
        // With fewer than 5 rows no row passes this test. The loop after it goes on from wherever
        // x stopped: at width 40, an interior row has columns 0 to 31 done in groups and 32 to 39
        // by table, while a border row starts at 0.
        if (r >= 2 && r <= rows - 3) {
            for (unsigned g = 0; g < groups; ++g, x += 16)
                YV12Lanes::ConvertLanes16(out + 3 * x, luma + x, uk + x / 2, vk + x / 2);
        }
        for (; x < width; ++x) {
            const int yt = t.yy[luma[x]];
            const unsigned char cu = uk[x / 2];
            const unsigned char cv = vk[x / 2];
            out[3 * x] = FromTable(yt + t.bu[cu]);
            out[3 * x + 1] = FromTable(yt - (t.gu[cu] + t.gv[cv]));
            out[3 * x + 2] = FromTable(yt + t.rv[cv]);
        }
    });
}

namespace {

// YV12ToRGB32Sampled at the picture's own size: the rows of YV12ToRGB24DI_xme
// written as 32-bit pixels, each chroma row pair blended once.
void YV12ToRGB32Whole(unsigned char *dst, int dstStride, const unsigned char *y, const unsigned char *u,
                      const unsigned char *v, int yStride, int chromaStride, int width, int height)
{
    const Tables &t = TheTables();
    const int groups = width / 16;
    ForEachBlendedRow(y, u, v, yStride, chromaStride, static_cast<unsigned>(width), height,
                      [&](int r, const unsigned char *luma, const unsigned char *uk, const unsigned char *vk) {
        auto *out = reinterpret_cast<uint32_t *>(dst + static_cast<std::ptrdiff_t>(r) * dstStride);
        int x = 0;
        if (r >= 2 && r <= height - 3) {
            for (int g = 0; g < groups; ++g, x += 16)
                YV12Lanes::ConvertLanes16HalfRgb32(out + x, luma + x, uk + x / 2, vk + x / 2);
        }
        for (; x < width; ++x)
            out[x] = PixelTable(t, luma[x], uk[x / 2], vk[x / 2]);
    });
}

} // namespace

void YV12ToRGB32Sampled(unsigned char *dst, int dstStride, int dstWidth, int dstHeight, const unsigned char *y,
                        const unsigned char *u, const unsigned char *v, int yStride, int chromaStride, int width,
                        int height)
{
    if (!dst || !y || !u || !v || dstWidth <= 0 || dstHeight <= 0 || dstWidth > width || dstHeight > height ||
        width > 1 << 20)
        return;
    if (dstWidth == width && dstHeight == height) {
        YV12ToRGB32Whole(dst, dstStride, y, u, v, yStride, chromaStride, width, height);
        return;
    }
    const Tables &t = TheTables();
    const int pairs = (height + 1) / 2;
    // Columns the whole conversion gives to 16-bit groups (interior rows only).
    const int grouped = width / 16 * 16;

    const size_t padded = (static_cast<size_t>(dstWidth) + 15) / 16 * 16;
    const int chromaWidth = (width + 1) / 2;
    std::vector<int> columns(static_cast<size_t>(dstWidth));
    // The product is formed in 64 bits because x * width can exceed an int. Division rounds down,
    // so the last source column stays below width.
    for (int x = 0; x < dstWidth; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * width / dstWidth);
    // The first target column whose source lies right of the groups.
    const int groupedEnd = static_cast<int>(
        std::lower_bound(columns.begin(), columns.end(), grouped) - columns.begin());
    // Sampled luma and chroma of one target row, then whole blended source
    // rows (blending a row in 16-byte steps costs less than blending each
    // sample from three scattered ones).
    std::vector<unsigned char> scratch(3 * padded + static_cast<size_t>(width) + 2 * static_cast<size_t>(chromaWidth));
    unsigned char *yLine = scratch.data();
    unsigned char *uLine = yLine + padded;
    unsigned char *vLine = uLine + padded;
    unsigned char *yBlend = vLine + padded;
    unsigned char *uBlend = yBlend + width;
    unsigned char *vBlend = uBlend + chromaWidth;

    const auto yRow = [&](int r) { return y + static_cast<std::ptrdiff_t>(r) * yStride; };
    const auto cRow = [&](const unsigned char *plane, int k) {
        return plane + static_cast<std::ptrdiff_t>(k) * chromaStride;
    };
    for (int oy = 0; oy < dstHeight; ++oy) {
        const int r = static_cast<int>(static_cast<int64_t>(oy) * height / dstHeight);
        const unsigned char *luma = yRow(r);
        if (r > 0 && r < height - 1) {
            Blend(yBlend, yRow(r - 1), luma, yRow(r + 1), static_cast<unsigned>(width));
            luma = yBlend;
        }
        const int k = r / 2;
        const unsigned char *uk = cRow(u, k), *vk = cRow(v, k);
        // Chroma is blended for each target row here, since r may skip row pairs; the neighbours
        // are those of the source, not of the target.
        if (k > 0 && k < pairs - 1) {
            Blend(uBlend, cRow(u, k - 1), uk, cRow(u, k + 1), static_cast<unsigned>(chromaWidth));
            Blend(vBlend, cRow(v, k - 1), vk, cRow(v, k + 1), static_cast<unsigned>(chromaWidth));
            uk = uBlend;
            vk = vBlend;
        }
        for (int x = 0; x < dstWidth; ++x) {
            const int c = columns[static_cast<size_t>(x)];
            yLine[x] = luma[c];
            uLine[x] = uk[c / 2];
            vLine[x] = vk[c / 2];
        }
        auto *out = reinterpret_cast<uint32_t *>(dst + static_cast<std::ptrdiff_t>(oy) * dstStride);
        int x = 0;
        // Tests the source row r, not oy, to pick the arithmetic the full conversion uses there.
        // With groupedEnd 24, columns 0 to 15 go through the vector form, 16 to 23 through Pixel16
        // with equal results, and the rest through the tables.
        if (r >= 2 && r <= height - 3) {
            for (; x + 16 <= groupedEnd; x += 16)
                YV12Lanes::ConvertLanes16Rgb32(out + x, yLine + x, uLine + x, vLine + x);
            for (; x < groupedEnd; ++x)
                out[x] = Pixel16(yLine[x], uLine[x], vLine[x]);
        }
        for (; x < dstWidth; ++x)
            out[x] = PixelTable(t, yLine[x], uLine[x], vLine[x]);
    }
}
