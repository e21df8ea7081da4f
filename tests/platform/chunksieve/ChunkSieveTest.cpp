// The frame parser fed with real H.264 and audio wrapped by the framing writer.
#include <chunksieve/ChunkSieve.h>
#include "mkframed/FrameWriter.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// An owned copy of one parser record. The payload is copied because the record points into the
// parser's buffer, while the collected frames outlive both the next input and the parser itself.
struct Frame {
    int type, subType, encodeType;
    std::vector<uint8_t> payload;
    int64_t stamp, year, month, day, hour, minute, second;
    int rate, width, height, bits, sampleRate, decoderMode;
    size_t headerOffset;  // of the frame's header in the fed bytes

    // Compares headerOffset as well, so two parses are equal just when they found the same frames
    // at the same places in the input, not merely the same contents.
    bool operator==(const Frame &o) const {
        return type == o.type && subType == o.subType && encodeType == o.encodeType && payload == o.payload &&
               stamp == o.stamp && year == o.year && month == o.month && day == o.day && hour == o.hour &&
               minute == o.minute && second == o.second && rate == o.rate && width == o.width &&
               height == o.height && bits == o.bits && sampleRate == o.sampleRate &&
               decoderMode == o.decoderMode && headerOffset == o.headerOffset;
    }
};

// Feeds `data` in pieces of the sizes `nextPiece` gives and collects every frame.
template <typename PieceFn>
std::vector<Frame> Parse(const std::vector<uint8_t> &data, PieceFn nextPiece, int *streamType = nullptr) {
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    std::vector<Frame> frames;
    size_t fed = 0;
    while (fed < data.size()) {
        // nextPiece must return at least 1, or the loop makes no progress. The last piece is cut
        // down to the bytes that are left.
        const size_t n = std::min(nextPiece(), data.size() - fed);
        EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, data.data() + fed, unsigned(n)), 1);
        const size_t pieceEnd = fed + n;
        fed = pieceEnd;
        // Takes out every finished frame before more input goes in, so what stays buffered between
        // pieces is at most an unfinished frame or bytes not yet recognised as one.
        while (const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve)) {
            EXPECT_EQ(f->nComplete, 1);
            Frame fr{f->nType, f->nSubType, f->nEncodeType,
                     std::vector<uint8_t>(f->pPayload, f->pPayload + f->nLength),
                     f->nTimeStamp, f->nYear, f->nMonth, f->nDay, f->nHour, f->nMinute, f->nSecond,
                     f->nFrameRate, f->nWidth, f->nHeight, f->nBitsPerSample, f->nSampleRate, f->nDecoderMode, 0};
            // Locate the header in the input by content: records point into the parser's own buffer.
            const size_t headerBytes = size_t(f->pPayload - f->pHeader);
            // Stays at this value if no match is found. The next search then begins at size_t(-1)
            // + 1, which wraps to 0, so it covers the input from the start again.
            fr.headerOffset = size_t(-1);
            // Starting one byte behind the previous header gives two identical frames in a row
            // different offsets, and keeps the offsets rising in the order the frames were
            // returned.
            for (size_t pos = frames.empty() ? 0 : frames.back().headerOffset + 1; pos + headerBytes <= pieceEnd; ++pos) {
                // The payload is compared only behind a matching header, so equal headers in front
                // of different payloads are told apart.
                if (std::memcmp(data.data() + pos, f->pHeader, headerBytes) == 0 &&
                    std::memcmp(data.data() + pos + headerBytes, f->pPayload, size_t(f->nLength)) == 0) {
                    fr.headerOffset = pos;
                    break;
                }
            }
            frames.push_back(std::move(fr));
        }
    }
    // Has to be read before the parser is destroyed on the next line.
    if (streamType) *streamType = CHUNK_SIEVE_GetStreamType(sieve);
    CHUNK_SIEVE_Destroy(sieve);
    return frames;
}

// The reference parse: the piece size is the whole input, so there is a single InputData call and
// then one run of GetNextFrame until it returns null. Empty input gives no frames, and the stream
// type is that of a fresh parser.
std::vector<Frame> ParseWhole(const std::vector<uint8_t> &data, int *streamType = nullptr) {
    return Parse(data, [&] { return data.size(); }, streamType);
}

// One pairing of framing and fixtures. framing is 'A' or 'B', audioType goes to the writer and is
// expected back as the encode type of the sound frames, and width and height are the size expected
// on the video frames.
struct Case {
    char framing;
    const char *video;
    const char *audio;
    int audioType;
    int width, height;
};

// GoogleTest finds this overload by argument type and prints the parameter with it; otherwise a
// failure would show the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.framing << ' ' << c.video << ' ' << c.audio; }

