// The live catch-up's rules on their own: the stream's second, when a
// catch-up starts and ends, and what it holds. Streams are framing B frames
// as a device sends them, cut by the frame parser, and handed to the unit as
// the decode graph hands them; one real stream goes through a decode graph
// as well, which must do what the unit alone answers.
#include "DecoderLibraryPath.h"
#include "LiveCatchUp.h"
#include "PlayGraph.h"

#include "PortTestUtil.h"

#include <chunksieve/ChunkSieve.h>
#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts other tests' helpers beside
// these.
namespace livecatchup {

using namespace framedeck;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kNothingWaits = 0;
constexpr std::int64_t kAllWaits = std::numeric_limits<std::int32_t>::max();
// A day late in 2023, local time; only the seconds between key frames count.
constexpr std::int64_t kStart = 1700000000;

// A framing B frame: a key frame declaring `rate` at `stamp`, or a
// predicted frame. Each payload byte is `fill`.
Bytes Frame(bool key, std::size_t payload, std::uint8_t fill, int rate = 25, std::int64_t stamp = kStart)
{
    framing::HeaderB h;
    h.code = key ? framing::kCodeKey : framing::kCodePredicted;
    h.rate = static_cast<std::uint8_t>(rate);
    h.widthDiv8 = 44;
    h.packedTime = framing::PackDateTime(framing::FromTimeStamp(stamp));
    h.payloadLength = static_cast<std::uint32_t>(payload);
    Bytes out(framing::HeaderBSize(h.code));
    framing::WriteHeaderB(h, out.data());
    out.insert(out.end(), payload, fill);
    return out;
}

// A device's stream: a key frame every `group` frames, `sent` frames a
// second by the key frames' time stamps, each key frame declaring `declared`;
// from frame `laterFrom` on (when non-zero) the predicted frames grow.
struct StreamShape
{
    int declared = 25;
    int sent = 25;
    int group = 25;
    std::size_t keyBytes = 5000;
    std::size_t predictedBytes = 1000;
    int laterFrom = 0;
    std::size_t laterPredictedBytes = 0;
};

Bytes FrameOf(const StreamShape &s, int i)
{
    const bool key = i % s.group == 0;
    const bool later = s.laterFrom > 0 && i >= s.laterFrom;
    const std::size_t predicted = later ? s.laterPredictedBytes : s.predictedBytes;
    return Frame(key, key ? s.keyBytes : predicted, static_cast<std::uint8_t>(i), s.declared,
                 kStart + i / s.sent);
}

// The decode graph's side of a port that may catch up: each block goes to
// the parser and each frame it gives out to the unit, with what the graph
// knows of it (a key frame starts decoding and a run of the decoder; the
// bytes the source says wait), and the graph follows the answers that touch
// the decoder's run. The held frames of a hand-back stay in the unit until
// the test looks at them.
class Graph
{
public:
    Graph() : m_sieve(CHUNK_SIEVE_Create(0, 0)) {}
    ~Graph() { CHUNK_SIEVE_Destroy(m_sieve); }
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    void Parse(const Bytes &block, std::int64_t sourceWaiting, bool decodable = true)
    {
        Parse(block.data(), block.size(), sourceWaiting, decodable);
    }
    void Parse(const std::uint8_t *block, std::size_t size, std::int64_t sourceWaiting, bool decodable = true)
    {
        ASSERT_EQ(CHUNK_SIEVE_InputData(m_sieve, block, static_cast<unsigned>(size)), 1);
        unit.Block(static_cast<int>(size));
        for (;;) {
            const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(m_sieve);
            const CLiveCatchUp::Next next = unit.Frame(f, State(f, sourceWaiting, decodable));
            if (next == CLiveCatchUp::Next::WaitForKey)
                inRun = false;
            else if (next == CLiveCatchUp::Next::HandBackFromKey)
                inRun = true;
            if (answered)
                answered(f, next);
            if (!f)
                break;
        }
    }
    // Bytes of the source were dropped before the next block.
    void Gap()
    {
        CHUNK_SIEVE_Reset(m_sieve, 1, 0);
        unit.Gap();
        inRun = false;
    }
    void Parse(const StreamShape &s, int from, int to, std::int64_t sourceWaiting)
    {
        for (int i = from; i < to; ++i)
            ASSERT_NO_FATAL_FAILURE(Parse(FrameOf(s, i), sourceWaiting));
    }

