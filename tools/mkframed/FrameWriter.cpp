/*
 * Turns a cut video stream and raw audio into one sequence of frames. Make checks the options and
 * the size of each access unit, then walks the units in order and first writes the audio pieces
 * that start earlier. Video and Audio fill the header of the chosen framing and append it and the
 * payload to the same output. The width found in a key frame stays in the writer, so it is still
 * at hand for the frames that follow.
 */
#include "mkframed/FrameWriter.h"
#include "SpsReader.h"

using namespace framing;

namespace {

constexpr size_t kCrcTagSize = 8;

void Append(std::vector<uint8_t> *out, const uint8_t *p, size_t n) { out->insert(out->end(), p, p + n); }

// Samples carried by one audio piece of `bytes` bytes (mono).
int64_t SamplesIn(int audioType, size_t bytes) {
    switch (audioType) {
    case kAudioPcm16: return int64_t(bytes / 2);
    // The 4 header bytes hold one sample themselves and each further byte holds two, so 256 bytes
    // give 252 * 2 + 1 = 505 samples.
    case kAudioImaAdpcm: return bytes > 4 ? int64_t((bytes - 4) * 2 + 1) : 0;
    // The first 4 bytes are not counted as samples: 164 bytes give 160 * 2 = 320, which is 40 ms
    // at 8000 samples per second.
    case kAudioAdpcm4: return bytes > 4 ? int64_t((bytes - 4) * 2) : 0;
    default: return int64_t(bytes);
    }
}

}  // namespace

size_t CFrameWriter::DefaultAudioPiece(int audioType) {
    switch (audioType) {
    case kAudioPcm16: return 640;
    case kAudioImaAdpcm: return 256;
    case kAudioAdpcm4: return 164;
    default: return 320;
    }
}

uint32_t CFrameWriter::Crc32(const uint8_t *data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The term 0u - (crc & 1) is either all ones or zero, so the polynomial is applied just
        // when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t CFrameWriter::PackedTimeAt(int64_t seconds) const {
    // Goes through a time stamp so that the added seconds carry over into minutes, days and years.
    return PackDateTime(FromTimeStamp(ToTimeStamp(m_options.start) + seconds));
}

void CFrameWriter::Video(const uint8_t *payload, size_t length, PictureKind kind, int64_t frameIndex,
                         std::vector<uint8_t> *out) {
    const uint32_t packed = PackedTimeAt(frameIndex / m_options.rate);
    if (kind == PictureKind::Key) {
        int w = 0, h = 0;
        // When no size is found, the width of an earlier key frame stays in use.
        if (CSpsReader::FindPictureSize(payload, length, &w, &h)) m_width = w;
    }
    if (m_options.framing == 'A') {
        HeaderA a;
        a.type = kind == PictureKind::Key ? kTypeAKey : kind == PictureKind::Bidirectional ? kTypeABidirectional : kTypeAPredicted;
        a.encode = kVideoEncodeH264;
        a.rateOrCode = kind == PictureKind::Key ? uint8_t(m_options.rate) : 0;
        a.sequence = uint32_t(frameIndex);
        a.extensionLength = m_options.crcTag ? kCrcTagSize : 0;
        // The frame length counts header, extension and payload, so extensionLength has to be set
        // before this line.
        a.length = uint32_t(kHeaderASize + a.extensionLength + length);
        a.packedTime = packed;
        uint8_t header[kHeaderASize];
        WriteHeaderA(a, header);
        Append(out, header, sizeof header);
        if (m_options.crcTag) {
            uint8_t tag[kCrcTagSize] = {0x88, 0, 0, 0, 0, 0, 0, 2};
            // The CRC covers the payload alone, not the header, and sits low byte first in tag
            // bytes 1 to 4.
            WriteLe32(tag + 1, Crc32(payload, length));
            Append(out, tag, sizeof tag);
        }
    } else {
        HeaderB b;
        // B pictures travel as predicted frames: framing B has no layout of its own for them.
        b.code = kind == PictureKind::Key ? kCodeKey : kCodePredicted;
        b.rate = uint8_t(m_options.rate);
        // One byte holds the width in units of 8: 1920 gives 240, while 2048 would give 256 and
        // wrap to 0, so it is held at 255.
        b.widthDiv8 = uint8_t(m_width / 8 > 255 ? 255 : m_width / 8);
        b.packedTime = packed;
        b.payloadLength = uint32_t(length);
        uint8_t header[kKeyHeaderBSize];
        Append(out, header, WriteHeaderB(b, header));
    }
    Append(out, payload, length);
}