// Wraps the two fixtures of the case into one framed stream. Framing, audio type and start time in
// the options are overwritten here, so a caller can only influence the others, such as crcTag.
// h264 and audio, when given, receive the unwrapped sources for comparison.
std::vector<uint8_t> Make(const Case &c, FramedOptions o, std::vector<uint8_t> *h264 = nullptr,
                          std::vector<uint8_t> *audio = nullptr) {
    std::vector<uint8_t> v = wdtest::ReadFixture(c.video), a = wdtest::ReadFixture(c.audio), out;
    o.framing = c.framing;
    o.audioType = c.audioType;
    // Two seconds before midnight: at 25 frames per second video frame 50 carries 2024-03-10
    // 00:00:00, so a stream longer than that also tests the change of day.
    o.start = framing::DateTime{2024, 3, 9, 23, 59, 58};
    std::string error;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_TRUE(CFrameWriter::Make(o, v, a, &out, &error)) << error;
    if (h264) *h264 = v;
    if (audio) *audio = a;
    return out;
}

class ChunkSieveStream : public ::testing::TestWithParam<Case> {};

TEST_P(ChunkSieveStream, SameFramesWholeByteWiseAndInRandomPieces) {
    const std::vector<uint8_t> data = Make(GetParam(), FramedOptions{});
    const std::vector<Frame> whole = ParseWhole(data);
    // Guards the comparisons below: two empty results would be equal too.
    ASSERT_GT(whole.size(), 100u);
    // Splits headers and payloads at every possible position, and asks for a frame after each
    // single byte.
    EXPECT_TRUE(Parse(data, [] { return size_t(1); }) == whole) << "1-byte pieces";
    // The fixed seed makes the piece sizes repeat from run to run, so a failure can be reproduced.
    std::mt19937 rng(42);
    std::uniform_int_distribution<size_t> size(1, 40000);
    EXPECT_TRUE(Parse(data, [&] { return size(rng); }) == whole) << "random pieces";
}

TEST_P(ChunkSieveStream, PayloadsRebuildTheSourcesAndRecordsAreFilled) {
    const Case c = GetParam();
    std::vector<uint8_t> h264, audio;
    const std::vector<uint8_t> data = Make(c, FramedOptions{}, &h264, &audio);
    int streamType = -1;
    const std::vector<Frame> frames = ParseWhole(data, &streamType);
    EXPECT_EQ(streamType, c.framing == 'A' ? CHUNK_SIEVE_STREAM_ZADO : CHUNK_SIEVE_STREAM_START_CODE);

    std::vector<uint8_t> video, sound;
    // The same date that Make sets; the two have to be changed together.
    const int64_t start = framing::ToTimeStamp(framing::DateTime{2024, 3, 9, 23, 59, 58});
    int videoIndex = 0;
    for (const Frame &f : frames) {
        if (f.type == CHUNK_SIEVE_FRAME_VIDEO) {
            video.insert(video.end(), f.payload.begin(), f.payload.end());
            // The video fixtures have a key frame every 50 pictures, so indexes 0, 50, 100 and so
            // on are key frames and the others predicted.
            EXPECT_EQ(f.subType, videoIndex % 50 == 0 ? CHUNK_SIEVE_VIDEO_KEY : CHUNK_SIEVE_VIDEO_PREDICTED) << videoIndex;
            EXPECT_EQ(f.encodeType, 2);
            EXPECT_EQ(f.decoderMode, 2);
            EXPECT_EQ(f.rate, 25);
            EXPECT_EQ(f.width, c.width);
            EXPECT_EQ(f.height, c.height);
            // Stamps count whole seconds, so the integer division keeps frames 0 to 24 at start
            // and moves frame 25 to start + 1.
            EXPECT_EQ(f.stamp, start + videoIndex / 25) << "video frame " << videoIndex;
            const framing::DateTime t = framing::FromTimeStamp(f.stamp);
            // Packs the six date fields into one decimal number, so a single comparison covers
            // them: 2024-03-09 23:59:58 becomes 20240309235958. The widths do not overlap as long
            // as each field has at most two digits below the year.
            EXPECT_EQ(f.year * 10000000000 + f.month * 100000000 + f.day * 1000000 + f.hour * 10000 + f.minute * 100 + f.second,
                      t.year * 10000000000LL + t.month * 100000000LL + t.day * 1000000LL + t.hour * 10000 + t.minute * 100 + t.second);
            ++videoIndex;
        } else {
            // Ends the test at a frame that is neither video nor audio, before its payload can mix
            // into the sound.
            ASSERT_EQ(f.type, CHUNK_SIEVE_FRAME_AUDIO);
            sound.insert(sound.end(), f.payload.begin(), f.payload.end());
            EXPECT_EQ(f.encodeType, c.audioType);
            EXPECT_EQ(f.sampleRate, 8000);
            EXPECT_EQ(f.bits, 16);
            // The exact time of a sound frame is not checked, just that it has been given one.
            EXPECT_NE(f.stamp, 0);
        }
    }
    // Joining the payloads and comparing them with the source shows that no byte was lost,
    // repeated, reordered or taken from a header. EXPECT_TRUE on the comparison keeps a failure
    // from printing whole streams.
    EXPECT_TRUE(video == h264) << "video payloads differ from the source stream";
    EXPECT_TRUE(sound == audio) << "audio payloads differ from the source audio";
}

