#include "OperatorPictureDeepRows.h"
#include "OperatorPictureRowSums.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define WD_DEEP_ROWS_X86 1
#include <immintrin.h>
#endif

// A band of two 16-bit rows converted by Qt, through a QImage of its own,
// cost more than Qt's whole conversion: here the rows go straight into the
// screen's form. The vector paths compute QRgba64's integers in 16-bit
// lanes: a channel times alpha as a high and a low half, and the carries of
// its rounding added to the high one.
namespace OperatorPicture::parts {

namespace {

void DeepToArgb32Plain(const QRgba64 *from, QRgb *to, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i].toArgb32();
}

bool DeepPremultipliedPlain(const QRgba64 *from, QRgb *to, size_t count)
{
    QRgb alphas = 0xff000000u;
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[i].premultiplied().toArgb32();
        alphas &= to[i];
    }
    return (alphas >> 24) == 0xff;
}

#ifdef WD_DEEP_ROWS_X86

// Two 16-bit pixels' alpha in the lanes of their red, green and blue; the
// lanes of alpha itself 0xffff, which leaves it as it is.
#define WD_DEEP_ALPHA_SPREAD 6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1
#define WD_DEEP_ALPHA_LANES  0, 0, 0, -1, 0, 0, 0, -1
// Four pixels' bytes from red, green, blue, alpha to the screen's blue,
// green, red, alpha.
#define WD_DEEP_TO_SCREEN 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15

// 16-bit channels to 8 bits: (r - (r >> 8)) >> 8 of r = c + 128, held at
// 0xffff (which gives 255, as every c above it does).
__attribute__((target("sse4.1"))) inline __m128i Deep8Bits(__m128i c)
{
    const __m128i rounded = _mm_adds_epu16(c, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_sub_epi16(rounded, _mm_srli_epi16(rounded, 8)), 8);
}

// Two pixels' channels times their alpha, to 16 bits: (t + (t >> 16) +
// 0x8000) >> 16 of t = high << 16 | low is high plus the carries out of
// low + 0x8000 + high.
__attribute__((target("sse4.1"))) inline __m128i DeepPremultipliedTwo(__m128i pixels)
{
    const __m128i alphas = _mm_or_si128(_mm_shuffle_epi8(pixels, _mm_setr_epi8(WD_DEEP_ALPHA_SPREAD)),
                                        _mm_setr_epi16(WD_DEEP_ALPHA_LANES));
    const __m128i low = _mm_mullo_epi16(pixels, alphas);
    const __m128i high = _mm_mulhi_epu16(pixels, alphas);
    const __m128i halfUp = _mm_xor_si128(low, _mm_set1_epi16(short(0x8000)));
    const __m128i wrapped = _mm_add_epi16(halfUp, high);
    const __m128i noCarry = _mm_cmpeq_epi16(_mm_adds_epu16(halfUp, high), wrapped);
    const __m128i carries =
        _mm_add_epi16(_mm_srli_epi16(low, 15), _mm_andnot_si128(noCarry, _mm_set1_epi16(1)));
    return _mm_add_epi16(high, carries);
}

template <bool Premultiplied>
__attribute__((target("sse4.1"))) inline __m128i DeepFour(const QRgba64 *from)
{
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 2));
    if (Premultiplied) {
        first = DeepPremultipliedTwo(first);
        second = DeepPremultipliedTwo(second);
    }
    return _mm_shuffle_epi8(_mm_packus_epi16(Deep8Bits(first), Deep8Bits(second)),
                            _mm_setr_epi8(WD_DEEP_TO_SCREEN));
}

__attribute__((target("sse4.1"))) void DeepToArgb32Sse41(const QRgba64 *from, QRgb *to, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), DeepFour<false>(from + i));
    DeepToArgb32Plain(from + i, to + i, count - i);
}

__attribute__((target("sse4.1"))) bool DeepPremultipliedSse41(const QRgba64 *from, QRgb *to, size_t count)
{
    __m128i alphas = _mm_set1_epi32(-1);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = DeepFour<true>(from + i);
        alphas = _mm_and_si128(alphas, pixels);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), pixels);
    }
    const bool opaque = _mm_testc_si128(alphas, _mm_set1_epi32(int(0xff000000u)));
    return DeepPremultipliedPlain(from + i, to + i, count - i) && opaque;
}