    // The first byte of each frame held, or -1 for one whose bytes are not
    // all that byte.
    std::vector<int> HeldFills() const
    {
        std::vector<int> fills;
        for (std::size_t i = 0; i < unit.HeldCount(); ++i) {
            const CLiveCatchUp::HeldFrame h = unit.Held(i);
            int fill = h.length > 0 ? h.payload[0] : -1;
            for (int k = 0; k < h.length; ++k)
                fill = h.payload[k] == fill ? fill : -1;
            fills.push_back(fill);
        }
        return fills;
    }

    CLiveCatchUp unit;
    // The decoder is in a run that a key frame started.
    bool inRun = false;
    // Each answer, with the frame it was given for.
    std::function<void(const H264_FRAME_INFO *, CLiveCatchUp::Next)> answered;

private:
    CLiveCatchUp::FrameState State(const H264_FRAME_INFO *f, std::int64_t sourceWaiting, bool decodable)
    {
        CLiveCatchUp::FrameState state;
        if (f && f->nType == CHUNK_SIEVE_FRAME_VIDEO && f->nSubType == CHUNK_SIEVE_VIDEO_KEY
            && f->nLength != 0)
            m_decoding = inRun = true;
        state.played = !f || f->nType != CHUNK_SIEVE_FRAME_AUX || f->nComplete;
        state.decoding = m_decoding;
        state.allowed = true;
        state.inRun = inRun;
        state.decodable = decodable;
        state.sourceWaiting = sourceWaiting;
        return state;
    }

    void *m_sieve;
    // Decoding has started: a key frame has been parsed.
    bool m_decoding = false;
};

struct RateRow
{
    const char *what;
    StreamShape stream;
    int frames;
    // The stream's second: bytes of as many frames as the key frames declare.
    std::int64_t second;
};

void PrintTo(const RateRow &row, std::ostream *os)
{
    *os << row.what;
}

class LiveCatchUpRate : public ::testing::TestWithParam<RateRow>
{
};

} // namespace

// A second of the stream is what its key frames declare, measured over whole
// groups of pictures (each with its one large key frame) once they cover a
// second, and the catch-up starts above a second waiting and ends at a tenth
// of one. A source that cannot say how much waits never starts one.
TEST_P(LiveCatchUpRate, ASecondIsTheBytesOfTheFramesTheStreamDeclaresASecond)
{
    const RateRow &row = GetParam();
    Graph graph;
    ASSERT_NO_FATAL_FAILURE(graph.Parse(row.stream, 0, row.frames, kNothingWaits));
    const std::int64_t second = row.second;
    EXPECT_EQ(graph.unit.BytesPerSecond(), second);
    EXPECT_FALSE(graph.unit.Active());

    const CLiveCatchUp &unit = graph.unit;
    EXPECT_FALSE(unit.Behind(second));
    EXPECT_EQ(unit.Behind(second + 1), second > 0);
    EXPECT_FALSE(unit.Behind(-1)) << "the source cannot say";
    EXPECT_TRUE(unit.CaughtUp(second / 10));
    EXPECT_FALSE(unit.CaughtUp(second / 10 + 1));
    EXPECT_TRUE(unit.CaughtUp(-1)) << "the source cannot say";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LiveCatchUpRate,
    ::testing::Values(
        // 24 frames of 1,000 bytes: not yet a second.
        RateRow{"LessThanASecondKnown", {25, 25, 50, 1000, 1000}, 24, 0},
        // From the key frame to the newest frame: 5,000 + 29 x 1,000 bytes
        // in 30 frames.
        RateRow{"OneKeyFrameAndMoreThanASecond", {25, 25, 50, 5000, 1000}, 30, 34000 * 25 / 30},
        // Whole groups of 29,000 bytes; the frames after the last key frame
        // (a small share of a group) do not count.
        RateRow{"WholeGroups", {25, 25, 25, 5000, 1000}, 110, 29000},
        // Groups of 29,000 bytes, then of 53,000 from frame 150: the second
        // is that of the last two whole seconds, one of each.
        RateRow{"TheLastTwoSeconds", {25, 25, 25, 5000, 1000, 150, 2000}, 200, (29000 + 53000) / 2},
        // A group a second of 12 frames, 16,000 bytes: the declared second
        // is 25 frames, about two seconds of what the device sends.
        RateRow{"Declares25Sends12", {25, 12, 12, 5000, 1000}, 100, 16000 * 25 / 12},
        RateRow{"Declares12Sends12", {12, 12, 12, 5000, 1000}, 100, 16000},
        // 50 a second declaring 25: the declared second is half a second.
        RateRow{"Declares25Sends50", {25, 50, 50, 5000, 1000}, 200, 54000 / 2}),
    [](const ::testing::TestParamInfo<RateRow> &info) { return std::string(info.param.what); });

