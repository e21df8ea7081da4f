/*
 * Cuts a byte stream that arrives in pieces of any size into frame records. Input appends to one
 * buffer; Next looks at its front, lets TryFramingA or TryFramingB judge the header there, and
 * acts on the step they answer. Both fill the single m_info record, whose pointers lead into the
 * buffer, so a frame must be used before the next call that changes the object. Rate, picture size
 * and key frame time are remembered for later frames that do not carry them. Once the input is
 * over, NextAtEnd takes the place of Next.
 */
#include "FrameSieve.h"
#include "SpsReader.h"

#include <cstring>

using namespace framing;

namespace {

constexpr int kDefaultRate = 25;
constexpr int kMaxRate = 100;

}  // namespace

bool CFrameSieve::Input(const uint8_t *data, size_t length) {
    if (length == 0) return true;
    if (!data) return false;
    const size_t pending = m_buffer.size() - m_begin;
    // The cap covers unread and new bytes together. Testing pending first keeps the unsigned
    // subtraction from wrapping, and a refused piece leaves the buffer as it was.
    if (pending > CHUNK_SIEVE_MAX_BUFFERED || length > CHUNK_SIEVE_MAX_BUFFERED - pending) return false;
    // Consumed bytes are removed here and not in Next, because the frame handed out last still
    // points at them.
    if (m_begin > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_begin));
        m_begin = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + length);
    return true;
}

// Meant to be called until it gives null, one frame per call. The buffer is cleared only on null,
// since a returned frame still points into it.
H264_FRAME_INFO *CFrameSieve::NextAtEnd() {
    m_inputEnded = true;
    H264_FRAME_INFO *frame = Next();
    m_inputEnded = false;
    if (!frame) {
        // What is left can never make a frame.
        m_buffer.clear();
        m_begin = 0;
    }
    return frame;
}

void CFrameSieve::Reset(bool keepState) {
    m_buffer.clear();
    m_begin = 0;
    m_info = H264_FRAME_INFO{};
    if (keepState) return;
    m_streamType = CHUNK_SIEVE_STREAM_NONE;
    m_rate = kDefaultRate;
    m_width = m_height = 0;
    m_haveKey = false;
    m_keyStamp = m_sinceKey = 0;
    m_frameCount = 0;
}

H264_FRAME_INFO *CFrameSieve::Next() {
    for (;;) {
        const uint8_t *p = m_buffer.data() + m_begin;
        const size_t avail = m_buffer.size() - m_begin;
        // The start code branch reads p[3], so fewer than four bytes cannot be judged yet and stay
        // buffered.
        if (avail < 4) return nullptr;

        size_t consumed = 0;
        Step step = Step::Resync;
        if (std::memcmp(p, kMarkerA, kMarkerASize) == 0)
            step = TryFramingA(p, avail, &consumed);
        else if (HasStartCodeB(p) && HeaderBSize(p[3]) != 0)
            step = TryFramingB(p, avail, &consumed);

        switch (step) {
        case Step::Wait:
            return nullptr;
        case Step::Resync:
            // Moves on by a single byte, so that a real header starting inside the rejected bytes
            // is still found.
            ++m_begin;
            break;
        case Step::Skip:
            m_begin += consumed;
            break;
        case Step::Frame:
            m_begin += consumed;
            // Counted after the record is filled, so the first frame gets number 0 in framing B.
            // Audio frames count too.
            ++m_frameCount;
            return &m_info;
        }
    }
}

CFrameSieve::Step CFrameSieve::TryFramingA(const uint8_t *p, size_t avail, size_t *consumed) {
    if (avail < kHeaderASize) return Step::Wait;
    HeaderA h;
    // A length smaller than its own header and extension cannot be real. Rejecting it here also
    // keeps the payload length subtractions below from going negative.
    if (!ReadHeaderA(p, &h) || h.length < kHeaderASize + h.extensionLength) return Step::Resync;
    const bool video = IsVideoTypeA(h.type);
    size_t length = h.length;
    if (avail < h.length) {
        if (!m_inputEnded) return Step::Wait;
        // The input ends inside this frame: a picture keeps what came of it,
        // when anything came.
        *consumed = avail;
        // With consumed already set to everything left, Skip discards the tail: audio, other
        // non-video types, and pictures of which no payload byte arrived.
        if (!video || avail <= kHeaderASize + h.extensionLength) return Step::Skip;
        length = avail;
    }
    *consumed = length;
    if (!video && h.type != kTypeAAudio) return Step::Skip;

    m_info = H264_FRAME_INFO{};
    m_info.pHeader = p;
    m_info.pPayload = p + kHeaderASize + h.extensionLength;
    m_info.nLength = int64_t(length - kHeaderASize - h.extensionLength);
    m_info.nComplete = length == h.length ? 1 : 0;
    m_info.nFrameSeq = int32_t(h.sequence);
    m_streamType = CHUNK_SIEVE_STREAM_ZADO;

    DateTime when;
    const int64_t stamp = ToTimeStamp(UnpackDateTime(h.packedTime), &when);
    if (video) {
        int subType = CHUNK_SIEVE_VIDEO_PREDICTED;
        if (h.type == kTypeAKey) {
            subType = CHUNK_SIEVE_VIDEO_KEY;
            // Must be set before FillVideo, which copies m_rate into the record. Later video
            // frames report this rate until another key frame changes it.
            m_rate = h.rateOrCode;
            m_haveKey = true;
        } else if (h.type == kTypeABidirectional) {
            subType = CHUNK_SIEVE_VIDEO_BIDIRECTIONAL;
        }
        FillVideo(subType, m_info.pPayload, size_t(m_info.nLength));
    } else {
        m_info.nType = CHUNK_SIEVE_FRAME_AUDIO;
        m_info.nEncodeType = h.encode;
        m_info.nSampleRate = SampleRateFromCode(h.rateOrCode);
        m_info.nBitsPerSample = DecodedBitsPerSample(h.encode);
    }
    FillTime(when, stamp);
    return Step::Frame;
}

