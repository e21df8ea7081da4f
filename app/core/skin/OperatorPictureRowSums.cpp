/*
 * Turns rows of 32-bit pixels into weighted channel sums, turns those sums back into pixels, and
 * premultiplies pixels by their alpha, in plain C++, SSE4.1 and AVX2 forms that give equal
 * results. A scaled row is made in two stages: across fills four 32-bit sums a pixel, in the order
 * blue, green, red, alpha, and down or between then reduces such rows to packed pixels.
 * PairedWeights prepares the weights the vector form of across reads, so it must be given the same
 * spans in the same order. RowSumsFor picks a table of these functions by what the processor has
 * and what the caller allows. The vector functions hand the pixels left over at a row's end to a
 * narrower form.
 */
#include "OperatorPictureRowSums.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
// On other processors this stays undefined: the plain functions alone are compiled, and
// UsableVectors and RowSumsFor have nothing else to choose.
#define WD_ROW_SUMS_X86 1
#include <immintrin.h>
#endif

// The vector paths sum the very integers the plain one does, in another
// order: the sums never pass 32 bits, so the pixels are the same. Each path
// is compiled for its instructions alone and taken only where the processor
// has them.
namespace OperatorPicture::parts {

namespace {

// Takes the weights from the spans themselves and ignores the paired ones, which the shared
// function signature still passes. With weights that sum to 1 << 14, a channel ends at 255 << 14
// at most.
void AcrossPlain(const QRgb *row, const Span *spans, const quint32 *, size_t count, quint32 *sums)
{
    for (size_t i = 0; i < count; ++i, sums += 4) {
        const Span &span = spans[i];
        const QRgb *pixel = row + span.first;
        sums[0] = sums[1] = sums[2] = sums[3] = 0;
        AddWeighed(pixel[0], span.firstWeight, sums);
        // The whole pixels between the first and the last: none for a span of one or two.
        for (int k = 1; k < span.count - 1; ++k)
            AddWeighed(pixel[k], span.step, sums);
        // In a span of one pixel the last is also the first, and would be counted twice without
        // this test.
        if (span.count > 1)
            AddWeighed(pixel[span.count - 1], span.lastWeight, sums);
    }
}

// Pixels from to end of a row summed down.
void DownPlainFrom(const quint32 *const *rows, const quint32 *weights, int count, size_t from, size_t end,
                   quint32 alpha, QRgb *line)
{
    for (size_t x = from; x < end; ++x) {
        quint32 channel[4] = {0, 0, 0, 0};
        for (int k = 0; k < count; ++k) {
            const quint32 *sums = rows[k] + x * 4;
            // The shift by 4 makes room for the second weighing: 255 << 14 becomes 255 << 10, and
            // weights summing to 1 << 14 bring it to 255 << 24, which still fits 32 unsigned bits.
            // Without it the sum would overflow. The top byte is then the channel, here 255.
            for (int c = 0; c < 4; ++c)
                channel[c] += (sums[c] >> 4) * weights[k];
        }
        // The scaler passes 0xff000000 as alpha for RGB32, which forces the top byte to 255, and 0
        // for the premultiplied form, which keeps the summed alpha.
        line[x] = Packed(channel[0] >> 24, channel[1] >> 24, channel[2] >> 24, channel[3] >> 24) | alpha;
    }
}

void DownPlain(const quint32 *const *rows, const quint32 *weights, int count, size_t width, quint32 alpha,
               QRgb *line)
{
    DownPlainFrom(rows, weights, count, 0, width, alpha, line);
}

// Both rows are read even when next is 0, so bottom must point to a real row: the scaler passes
// top again in that case.
void BetweenPlain(const quint32 *top, const quint32 *bottom, quint32 next, size_t width, quint32 alpha,
                  QRgb *line)
{
    const quint32 keep = 256 - next;
    for (size_t x = 0; x < width; ++x, top += 4, bottom += 4) {
        quint32 channel[4];
        // The products reach 255 << 22 at most, so they fit. With next 64, channels of 100 << 14
        // and 200 << 14 give (100 * 192 + 200 * 64) << 14, and the shifts by 8 and 14 leave 32000
        // / 256 = 125.
        for (int c = 0; c < 4; ++c)
            channel[c] = ((top[c] * keep + bottom[c] * next) >> 8) >> 14;
        line[x] = Packed(channel[0], channel[1], channel[2], channel[3]) | alpha;
    }
}

// Swapped: RGBA8888 pixels (bytes red, green, blue, alpha), as ARGB32 ones.
template <bool Swapped>
bool PremultiplyPlainOf(const QRgb *from, QRgb *to, size_t count)
{
    // Anding the pixels together keeps the top byte at 0xff as long as each alpha is 255. With a
    // count of 0 it stays so and the result is true, which the vector forms rely on when they pass
    // an empty remainder.
    QRgb alphas = 0xff000000u;
    for (size_t i = 0; i < count; ++i) {
        // Read in full before to[i] is written, so from and to may be the same row.
        QRgb pixel = from[i];
        if (Swapped) {
            const auto *bytes = reinterpret_cast<const uchar *>(from + i);
            pixel = qRgba(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        alphas &= pixel;
        to[i] = qPremultiply(pixel);
    }
    return (alphas >> 24) == 0xff;
}

bool PremultiplyPlain(const QRgb *from, QRgb *to, size_t count)
{
    return PremultiplyPlainOf<false>(from, to, count);
}

#ifdef WD_ROW_SUMS_X86

// Two pixels' bytes as 16-bit pairs of a channel each: blue of both, green
// of both, red, alpha; a multiply-add with a pair of weights sums them.
#define WD_PAIRS_OF_TWO _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1)

// Walks the paired weights from span to span with no index of its own: each span must use up just
// the words PairedWeights made for it, or all later spans get wrong weights. The multiply-add
// takes signed 16-bit numbers, which the largest weight, 1 << 14, still fits.
__attribute__((target("sse4.1"))) void AcrossSse41(const QRgb *row, const Span *spans, const quint32 *paired,
                                                   size_t count, quint32 *sums)
{
    // An index of -1 writes a zero byte, which widens each channel byte to 16 bits.
    const __m128i pairs = WD_PAIRS_OF_TWO;
    for (size_t i = 0; i < count; ++i, sums += 4) {
        const QRgb *pixel = row + spans[i].first;
        const int pixels = spans[i].count;
        // Two or three pixels a span, as a picture made a little smaller
        // has: no loop.
        if (pixels == 2 || pixels == 3) {
            // Loads 8 bytes, the two pixels and nothing past them. With blues of 10 and 20 and
            // weights of 4096 and 12288, the blue lane gets 10 * 4096 + 20 * 12288 = 286720.
            __m128i sum = _mm_madd_epi16(
                _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixel)), pairs),
                _mm_set1_epi32(int(paired[0])));
            // The third pixel is loaded by itself, as an 8-byte load could read past the row's
            // end. Its partner in each pair is zero, so the empty high half of its weight word
            // adds nothing.
            if (pixels == 3)
                sum = _mm_add_epi32(sum,
                                    _mm_madd_epi16(_mm_shuffle_epi8(_mm_cvtsi32_si128(int(pixel[2])), pairs),
                                                   _mm_set1_epi32(int(paired[1]))));
            // Two pixels used one word, three used two.
            paired += pixels - 1;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sums), sum);
            continue;
        }
        __m128i sum = _mm_setzero_si128();
        int k = 0;
        for (; k + 1 < pixels; k += 2) {
            const __m128i two =
                _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixel + k)), pairs);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(two, _mm_set1_epi32(int(*paired++))));
        }
        // The last pixel of an odd span; a span of one pixel comes straight here, the loop above
        // not having run.
        if (k < pixels) {
            const __m128i one = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(pixel[k])), pairs);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(one, _mm_set1_epi32(int(*paired++))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums), sum);
    }
}