// The bytes of the block being parsed that no frame has been taken from yet
// wait too: a slow stream brings seconds in one block, which the source no
// longer holds.
TEST(LiveCatchUpUnit, TheBlockBeingParsedWaitsUntilItsFramesAreTaken)
{
    CLiveCatchUp unit;
    unit.Block(65536);
    EXPECT_EQ(unit.Waiting(100), 65636);
    EXPECT_EQ(unit.Waiting(-1), 0) << "the source cannot say";
    const Bytes frame = Frame(true, 1000, 1);
    void *sieve = CHUNK_SIEVE_Create(0, 0);
    ASSERT_EQ(CHUNK_SIEVE_InputData(sieve, frame.data(), static_cast<unsigned>(frame.size())), 1);
    const H264_FRAME_INFO *f = CHUNK_SIEVE_GetNextFrame(sieve);
    ASSERT_NE(f, nullptr);
    unit.Frame(f, CLiveCatchUp::FrameState{});
    EXPECT_EQ(unit.Waiting(0), 65536 - static_cast<std::int64_t>(frame.size())) << "header and payload";
    unit.Frame(nullptr, CLiveCatchUp::FrameState{});
    EXPECT_EQ(unit.Waiting(0), 0) << "the parser keeps less than a frame";
    CHUNK_SIEVE_Destroy(sieve);
}

// Two seconds flow, then 30 s come at once, read a frame at a time from a
// source that holds the rest: the first frame of the burst starts a catch-up,
// only the frames from the newest key frame on are held, and it ends once no
// more than a tenth of a second waits (two frames at 25 a second), holding
// them in order and whole.
TEST(LiveCatchUpUnit, AStallsBurstIsHeldFromItsNewestKeyFrameUntilWhatWaitedIsRead)
{
    const StreamShape stream{25, 25, 50, 5000, 1000};
    constexpr int kBefore = 50, kEnd = kBefore + 30 * 25;
    Graph graph;
    ASSERT_NO_FATAL_FAILURE(graph.Parse(stream, 0, kBefore, kNothingWaits));
    std::int64_t waiting = 0;
    for (int i = kBefore; i < kEnd; ++i)
        waiting += static_cast<std::int64_t>(FrameOf(stream, i).size());
    int endedAt = -1;
    for (int i = kBefore; i < kEnd && endedAt < 0; ++i) {
        const Bytes frame = FrameOf(stream, i);
        waiting -= static_cast<std::int64_t>(frame.size());
        ASSERT_NO_FATAL_FAILURE(graph.Parse(frame, waiting));
        if (i == kBefore) {
            ASSERT_TRUE(graph.unit.Active()) << "30 s waited";
        }
        if (!graph.unit.Active())
            endedAt = i;
    }
    EXPECT_EQ(endedAt, kEnd - 3);
    EXPECT_TRUE(graph.unit.Chained());
    std::vector<int> fills;
    for (int i = endedAt / stream.group * stream.group; i <= endedAt; ++i)
        fills.push_back(i % 256);
    EXPECT_EQ(graph.HeldFills(), fills);
    ASSERT_GT(graph.unit.HeldCount(), 0u);
    EXPECT_TRUE(graph.unit.Held(0).key);
    std::vector<int> handed;
    const CLiveCatchUp::Next next = graph.unit.HandBack([&](const CLiveCatchUp::HeldFrame &h) {
        handed.push_back(h.payload[0]);
        return true;
    });
    EXPECT_EQ(next, CLiveCatchUp::Next::Nothing);
    EXPECT_EQ(handed, fills) << "the frames handed back are those held, in order";
    EXPECT_EQ(graph.unit.HeldCount(), 0u);
}