TEST_P(ChunkSieveStream, TruncatedTailIsNeverReturned) {
    const std::vector<uint8_t> data = Make(GetParam(), FramedOptions{});
    const std::vector<Frame> whole = ParseWhole(data);
    // Works as the place to cut because the wrapped stream ends with the last frame; data.size() -
    // 1 below therefore removes that frame's final byte.
    const size_t lastHeader = whole.back().headerOffset;
    // Cut inside the last frame's header, just behind it, and one byte short of its end.
    for (size_t keep : {lastHeader + 3, lastHeader + 9, data.size() - 1}) {
        std::vector<uint8_t> cut(data.begin(), data.begin() + std::ptrdiff_t(keep));
        const std::vector<Frame> frames = ParseWhole(cut);
        // One frame fewer and no more: the cut must not disturb the frames in front of it. The
        // equal sizes are also what the three-argument std::equal below relies on.
        ASSERT_EQ(frames.size(), whole.size() - 1) << "kept " << keep;
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), whole.begin()));
    }
}

// At the end of the input the whole frames come first, then a picture the end
// cut short with the bytes that came; a cut sound frame or header is dropped.
TEST_P(ChunkSieveStream, AtTheEndACutPictureComesWithWhatArrived) {
    const std::vector<uint8_t> data = Make(GetParam(), FramedOptions{});
    const std::vector<Frame> whole = ParseWhole(data);
    // Both searches start at the second to last frame, since the table below needs the header
    // offset of the frame behind the cut one to know where the cut one ends.
    size_t picture = whole.size() - 2, sound = whole.size() - 2;
    while (whole[picture].type != CHUNK_SIEVE_FRAME_VIDEO || whole[picture].subType != CHUNK_SIEVE_VIDEO_PREDICTED)
        --picture;
    while (whole[sound].type != CHUNK_SIEVE_FRAME_AUDIO) --sound;
    // Frames lie back to back, so a frame ends where the next header begins and its payload starts
    // payload.size() bytes earlier. With the next header at 5000 and a payload of 1000, keeping
    // 4999 bytes leaves 999 of payload, 4001 leaves 1, and 4000 leaves the bare header, which
    // yields no frame.
    const struct {
        size_t frame;  // cut inside this frame
        size_t keep;   // bytes of the input kept
        size_t cutPayload;  // payload bytes of the cut frame returned; 0: none returned
    } cuts[] = {
        {picture, whole[picture + 1].headerOffset - 1, whole[picture].payload.size() - 1},
        {picture, whole[picture + 1].headerOffset - whole[picture].payload.size() + 1, 1},
        {picture, whole[picture + 1].headerOffset - whole[picture].payload.size(), 0},
        {picture, whole[picture].headerOffset + 3, 0},
        {sound, whole[sound + 1].headerOffset - 1, 0},
    };
    for (const auto &c : cuts) {
        SCOPED_TRACE(c.keep);
        void *sieve = CHUNK_SIEVE_Create(0, 0);
        ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, data.data(), unsigned(c.keep)), 1);
        for (size_t i = 0; i < c.frame; ++i) {
            // Alternates the two calls to show that GetNextFrameAtEnd returns whole frames just as
            // GetNextFrame does, and that mixing them neither skips nor repeats one.
            const H264_FRAME_INFO *f = i % 2 ? CHUNK_SIEVE_GetNextFrame(sieve) : CHUNK_SIEVE_GetNextFrameAtEnd(sieve);
            ASSERT_NE(f, nullptr) << "frame " << i;
            EXPECT_EQ(f->nComplete, 1);
            EXPECT_EQ(f->nLength, int64_t(whole[i].payload.size()));
        }
        // Must come before the call at the end: GetNextFrame leaves the cut frame in the buffer,
        // and GetNextFrameAtEnd then takes it out.
        EXPECT_EQ(CHUNK_SIEVE_GetNextFrame(sieve), nullptr) << "the cut frame waits for more";
        const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrameAtEnd(sieve);
        // The rows with 0 expect null at once: a picture with no payload byte yet, a header cut
        // after 3 bytes, and a sound frame lacking its last byte.
        if (c.cutPayload) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->nComplete, 0);
            EXPECT_EQ(f->nType, CHUNK_SIEVE_FRAME_VIDEO);
            EXPECT_EQ(f->nSubType, CHUNK_SIEVE_VIDEO_PREDICTED);
            ASSERT_EQ(f->nLength, int64_t(c.cutPayload));
            EXPECT_EQ(std::memcmp(f->pPayload, whole[c.frame].payload.data(), c.cutPayload), 0);
            // The cut picture is handed out once; asking again has to give null.
            f = CHUNK_SIEVE_GetNextFrameAtEnd(sieve);
        }
        EXPECT_EQ(f, nullptr);
        // Nothing of the cut frame stays to spoil what comes next.
        ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, data.data(), unsigned(whole[1].headerOffset)), 1);
        // The bytes just fed are exactly frame 0, up to the header of frame 1. Had the parser
        // still been waiting for the rest of the cut frame, it would have taken them as that
        // payload.
        f = CHUNK_SIEVE_GetNextFrame(sieve);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->nLength, int64_t(whole[0].payload.size()));
        CHUNK_SIEVE_Destroy(sieve);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ChunkSieveStream,
    ::testing::Values(Case{'A', "v704.h264", "a.alaw", framing::kAudioAlaw, 704, 576},
                      Case{'B', "v704.h264", "a.alaw", framing::kAudioAlaw, 704, 576},
                      Case{'A', "vcif.h264", "a.ima", framing::kAudioImaAdpcm, 352, 288},
                      Case{'B', "vcif.h264", "a.s16le", framing::kAudioPcm16, 352, 288},
                      Case{'B', "v1080.h264", "a.mulaw", framing::kAudioMulaw, 1920, 1080},
                      Case{'A', "v720.h264", "a.mulaw", framing::kAudioMulaw, 1280, 720}),
    [](const ::testing::TestParamInfo<Case> &i) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the dots are
        // replaced: the first case becomes A_v704_h264_a_alaw.
        std::string name = std::string(1, i.param.framing) + "_" + i.param.video + "_" + i.param.audio;
        // The cast matters because isalnum is undefined for a negative char.
        for (char &ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// One damaged header byte loses exactly the frame it belongs to.
TEST(ChunkSieve, OneCorruptedHeaderLosesExactlyOneFrame) {
    // headerByte counts from the start of the frame's header. XOR with a value other than zero is
    // certain to change the byte, whatever it held. In the frame type row 0xFC becomes 0xFE, which
    // is itself a valid type, so there the check byte has to reject the header.
    struct Damage {
        char framing;
        size_t headerByte;
        uint8_t xorWith;
    } const damages[] = {
        {'A', 0, 0x01},   // marker
        {'A', 4, 0x02},   // frame type
        {'A', 13, 0x40},  // length: the check byte no longer matches
        {'A', 23, 0xFF},  // check byte
        {'A', 22, 0x01},  // extension length
        {'B', 2, 0x01},   // start code
        {'B', 3, 0x0F},   // frame code FC becomes F3
        {'B', 7, 0x80},   // predicted length above its limit
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(std::string(1, d.framing) + " header byte " + std::to_string(d.headerByte));
        // Built anew for each row, so damage does not add up from one row to the next.
        std::vector<uint8_t> data =
            Make(Case{d.framing, "v704.h264", "a.alaw", framing::kAudioAlaw, 704, 576}, FramedOptions{});
        const std::vector<Frame> whole = ParseWhole(data);
        // The 10th video frame, a predicted one.
        size_t victim = 0;
        // Counts from 0, so this is video index 10. Key frames sit at multiples of 50, which makes
        // it a predicted frame, as the framing B rows need for their code and length bytes.
        for (size_t i = 0, video = 0; i < whole.size(); ++i)
            if (whole[i].type == CHUNK_SIEVE_FRAME_VIDEO && video++ == 10) victim = i;
        data[whole[victim].headerOffset + d.headerByte] ^= d.xorWith;

        const std::vector<Frame> frames = ParseWhole(data);
        ASSERT_EQ(frames.size(), whole.size() - 1);
        // i walks the undamaged parse and j the damaged one; j stands still at the victim, so the
        // frames behind it are compared one position apart.
        for (size_t i = 0, j = 0; i < whole.size(); ++i) {
            if (i == victim) continue;
            EXPECT_TRUE(frames[j].payload == whole[i].payload) << "frame " << i;
            ++j;
        }
    }
}

// The first 24 junk bytes have the shape of a framing A header whose bytes sum to 0x4F while the
// check byte says 0x11. The junk ends in 'Z', 'A', directly in front of a real "ZADO", so a parser
// that skips too far after a failed partial match would lose that frame.
TEST(ChunkSieve, GarbageBetweenFramesIsSkipped) {
    std::vector<uint8_t> data = Make(Case{'A', "vcif.h264", "a.alaw", framing::kAudioAlaw, 352, 288}, FramedOptions{});
    const std::vector<Frame> whole = ParseWhole(data);
    // Near-headers: a marker with a bad check byte, a start code with an unknown code, stray zeros.
    const uint8_t junk[] = {'Z', 'A', 'D', 'O', 0xFD, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11,
                            0, 0, 1, 0xF7, 0, 0, 0, 1, 0, 0, 'Z', 'A'};
    // The insertion in the middle comes first because whole[7].headerOffset refers to the
    // untouched input; inserting at the front would shift it by the 36 junk bytes.
    data.insert(data.begin() + std::ptrdiff_t(whole[7].headerOffset), std::begin(junk), std::end(junk));
    // Junk at the very start also meets the parser before it has seen a valid frame of either
    // framing.
    data.insert(data.begin(), std::begin(junk), std::end(junk));
    const std::vector<Frame> frames = ParseWhole(data);
    ASSERT_EQ(frames.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(frames[i].payload == whole[i].payload) << i;
}

TEST(ChunkSieve, BufferIsCappedAndResetDropsBytes) {
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    // Half the cap, so two inputs fill the buffer exactly and a single further byte is one too
    // many.
    std::vector<uint8_t> zeros(CHUNK_SIEVE_MAX_BUFFERED / 2, 0);
    // Zeros hold no frame: nothing can be taken out, so the buffer fills.
    EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, zeros.data(), unsigned(zeros.size())), 1);
    EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, zeros.data(), unsigned(zeros.size())), 1);
    EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, zeros.data(), 1), 0) << "over the cap";
    // This call has to stand between the refused byte and the accepted one: scanning is what
    // discards the zeros and makes room again.
    EXPECT_EQ(CHUNK_SIEVE_GetNextFrame(sieve), nullptr);
    EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, zeros.data(), 1), 1) << "scanned bytes were dropped";
    EXPECT_EQ(CHUNK_SIEVE_InputData(sieve, nullptr, 5), 0);

    // Reset drops a half-received frame; keep = 1 remembers the framing, keep = 0 forgets it.
    const std::vector<uint8_t> data = Make(Case{'B', "vcif.h264", "a.alaw", framing::kAudioAlaw, 352, 288}, FramedOptions{});
    // The cut at 60000 is meant to fall inside a frame. It leaves whole frames to take out first
    // and then a partial one for the reset to drop.
    ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, data.data(), 60000), 1);
    ASSERT_NE(CHUNK_SIEVE_GetNextFrame(sieve), nullptr);
    while (CHUNK_SIEVE_GetNextFrame(sieve)) {}
    EXPECT_EQ(CHUNK_SIEVE_Reset(sieve, 1, 0), 1);
    EXPECT_EQ(CHUNK_SIEVE_GetStreamType(sieve), CHUNK_SIEVE_STREAM_START_CODE);
    // Continues at the byte where the first input stopped, so the new data begins with the tail of
    // the dropped frame and the parser has to find the next header by itself.
    ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, data.data() + 60000, 100000), 1);
    // The half frame held at the reset is gone: the next frame is the first one whose header lies after the cut.
    const std::vector<Frame> whole = ParseWhole(data);
    const Frame *expected = nullptr;
    // For instance, if a frame runs from 59000 to 61000, its tail is passed over and the frame
    // with its header at 61000 is expected.
    for (const Frame &w : whole)
        if (!expected && w.headerOffset >= 60000) expected = &w;
    const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(expected, nullptr);
    // The payload is compared before the next reset, since f points into the parser's buffer.
    EXPECT_TRUE(std::vector<uint8_t>(f->pPayload, f->pPayload + f->nLength) == expected->payload);
    EXPECT_EQ(CHUNK_SIEVE_Reset(sieve, 0, 0), 1);
    EXPECT_EQ(CHUNK_SIEVE_GetStreamType(sieve), CHUNK_SIEVE_STREAM_NONE);
    EXPECT_EQ(CHUNK_SIEVE_GetNextFrame(sieve), nullptr);
    CHUNK_SIEVE_Destroy(sieve);

    // Without a parser the calls answer 0 or null, and Destroy does nothing.
    EXPECT_EQ(CHUNK_SIEVE_InputData(nullptr, data.data(), 1), 0);
    EXPECT_EQ(CHUNK_SIEVE_GetNextFrame(nullptr), nullptr);
    EXPECT_EQ(CHUNK_SIEVE_Reset(nullptr, 0, 0), 0);
    CHUNK_SIEVE_Destroy(nullptr);
}

