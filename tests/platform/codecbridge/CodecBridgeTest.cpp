// The decoder object loaded the way the play SDK loads it: dlopen + CreateAVDecoder.
#include "AccessUnitSplitter.h"
#include <codecbridge/CodecBridge.h>
#include "MediaFixtures.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace {

// What is kept of a decoded picture: a digest instead of the planes, so no pointer into the
// decoder's memory remains after the callback.
struct Picture {
    int width, height;
    std::string md5;  // of the Y, U and V planes without stride padding
};

struct Collector {
    std::vector<Picture> pictures;
};

// Hashes the planes row by row and skips the bytes between width and stride, which gives the same
// digest as a tightly packed 4:2:0 picture. Chroma sizes round up, so a width of 353 would have
// 177 chroma samples per row.
std::string Md5Of(const AVDEC_PICTURE *p) {
    AVMD5 *md5 = av_md5_alloc();
    av_md5_init(md5);
    const struct { const uint8_t *data; int stride, w, h; } planes[3] = {
        {p->pY, p->nStrideY, p->nWidth, p->nHeight},
        {p->pU, p->nStrideU, (p->nWidth + 1) / 2, (p->nHeight + 1) / 2},
        {p->pV, p->nStrideV, (p->nWidth + 1) / 2, (p->nHeight + 1) / 2}};
    for (const auto &plane : planes)
        for (int y = 0; y < plane.h; ++y) av_md5_update(md5, plane.data + size_t(y) * plane.stride, size_t(plane.w));
    uint8_t digest[16];
    av_md5_final(md5, digest);
    av_free(md5);
    // 32 hex digits and the terminator. Each snprintf writes two digits and a zero, which the next
    // round overwrites.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// pContext is the collector that Decode and Drain pass in their context, so pictures land in the
// fixture without a global.
int OnPicture(AVDEC_PICTURE *p) {
    static_cast<Collector *>(p->pContext)->pictures.push_back({p->nWidth, p->nHeight, Md5Of(p)});
    return 0;
}

int IgnorePicture(AVDEC_PICTURE *) { return 0; }

class CodecBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the library's symbols out of the global scope.
        m_lib = dlopen(WD_SDK_DIR "/libCodecBridge.so.1.0.0", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
        m_create = reinterpret_cast<CreateAVDecoderFn>(dlsym(m_lib, "CreateAVDecoder"));
        ASSERT_NE(m_create, nullptr);
        void *object = nullptr;
        ASSERT_EQ(m_create(&object), 0);
        m_dec = static_cast<IAVDecoder *>(object);
        const int32_t compat = 28;
        ASSERT_EQ(m_dec->SetOption(AVDEC_OPTION_COMPAT, &compat, 0), 0);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so either pointer may still be
        // null.
        if (m_dec) {
            m_dec->Close(nullptr);
            m_dec->Release();
        }
        // Comes last because the code behind m_dec's virtual methods lives in this library.
        if (m_lib) dlclose(m_lib);
    }

    AVDEC_OPEN_PARAM OpenParam(AVDEC_OUTPUT_CALLBACK cb = OnPicture) {
        AVDEC_OPEN_PARAM param{};
        std::memcpy(param.subtype, MEDIASUBTYPE_FFMPEG, sizeof param.subtype);
        param.pfnOutput = cb;
        return param;
    }

    // Returns the decoder's result unchanged: the tests expect 1 when a picture came out and -1
    // for a refused call.
    int Decode(const uint8_t *data, size_t length) {
        AVDEC_INPUT in{data, int32_t(length), 0};
        AVDEC_CONTEXT ctx{&m_out, 1, 0, {0, 0}};
        return m_dec->Decode(&in, &ctx);
    }
    // No input but a valid context asks for the pictures the decoder still holds back; the result
    // is positive if there were any.
    int Drain() {
        AVDEC_CONTEXT ctx{&m_out, 1, 0, {0, 0}};
        return m_dec->Decode(nullptr, &ctx);
    }

    void *m_lib = nullptr;
    CreateAVDecoderFn m_create = nullptr;
    IAVDecoder *m_dec = nullptr;
    Collector m_out;
};

struct Segment {
    const char *md5;  // ffmpeg's framemd5 of this part of the stream
    int width, height;
};

struct DecodeCase {
    const char *video;
    std::vector<Segment> segments;
    bool bFrames;  // pictures trail their access units
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.video; }

// Adds the parameter to the shared fixture through the interface, so the plain TEST_F tests can
// use the same fixture without one.
class CodecBridgeDecode : public CodecBridge, public ::testing::WithParamInterface<DecodeCase> {};

