// The decoder object behind CreateAVDecoder: H.264 over libavcodec.
#ifndef WD_CODECBRIDGE_AVDECODER_H
#define WD_CODECBRIDGE_AVDECODER_H

#include <codecbridge/CodecBridge.h>

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CAVDecoder final : public IAVDecoder {
public:
    CAVDecoder() = default;
    CAVDecoder(const CAVDecoder &) = delete;
    CAVDecoder &operator=(const CAVDecoder &) = delete;

    int Reset(int reserved) override;
    int Decode(const AVDEC_INPUT *input, AVDEC_CONTEXT *context) override;
    int Close(void *reserved) override;
    int Release() override;
    int Open(const AVDEC_OPEN_PARAM *param) override;
    int SetOption(int code, const void *value, int size) override;

private:
    ~CAVDecoder();
    int Deliver(AVDEC_CONTEXT *context);
    bool To420(const AVFrame *frame, AVDEC_PICTURE *picture);

    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    AVDEC_OUTPUT_CALLBACK m_output = nullptr;
    std::vector<uint8_t> m_input;      // access unit plus the zero padding libavcodec reads past its end
    bool m_draining = false;

    // Conversion of pictures that are not 8-bit 4:2:0.
    SwsContext *m_sws = nullptr;
    std::vector<uint8_t> m_converted;
};

#endif