namespace {

struct HoldRow
{
    const char *what;
    // Whether the decoder was in a key frame's run when the catch-up began.
    bool chained;
    // The frames handed over: k a key frame, p a predicted one, x one the
    // decoder would not be given, g a gap (a frame lost); each of `bytes`.
    std::string frames;
    std::size_t bytes;
    // What is held then: as many frames, and whether they make a picture.
    std::size_t held;
    bool chainedAfter;
};

void PrintTo(const HoldRow &row, std::ostream *os)
{
    *os << row.what;
}

class LiveCatchUpHold : public ::testing::TestWithParam<HoldRow>
{
};

std::string Repeat(char c, int n)
{
    return std::string(static_cast<std::size_t>(n), c);
}

constexpr std::size_t kMiB = 1024 * 1024;

} // namespace

// At most 1024 frames and 16 MiB are held: past either the hold is dropped
// and the picture waits for the next key frame. A second of small frames
// flows first; then everything waits, so the row's first frame starts a
// catch-up, with the decoder in a run or not.
TEST_P(LiveCatchUpHold, WhatIsHeldFollowsOnFromAKeyFrameWithinTheCaps)
{
    const HoldRow &row = GetParam();
    Graph graph;
    ASSERT_NO_FATAL_FAILURE(graph.Parse(StreamShape{25, 25, 25, 100, 100}, 0, 25, kNothingWaits));
    ASSERT_FALSE(graph.unit.Active());
    graph.inRun = row.chained;
    int i = 0;
    for (const char kind : row.frames) {
        if (kind == 'g') {
            graph.Gap();
            continue;
        }
        const Bytes frame = Frame(kind == 'k', row.bytes, static_cast<std::uint8_t>(i++));
        ASSERT_NO_FATAL_FAILURE(graph.Parse(frame, kAllWaits, kind != 'x'));
    }
    ASSERT_TRUE(graph.unit.Active());
    EXPECT_EQ(graph.unit.HeldCount(), row.held);
    EXPECT_EQ(graph.unit.Chained(), row.chainedAfter);
    for (const int fill : graph.HeldFills())
        ASSERT_GE(fill, 0) << "a frame held is not the frame handed over";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LiveCatchUpHold,
    ::testing::Values(
        HoldRow{"FollowsOnFromTheRunBefore", true, "ppp", 100, 3, true},
        HoldRow{"WithoutARunWaitsForAKeyFrame", false, "ppkp", 100, 2, true},
        HoldRow{"AKeyFrameStartsAfresh", true, "ppkpp", 100, 3, true},
        HoldRow{"FramesTheDecoderIsNotGivenAreLeftOut", true, "kpxp", 100, 3, true},
        HoldRow{"AGapDropsTheHoldUntilAKeyFrame", true, "kpgpp", 100, 0, false},
        HoldRow{"AfterAGapTheNextKeyFrame", true, "kpgpkp", 100, 2, true},
        HoldRow{"1024Frames", true, "k" + Repeat('p', 1023), 16, 1024, true},
        HoldRow{"OneFrameOver1024", true, "k" + Repeat('p', 1024), 16, 0, false},
        HoldRow{"OneFrameOver1024ThenAKeyFrame", true, "k" + Repeat('p', 1024) + "kp", 16, 2, true},
        // 64 frames of 256 KiB: 16 MiB exactly.
        HoldRow{"16MiB", true, "k" + Repeat('p', 63), kMiB / 4, 64, true},
        HoldRow{"OneFrameOver16MiB", true, "k" + Repeat('p', 64), kMiB / 4, 0, false}),
    [](const ::testing::TestParamInfo<HoldRow> &info) { return std::string("Hold") + info.param.what; });

