/*
 * Converts one frame of device audio into PCM in the caller's buffer, choosing the routine by
 * encode type. The G.711 and device ADPCM routines keep nothing between frames, while IMA ADPCM
 * goes through a libavcodec context that is opened on first use and kept until a frame of another
 * length arrives. The routines return a byte count, 0 meaning failure or no samples, and decode
 * stores that count as the last length.
 */
#include "AudioDecoder.h"

#include "framedeck/G711.h"
#include "OSLayer.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <codecbridge/CodecLibraryPin.h>

namespace framedeck {

namespace {

// Pins the codec library as this library loads.
struct CodecLibraryPinned
{
    CodecLibraryPinned() { PinCodecLibrary(); }
} g_codecLibraryPinned;

} // namespace

// Magnitudes 0 to 3 shrink the step to 230/256, about 0.9 of its size; larger ones grow it, 512
// doubling it exactly.
const int adapt_step[8] = {230, 230, 230, 230, 307, 409, 512, 614};

namespace {

// Beyond this the predictor saturates on every code anyway; the cap keeps the
// step arithmetic from overflowing on hostile input.
constexpr std::int64_t kMaxAdpcmStep = 1 << 24;

inline void PutSample(unsigned char *out, std::int16_t v)
{
    // The output is a plain byte pointer with no alignment promise, so the sample is copied
    // bytewise, in the machine's own byte order.
    std::memcpy(out, &v, sizeof v);
}

int G711(const unsigned char *input, int length, unsigned char *output, int outputSize,
         const std::int16_t *table)
{
    // The long long factor keeps the doubling from overflowing int; 160 bytes need room for 320.
    if (2LL * length > outputSize)
        return 0;
    for (int i = 0; i < length; ++i)
        PutSample(output + 2 * i, table[input[i]]);
    return 2 * length;
}

} // namespace

int DecodeDeviceAdpcm(const unsigned char *input, int length, std::int16_t *out, int maxSamples)
{
    if (!input || length < 5 || 2LL * (length - 4) > maxSamples)
        return 0;
    std::int64_t predictor = static_cast<std::int16_t>(input[0] | (input[1] << 8));
    std::int64_t step = static_cast<std::int16_t>(input[2] | (input[3] << 8));
    int n = 0;
    for (int i = 4; i < length; ++i) {
        for (int half = 0; half < 2; ++half) {
            const int code = half ? (input[i] >> 4) : (input[i] & 0x0F);
            const int magnitude = code & 7;
            // With predictor 0 and step 16, byte 0x97 gives code 7 first: 0 + 7 * 16 = 112, and
            // the step becomes 16 * 614 / 256 = 38. Code 9 is then minus one step: 112 - 38 = 74.
            predictor += (code & 8) ? -magnitude * step : magnitude * step;
            if (predictor > 32767)
                predictor = 32767;
            else if (predictor < -32768)
                predictor = -32768;
            out[n++] = static_cast<std::int16_t>(predictor);
            step = step * adapt_step[magnitude] / 256;
            // Without the floor, integer division would take a small step to 0, where it would
            // stay: 1 * 230 / 256 is 0.
            if (step < 16)
                step = 16;
            else if (step > kMaxAdpcmStep)
                step = kMaxAdpcmStep;
        }
    }
    return n * 2;
}

AudioDecoder::AudioDecoder()
{
    if (!avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV))
        DebugLog("codec not found");
}

AudioDecoder::~AudioDecoder()
{
    CloseImaAdpcm();
}

