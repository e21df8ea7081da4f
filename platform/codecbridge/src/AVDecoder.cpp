/*
 * Decodes H.264 access units with libavcodec and hands each picture to the caller's callback as
 * planar 4:2:0. Open builds the codec context, frame and packet; Decode sends one access unit,
 * then Deliver collects the pictures that are ready and To420 describes or converts each. An empty
 * input drains the decoder, and m_draining remembers this until Reset or the next access unit.
 * Close returns the object to its unopened state, where a null m_codec makes Decode and Reset
 * fail.
 */
#include "AVDecoder.h"

#include <algorithm>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kMaxSliceThreads = 4;

// The J variant differs in value range, not in plane layout, so both are passed on without
// conversion.
bool IsPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

}  // namespace

CAVDecoder::~CAVDecoder() { Close(nullptr); }

// The destructor is private, so the object has to live on the heap and end here; the destructor
// closes it first.
int CAVDecoder::Release() {
    delete this;
    return 0;
}

int CAVDecoder::SetOption(int code, const void *value, int /*size*/) {
    if (code != AVDEC_OPTION_COMPAT || !value) return -1;
    return 0;
}

int CAVDecoder::Open(const AVDEC_OPEN_PARAM *param) {
    if (!param || !param->pfnOutput ||
        std::memcmp(param->subtype, MEDIASUBTYPE_FFMPEG, sizeof MEDIASUBTYPE_FFMPEG) != 0)
        return -1;
    // Comes after the argument checks, so a rejected record leaves a decoder that is already open
    // untouched.
    Close(nullptr);

    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return -2;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_packet) {
        Close(nullptr);
        return -2;
    }
    // Slice threads decode within the caller's call, so every picture is
    // handed over before Decode returns; frame threads would hold pictures back.
    m_codec->thread_type = FF_THREAD_SLICE;
    // hardware_concurrency may answer 0 when it does not know, which becomes 1; 16 cores become 4.
    m_codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxSliceThreads)));
    m_codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_codec, codec, nullptr) < 0) {
        Close(nullptr);
        return -2;
    }
    m_output = param->pfnOutput;
    m_draining = false;
    return 0;
}

// Works on a half-built or already closed object, since the free functions accept null. The
// libavcodec and frame calls also null the pointer, while sws_freeContext does not, so m_sws is
// cleared by hand. Swapping with an empty vector gives the memory back, which clear would not.
int CAVDecoder::Close(void * /*reserved*/) {
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    m_output = nullptr;
    std::vector<uint8_t>().swap(m_input);
    std::vector<uint8_t>().swap(m_converted);
    return 0;
}

int CAVDecoder::Reset(int /*reserved*/) {
    if (!m_codec) return -1;
    avcodec_flush_buffers(m_codec);
    m_draining = false;
    return 0;
}

int CAVDecoder::Decode(const AVDEC_INPUT *input, AVDEC_CONTEXT *context) {
    if (!m_codec || !context) return -1;
    int result;
    if (!input || !input->pData || input->nLength <= 0) {
        // The end of the stream is sent only once; further empty calls deliver nothing.
        if (m_draining) return 0;
        m_draining = true;
        result = avcodec_send_packet(m_codec, nullptr);
    } else {
        // After a drain libavcodec takes no more packets until it is flushed.
        if (m_draining) Reset(0);
        const size_t length = size_t(input->nLength);
        m_input.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
        std::memcpy(m_input.data(), input->pData, length);
        std::memset(m_input.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        m_packet->data = m_input.data();
        m_packet->size = int(length);
        result = avcodec_send_packet(m_codec, m_packet);
        // The packet owns no buffer, so this only clears its fields; the bytes stay in m_input for
        // reuse.
        av_packet_unref(m_packet);
    }
    // Runs before the send result is judged, so pictures that are ready still reach the callback
    // when this call answers -2.
    const int delivered = Deliver(context);
    if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) return -2;
    return delivered;
}

int CAVDecoder::Deliver(AVDEC_CONTEXT *context) {
    int count = 0;
    for (;;) {
        const int r = avcodec_receive_frame(m_codec, m_frame);
        if (r < 0) break;
        AVDEC_PICTURE picture{};
        picture.pContext = context->pContext;
        if (m_frame->width > 0 && m_frame->height > 0 && To420(m_frame, &picture)) {
            // A picture is counted even if nDeliver is 0 and the callback is not called. The
            // callback's own result is ignored.
            ++count;
            if (context->nDeliver) m_output(&picture);
        }
        // The planes may belong to m_frame, so it is released only after the callback has
        // returned.
        av_frame_unref(m_frame);
    }
    return count;
}

bool CAVDecoder::To420(const AVFrame *frame, AVDEC_PICTURE *picture) {
    const int w = frame->width, h = frame->height;
    picture->nWidth = w;
    picture->nHeight = h;
    if (IsPlanar420(frame->format)) {
        picture->pY = frame->data[0];
        picture->pU = frame->data[1];
        picture->pV = frame->data[2];
        picture->nStrideY = frame->linesize[0];
        picture->nStrideU = frame->linesize[1];
        picture->nStrideV = frame->linesize[2];
        return true;
    }
    // 4:2:2, 4:4:4, high bit depth: convert to 8-bit 4:2:0 at the same size.
    m_sws = sws_getCachedContext(m_sws, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_YUV420P,
                                 SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_sws) return false;
    // Chroma sizes round up so that odd edges keep their colour: a 5x3 picture has 3x2 chroma
    // planes and needs 15 + 2 * 6 = 27 bytes.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    m_converted.resize(size_t(w) * h + 2 * size_t(cw) * ch);
    uint8_t *dst[4] = {m_converted.data(), m_converted.data() + size_t(w) * h,
                       m_converted.data() + size_t(w) * h + size_t(cw) * ch, nullptr};
    int strides[4] = {w, cw, cw, 0};
    // sws_scale returns the number of rows written; a picture with fewer than h is dropped and not
    // counted.
    if (sws_scale(m_sws, frame->data, frame->linesize, 0, h, dst, strides) != h) return false;
    picture->pY = dst[0];
    picture->pU = dst[1];
    picture->pV = dst[2];
    picture->nStrideY = w;
    picture->nStrideU = cw;
    picture->nStrideV = cw;
    return true;
}