TEST(ChunkSieve, BidirectionalFramesAndIntegrityTagsInFramingA) {
    FramedOptions o;
    // Makes the writer put an 8-byte extension between the 24-byte header and the payload, which
    // is what the offsets below count on.
    o.crcTag = true;
    std::vector<uint8_t> h264;
    const std::vector<uint8_t> data = Make(Case{'A', "vbf.h264", "a.alaw", framing::kAudioAlaw, 704, 576}, o, &h264);
    int bidirectional = 0;
    std::vector<uint8_t> video;
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, data.data(), unsigned(data.size())), 1);
    while (const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve)) {
        if (f->nType != CHUNK_SIEVE_FRAME_VIDEO) continue;
        // Adds 1 for a bidirectional frame and 0 otherwise.
        bidirectional += f->nSubType == CHUNK_SIEVE_VIDEO_BIDIRECTIONAL;
        ASSERT_EQ(f->pHeader[22], 8);
        // 24 bytes of header and 8 of extension: the payload pointer must lie behind both, while
        // pHeader still points at the marker.
        EXPECT_EQ(f->pPayload, f->pHeader + 32);
        // The extension starts at byte 24 with one leading byte, and the CRC-32 of the payload
        // follows it in bytes 25 to 28, lowest byte first.
        EXPECT_EQ(framing::ReadLe32(f->pHeader + 25), CFrameWriter::Crc32(f->pPayload, size_t(f->nLength)));
        video.insert(video.end(), f->pPayload, f->pPayload + f->nLength);
    }
    CHUNK_SIEVE_Destroy(sieve);
    // Makes sure the fixture really exercises bidirectional frames; without any, the other checks
    // would still pass.
    EXPECT_GT(bidirectional, 20);
    EXPECT_TRUE(video == h264);
}