// Four pixels' channels, one in each 32-bit lane of a to d, to the four
// pixels' bytes.
__attribute__((target("sse4.1"))) inline __m128i FourPixels(__m128i a, __m128i b, __m128i c, __m128i d)
{
    // The packs saturate, which changes nothing as the lanes hold 0 to 255. Lanes in the order
    // blue, green, red, alpha become bytes in that order, which is ARGB32 in this processor's
    // little-endian memory.
    return _mm_packus_epi16(_mm_packus_epi32(a, b), _mm_packus_epi32(c, d));
}

__attribute__((target("sse4.1"))) void DownSse41(const quint32 *const *rows, const quint32 *weights,
                                                 int count, size_t width, quint32 alpha, QRgb *line)
{
    const __m128i alphas = _mm_set1_epi32(int(alpha));
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i sum[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (int k = 0; k < count; ++k) {
            // The low 32 bits of a product are the same for signed and unsigned numbers, so the
            // signed lane type does no harm to sums above 1 << 31.
            const __m128i weight = _mm_set1_epi32(int(weights[k]));
            const auto *sums = reinterpret_cast<const __m128i *>(rows[k] + x * 4);
            for (int p = 0; p < 4; ++p)
                sum[p] = _mm_add_epi32(sum[p],
                                       _mm_mullo_epi32(_mm_srli_epi32(_mm_loadu_si128(sums + p), 4), weight));
        }
        // The shift must be the logical one: a sum of 255 << 24 has its top bit set, and an
        // arithmetic shift would spread it as a sign.
        const __m128i pixels = FourPixels(_mm_srli_epi32(sum[0], 24), _mm_srli_epi32(sum[1], 24),
                                          _mm_srli_epi32(sum[2], 24), _mm_srli_epi32(sum[3], 24));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), _mm_or_si128(pixels, alphas));
    }
    // Up to three pixels are left; x is passed as the start, since the rows and line are still
    // indexed from their beginnings.
    DownPlainFrom(rows, weights, count, x, width, alpha, line);
}

