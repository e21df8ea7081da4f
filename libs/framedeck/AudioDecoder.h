#pragma once

#include "IDecode.h"

#include <cstdint>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace framedeck {

// Audio encode types of the device streams.
enum AudioEncodeType {
    kAudioImaAdpcm = 9,
    kAudioNone = 11,
    kAudioPcm16 = 12,
    kAudioDeviceAdpcm = 13,
    kAudioG711A = 14,
    kAudioRawPcm = 15,
    kAudioG711U = 22,
    kAudioRawPcm2 = 30,
};

// Step factors of the devices' own 4-bit ADPCM, in 256ths, by code magnitude.
extern const int adapt_step[8];

// Turns one audio frame into PCM: G.711 A-law and mu-law, 16-bit and raw PCM,
// unsigned 8-bit PCM, the devices' 4-bit ADPCM and IMA ADPCM (libavcodec).
class AudioDecoder : public IDecode
{
public:
    AudioDecoder();
    ~AudioDecoder() override;
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // mode is the encode type; flag (bits) is not used. Result: output bytes,
    // 0 when the frame gives nothing, is above its type's limit or would not
    // fit in outputSize.
    int decode(const unsigned char *input, int length, unsigned char *output, int outputSize,
               int mode, int flag) override;
    int reset() override { return 0; }
    int resize(int, int) override { return 0; }

    int lastLength() const { return m_lastLength; }

private:
    int DecodeImaAdpcm(const unsigned char *input, int length, unsigned char *output,
                       int outputSize);
    bool OpenImaAdpcm(int blockAlign);
    void CloseImaAdpcm();

    int m_lastLength = 0;
    AVCodecContext *m_ctx = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_blockAlign = 0;
};

// The devices' 4-bit ADPCM: a 4-byte head (16-bit predictor and step, little
// endian), then two codes per byte, low nibble first. Writes (length - 4) * 2
// samples; returns the number of output bytes, 0 for fewer than 5 bytes.
int DecodeDeviceAdpcm(const unsigned char *input, int length, std::int16_t *out, int maxSamples);

} // namespace framedeck