// Bits of an H.264 parameter set, most significant first, with the
// emulation prevention bytes a real encoder inserts.
class SpsBits {
public:
    // Appends the low n bits of v, highest first: U(4, 5) adds 0, 1, 0, 1. Returning the object
    // lets a set be written as one chain in the order of its syntax.
    SpsBits &U(int n, uint64_t v) {
        while (n-- > 0) m_bits.push_back(int(v >> n & 1));
        return *this;
    }
    // Unsigned Exp-Golomb code: n zeros, then v + 1 in n + 1 bits, where n is the position of the
    // highest set bit of v + 1. For v = 3, v + 1 is binary 100, so n = 2 and the bits are 00100; v
    // = 0 gives the single bit 1.
    SpsBits &Ue(uint64_t v) {
        int n = 0;
        while ((v + 1) >> n > 1) ++n;
        return U(n, 0).U(n + 1, v + 1);
    }
    // Signed Exp-Golomb maps 1, -1, 2, -2 to 1, 2, 3, 4. The 64-bit type leaves room for 2 * v
    // with v = 2^31 - 1, which one of the cases uses.
    SpsBits &Se(int64_t v) { return Ue(v > 0 ? uint64_t(2 * v - 1) : uint64_t(-2 * v)); }
    // A key frame of framing B whose payload is this set as one NAL unit.
    std::vector<uint8_t> KeyFrame() const {
        std::vector<uint8_t> rbsp;
        for (size_t i = 0; i < m_bits.size(); i += 8) {
            uint8_t b = 0;
            // A last byte that is not full is padded with zero bits on the right. No stop bit is
            // added here, so a set that wants one has to append it itself.
            for (size_t k = 0; k < 8; ++k) b = uint8_t(b << 1 | (i + k < m_bits.size() ? m_bits[i + k] : 0));
            rbsp.push_back(b);
        }
        // A start code, then the NAL header 0x67: reference value 3 and type 7, a sequence
        // parameter set.
        std::vector<uint8_t> payload = {0, 0, 0, 1, 0x67};
        int zeros = 0;
        for (uint8_t b : rbsp) {
            // Within a NAL unit two zeros must not be followed by a byte of 3 or less, so 00 00 01
            // is written as 00 00 03 01. The count starts again after the inserted 3, and the byte
            // itself is then counted below.
            if (zeros >= 2 && b <= 3) {
                payload.push_back(3);
                zeros = 0;
            }
            payload.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        framing::HeaderB h;
        h.code = framing::kCodeKey;
        h.rate = 25;
        h.payloadLength = uint32_t(payload.size());
        std::vector<uint8_t> frame(framing::kKeyHeaderBSize);
        framing::WriteHeaderB(h, frame.data());
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

private:
    // One element per bit, each 0 or 1, in the order they are written to the stream.
    std::vector<int> m_bits;
};

// Baseline profile up to the picture size: 16 x 16 macroblocks per unit.
SpsBits Baseline(uint64_t widthMbsMinus1, uint64_t heightMbsMinus1) {
    SpsBits b;
    // Profile 66, zero constraint bits and level 30, set id 0, 4-bit frame numbers, order count
    // type 2, one reference frame, no gaps in the frame numbers.
    b.U(8, 66).U(16, 30).Ue(0).Ue(0).Ue(2).Ue(1).U(1, 0);
    // Sizes are stored less one: 19 and 14 stand for 20 x 15 macroblocks, or 320 x 240. The flags
    // say frames only, 8x8 inference, no cropping and no VUI; the final 1 is the stop bit.
    b.Ue(widthMbsMinus1).Ue(heightMbsMinus1).U(1, 1).U(1, 1).U(1, 0).U(1, 0).U(1, 1);
    return b;
}

}  // namespace

// Sizes come only from parameter sets that hold together; hostile ones give
// none and never make the parser misbehave.
TEST(ChunkSieve, PictureSizeFromHostileParameterSets) {
    // 5000 would mean a width of 5001 * 16 = 80016. The standard allows at most 255 offsets in an
    // order cycle, so 256 is one too many. The scaling list starts from 8, and adding 2^31 - 1 to
    // that does not fit a signed 32-bit number.
    const struct {
        const char *what;
        SpsBits sps;
        int width, height;
    } cases[] = {
        {"plain 320x240", Baseline(19, 14), 320, 240},
        {"cut after the profile", SpsBits().U(8, 100), 0, 0},
        {"picture wider than any device sends", Baseline(5000, 14), 0, 0},
        {"order cycle of 256 offsets", SpsBits().U(8, 66).U(16, 30).Ue(0).Ue(0).Ue(1).U(1, 0).Se(0).Se(0).Ue(256), 0, 0},
        {"scaling list delta of 2^31 - 1",
         SpsBits().U(8, 100).U(16, 30).Ue(0).Ue(1).Ue(0).Ue(0).U(1, 0).U(1, 1).U(1, 1).Se(2147483647), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> frame = c.sps.KeyFrame();
        void *sieve = CHUNK_SIEVE_Create(0, 0);
        ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, frame.data(), unsigned(frame.size())), 1);
        const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
        // A set that cannot be used still comes as a frame with its full payload; just the size
        // stays 0 x 0.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->nLength, int64_t(frame.size() - framing::kKeyHeaderBSize));
        EXPECT_EQ(f->nWidth, c.width);
        EXPECT_EQ(f->nHeight, c.height);
        CHUNK_SIEVE_Destroy(sieve);
    }
}