void CFrameWriter::Audio(const uint8_t *payload, size_t length, int64_t seconds, std::vector<uint8_t> *out) {
    if (m_options.framing == 'A') {
        HeaderA a;
        a.type = kTypeAAudio;
        a.encode = uint8_t(m_options.audioType);
        a.rateOrCode = kSampleRateCode8000;
        a.length = uint32_t(kHeaderASize + length);
        a.packedTime = PackedTimeAt(seconds);
        uint8_t header[kHeaderASize];
        WriteHeaderA(a, header);
        Append(out, header, sizeof header);
    } else {
        // No time is set for audio in this framing, so a piece is placed in time by its position
        // among the video frames.
        HeaderB b;
        b.code = kCodeAudio;
        b.audioEncode = uint8_t(m_options.audioType);
        b.sampleRateCode = kSampleRateCode8000;
        b.payloadLength = uint32_t(length);
        uint8_t header[kAudioHeaderBSize];
        Append(out, header, WriteHeaderB(b, header));
    }
    Append(out, payload, length);
}

bool CFrameWriter::Make(const FramedOptions &options, const std::vector<uint8_t> &h264,
                        const std::vector<uint8_t> &audio, std::vector<uint8_t> *out, std::string *error) {
    // All checks come before out is cleared, so a refusal leaves the caller's buffer as it was.
    if (options.framing != 'A' && options.framing != 'B') {
        *error = "framing must be A or B";
        return false;
    }
    if (options.rate < 1 || options.rate > 100) {
        *error = "rate must be 1..100";
        return false;
    }
    const size_t piece = options.audioPiece ? options.audioPiece : DefaultAudioPiece(options.audioType);
    if (!audio.empty() && (options.audioType <= 0 || options.audioType > 255 || piece > 0xFFFF)) {
        *error = "audio needs a type 1..255 and pieces of at most 65535 bytes";
        return false;
    }
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    for (const AccessUnit &u : units) {
        // Room for the CRC tag is kept back even when crcTag is off, so the option does not change
        // which streams are accepted.
        const size_t limit = options.framing == 'A' ? kMaxFrameLengthA - kHeaderASize - kCrcTagSize
                             : u.kind == PictureKind::Key ? kKeyPayloadLimitB - 1 : kPredictedPayloadLimitB - 1;
        if (u.length > limit) {
            *error = "an access unit is too large for the framing";
            return false;
        }
    }

    CFrameWriter writer(options);
    out->clear();
    if (options.framing == 'A' && options.fileHead)
        Append(out, reinterpret_cast<const uint8_t *>(kFileHeadA), kFileHeadASize);

    // Audio piece i starts at i * samples / 8000 s, video frame j at j / rate s;
    // a video frame goes first at equal times, so framing B audio follows a key frame's time.
    const int64_t samplesPerPiece = SamplesIn(options.audioType, piece);
    size_t audioPos = 0;
    int64_t audioSamples = 0;
    auto audioUpTo = [&](int64_t frameIndex, bool all) {
        // Compares audioSamples / 8000 with frameIndex / rate by cross-multiplying, which keeps it
        // exact in integers. At 25 frames per second and 320 samples per piece, frame 1 first sees
        // 0 < 8000 and lets piece 0 out; then 320 * 25 = 8000 is not below 8000, so the video
        // frame follows.
        while (audioPos < audio.size() &&
               (all || audioSamples * options.rate < frameIndex * 8000)) {
            const size_t n = audio.size() - audioPos < piece ? audio.size() - audioPos : piece;
            writer.Audio(audio.data() + audioPos, n, audioSamples / 8000, out);
            audioPos += n;
            // A piece too short to hold a sample still moves the clock by one; otherwise such
            // pieces would all share one start time.
            audioSamples += samplesPerPiece ? samplesPerPiece : 1;
        }
    };
    for (size_t j = 0; j < units.size(); ++j) {
        audioUpTo(int64_t(j), false);
        writer.Video(h264.data() + units[j].offset, units[j].length, units[j].kind, int64_t(j), out);
    }
    // Writes the audio that lasts longer than the video, or all of it when there are no access
    // units.
    audioUpTo(0, true);
    return true;
}
