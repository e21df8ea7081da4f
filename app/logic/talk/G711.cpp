/*
 * Encodes 16-bit linear samples as 8-bit A-law or µ-law. The buffer functions share EncodeAll,
 * which reads little-endian byte pairs and calls the encoder for each sample. An encoder finds the
 * segment by table, packs it with four step bits and applies a mask that carries the sign.
 */
#include "talk/G711.h"

namespace {

// The top of each of the eight segments, A-law on 13 and µ-law on 14 bits.
constexpr int kAlawSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kUlawSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 8159;

int Segment(int value, const int (&ends)[8])
{
    for (int i = 0; i < 8; ++i)
        if (value <= ends[i])
            return i;
    return 8;
}

int16_t Sample(const unsigned char *bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

template <unsigned char (*Encode)(int16_t)>
int EncodeAll(const unsigned char *input, unsigned char *output, unsigned long length, unsigned long *count)
{
    // An odd last byte is ignored: 5 bytes give 2 samples. output needs room for length / 2 bytes.
    const unsigned long samples = length / 2;
    for (unsigned long i = 0; i < samples; ++i)
        output[i] = Encode(Sample(input + 2 * i));
    if (count)
        *count = samples;
    return 1;
}

} // namespace

unsigned char linear2alaw(int16_t sample)
{
    int value = sample >> 3;
    int mask;
    if (value >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // Maps -1 to 0 and the lowest value, -4096, to 4095, which still fits the last segment.
        value = -value - 1;
    }
    const int segment = Segment(value, kAlawSegmentEnd);
    if (segment >= 8)
        return static_cast<unsigned char>(0x7F ^ mask);
    int code = segment << 4;
    // Segments 0 and 1 have the same step, hence the shared shift. Sample 1000 gives value 125,
    // segment 2, code 0x2F and the result 0xFA.
    code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return static_cast<unsigned char>(code ^ mask);
}

unsigned char linear2ulaw(int16_t sample)
{
    int value = sample >> 2;
    int mask;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    } else {
        mask = 0xFF;
    }
    if (value > kUlawClip)
        value = kUlawClip;
    // Adds 33. A clipped value becomes 8159 + 33 = 8192, one past the last segment end, and so
    // takes the branch for segment 8.
    value += kUlawBias >> 2;
    const int segment = Segment(value, kUlawSegmentEnd);
    if (segment >= 8)
        return static_cast<unsigned char>(0x7F ^ mask);
    // Sample 1000 gives 250 + 33 = 283, segment 3, code 0x31 and the result 0xCE.
    const int code = (segment << 4) | ((value >> (segment + 1)) & 0x0F);
    return static_cast<unsigned char>(code ^ mask);
}

int g711a_Encode(const unsigned char *input, unsigned char *output, unsigned long length, unsigned long *count)
{
    return EncodeAll<linear2alaw>(input, output, length, count);
}

int g711u_Encode(const unsigned char *input, unsigned char *output, unsigned long length, unsigned long *count)
{
    return EncodeAll<linear2ulaw>(input, output, length, count);
}