// Key frames carry the rate their header announces, also one the play SDK
// will not use; time still advances at a usable rate.
TEST(ChunkSieve, KeyFrameRateIsPassedOnAsAnnounced) {
    std::vector<uint8_t> data;
    // One rate that can be used and two outside 1 to 100, for which time advances at 25.
    const int rates[] = {30, 0, 150};
    const framing::DateTime start{2024, 5, 1, 12, 0, 0};
    for (int rate : rates) {
        framing::HeaderB key;
        key.code = framing::kCodeKey;
        key.rate = uint8_t(rate);
        // The three key frames carry the same time, so each run has to begin again at t0 instead
        // of going on from the run before.
        key.packedTime = framing::PackDateTime(start);
        key.payloadLength = 4;
        // Sized for the key header and reused for the shorter predicted one; WriteHeaderB returns
        // the number of bytes written, which marks the end of the range to insert.
        uint8_t header[framing::kKeyHeaderBSize];
        data.insert(data.end(), header, header + framing::WriteHeaderB(key, header));
        data.insert(data.end(), 4, 0xAB);
        // One second and a bit of predicted frames at the usable rate.
        for (int i = 0; i < 31; ++i) {
            framing::HeaderB p;
            // Rate and time are not set here, since a predicted header of framing B consists of
            // its code and length. The parser has to carry both on from the last key frame.
            p.code = framing::kCodePredicted;
            p.payloadLength = 2;
            data.insert(data.end(), header, header + framing::WriteHeaderB(p, header));
            data.insert(data.end(), 2, 0xCD);
        }
    }
    const std::vector<Frame> frames = ParseWhole(data);
    ASSERT_EQ(frames.size(), 3u * 32);
    const int64_t t0 = framing::ToTimeStamp(start);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(rates[k]);
        // Repeats the rule the stamps must follow. At 30 the second changes at frame 30, and at 25
        // it changes at frame 25, so 32 frames cross the change in each run.
        const int usable = rates[k] >= 1 && rates[k] <= 100 ? rates[k] : 25;
        for (size_t i = 0; i < 32; ++i) {
            const Frame &f = frames[k * 32 + i];
            EXPECT_EQ(f.rate, rates[k]) << "frame " << i;
            EXPECT_EQ(f.stamp, t0 + int64_t(i) / usable) << "frame " << i;
        }
    }
}

