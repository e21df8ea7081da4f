/*
 * Computes MD5 digests and derives an eight-character text from the digest of a password. A
 * context goes through MD5Init, any number of MD5Update calls and MD5Final; md5_calc does all
 * three for one buffer. The context holds the running state, a bit count and the bytes of a block
 * not yet full, and Transform mixes each complete 64-byte block into the state.
 */
#include "protocol/Md5.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// One row per group of 16 steps, its four amounts repeating.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must lie between 1 and 31, since 0 would shift by the full 32 bits; kShift keeps to this.
uint32_t Rotate(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    // The words are put together low byte first, independent of the host's byte order and the
    // alignment of block.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each group of 16 steps has its own mixing function and its own order of reading the
        // message words: step 16 takes word 1, step 17 word 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        // c has already taken the old b, so b can be replaced here; a receives the old d last.
        b = b + Rotate(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Maps 0-9 to digits, 10-35 to A-Z and 36-61 to a-z; r must be below 62.
char DigestCharacter(unsigned int r)
{
    if (r < 10)
        return static_cast<char>('0' + r);
    if (r < 36)
        return static_cast<char>('A' + r - 10);
    return static_cast<char>('a' + r - 36);
}

} // namespace

void MD5Init(MD5_CTX *context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->count[0] = context->count[1] = 0;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5_CTX *context, const unsigned char *input, unsigned int length)
{
    // The count is in bits, so this is the number of bytes waiting in the buffer: a count of 592
    // is 74 bytes, of which 10 are waiting.
    unsigned int index = (context->count[0] >> 3) & 0x3F;
    const uint32_t bits = length << 3;
    context->count[0] += bits;
    // A sum smaller than what was added means the low word wrapped, and the carry goes to the high
    // word.
    if (context->count[0] < bits)
        ++context->count[1];
    context->count[1] += length >> 29;
    const unsigned int partLength = 64 - index;
    unsigned int i = 0;
    if (length >= partLength) {
        // Tops up the waiting bytes to one full block, then takes further blocks straight from
        // input. The remainder is kept in the buffer for the next call.
        std::memcpy(context->buffer + index, input, partLength);
        Transform(context->state, context->buffer);
        for (i = partLength; i + 63 < length; i += 64)
            Transform(context->state, input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX *context)
{
    unsigned char bits[8];
    // The count is saved before padding, because MD5Update would add the padding to it.
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>(context->count[i / 4] >> ((i % 4) * 8));
    static const unsigned char kPadding[64] = {0x80};
    const unsigned int index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 bytes within a block so that the 8 count bytes complete it. With 55 waiting bytes
    // one byte is added; with 56 there is no room left for the count, so 64 are added.
    MD5Update(context, kPadding, index < 56 ? 56 - index : 120 - index);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>(context->state[i / 4] >> ((i % 4) * 8));
    // The context must go through MD5Init again before another use.
    std::memset(context, 0, sizeof *context);
}

void md5_calc(unsigned char *digest, const unsigned char *input, unsigned int length)
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, input, length);
    MD5Final(digest, &context);
}

// Writes exactly 8 characters and no terminator. Nothing is written when either pointer is null.
void MD5Encrypt(const signed char *password, unsigned char *out)
{
    if (!password || !out)
        return;
    const auto *text = reinterpret_cast<const unsigned char *>(password);
    unsigned char digest[16];
    md5_calc(digest, text, static_cast<unsigned int>(std::strlen(reinterpret_cast<const char *>(text))));
    // Each pair of digest bytes gives one character: 200 and 100 add up to 300, the remainder by
    // 62 is 52, and that is 'q'.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(
            DigestCharacter((static_cast<unsigned int>(digest[2 * i]) + digest[2 * i + 1]) % 62));
    // Unlike a plain memset, this call is not dropped by the compiler although digest is not read
    // again.
    explicit_bzero(digest, sizeof digest);
}