__attribute__((target("sse4.1"))) void BetweenSse41(const quint32 *top, const quint32 *bottom, quint32 next,
                                                    size_t width, quint32 alpha, QRgb *line)
{
    const __m128i keep = _mm_set1_epi32(int(256 - next));
    const __m128i nextWeight = _mm_set1_epi32(int(next));
    const __m128i alphas = _mm_set1_epi32(int(alpha));
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i channels[4];
        for (int p = 0; p < 4; ++p) {
            const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + (x + p) * 4));
            const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + (x + p) * 4));
            // One shift by 22 stands for the plain form's 8 and then 14: rounding down twice gives
            // the same as rounding down once.
            channels[p] = _mm_srli_epi32(
                _mm_add_epi32(_mm_mullo_epi32(upper, keep), _mm_mullo_epi32(lower, nextWeight)), 22);
        }
        const __m128i pixels = FourPixels(channels[0], channels[1], channels[2], channels[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), _mm_or_si128(pixels, alphas));
    }
    // BetweenPlain counts from 0, so the pointers are moved on instead: the sums by four numbers a
    // pixel, line by one.
    if (x < width)
        BetweenPlain(top + x * 4, bottom + x * 4, next, width - x, alpha, line + x);
}

// Two pixels' channels (16 bits each) times their alpha, rounded as Qt
// premultiplies: (t + (t >> 8) + 128) >> 8.
__attribute__((target("sse4.1"))) inline __m128i PremultipliedHalf(__m128i channels, __m128i alpha)
{
    // Everything stays within 16 unsigned bits: at most 255 * 255 = 65025, plus 254, plus 128, is
    // 65407, which shifts down to 255. A channel of 200 with alpha 128 gives 25600 + 100 + 128 =
    // 25828, and so 100.
    const __m128i t = _mm_mullo_epi16(channels, alpha);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// Four RGBA8888 pixels' bytes as ARGB32 ones.
#define WD_RED_BLUE_SWAPPED 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15

// Works on four pixels at a time, with a shortcut for four opaque ones, and leaves the last three
// or fewer to the plain form. Each group is loaded before it is stored, so from and to may be the
// same row.
template <bool Swapped>
__attribute__((target("sse4.1"))) bool PremultiplySse41Of(const QRgb *from, QRgb *to, size_t count)
{
    // Copies a pixel's alpha, byte 3 or 7, into the four 16-bit lanes of its channels, to match
    // the unpacked pixels it multiplies.
    const __m128i alphaLow = _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m128i alphaHigh = _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    bool opaque = true;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (Swapped)
            pixels = _mm_shuffle_epi8(pixels, _mm_setr_epi8(WD_RED_BLUE_SWAPPED));
        // Opaque pixels stay as they are.
        if (_mm_testc_si128(pixels, alphaBytes)) {
            // The store can be left out only where the pixels already lie in place with their
            // bytes in order; a swapped or separate row must still be written.
            if (Swapped || from != to)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), pixels);
            continue;
        }
        opaque = false;
        // The alpha lane is multiplied by itself too, so an alpha of 128 would come out as 64; the
        // blend below therefore takes alpha back from pixels.
        const __m128i low =
            PremultipliedHalf(_mm_unpacklo_epi8(pixels, zero), _mm_shuffle_epi8(pixels, alphaLow));
        const __m128i high =
            PremultipliedHalf(_mm_unpackhi_epi8(pixels, zero), _mm_shuffle_epi8(pixels, alphaHigh));
        // Alpha as it was.
        const __m128i premultiplied = _mm_blendv_epi8(_mm_packus_epi16(low, high), pixels, alphaBytes);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), premultiplied);
    }
    // The call must stand before opaque: with the two the other way round, a row already found not
    // opaque would skip it and leave its last pixels unconverted.
    return PremultiplyPlainOf<Swapped>(from + i, to + i, count - i) && opaque;
}