CFrameSieve::Step CFrameSieve::TryFramingB(const uint8_t *p, size_t avail, size_t *consumed) {
    const size_t headerSize = HeaderBSize(p[3]);
    if (avail < headerSize) return Step::Wait;
    HeaderB h;
    if (!ReadHeaderB(p, &h)) return Step::Resync;
    size_t total = headerSize + h.payloadLength;
    const bool whole = avail >= total;
    if (!whole) {
        if (!m_inputEnded) return Step::Wait;
        // The input ends inside this frame: a picture keeps what came of it.
        total = avail;
        // Cut audio and motion data is dropped, as is a picture of which only the header arrived.
        if (h.code == kCodeMotion || h.code == kCodeAudio || avail == headerSize) {
            *consumed = total;
            return Step::Skip;
        }
    }
    *consumed = total;
    if (h.code == kCodeMotion) return Step::Skip;

    m_info = H264_FRAME_INFO{};
    m_info.pHeader = p;
    m_info.pPayload = p + headerSize;
    m_info.nLength = int64_t(total - headerSize);
    m_info.nComplete = whole ? 1 : 0;
    // The number is this object's own running count, not a value read from the header.
    m_info.nFrameSeq = int32_t(m_frameCount);
    m_streamType = CHUNK_SIEVE_STREAM_START_CODE;

    if (h.code == kCodeAudio) {
        m_info.nType = CHUNK_SIEVE_FRAME_AUDIO;
        m_info.nEncodeType = h.audioEncode;
        m_info.nSampleRate = SampleRateFromCode(h.sampleRateCode);
        m_info.nBitsPerSample = DecodedBitsPerSample(h.audioEncode);
        // Audio takes the time of the video around it and does not advance m_sinceKey.
        const int64_t stamp = CurrentStamp();
        FillTime(stamp ? FromTimeStamp(stamp) : DateTime{}, stamp);
        return Step::Frame;
    }

    if (h.code == kCodeKey) {
        m_rate = h.rate;
        DateTime when;
        m_keyStamp = ToTimeStamp(UnpackDateTime(h.packedTime), &when);
        m_sinceKey = 0;
        m_haveKey = true;
        FillVideo(CHUNK_SIEVE_VIDEO_KEY, m_info.pPayload, size_t(m_info.nLength));
        FillTime(when, m_keyStamp);
    } else {
        // Predicted frames carry no time: the key frame's plus the frames since.
        if (m_haveKey) ++m_sinceKey;
        FillVideo(CHUNK_SIEVE_VIDEO_PREDICTED, m_info.pPayload, size_t(m_info.nLength));
        const int64_t stamp = CurrentStamp();
        FillTime(stamp ? FromTimeStamp(stamp) : DateTime{}, stamp);
    }
    return Step::Frame;
}

int64_t CFrameSieve::CurrentStamp() const {
    if (!m_haveKey || m_streamType != CHUNK_SIEVE_STREAM_START_CODE) return m_keyStamp;
    // The record carries the rate as announced; time counts an unusable one as the default.
    const int rate = m_rate >= 1 && m_rate <= kMaxRate ? m_rate : kDefaultRate;
    // Whole seconds by integer division: at rate 25 the frames 1 to 24 after the key keep its time
    // and the 25th is one second later. A rate of 0 or 101 counts as 25, which also rules out
    // dividing by zero.
    return m_keyStamp + m_sinceKey / rate;
}

void CFrameSieve::FillVideo(int subType, const uint8_t *payload, size_t length) {
    // Only key frames are searched for a size. When none is found the last known size stays, and
    // predicted frames report it as well.
    if (subType == CHUNK_SIEVE_VIDEO_KEY) {
        int w = 0, h = 0;
        if (CSpsReader::FindPictureSize(payload, length, &w, &h)) {
            m_width = w;
            m_height = h;
        }
    }
    m_info.nType = CHUNK_SIEVE_FRAME_VIDEO;
    m_info.nSubType = subType;
    m_info.nEncodeType = kVideoEncodeH264;
    m_info.nDecoderMode = kDecoderModeH264;
    m_info.nFrameRate = m_rate;
    m_info.nWidth = m_width;
    m_info.nHeight = m_height;
}

void CFrameSieve::FillTime(const DateTime &t, int64_t stamp) {
    m_info.nTimeStamp = stamp;
    // A stamp of 0 stands for no known time; the date fields then keep the zeros m_info was reset
    // to.
    if (!stamp) return;
    m_info.nYear = t.year;
    m_info.nMonth = t.month;
    m_info.nDay = t.day;
    m_info.nHour = t.hour;
    m_info.nMinute = t.minute;
    m_info.nSecond = t.second;
}