// Header rows written byte by byte from the framings' layout tables, not by
// the project's writer: a field read from the wrong offset cannot pass by
// being written and read back the same way.
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Lowest byte first: 29 becomes 1D 00 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes Fill(size_t n, uint8_t b) { return Bytes(n, b); }

// 2024-03-09 23:59:58 packed: second + 1 = 59 (bits 0-5), minute + 1 = 60
// (6-11), hour + 1 = 24 (12-16), day 9 (17-21), month 3 (22-25), year - 2000
// = 24 (26-31): 0x60D38F3B.
const Bytes kWhen = {0x3B, 0x8F, 0xD3, 0x60};

// Framing A: "ZADO", type, 3 bytes, sequence, whole length, packed time, 2
// bytes, extension length, check byte (8-bit sum of bytes 0..22).
Bytes HeaderA(uint8_t type, uint32_t sequence, uint32_t length, uint8_t extension) {
    // 23 bytes up to here, and the check byte makes 24. length is written as given and covers
    // header, extension and payload, so callers pass 24 + extension + payload.
    Bytes h = Bytes{'Z', 'A', 'D', 'O', type, 0, 0, 0} + Le32(sequence) + Le32(length) + kWhen +
              Bytes{0, 0, extension};
    // Wraps at 256, and the byte is appended after the loop so that it does not count itself.
    uint8_t sum = 0;
    for (uint8_t b : h) sum = uint8_t(sum + b);
    h.push_back(sum);
    return h;
}

struct Expected {
    int type, subType;
    Bytes payload;
    bool dated;  // carries the date of kWhen
    int rate;    // -1: not checked
    int encodeType;
};

}  // namespace