__attribute__((target("sse4.1"))) bool PremultiplySse41(const QRgb *from, QRgb *to, size_t count)
{
    return PremultiplySse41Of<false>(from, to, count);
}

// Takes eight pixels at a time, each 256-bit vector holding the sums of two neighbours, one in
// each half.
__attribute__((target("avx2"))) void DownAvx2(const quint32 *const *rows, const quint32 *weights, int count,
                                              size_t width, quint32 alpha, QRgb *line)
{
    const __m256i alphas = _mm256_set1_epi32(int(alpha));
    // The packs below work in each 128-bit half: pixels 0, 2, 4, 6 end in
    // the low half, 1, 3, 5, 7 in the high one.
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i sum[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
        for (int k = 0; k < count; ++k) {
            const __m256i weight = _mm256_set1_epi32(int(weights[k]));
            const auto *sums = reinterpret_cast<const __m256i *>(rows[k] + x * 4);
            for (int p = 0; p < 4; ++p)
                sum[p] = _mm256_add_epi32(
                    sum[p], _mm256_mullo_epi32(_mm256_srli_epi32(_mm256_loadu_si256(sums + p), 4), weight));
        }
        for (int p = 0; p < 4; ++p)
            sum[p] = _mm256_srli_epi32(sum[p], 24);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packus_epi32(sum[0], sum[1]), _mm256_packus_epi32(sum[2], sum[3]));
        // The packed words hold pixels 0, 2, 4, 6, 1, 3, 5, 7; picking words 0, 4, 1, 5, 2, 6, 3,
        // 7 puts them back as 0 to 7.
        const __m256i pixels = _mm256_permutevar8x32_epi32(packed, inOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x), _mm256_or_si256(pixels, alphas));
    }
    DownPlainFrom(rows, weights, count, x, width, alpha, line);
}

__attribute__((target("avx2"))) void BetweenAvx2(const quint32 *top, const quint32 *bottom, quint32 next,
                                                 size_t width, quint32 alpha, QRgb *line)
{
    const __m256i keep = _mm256_set1_epi32(int(256 - next));
    const __m256i nextWeight = _mm256_set1_epi32(int(next));
    const __m256i alphas = _mm256_set1_epi32(int(alpha));
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i channels[4];
        for (int p = 0; p < 4; ++p) {
            // A vector holds two pixels here, so p moves on by two pixels, or eight numbers.
            const __m256i upper =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + (x + p * 2) * 4));
            const __m256i lower =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + (x + p * 2) * 4));
            channels[p] = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(upper, keep), _mm256_mullo_epi32(lower, nextWeight)), 22);
        }
        const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(channels[0], channels[1]),
                                                   _mm256_packus_epi32(channels[2], channels[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x),
                            _mm256_or_si256(_mm256_permutevar8x32_epi32(packed, inOrder), alphas));
    }
    // Of the seven pixels or fewer that are left, the SSE4.1 form takes four if it can and passes
    // the rest on to the plain one.
    if (x < width)
        BetweenSse41(top + x * 4, bottom + x * 4, next, width - x, alpha, line + x);
}