int AudioDecoder::decode(const unsigned char *input, int length, unsigned char *output,
                         int outputSize, int mode, int)
{
    int result = 0;
    if (input && output && length > 0 && outputSize > 0) {
        switch (mode) {
        case kAudioImaAdpcm:
            result = DecodeImaAdpcm(input, length, output, outputSize);
            break;
        case kAudioNone:
            break;
        case kAudioPcm16: {
            const int even = length & ~1; // a trailing odd byte is no sample
            if (even <= outputSize) {
                std::memcpy(output, input, static_cast<std::size_t>(even));
                result = even;
            }
            break;
        }
        case kAudioDeviceAdpcm:
            if (length <= 4095) {
                // The longest frame, 4095 bytes less the 4-byte head, leaves 4091 code bytes of
                // two samples each. Decoding goes through this array because DecodeDeviceAdpcm
                // stores whole 16-bit values, for which the byte output may be misaligned.
                std::int16_t samples[2 * 4091];
                const int n = DecodeDeviceAdpcm(input, length, samples, 2 * 4091);
                if (n > 0 && n <= outputSize) {
                    std::memcpy(output, samples, static_cast<std::size_t>(n));
                    result = n;
                }
            }
            break;
        case kAudioG711A:
            if (length <= 4095)
                result = G711(input, length, output, outputSize, A2l.data());
            break;
        case kAudioRawPcm:
        case kAudioRawPcm2:
            if (length <= 8191 && length <= outputSize) {
                std::memcpy(output, input, static_cast<std::size_t>(length));
                result = length;
            }
            break;
        case kAudioG711U:
            result = G711(input, length, output, outputSize, MuLawTable());
            break;
        default:
            // Unsigned 8-bit PCM to signed.
            if (length <= 8192 && length <= outputSize) {
                // Flipping the top bit subtracts 128: 0x80 becomes 0, 0x00 becomes -128 and 0xFF
                // becomes 127. Any mode without a case of its own ends up here.
                for (int i = 0; i < length; ++i)
                    output[i] = static_cast<unsigned char>(input[i] ^ 0x80);
                result = length;
            }
            break;
        }
    }
    m_lastLength = result;
    return result;
}

bool AudioDecoder::OpenImaAdpcm(int blockAlign)
{
    if (m_ctx && m_blockAlign == blockAlign)
        return true;
    // The block size is fixed when the context is opened, so another frame length needs a new one;
    // closing first also frees the old objects before their pointers are overwritten.
    CloseImaAdpcm();
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    if (!codec) {
        DebugLog("codec not found");
        return false;
    }
    m_ctx = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_ctx || !m_packet || !m_frame) {
        CloseImaAdpcm();
        return false;
    }
    // The decoder needs the stream's geometry: device IMA ADPCM is mono, 4 bits
    // a sample at 8,000 Hz, one block per frame.
    av_channel_layout_default(&m_ctx->ch_layout, 1);
    m_ctx->sample_rate = 8000;
    m_ctx->bits_per_coded_sample = 4;
    m_ctx->block_align = blockAlign;
    if (avcodec_open2(m_ctx, codec, nullptr) < 0) {
        DebugLog("could not open codec");
        CloseImaAdpcm();
        return false;
    }
    m_blockAlign = blockAlign;
    return true;
}

void AudioDecoder::CloseImaAdpcm()
{
    // The libav free functions accept null and reset the pointer they are given, so this also
    // cleans up a half-finished open and may run twice.
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_ctx);
    m_blockAlign = 0;
}

int AudioDecoder::DecodeImaAdpcm(const unsigned char *input, int length, unsigned char *output,
                                 int outputSize)
{
    if (!OpenImaAdpcm(length))
        return 0;
    // The packet borrows the caller's bytes without a reference count; the cast is needed because
    // AVPacket holds a non-const pointer.
    m_packet->data = const_cast<unsigned char *>(input);
    m_packet->size = length;
    if (avcodec_send_packet(m_ctx, m_packet) < 0) {
        DebugLog("Error while decoding");
        // Drops what the decoder kept of the failed packet, so the next frame starts afresh.
        avcodec_flush_buffers(m_ctx);
        return 0;
    }
    int total = 0;
    bool full = false;
    for (;;) {
        const int rc = avcodec_receive_frame(m_ctx, m_frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            DebugLog("Error while decoding");
            break;
        }
        // Mono planar 16-bit: plane 0 holds every sample.
        const int bytes = m_frame->nb_samples * 2;
        const bool fits = m_frame->format == AV_SAMPLE_FMT_S16P || m_frame->format == AV_SAMPLE_FMT_S16;
        // Once decoded samples do not fit, later ones are dropped too: the output
        // stays one gapless run.
        if (!full && fits && bytes > 0 && bytes <= outputSize - total) {
            std::memcpy(output + total, m_frame->data[0], static_cast<std::size_t>(bytes));
            total += bytes;
        } else {
            full = true;
        }
        av_frame_unref(m_frame);
    }
    return total;
}

} // namespace framedeck
