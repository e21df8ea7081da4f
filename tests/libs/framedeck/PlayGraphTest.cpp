// The decode graph on its own: the integrity tags of framing A and the text
// overlays painted into pictures.
#include "DecoderLibraryPath.h"
#include "PlayGraph.h"

#include "MediaFixtures.h"

#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace framedeck;

namespace {

struct CountingSink final : IGraphSink
{
    int OnDecoded(long, unsigned char *data, int, int type, int, int) override
    {
        if (type == kDecodedPicture && data)
            ++pictures;
        return 0;
    }
    void OnDemux(const H264_FRAME_INFO &) override {}
    int pictures = 0;
};

struct Reports
{
    int count = 0;
    int kind = 0;
    uint32_t timeMs = 0;
};

void OnIntegrity(char *buffer, unsigned long, unsigned long length, unsigned long, int kind,
                 void *user)
{
    Reports &r = *static_cast<Reports *>(user);
    ++r.count;
    r.kind = kind;
    if (length == 4)
        r.timeMs = framing::ReadLe32(reinterpret_cast<unsigned char *>(buffer));
}

} // namespace

// Every video frame of the fixture carries a CRC-32 tag; the tag of frame 30
// is spoiled. That frame is reported once, with the time it plays at, and
// still decoded like every other.
TEST(PlayGraph, AWrongIntegrityValueIsReportedOnceAndTheFrameStillDecoded)
{
    const fdtest::ScopedDecoderLibraryPath decoder(WD_SDK_DIR "/libCodecBridge.so.1.0.0");
    std::vector<uint8_t> stream = wdtest::ReadFixture("vcif_ima_A.frm");
    size_t pos = framing::kFileHeadASize;
    int video = 0;
    bool spoiled = false;
    while (pos + framing::kHeaderASize <= stream.size()) {
        framing::HeaderA h;
        ASSERT_TRUE(framing::ReadHeaderA(stream.data() + pos, &h));
        if (framing::IsVideoTypeA(h.type) && video++ == 30) {
            ASSERT_EQ(h.extensionLength, 8);
            ASSERT_EQ(stream[pos + 24], 0x88);
            stream[pos + 24 + 1] ^= 0x5A;
            spoiled = true;
        }
        pos += h.length;
    }
    ASSERT_TRUE(spoiled);

    auto graph = std::make_unique<CPlayGraph>();
    auto sink = std::make_shared<CountingSink>();
    Reports reports;
    graph->SetWaterMarkCallback(OnIntegrity, &reports);
    DecodeOption option;
    option.port = 30;
    option.direct = true;
    ASSERT_EQ(graph->init(option, sink), 0);
    graph->start();
    graph->parseData(stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(sink->pictures, 100);
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(reports.kind, 2);
    // The time played when the frame is checked: that of the frame before it.
    EXPECT_EQ(reports.timeMs, 29u * 40u);
}

namespace {

constexpr int kGraphW = 128, kGraphH = 32;

H264_FRAME_INFO Overlay(const std::vector<unsigned char> &glyphs, int count, int column, int row)
{
    H264_FRAME_INFO f{};
    f.nType = CHUNK_SIEVE_FRAME_AUX;
    f.nSubType = 1;
    f.nComplete = 1;
    f.pPayload = glyphs.data();
    f.nLength = static_cast<int64_t>(glyphs.size());
    f.nCharCount = count;
    f.nWidth = column;
    f.nHeight = row;
    f.nDecoderMode = 1;
    return f;
}

// Which luma pixels the overlays inverted.
std::vector<std::pair<int, int>> Painted(CPlayGraph &g)
{
    std::vector<unsigned char> y(kGraphW * kGraphH, 100);
    g.Deinterlace(y.data(), kGraphW, kGraphH);
    std::vector<std::pair<int, int>> painted;
    for (int r = 0; r < kGraphH; ++r)
        for (int c = 0; c < kGraphW; ++c)
            if (y[r * kGraphW + c] != 100)
                painted.push_back({r, c});
    return painted;
}

} // namespace

TEST(PlayGraph, OverlaysStayInsideThePictureAndTheirPayload)
{
    CPlayGraph g;
    // Glyph 0 draws its first row's top bit only (the pixel at column + 1);
    // glyph 1 is solid (every bit clear inverts).
    std::vector<unsigned char> glyphs(64, 0xFF);
    glyphs[0] = 0x7F;
    std::fill(glyphs.begin() + 32, glyphs.end(), 0x00);

    g.SetOverlay(Overlay(glyphs, 2, 10, 4));
    std::vector<std::pair<int, int>> p = Painted(g);
    ASSERT_EQ(p.size(), 1u + 16u * 16u);
    EXPECT_EQ(p.front(), std::make_pair(4, 11));

    // More glyphs claimed than the payload holds: only the two it holds.
    g.SetOverlay(Overlay(glyphs, 50, 10, 4));
    EXPECT_EQ(Painted(g).size(), 1u + 16u * 16u);

    // Hanging over the right and bottom edges, and over the left and top.
    g.SetOverlay(Overlay(glyphs, 2, kGraphW - 20, kGraphH - 8));
    p = Painted(g);
    EXPECT_EQ(p.size(), 1u + 3u * 8u) << "glyph 0's pixel, three columns and eight rows of glyph 1";
    g.SetOverlay(Overlay(glyphs, 2, -30, -10));
    p = Painted(g);
    EXPECT_EQ(p.size(), 3u * 6u);

    std::vector<unsigned char> longest(2048, 0x00), tooLong(2049, 0x00);
    g.SetOverlay(Overlay(longest, 1, 0, 0));
    EXPECT_EQ(Painted(g).size(), 16u * 16u);
    g.SetOverlay(Overlay(tooLong, 1, 0, 0));
    EXPECT_TRUE(Painted(g).empty()) << "too long a payload switches the overlay off";
}