// PremultipliedHalf for four pixels, two in each 128-bit half, with the same rounding and the same
// 16-bit bounds.
__attribute__((target("avx2"))) inline __m256i PremultipliedHalves(__m256i channels, __m256i alpha)
{
    const __m256i t = _mm256_mullo_epi16(channels, alpha);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// Premultiplies in three stretches: single pixels until to is aligned, then groups of eight, then
// the remainder through the SSE4.1 form. Together they cover the row once, and the result is true
// only if all three found their pixels opaque.
template <bool Swapped>
__attribute__((target("avx2"))) bool PremultiplyAvx2Of(const QRgb *from, QRgb *to, size_t count)
{
    const __m256i alphaLow = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3,
                                              -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i alphaHigh = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,
                                               11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i alphaBytes = _mm256_set1_epi32(int(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    // The first pixels alone, up to where the pixels written start a vector:
    // one written across two cache lines costs more than the sums.
    size_t i = std::min(count, size_t((32 - (reinterpret_cast<quintptr>(to) & 31)) & 31) / sizeof(QRgb));
    // For a row that starts 8 bytes past a multiple of 32, i is 24 / 4 = 6; for an aligned one it
    // is 0 and this call returns true without touching a pixel.
    bool opaque = PremultiplyPlainOf<Swapped>(from, to, i);
    for (; i + 8 <= count; i += 8) {
        // Unaligned, since the count above aligns to and says nothing of from.
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
        if (Swapped)
            pixels =
                _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(WD_RED_BLUE_SWAPPED, WD_RED_BLUE_SWAPPED));
        // Opaque pixels stay as they are.
        if (_mm256_testc_si256(pixels, alphaBytes)) {
            // As in the SSE4.1 form: nothing to write when the pixels are already in place and in
            // order.
            if (Swapped || from != to)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), pixels);
            continue;
        }
        opaque = false;
        // Unpacked and packed again in each 128-bit half: the order holds.
        const __m256i low =
            PremultipliedHalves(_mm256_unpacklo_epi8(pixels, zero), _mm256_shuffle_epi8(pixels, alphaLow));
        const __m256i high =
            PremultipliedHalves(_mm256_unpackhi_epi8(pixels, zero), _mm256_shuffle_epi8(pixels, alphaHigh));
        const __m256i premultiplied = _mm256_blendv_epi8(_mm256_packus_epi16(low, high), pixels, alphaBytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), premultiplied);
    }
    // Called before opaque is looked at, so that the remainder is converted whatever the earlier
    // pixels were.
    return PremultiplySse41Of<Swapped>(from + i, to + i, count - i) && opaque;
}

__attribute__((target("avx2"))) bool PremultiplyAvx2(const QRgb *from, QRgb *to, size_t count)
{
    return PremultiplyAvx2Of<false>(from, to, count);
}

#undef WD_PAIRS_OF_TWO
#undef WD_RED_BLUE_SWAPPED

#endif // WD_ROW_SUMS_X86

} // namespace

// Gives (count + 1) / 2 words a span, the number AcrossSse41 steps over. Weights of 5000, 8000 and
// 3384 become 5000 | 8000 << 16, then 3384.
std::vector<quint32> PairedWeights(const std::vector<Span> &spans)
{
    std::vector<quint32> paired;
    for (const Span &span : spans) {
        int k = 0;
        for (; k + 1 < span.count; k += 2)
            paired.push_back(span.Weight(k) | span.Weight(k + 1) << 16);
        if (k < span.count)
            paired.push_back(span.Weight(k));
    }
    return paired;
}

// Compares levels by order, so those of detail::Vectors must rise from None through Sse41 to Avx2.
// A level the processor lacks falls through to the next one down.
detail::Vectors UsableVectors(detail::Vectors most)
{
#ifdef WD_ROW_SUMS_X86
    // Static, so the processor is asked once, on the first call, even with several threads
    // calling.
    static const bool hasSse41 = __builtin_cpu_supports("sse4.1");
    // SSE4.1 is required as well because the AVX2 functions finish their rows with the SSE4.1
    // ones.
    static const bool hasAvx2 = hasSse41 && __builtin_cpu_supports("avx2");
    if (most >= detail::Vectors::Avx2 && hasAvx2)
        return detail::Vectors::Avx2;
    if (most >= detail::Vectors::Sse41 && hasSse41)
        return detail::Vectors::Sse41;
#else
    Q_UNUSED(most);
#endif
    return detail::Vectors::None;
}

// The tables are static, so the reference stays good for the rest of the run and the scaler can
// keep it.
const RowSums &RowSumsFor(detail::Vectors most)
{
    // The order must be that of the RowSums fields. The last two have the same type, so swapping
    // them would still compile and would exchange red and blue in the results.
    static const RowSums plain{AcrossPlain, DownPlain, BetweenPlain, PremultiplyPlain,
                               PremultiplyPlainOf<true>};
#ifdef WD_ROW_SUMS_X86
    static const RowSums sse41{AcrossSse41, DownSse41, BetweenSse41, PremultiplySse41,
                               PremultiplySse41Of<true>};
    // The sums across stay at 128 bits: a span is a few pixels.
    static const RowSums avx2{AcrossSse41, DownAvx2, BetweenAvx2, PremultiplyAvx2, PremultiplyAvx2Of<true>};
    // Switches on what UsableVectors found rather than on most itself, so a table is never
    // returned for instructions the processor lacks.
    switch (UsableVectors(most)) {
    case detail::Vectors::Avx2:
        return avx2;
    case detail::Vectors::Sse41:
        return sse41;
    // Leaves the switch for the plain table, which other processors return directly.
    case detail::Vectors::None:
        break;
    }
#else
    Q_UNUSED(most);
#endif
    return plain;
}

} // namespace OperatorPicture::parts
