// Writes access units and audio pieces as framing A or framing B frames.
#ifndef WD_MKFRAMED_FRAMEWRITER_H
#define WD_MKFRAMED_FRAMEWRITER_H

#include "AccessUnitSplitter.h"
#include <chunksieve/Framing.h>

#include <cstdint>
#include <string>
#include <vector>

struct FramedOptions {
    char framing = 'A';       // 'A' or 'B'
    bool fileHead = true;     // framing A: begin with the "JFAV" head
    bool crcTag = false;      // framing A: an integrity extension (tag 0x88, CRC-32 of the payload)
    int rate = 25;            // video frames per second
    framing::DateTime start;  // time of the first frame
    int audioType = 0;        // framing::AudioEncode; 0 = no audio
    size_t audioPiece = 0;    // payload bytes per audio frame; 0 = the type's default (40 ms)
};

class CFrameWriter {
public:
    // Interleaves the video's access units and the audio's pieces by time.
    // False with `error` set when an input cannot be framed.
    static bool Make(const FramedOptions &options, const std::vector<uint8_t> &h264,
                     const std::vector<uint8_t> &audio, std::vector<uint8_t> *out, std::string *error);

    static size_t DefaultAudioPiece(int audioType);
    static uint32_t Crc32(const uint8_t *data, size_t length);

private:
    explicit CFrameWriter(const FramedOptions &options) : m_options(options) {}
    void Video(const uint8_t *payload, size_t length, PictureKind kind, int64_t frameIndex, std::vector<uint8_t> *out);
    void Audio(const uint8_t *payload, size_t length, int64_t seconds, std::vector<uint8_t> *out);
    uint32_t PackedTimeAt(int64_t seconds) const;

    FramedOptions m_options;
    int m_width = 0;
};

#endif