__attribute__((target("avx2"))) inline __m256i Deep8BitsAvx2(__m256i c)
{
    const __m256i rounded = _mm256_adds_epu16(c, _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_sub_epi16(rounded, _mm256_srli_epi16(rounded, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i DeepPremultipliedFour(__m256i pixels)
{
    const __m256i alphas = _mm256_or_si256(
        _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(WD_DEEP_ALPHA_SPREAD, WD_DEEP_ALPHA_SPREAD)),
        _mm256_setr_epi16(WD_DEEP_ALPHA_LANES, WD_DEEP_ALPHA_LANES));
    const __m256i low = _mm256_mullo_epi16(pixels, alphas);
    const __m256i high = _mm256_mulhi_epu16(pixels, alphas);
    const __m256i halfUp = _mm256_xor_si256(low, _mm256_set1_epi16(short(0x8000)));
    const __m256i wrapped = _mm256_add_epi16(halfUp, high);
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(halfUp, high), wrapped);
    const __m256i carries =
        _mm256_add_epi16(_mm256_srli_epi16(low, 15), _mm256_andnot_si256(noCarry, _mm256_set1_epi16(1)));
    return _mm256_add_epi16(high, carries);
}

template <bool Premultiplied>
__attribute__((target("avx2"))) inline __m256i DeepEight(const QRgba64 *from)
{
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 4));
    if (Premultiplied) {
        first = DeepPremultipliedFour(first);
        second = DeepPremultipliedFour(second);
    }
    // The pack works in each 128-bit half: pixels 0-1, 4-5, 2-3, 6-7.
    const __m256i packed = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(Deep8BitsAvx2(first), Deep8BitsAvx2(second)), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_shuffle_epi8(packed, _mm256_setr_epi8(WD_DEEP_TO_SCREEN, WD_DEEP_TO_SCREEN));
}

// The first pixels of a row, up to where the pixels written start a vector:
// one written across two cache lines costs more than the sums.
inline size_t DeepUnaligned(const QRgb *to, size_t count)
{
    return std::min(count, size_t((32 - (reinterpret_cast<quintptr>(to) & 31)) & 31) / sizeof(QRgb));
}

__attribute__((target("avx2"))) void DeepToArgb32Avx2(const QRgba64 *from, QRgb *to, size_t count)
{
    size_t i = DeepUnaligned(to, count);
    DeepToArgb32Sse41(from, to, i);
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), DeepEight<false>(from + i));
    DeepToArgb32Sse41(from + i, to + i, count - i);
}

__attribute__((target("avx2"))) bool DeepPremultipliedAvx2(const QRgba64 *from, QRgb *to, size_t count)
{
    size_t i = DeepUnaligned(to, count);
    bool opaque = DeepPremultipliedSse41(from, to, i);
    __m256i alphas = _mm256_set1_epi32(-1);
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = DeepEight<true>(from + i);
        alphas = _mm256_and_si256(alphas, pixels);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i), pixels);
    }
    opaque = _mm256_testc_si256(alphas, _mm256_set1_epi32(int(0xff000000u))) && opaque;
    return DeepPremultipliedSse41(from + i, to + i, count - i) && opaque;
}

#undef WD_DEEP_ALPHA_SPREAD
#undef WD_DEEP_ALPHA_LANES
#undef WD_DEEP_TO_SCREEN

#endif // WD_DEEP_ROWS_X86

} // namespace

const DeepRows &DeepRowsFor(detail::Vectors most)
{
    static const DeepRows plain{DeepToArgb32Plain, DeepPremultipliedPlain};
#ifdef WD_DEEP_ROWS_X86
    static const DeepRows sse41{DeepToArgb32Sse41, DeepPremultipliedSse41};
    static const DeepRows avx2{DeepToArgb32Avx2, DeepPremultipliedAvx2};
    switch (UsableVectors(most)) {
    case detail::Vectors::Avx2:
        return avx2;
    case detail::Vectors::Sse41:
        return sse41;
    case detail::Vectors::None:
        break;
    }
#else
    Q_UNUSED(most);
#endif
    return plain;
}

} // namespace OperatorPicture::parts
