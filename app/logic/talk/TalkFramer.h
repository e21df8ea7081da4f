#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

// Turns captured sound (8 kHz mono signed 16-bit little-endian, in blocks of
// any size) into talk frames for a device: the samples are cut into the
// coding type's block length (the rest waits for the next call), each block
// is encoded and framed as
//   00 00 01 F0, codec byte, 02, u16 little-endian payload length, payload.
class CTalkFramer
{
public:
    static constexpr size_t kHeaderBytes = 8;
    static constexpr size_t kFrameBytes = 4096;
    static constexpr size_t kMaxPayloadBytes = kFrameBytes - kHeaderBytes;

    // Codec bytes of the frame header.
    enum Codec : unsigned char {
        CODEC_PCM8 = 7,
        CODEC_ULAW = 10,
        CODEC_PCM16 = 12,
        CODEC_ALAW = 14,
    };

    // codingType: the device format's coding type (0, 1 PCM; 2 A-law; 4
    // µ-law); bitsPerSample: the format's sample width (PCM only).
    CTalkFramer(int codingType, int bitsPerSample);

    // Samples per block of a coding type.
    static size_t BlockSamples(int codingType);
    // The decode port that plays a coding type's received sound.
    static int TalkPort(int codingType);

    using Send = std::function<void(const char *frame, size_t length)>;
    // Appends captured bytes and sends a frame for every whole block. A
    // coding type without an encoder sends an empty send per block.
    void Push(const char *data, size_t length, const Send &send);

private:
    void SendBlock(const unsigned char *pcm, const Send &send);

    const int m_codingType;
    const int m_bits;
    const size_t m_blockBytes;
    std::vector<unsigned char> m_pending;
    std::array<char, kFrameBytes> m_frame{};
};
