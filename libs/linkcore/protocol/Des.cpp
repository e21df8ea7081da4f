/*
 * Encrypts and decrypts buffers with DES, block by block and without chaining, so equal input
 * blocks give equal output blocks. Run turns the key into one or two schedules of sixteen subkeys
 * and passes each block through Crypt once, or three times for a longer key. Crypt does the
 * sixteen rounds with Feistel as the round function, and Permute applies the bit tables
 * throughout. Nothing is kept between calls; the tables are constant.
 */
#include "protocol/Des.h"

#include <cstdint>
#include <cstring>

namespace {

// Entries are bit numbers counted from 1 at the most significant end: the first output bit is
// input bit 58.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kInitialPermutation: there output bit 1 takes input bit 58, here output bit 58
// takes input bit 1. A change to one table alone would break decryption's round trip.
constexpr uint8_t kFinalPermutation[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48: each group of six holds four bits and the neighbour on either side,
// wrapping round from 32 to 1.
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
                                    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                                    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
                                    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                      2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 of the 64 key bits. Bits 8, 16, 24 and so on to 64 do not occur, so the lowest bit of
// each key byte has no effect.
constexpr uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kKeyChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                     23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                     41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                     44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the width of a key half, so both halves are back at their starting
// position after the last round.
constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values laid end to end, addressed as row * 16 + column.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0, 5, 10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4, 13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7, 2,  12, 1,  10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4, 3,  15, 0,  6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4, 10,
     1,  13, 11, 6,  4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6, 15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4,  12, 5,  6, 11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3,  5,  8,  2, 1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit 1 of a table is the most significant of the inBits-wide input.
uint64_t Permute(uint64_t in, const uint8_t *table, int count, int inBits)
{
    // Each pass appends one bit at the low end, so the first table entry becomes the highest of
    // the count result bits. With inBits 64, entry 1 shifts by 63 and entry 64 by 0.
    uint64_t out = 0;
    for (int i = 0; i < count; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

// Sixteen 48-bit subkeys, right-aligned and stored in encryption order; Crypt reads them backwards
// to decrypt.
struct KeySchedule {
    uint64_t subKeys[16];
};

// Loads the key bytes most significant first, reduces them to two 28-bit halves and rotates both
// before each subkey is drawn. The rotations accumulate, so the subkeys must be made in order.
KeySchedule MakeSchedule(const unsigned char key[8])
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    const uint64_t cd = Permute(k, kKeyChoice1, 56, 64);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    KeySchedule schedule{};
    for (int round = 0; round < 16; ++round) {
        const int s = kKeyShifts[round];
        // The mask drops the bits shifted out above bit 27; without it they would leak into later
        // rotations and the joined value.
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        schedule.subKeys[round] = Permute((static_cast<uint64_t>(c) << 28) | d, kKeyChoice2, 48, 56);
    }
    return schedule;
}

uint32_t Feistel(uint32_t r, uint64_t subKey)
{
    const uint64_t x = Permute(r, kExpansion, 48, 32) ^ subKey;
    uint32_t out = 0;
    for (int box = 0; box < 8; ++box) {
        // Takes the 48 bits six at a time from the top: shift 42 for box 0, down to 0 for box 7.
        const unsigned int six = static_cast<unsigned int>(x >> (42 - 6 * box)) & 0x3F;
        // The outer two bits select the row and the inner four the column. For 101011 the row is 3
        // and the column 5, which in box 0 is entry 53, the value 9.
        const unsigned int row = ((six & 0x20) >> 4) | (six & 1);
        const unsigned int column = (six >> 1) & 0x0F;
        out = (out << 4) | kSBoxes[box][row * 16 + column];
    }
    return static_cast<uint32_t>(Permute(out, kPermutation, 32, 32));
}

uint64_t Crypt(uint64_t block, const KeySchedule &schedule, bool decrypt)
{
    const uint64_t ip = Permute(block, kInitialPermutation, 64, 64);
    uint32_t l = static_cast<uint32_t>(ip >> 32);
    uint32_t r = static_cast<uint32_t>(ip);
    for (int round = 0; round < 16; ++round) {
        // next needs the old l and the old r, so it is computed before either is overwritten.
        const uint32_t next = l ^ Feistel(r, schedule.subKeys[decrypt ? 15 - round : round]);
        l = r;
        r = next;
    }
    // The halves are joined with r on top, undoing the swap of the last round. This lets the same
    // routine decrypt when only the subkey order is reversed.
    return Permute((static_cast<uint64_t>(r) << 32) | l, kFinalPermutation, 64, 64);
}

int Run(char *output, const char *input, long length, const char *key, int keyLength, bool decrypt)
{
    if (!output || !input || !key || length <= 0)
        return 0;
    unsigned char keyBytes[16] = {};
    // A negative length counts as 0 and one above 16 as 16. Shorter keys are filled up with zero
    // bytes from keyBytes.
    const int used = keyLength < 0 ? 0 : (keyLength > 16 ? 16 : keyLength);
    std::memcpy(keyBytes, key, static_cast<size_t>(used));
    const KeySchedule first = MakeSchedule(keyBytes);
    const KeySchedule second = MakeSchedule(keyBytes + 8);
    // A length of 9 to 16 selects triple DES, the second key being bytes 8 to 15. If both halves
    // are equal, the first two passes cancel out and the result is that of single DES.
    const bool triple = used > 8;
    // A length of 13 gives two blocks: the second copies 5 bytes, leaves 3 zero, and still writes
    // 8, so 16 bytes of output are needed.
    for (long at = 0; at < length; at += 8) {
        unsigned char block[8] = {};
        std::memcpy(block, input + at, static_cast<size_t>(length - at < 8 ? length - at : 8));
        uint64_t value = 0;
        for (unsigned char b : block)
            value = (value << 8) | b;
        if (!triple)
            value = Crypt(value, first, decrypt);
        else if (!decrypt)
            value = Crypt(Crypt(Crypt(value, first, false), second, true), first, false);
        else
            value = Crypt(Crypt(Crypt(value, first, true), second, false), first, true);
        // The whole input block was copied before this write, so output may be the same buffer as
        // input.
        for (int i = 7; i >= 0; --i) {
            output[at + i] = static_cast<char>(value & 0xFF);
            value >>= 8;
        }
    }
    return 1;
}

} // namespace

int DesEncrypt(char *output, const char *input, long length, const char *key, int keyLength)
{
    return Run(output, input, length, key, keyLength, false);
}

// Zero padding added at encryption comes back as part of the output; the caller has to know the
// original length.
int DesDecrypt(char *output, const char *input, long length, const char *key, int keyLength)
{
    return Run(output, input, length, key, keyLength, true);
}