// Every access unit decoded; pictures equal ffmpeg's frame by frame, at each segment's size.
TEST_P(CodecBridgeDecode, PicturesMatchFfmpegFrameByFrame) {
    const DecodeCase &c = GetParam();
    const std::vector<uint8_t> h264 = wdtest::ReadFixture(c.video);
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    std::vector<std::string> md5;
    std::vector<std::pair<int, int>> sizes;
    // Spreads the segments into one digest and one size per picture, so a stream that changes its
    // size midway is checked by a single running index.
    for (const Segment &s : c.segments)
        for (const std::string &m : wdtest::ReadFrameMd5(s.md5)) {
            md5.push_back(m);
            sizes.emplace_back(s.width, s.height);
        }
    ASSERT_EQ(units.size(), md5.size());
    const AVDEC_OPEN_PARAM param = OpenParam();
    ASSERT_EQ(m_dec->Open(&param), 0);

    for (size_t i = 0; i < units.size(); ++i) {
        const int result = Decode(h264.data() + units[i].offset, units[i].length);
        // With B frames, pictures come out later than their units because of reordering, so a call
        // may yield none; otherwise every call must deliver its own picture.
        if (c.bFrames) {
            ASSERT_GE(result, 0) << "access unit " << i;
        } else {
            ASSERT_EQ(result, 1) << "access unit " << i;
            ASSERT_EQ(m_out.pictures.size(), i + 1) << "the picture arrives within its own call";
        }
    }
    if (c.bFrames) {
        // Proves that the decoder really held pictures back, so that the drain below has something
        // to do.
        EXPECT_LT(m_out.pictures.size(), units.size());
        EXPECT_GT(Drain(), 0);
    } else {
        EXPECT_EQ(Drain(), 0);
    }
    ASSERT_EQ(m_out.pictures.size(), md5.size());
    for (size_t i = 0; i < md5.size(); ++i) {
        EXPECT_EQ(m_out.pictures[i].width, sizes[i].first) << "frame " << i;
        EXPECT_EQ(m_out.pictures[i].height, sizes[i].second) << "frame " << i;
        EXPECT_EQ(m_out.pictures[i].md5, md5[i]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodecBridgeDecode,
    ::testing::Values(DecodeCase{"v704.h264", {{"v704.framemd5", 704, 576}}, false},
                      // the size changes midway
                      DecodeCase{"vsize.h264", {{"vsize1.framemd5", 352, 288}, {"vsize2.framemd5", 704, 576}}, false},
                      DecodeCase{"vbf.h264", {{"vbf.framemd5", 704, 576}}, true},
                      // 4:2:2 converted to 4:2:0 (ffmpeg's reference converts with point sampling)
                      DecodeCase{"v422.h264", {{"v422.framemd5", 352, 288}}, false}),
    [](const ::testing::TestParamInfo<DecodeCase> &i) {
        // Cuts the 5 characters of ".h264", since a dot is not allowed in a test name: v704.h264
        // becomes v704.
        return std::string(i.param.video).substr(0, std::strlen(i.param.video) - 5);
    });

TEST_F(CodecBridge, ResetAfterGarbageRecoversAtTheNextKeyFrame) {
    const std::vector<uint8_t> h264 = wdtest::ReadFixture("v704.h264");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    const AVDEC_OPEN_PARAM param = OpenParam();
    ASSERT_EQ(m_dec->Open(&param), 0);

    // A predicted picture whose references were never decoded, then noise.
    std::vector<uint8_t> noise(4096);
    // Looks random but is the same in every run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    // The noise opens with a start code, 00 00 00 01, so it is presented as a NAL unit.
    noise[0] = noise[1] = noise[2] = 0;
    noise[3] = 1;
    // The results of these two calls are left unchecked on purpose of the test: what counts is the
    // state after Reset.
    Decode(h264.data() + units[3].offset, units[3].length);
    Decode(noise.data(), noise.size());

    EXPECT_EQ(m_dec->Reset(0), 0);
    // Drops whatever the damaged input produced, so that index 0 below belongs to unit 50.
    m_out.pictures.clear();
    // Decoding can only start cleanly at a key picture; this checks that the fixture has one here.
    ASSERT_EQ(units[50].kind, PictureKind::Key);
    for (size_t i = 50; i < 60; ++i) ASSERT_EQ(Decode(h264.data() + units[i].offset, units[i].length), 1);
    ASSERT_EQ(m_out.pictures.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(m_out.pictures[i].md5, md5[50 + i]);
}

TEST_F(CodecBridge, ContractViolationsAreRefused) {
    EXPECT_EQ(m_create(nullptr), -1);
    EXPECT_EQ(Decode(reinterpret_cast<const uint8_t *>("x"), 1), -1) << "decode before open";
    EXPECT_EQ(m_dec->SetOption(0x1234, "", 0), -1);

    AVDEC_OPEN_PARAM wrongSubtype = OpenParam();
    // A single changed bit in the last byte, so a comparison of just the leading bytes would not
    // notice.
    wrongSubtype.subtype[15] ^= 1;
    AVDEC_OPEN_PARAM noCallback = OpenParam(nullptr);
    EXPECT_EQ(m_dec->Open(nullptr), -1);
    EXPECT_EQ(m_dec->Open(&wrongSubtype), -1);
    EXPECT_EQ(m_dec->Open(&noCallback), -1);

    // Opens successfully after three refused attempts, so a refusal must not leave the decoder
    // unusable.
    const AVDEC_OPEN_PARAM param = OpenParam(IgnorePicture);
    ASSERT_EQ(m_dec->Open(&param), 0);
    EXPECT_EQ(m_dec->Decode(nullptr, nullptr), -1);
    // Close then Open again gives a working decoder.
    EXPECT_EQ(m_dec->Close(nullptr), 0);
    // Uses the collecting callback in place of the ignoring one from the first Open.
    const AVDEC_OPEN_PARAM again = OpenParam();
    ASSERT_EQ(m_dec->Open(&again), 0);
    const std::vector<uint8_t> h264 = wdtest::ReadFixture("vcif.h264");
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    EXPECT_EQ(Decode(h264.data() + units[0].offset, units[0].length), 1);
}

}  // namespace