namespace {

// The offset of each video frame's header in a framing B stream.
std::vector<std::size_t> VideoFrameOffsets(const Bytes &stream)
{
    std::vector<std::size_t> offsets;
    framing::HeaderB h;
    for (std::size_t at = 0;
         at + framing::kKeyHeaderBSize <= stream.size() && framing::ReadHeaderB(stream.data() + at, &h);
         at += framing::HeaderBSize(h.code) + h.payloadLength) {
        if (h.code == framing::kCodeKey || h.code == framing::kCodePredicted)
            offsets.push_back(at);
    }
    return offsets;
}

// What a decode graph handed on: the pictures it showed, as the frames of
// the stream they are, and the sound frames it decoded.
class ShownSink final : public IGraphSink
{
public:
    explicit ShownSink(std::vector<std::string> reference) : m_reference(std::move(reference)) {}

    int OnDecoded(long, unsigned char *data, int length, int type, int, int) override
    {
        if (type == 1 && data) {
            const long frame = fdport::FrameOf(m_reference, fdport::Md5(data, static_cast<size_t>(length)));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shown.push_back(frame);
        }
        return 0;
    }
    void OnDemux(const H264_FRAME_INFO &frame) override
    {
        if (frame.nType == CHUNK_SIEVE_FRAME_AUDIO)
            ++sound;
    }
    std::int64_t SourceWaiting() override { return waiting; }

    std::vector<long> Shown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }

    // The graph's read thread is the test's: these two need no lock.
    std::int64_t waiting = 0;
    int sound = 0;

private:
    const std::vector<std::string> m_reference;
    std::mutex m_mutex;
    std::vector<long> m_shown;
};

} // namespace

