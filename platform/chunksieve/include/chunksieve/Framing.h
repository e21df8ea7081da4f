// The two device framings, defined once for every writer and reader
// (libChunkSieve, libFrameDeck's file index, the mkframed tool).
//
// Framing A: every frame starts with a 24-byte header (little-endian)
//   0  "ZADO"
//   4  frame type: 0xFD key, 0xFC predicted, 0xFE bidirectional, 0xF0 audio
//   5  video: encode type (2); audio: audio encode type (AudioEncode)
//   6  video key frame: frames per second; audio: sample-rate code
//   7  0
//   8  sequence number (32-bit)
//  12  whole frame length from this header to the next one (32-bit, 5..512,000)
//  16  packed date and time (PackDateTime)
//  20  0, 0
//  22  length of the extension that follows the header
//  23  check byte: 8-bit sum of bytes 0..22
// Files of framing A begin with a head holding "JFAV".
//
// Framing B: start codes 00 00 01 Fx
//   key frame   16 bytes: 00 00 01 FD, 0, rate, width / 8, 0, packed time (32), payload length (32)
//   motion      16 bytes: 00 00 01 F1, bytes 12..15 payload length
//   predicted    8 bytes: 00 00 01 FC, payload length (32)
//   audio        8 bytes: 00 00 01 F0, audio encode type, sample-rate code, payload length (16)
#ifndef WD_FRAMING_H
#define WD_FRAMING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace framing {

// ---- common --------------------------------------------------------------

constexpr int kVideoEncodeH264 = 2;
constexpr int kDecoderModeH264 = 2;

// Audio encode types, numbered as the play SDK's audio decoder takes them.
enum AudioEncode : uint8_t {
    kAudioImaAdpcm = 9,
    kAudioPcm16 = 12,
    kAudioAdpcm4 = 13,
    kAudioAlaw = 14,
    kAudioPcmRaw = 15,
    kAudioMulaw = 22,
    kAudioPcmRaw30 = 30,
};

constexpr uint8_t kSampleRateCode8000 = 2;

// Samples per second for a sample-rate code; devices send 8,000 Hz only.
inline int SampleRateFromCode(uint8_t /*code*/) { return 8000; }

// Bits per sample of what the audio decoder produces for an encode type.
inline int DecodedBitsPerSample(int audioEncode) {
    switch (audioEncode) {
    case kAudioImaAdpcm: case kAudioPcm16: case kAudioAdpcm4: case kAudioAlaw:
    case kAudioPcmRaw: case kAudioMulaw: case kAudioPcmRaw30:
        return 16;
    default:
        return 8;  // unsigned 8-bit PCM
    }
}

inline uint32_t ReadLe32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t ReadLe16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline void WriteLe32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void WriteLe16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

// ---- packed date and time ------------------------------------------------
// bits 0-5 second + 1, 6-11 minute + 1, 12-16 hour + 1, 17-21 day,
// 22-25 month (1-12), 26-31 year - 2000.

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

inline uint32_t PackDateTime(const DateTime &t) {
    return (uint32_t(t.second + 1) & 0x3F)
         | (uint32_t(t.minute + 1) & 0x3F) << 6
         | (uint32_t(t.hour + 1) & 0x1F) << 12
         | (uint32_t(t.day) & 0x1F) << 17
         | (uint32_t(t.month) & 0x0F) << 22
         | (uint32_t(t.year - 2000) & 0x3F) << 26;
}

inline DateTime UnpackDateTime(uint32_t v) {
    DateTime t;
    t.second = int(v & 0x3F) - 1;
    t.minute = int(v >> 6 & 0x3F) - 1;
    t.hour = int(v >> 12 & 0x1F) - 1;
    t.day = int(v >> 17 & 0x1F);
    t.month = int(v >> 22 & 0x0F);
    t.year = int(v >> 26 & 0x3F) + 2000;
    return t;
}

inline DateTime FromTm(const std::tm &tm) {
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

// Local calendar time to seconds since 1970; out-of-range fields are
// normalised the way mktime does, and `normalised` receives the result.
inline int64_t ToTimeStamp(const DateTime &t, DateTime *normalised = nullptr) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    const std::time_t s = std::mktime(&tm);
    if (normalised) *normalised = FromTm(tm);
    return s == std::time_t(-1) ? 0 : int64_t(s);
}

inline DateTime FromTimeStamp(int64_t stamp) {
    const std::time_t s = std::time_t(stamp);
    std::tm tm{};
    localtime_r(&s, &tm);
    return FromTm(tm);
}

// ---- framing A -----------------------------------------------------------

constexpr char kMarkerA[] = "ZADO";  // the four bytes, without the terminator
constexpr size_t kMarkerASize = 4;
constexpr size_t kHeaderASize = 24;
constexpr uint32_t kMinFrameLengthA = 5;
constexpr uint32_t kMaxFrameLengthA = 512000;

constexpr char kFileHeadA[] = "JFAV";
constexpr size_t kFileHeadASize = 4;

enum FrameTypeA : uint8_t {
    kTypeAAudio = 0xF0,
    kTypeAPredicted = 0xFC,
    kTypeAKey = 0xFD,
    kTypeABidirectional = 0xFE,
};

struct HeaderA {
    uint8_t type = 0;
    uint8_t encode = 0;     // byte 5
    uint8_t rateOrCode = 0; // byte 6
    uint32_t sequence = 0;
    uint32_t length = 0;    // whole frame: header + extension + payload
    uint32_t packedTime = 0;
    uint8_t extensionLength = 0;
};