TEST(ChunkSieve, HandWrittenHeaderRows) {
    // p5 looks like the start of a key picture, p3 is plain filler, and tag has the 8 bytes that
    // the extension length in its row announces.
    const Bytes p5 = {0, 0, 0, 1, 0x65}, p3 = {0xAA, 0xBB, 0xCC}, tag = {0x88, 1, 2, 3, 4, 0, 0, 2};
    // The oversize rows come to 512,001 bytes with their headers: 511,985 + 16 for a key frame and
    // 511,993 + 8 for a predicted one. In each of them a valid frame follows and must still be
    // found.
    const struct {
        const char *what;
        Bytes input;
        std::vector<Expected> frames;
    } rows[] = {
        {"A key frame", HeaderA(0xFD, 7, 24 + 5, 0) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_KEY, p5, true, -1, 2}}},
        {"A predicted and bidirectional frames",
         HeaderA(0xFC, 8, 24 + 3, 0) + p3 + HeaderA(0xFE, 9, 24 + 5, 0) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p3, true, -1, 2},
          {CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_BIDIRECTIONAL, p5, true, -1, 2}}},
        {"A extension before the payload", HeaderA(0xFD, 1, 24 + 8 + 3, 8) + tag + p3,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_KEY, p3, true, -1, 2}}},
        {"A frame of another type is passed over", HeaderA(0x12, 1, 24 + 3, 0) + p3 + HeaderA(0xFC, 2, 24 + 5, 0) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p5, true, -1, 2}}},
        {"A length above 512,000 is no header", HeaderA(0xFD, 1, 512001, 0) + p3 + HeaderA(0xFC, 2, 24 + 5, 0) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p5, true, -1, 2}}},
        {"B key frame: rate byte 5, width / 8 byte 6, time 8..11, length 12..15",
         Bytes{0, 0, 1, 0xFD, 0, 25, 352 / 8, 0} + kWhen + Le32(5) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_KEY, p5, true, 25, 2}}},
        {"B key frame, motion data, predicted frame",
         Bytes{0, 0, 1, 0xFD, 0, 30, 352 / 8, 0} + kWhen + Le32(3) + p3 +
             Bytes{0, 0, 1, 0xF1} + Fill(8, 0) + Le32(4) + Fill(4, 0x80) +
             Bytes{0, 0, 1, 0xFC} + Le32(5) + p5,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_KEY, p3, true, 30, 2},
          {CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p5, true, 30, 2}}},
        {"B audio frame: format 4..5 (A-law, 8,000 Hz), length 6..7",
         Bytes{0, 0, 1, 0xF0, 14, 2} + Le16(3) + p3,
         {{CHUNK_SIEVE_FRAME_AUDIO, 0, p3, false, -1, 14}}},
        {"B key length of 511,985 is no header",
         Bytes{0, 0, 1, 0xFD, 0, 25, 44, 0} + kWhen + Le32(511985) + Bytes{0, 0, 1, 0xFC} + Le32(3) + p3,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p3, false, -1, 2}}},
        {"B predicted length of 511,993 is no header",
         Bytes{0, 0, 1, 0xFC} + Le32(511993) + Bytes{0, 0, 1, 0xFC} + Le32(3) + p3,
         {{CHUNK_SIEVE_FRAME_VIDEO, CHUNK_SIEVE_VIDEO_PREDICTED, p3, false, -1, 2}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        void *sieve = CHUNK_SIEVE_Create(0, 0);
        ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, row.input.data(), unsigned(row.input.size())), 1);
        for (const Expected &e : row.frames) {
            const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->nType, e.type);
            EXPECT_EQ(f->nSubType, e.subType);
            EXPECT_EQ(f->nEncodeType, e.encodeType);
            EXPECT_EQ(Bytes(f->pPayload, f->pPayload + f->nLength), e.payload);
            if (e.rate >= 0) {
                EXPECT_EQ(f->nFrameRate, e.rate);
            }
            // Rows without an accepted key frame in framing B are not dated, because neither their
            // predicted nor their audio headers hold a time.
            if (e.dated) {
                EXPECT_EQ(f->nYear, 2024);
                EXPECT_EQ(f->nMonth, 3);
                EXPECT_EQ(f->nDay, 9);
                EXPECT_EQ(f->nHour, 23);
                EXPECT_EQ(f->nMinute, 59);
                EXPECT_EQ(f->nSecond, 58);
            }
        }
        // Nothing may follow the listed frames, which also proves that the passed over types, the
        // motion data and the rejected headers produce no record.
        EXPECT_EQ(CHUNK_SIEVE_GetNextFrame(sieve), nullptr);
        EXPECT_EQ(CHUNK_SIEVE_GetStreamType(sieve),
                  row.input[0] == 'Z' ? CHUNK_SIEVE_STREAM_ZADO : CHUNK_SIEVE_STREAM_START_CODE);
        CHUNK_SIEVE_Destroy(sieve);
    }
}

// Framing A's sequence number (bytes 8..11) reaches the record.
TEST(ChunkSieve, HandWrittenSequenceNumber) {
    // Four different bytes, stored as 04 03 02 01, so a wrong byte order or an offset that is off
    // by one would change the value.
    const Bytes input = HeaderA(0xFC, 0x01020304, 24 + 2, 0) + Bytes{0x11, 0x22};
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, input.data(), unsigned(input.size())), 1);
    const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nFrameSeq, 0x01020304);
    EXPECT_EQ(f->pHeader[0], 'Z');
    CHUNK_SIEVE_Destroy(sieve);
}