// One real stream, with its sound, goes in blocks as the port's read thread
// takes them (a frame or two while it flows, 64 KiB of a burst) both through
// a decode graph of a live port, with its decoder and renderer, and through
// the unit alone; the bytes the source says wait after each block and the
// gaps are the same for both. The graph shows exactly the pictures the
// unit's answers give (those decoded in a run of the decoder, and the newest
// held frame of each hand-back) and decodes as many sound frames.
TEST(LiveCatchUpUnit, AStreamThroughTheGraphGetsTheAnswersOfTheUnitAlone)
{
    using Next = CLiveCatchUp::Next;
    const Bytes stream = wdtest::ReadFixture("vcif_40s_alaw_B.frm");
    const std::vector<std::size_t> video = VideoFrameOffsets(stream);
    ASSERT_EQ(video.size(), 1000u);
    // Each video frame of the stream by the MD5 of its payload.
    std::map<std::string, long> frameOf;
    for (std::size_t i = 0; i < video.size(); ++i) {
        framing::HeaderB h;
        ASSERT_TRUE(framing::ReadHeaderB(stream.data() + video[i], &h));
        frameOf[fdport::Md5(stream.data() + video[i] + framing::HeaderBSize(h.code), h.payloadLength)] =
            static_cast<long>(i);
    }
    const auto frameOfPayload = [&](const unsigned char *payload, std::int64_t length) {
        const auto it = frameOf.find(fdport::Md5(payload, static_cast<size_t>(length)));
        return it == frameOf.end() ? -1L : it->second;
    };

    // The stream's bytes [from, to) in blocks of `block` bytes, the source
    // saying that those up to `waitsTo` wait after each; `gap`: bytes were
    // dropped before. Flowing, the read thread takes a frame or two at a
    // time; a burst, 64 KiB at a time.
    struct Span
    {
        std::size_t from, to, block, waitsTo;
        bool gap;
    };
    constexpr std::size_t kFlow = 4096, kBurst = 65536;
    const std::vector<Span> spans = {
        {0, video[50], kFlow, 0, false},
        // A catch-up that holds on from the next key frame after a gap.
        {video[50], video[200] + 1000, kBurst, video[400], false},
        {video[215] + 500, video[400], kBurst, video[400], true},
        {video[400], video[425], kFlow, 0, false},
        // One that ends with no key frame after its gap.
        {video[425], video[590] + 300, kBurst, video[600], false},
        {video[592] + 100, video[600], kBurst, video[600], true},
        {video[600], video[605], kFlow, 0, false},
        // One with no key frame in it, which follows on from the decoder's
        // run.
        {video[605], video[645], kBurst, video[645], false},
        {video[645], video[660], kFlow, 0, false},
    };
    const auto feed = [&](auto gap, auto block) {
        for (const Span &span : spans) {
            if (span.gap)
                gap();
            for (std::size_t at = span.from; at < span.to; at += span.block) {
                const std::size_t end = std::min(span.to, at + span.block);
                block(stream.data() + at, end - at,
                      span.waitsTo > end ? std::int64_t(span.waitsTo - end) : 0);
            }
        }
    };

    // The unit alone.
    Graph alone;
    std::vector<long> expected;
    int expectedSound = 0;
    std::map<Next, int> answers;
    alone.answered = [&](const H264_FRAME_INFO *f, Next next) {
        ++answers[next];
        if (next == Next::Decode && f->nType == CHUNK_SIEVE_FRAME_VIDEO && alone.inRun) {
            expected.push_back(frameOfPayload(f->pPayload, f->nLength));
        } else if (next == Next::Decode && f->nType == CHUNK_SIEVE_FRAME_AUDIO) {
            ++expectedSound;
        } else if (next == Next::HandBack || next == Next::HandBackFromKey) {
            // The picture is the newest frame held, whatever the hand-back
            // gives the graph.
            if (alone.unit.HeldCount() > 0) {
                const CLiveCatchUp::HeldFrame newest = alone.unit.Held(alone.unit.HeldCount() - 1);
                expected.push_back(frameOfPayload(newest.payload, newest.length));
            }
            alone.unit.HandBack([](const CLiveCatchUp::HeldFrame &) { return true; });
        }
    };
    feed([&] { alone.Gap(); },
         [&](const std::uint8_t *block, std::size_t size, std::int64_t waiting) {
             ASSERT_NO_FATAL_FAILURE(alone.Parse(block, size, waiting));
         });
    ASSERT_FALSE(HasFatalFailure());
    // The stream makes the unit give each answer it gives a live port.
    for (const Next next :
         {Next::Decode, Next::CatchingUp, Next::WaitForKey, Next::HandBack, Next::HandBackFromKey})
        ASSERT_GT(answers[next], 0) << "answer " << static_cast<int>(next) << " was never given";

    // The graph.
    const fdtest::ScopedDecoderLibraryPath decoder(WD_SDK_DIR "/libCodecBridge.so.1.0.0");
    auto sink = std::make_shared<ShownSink>(wdtest::ReadFrameMd5("vcif_40s.framemd5"));
    auto graph = std::make_unique<CPlayGraph>();
    DecodeOption option;
    option.port = 40;
    option.sourceMode = SourceMode::kRealTimeStream;
    ASSERT_EQ(graph->init(option, sink), 0);
    graph->start();
    feed([&] { graph->BytesDropped(); },
         [&](const std::uint8_t *block, std::size_t size, std::int64_t waiting) {
             sink->waiting = waiting;
             graph->parseData(block, static_cast<int>(size));
         });
    EXPECT_TRUE(fdtest::WaitWhilePlaying([&] { return !graph->PicturesPending(); },
                                         [&] { return sink->Shown().size(); }));
    graph->stop();
    const std::vector<long> shown = sink->Shown();
    std::size_t same = 0;
    while (same < shown.size() && same < expected.size() && shown[same] == expected[same])
        ++same;
    EXPECT_TRUE(same == shown.size() && same == expected.size())
        << "the graph showed " << shown.size() << " pictures, the unit's answers give " << expected.size()
        << "; picture " << same << " is frame " << (same < shown.size() ? shown[same] : -1) << " against "
        << (same < expected.size() ? expected[same] : -1);
    EXPECT_EQ(sink->sound, expectedSound);
}

} // namespace livecatchup
