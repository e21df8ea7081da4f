// The parser behind a CHUNK_SIEVE_* handle.
#ifndef WD_CHUNKSIEVE_FRAMESIEVE_H
#define WD_CHUNKSIEVE_FRAMESIEVE_H

#include <chunksieve/ChunkSieve.h>
#include <chunksieve/Framing.h>

#include <cstdint>
#include <vector>

class CFrameSieve {
public:
    bool Input(const uint8_t *data, size_t length);
    H264_FRAME_INFO *Next();
    // Next for an input that has ended: a video frame the end cut short comes
    // with the bytes that arrived; bytes that make no frame are dropped.
    H264_FRAME_INFO *NextAtEnd();
    int StreamType() const { return m_streamType; }
    void Reset(bool keepState);

private:
    enum class Step { Frame, Skip, Wait, Resync };

    Step TryFramingA(const uint8_t *p, size_t avail, size_t *consumed);
    Step TryFramingB(const uint8_t *p, size_t avail, size_t *consumed);
    void FillVideo(int subType, const uint8_t *payload, size_t length);
    void FillTime(const framing::DateTime &t, int64_t stamp);
    int64_t CurrentStamp() const;

    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0;  // first byte not yet consumed
    H264_FRAME_INFO m_info{};
    int m_streamType = CHUNK_SIEVE_STREAM_NONE;

    // What the stream has told so far.
    int m_rate = 25;  // as the last key frame announced it
    int m_width = 0;
    int m_height = 0;
    bool m_haveKey = false;
    int64_t m_keyStamp = 0;   // framing B: time of the last key frame
    int64_t m_sinceKey = 0;   // framing B: video frames after it
    uint32_t m_frameCount = 0;
    bool m_inputEnded = false;  // within NextAtEnd
};

#endif