inline uint8_t ChecksumA(const uint8_t *h) {
    uint8_t sum = 0;
    for (size_t i = 0; i < kHeaderASize - 1; ++i) sum = uint8_t(sum + h[i]);
    return sum;
}

inline bool IsVideoTypeA(uint8_t type) {
    return type == kTypeAKey || type == kTypeAPredicted || type == kTypeABidirectional;
}

inline void WriteHeaderA(const HeaderA &a, uint8_t out[kHeaderASize]) {
    std::memset(out, 0, kHeaderASize);
    std::memcpy(out, kMarkerA, kMarkerASize);
    out[4] = a.type;
    out[5] = a.encode;
    out[6] = a.rateOrCode;
    WriteLe32(out + 8, a.sequence);
    WriteLe32(out + 12, a.length);
    WriteLe32(out + 16, a.packedTime);
    out[22] = a.extensionLength;
    out[23] = ChecksumA(out);
}

// A valid header: marker, length 5..512,000 and check byte. `in` holds at
// least kHeaderASize bytes.
inline bool ReadHeaderA(const uint8_t *in, HeaderA *a) {
    if (std::memcmp(in, kMarkerA, kMarkerASize) != 0 || ChecksumA(in) != in[23]) return false;
    const uint32_t length = ReadLe32(in + 12);
    if (length < kMinFrameLengthA || length > kMaxFrameLengthA) return false;
    a->type = in[4];
    a->encode = in[5];
    a->rateOrCode = in[6];
    a->sequence = ReadLe32(in + 8);
    a->length = length;
    a->packedTime = ReadLe32(in + 16);
    a->extensionLength = in[22];
    return true;
}

// ---- framing B -----------------------------------------------------------

enum StartCodeB : uint8_t {
    kCodeAudio = 0xF0,
    kCodeMotion = 0xF1,
    kCodeBidirectional = 0xFB,
    kCodePredicted = 0xFC,
    kCodeKey = 0xFD,
};

constexpr size_t kKeyHeaderBSize = 16;
constexpr size_t kMotionHeaderBSize = 16;
constexpr size_t kPredictedHeaderBSize = 8;
constexpr size_t kAudioHeaderBSize = 8;
constexpr uint32_t kKeyPayloadLimitB = 511985;        // payload length must be below
constexpr uint32_t kPredictedPayloadLimitB = 511993;  // payload length must be below
constexpr uint32_t kMotionPayloadLimitB = 511985;     // payload length must be below

struct HeaderB {
    uint8_t code = 0;
    uint8_t rate = 0;          // key frame
    uint8_t widthDiv8 = 0;     // key frame
    uint8_t audioEncode = 0;   // audio
    uint8_t sampleRateCode = 0; // audio
    uint32_t packedTime = 0;   // key frame
    uint32_t payloadLength = 0;
};

inline size_t HeaderBSize(uint8_t code) {
    switch (code) {
    case kCodeKey: return kKeyHeaderBSize;
    case kCodeMotion: return kMotionHeaderBSize;
    case kCodePredicted: return kPredictedHeaderBSize;
    case kCodeAudio: return kAudioHeaderBSize;
    default: return 0;
    }
}

inline bool HasStartCodeB(const uint8_t *in) { return in[0] == 0 && in[1] == 0 && in[2] == 1; }

// Writes the header for `b.code` into `out` (HeaderBSize bytes); returns its size, 0 for an unknown code.
inline size_t WriteHeaderB(const HeaderB &b, uint8_t *out) {
    const size_t size = HeaderBSize(b.code);
    if (size == 0) return 0;
    std::memset(out, 0, size);
    out[2] = 1;
    out[3] = b.code;
    switch (b.code) {
    case kCodeKey:
        out[5] = b.rate;
        out[6] = b.widthDiv8;
        WriteLe32(out + 8, b.packedTime);
        WriteLe32(out + 12, b.payloadLength);
        break;
    case kCodeMotion:
        WriteLe32(out + 12, b.payloadLength);
        break;
    case kCodePredicted:
        WriteLe32(out + 4, b.payloadLength);
        break;
    case kCodeAudio:
        out[4] = b.audioEncode;
        out[5] = b.sampleRateCode;
        WriteLe16(out + 6, uint16_t(b.payloadLength));
        break;
    }
    return size;
}

// Reads a header whose HeaderBSize(in[3]) bytes are in `in`; false for an
// unknown code or a payload length over its limit.
inline bool ReadHeaderB(const uint8_t *in, HeaderB *b) {
    if (!HasStartCodeB(in)) return false;
    b->code = in[3];
    switch (b->code) {
    case kCodeKey:
        b->rate = in[5];
        b->widthDiv8 = in[6];
        b->packedTime = ReadLe32(in + 8);
        b->payloadLength = ReadLe32(in + 12);
        return b->payloadLength < kKeyPayloadLimitB;
    case kCodeMotion:
        b->payloadLength = ReadLe32(in + 12);
        return b->payloadLength < kMotionPayloadLimitB;
    case kCodePredicted:
        b->payloadLength = ReadLe32(in + 4);
        return b->payloadLength < kPredictedPayloadLimitB;
    case kCodeAudio:
        b->audioEncode = in[4];
        b->sampleRateCode = in[5];
        b->payloadLength = ReadLe16(in + 6);
        return true;
    default:
        return false;
    }
}

}  // namespace framing

#endif
