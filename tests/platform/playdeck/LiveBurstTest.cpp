// A live stream that stalls and then brings what piled up at once, through
// the play plug-in as the program opens its live ports (7,680,000 bytes
// asked, open mode 0) and records them. The plug-in gives a live port 1 MiB:
// less than the 30 s that pile up here, and half a second of a stream of
// 16 Mbit/s, too little for a catch-up to start. Every picture of the
// fixtures differs from every other, so a picture shown says which frame it
// is: the tests judge the pictures shown (never their display stamps) and
// the file recorded, never how long anything took.
#include "PlayDeckTestUtil.h"
#include "StreamFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

using namespace pdtest;

namespace {

// What the program asks for every live and playback port.
constexpr unsigned long kProgramStreamBytes = 7680000;
constexpr unsigned long kLiveBuffer = 1u << 20;
constexpr int kRate = 25;
constexpr int kBefore = 2 * kRate, kAfter = 2 * kRate;

// A framed fixture as a device sends it live, cut into units of one picture
// each: a video frame and the frames after it up to the next video frame.
class LiveUnits {
public:
    explicit LiveUnits(const char *framed)
    {
        std::string error;
        if (!m_file.Load(wdtest::FixturePath(framed), error) || m_file.Frames().empty())
            return;
        // A framing A file begins with a head that a live stream lacks.
        const size_t first = m_file.Frames().front().offset;
        m_live.assign(m_file.Bytes().begin() + long(first), m_file.Bytes().end());
        for (const devsim::CStreamFile::SFrameRef &f : m_file.Frames())
            if (f.video || m_starts.empty())
                m_starts.push_back(m_starts.empty() ? 0 : f.offset - first);
        m_starts.push_back(m_live.size());
        framing::HeaderA header;
        m_framingA = m_live.size() >= framing::kHeaderASize && framing::ReadHeaderA(m_live.data(), &header);
    }
    int Count() const { return int(m_starts.size()) - 1; }

    // Units [from, to) in one InputData call of the plug-in: 1 taken, 0 not.
    int Feed(long port, int from, int to) const
    {
        auto *p = const_cast<std::uint8_t *>(m_live.data() + m_starts[size_t(from)]);
        return PlayApi_InputData(port, p, m_starts[size_t(to)] - m_starts[size_t(from)], 0);
    }
    size_t Bytes(int from, int to) const { return m_starts[size_t(to)] - m_starts[size_t(from)]; }
    bool Key(int unit) const
    {
        const std::uint8_t *p = m_live.data() + m_starts[size_t(unit)];
        framing::HeaderA a;
        framing::HeaderB b;
        if (m_framingA)
            return framing::ReadHeaderA(p, &a) && a.type == framing::kTypeAKey;
        return framing::ReadHeaderB(p, &b) && b.code == framing::kCodeKey;
    }

    // What a recording of units [0, to) from their start holds: the file
    // head of framing A, then the stream from its first key frame.
    std::vector<std::uint8_t> Recorded(int to) const
    {
        const std::vector<std::uint8_t> fed(m_live.begin(), m_live.begin() + long(m_starts[size_t(to)]));
        std::vector<std::uint8_t> file;
        if (m_framingA)
            file.assign(framing::kFileHeadA, framing::kFileHeadA + framing::kFileHeadASize);
        file.insert(file.end(), fed.begin() + long(KeyFrameOffset(fed, 0)), fed.end());
        return file;
    }

private:
    devsim::CStreamFile m_file;
    std::vector<std::uint8_t> m_live;
    std::vector<size_t> m_starts;
    bool m_framingA = false;
};

// A live pane's port on the plug-in, recording from its start.
struct Pane {
    long port = 0;
    std::string record;
    PortLog log;
    // InputData calls refused.
    int refused = 0;

    ~Pane()
    {
        PlayApi_StopPlay(port);
        PlayApi_CloseStream(port);
    }
    long LastShown(const std::vector<std::string> &reference) { return FrameOf(reference, log.Last().md5); }

    // Opened as the program opens a live pane's port, recording into
    // record, and played.
    void OpenLive()
    {
        ASSERT_EQ(PlayApi_OpenStreamEx(port, kProgramStreamBytes, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()), 1);
        ASSERT_EQ(PlayApi_GetBufferValue(port, 1), kLiveBuffer);
        ASSERT_EQ(PlayApi_StartDataRecord(port, const_cast<char *>(record.c_str()), 0), 1);
        ASSERT_EQ(PlayApi_StartPlay(port, nullptr), 1);
    }
};

enum class Burst {
    // One call per picture, each offered once, as fast as the port takes
    // them (as the live session hands on the device's blocks).
    PerPicture,
    // The same while the port is paused, so that its buffer overflows
    // whatever its reader does.
    PerPictureWhilePaused,
    // All of it in one call larger than the port's buffer.
    OneCall,
};

struct BurstRow {
    const char *what;
    const char *framed;
    Burst burst;
    int piled; // pictures that pile up in the stall
    int panes;
    long firstPort;
};

void PrintTo(const BurstRow &row, std::ostream *os)
{
    *os << row.what;
}

class LiveBurst : public ::testing::TestWithParam<BurstRow> {
};

// The stream's units [from, to) fed to every pane at the stream's rate. A
// feed that falls behind (a loaded machine) goes on one unit at a time: it
// never bunches units, so every burst is one the test made.
void FeedPaced(const LiveUnits &units, std::deque<Pane> &panes, int from, int to)
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (int i = from; i < to; ++i) {
        std::this_thread::sleep_until(next);
        for (Pane &pane : panes)
            pane.refused += units.Feed(pane.port, i, i + 1) == 1 ? 0 : 1;
        next = std::max(next + std::chrono::milliseconds(1000 / kRate), Clock::now());
    }
}

} // namespace

// The stream flows for two seconds, stalls, what fell due meanwhile comes at
// once, and it flows on for two seconds. Every block is taken and recorded:
// the recording is the stream from its first key frame, byte for byte. The
// port drops what it cannot hold from the oldest end and decodes on from a
// key frame, so every picture it shows is one of the stream's, in order.
TEST_P(LiveBurst, EveryBlockIsRecordedAndEveryPictureShownIsOneOfTheStreamsInOrder)
{
    const BurstRow &row = GetParam();
    const LiveUnits units(row.framed);
    const std::vector<std::string> reference = wdtest::ReadFrameMd5("vcif_40s.framemd5");
    ASSERT_EQ(units.Count(), 1000);
    ASSERT_EQ(reference.size(), 1000u);
    const int fed = kBefore + row.piled + kAfter;
    if (row.burst == Burst::OneCall && row.piled > 10 * kRate) {
        ASSERT_GT(units.Bytes(kBefore, kBefore + row.piled), kLiveBuffer) << "the call is larger than the buffer";
    }

    fdtest::TempDir dir;
    std::deque<Pane> panes(static_cast<size_t>(row.panes));
    for (int i = 0; i < row.panes; ++i) {
        Pane &pane = panes[size_t(i)];
        pane.port = row.firstPort + i;
        pane.record = dir.file("pane" + std::to_string(i) + ".h264");
        ASSERT_NO_FATAL_FAILURE(pane.OpenLive());
    }

    FeedPaced(units, panes, 0, kBefore);
    // The stall: each pane shows what it had.
    for (Pane &pane : panes)
        ASSERT_TRUE(WaitWhilePlaying([&] { return pane.LastShown(reference) == kBefore - 1; },
                                     [&] { return pane.log.pictureCount.load(); }))
            << "port " << pane.port << " shows " << pane.LastShown(reference);
    for (Pane &pane : panes)
        if (row.burst == Burst::PerPictureWhilePaused) {
            ASSERT_EQ(PlayApi_PlayPause(pane.port, 1), 1);
        }
    if (row.burst == Burst::OneCall) {
        for (Pane &pane : panes)
            pane.refused += units.Feed(pane.port, kBefore, kBefore + row.piled) == 1 ? 0 : 1;
    } else {
        for (int i = kBefore; i < kBefore + row.piled; ++i)
            for (Pane &pane : panes)
                pane.refused += units.Feed(pane.port, i, i + 1) == 1 ? 0 : 1;
    }
    for (Pane &pane : panes)
        if (row.burst == Burst::PerPictureWhilePaused) {
            ASSERT_EQ(PlayApi_PlayPause(pane.port, 0), 1);
        }
    FeedPaced(units, panes, kBefore + row.piled, fed);

    const std::vector<std::uint8_t> recorded = units.Recorded(fed);
    for (Pane &pane : panes) {
        SCOPED_TRACE("port " + std::to_string(pane.port));
        EXPECT_TRUE(WaitWhilePlaying([&] { return pane.LastShown(reference) == fed - 1; },
                                     [&] { return pane.log.pictureCount.load(); }))
            << "the newest picture fed was not shown; the last shown is " << pane.LastShown(reference);
        EXPECT_EQ(pane.refused, 0) << "blocks of a live stream were refused";
        ASSERT_EQ(PlayApi_StopDataRecord(pane.port), 1);
        const std::vector<unsigned char> file = fdtest::ReadFile(pane.record);
        size_t same = 0;
        while (same < file.size() && same < recorded.size() && file[same] == recorded[same])
            ++same;
        EXPECT_TRUE(same == file.size() && same == recorded.size())
            << "the recording holds " << file.size() << " bytes of " << recorded.size()
            << "; it departs from the stream at byte " << same;
        const std::vector<std::string> shown = pane.log.Md5s();
        long previous = -1;
        for (size_t i = 0; i < shown.size(); ++i) {
            const long frame = FrameOf(reference, shown[i]);
            ASSERT_GE(frame, 0) << "picture " << i << " is none of the stream's";
            ASSERT_GT(frame, previous) << "picture " << i << " goes back";
            previous = frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, LiveBurst,
    ::testing::Values(
        BurstRow{"ThirtySecondsAPictureACall", "vcif_40s_alaw_B.frm", Burst::PerPicture, 30 * kRate, 1, 20},
        BurstRow{"ThirtySecondsAPictureACallWhilePaused", "vcif_40s_alaw_B.frm", Burst::PerPictureWhilePaused,
                 30 * kRate, 1, 21},
        BurstRow{"ThirtySecondsInOneCall", "vcif_40s_alaw_A.frm", Burst::OneCall, 30 * kRate, 1, 22},
        // Guards: two seconds fit the buffer.
        BurstRow{"TwoSecondsAPictureACall", "vcif_40s_alaw_B.frm", Burst::PerPicture, 2 * kRate, 1, 23},
        BurstRow{"TwoSecondsInOneCall", "vcif_40s_alaw_A.frm", Burst::OneCall, 2 * kRate, 1, 24},
        BurstRow{"SixteenPanesThirtySecondsAPictureACall", "vcif_40s_alaw_B.frm", Burst::PerPicture,
                 30 * kRate, 16, 30}),
    [](const ::testing::TestParamInfo<BurstRow> &info) { return std::string(info.param.what); });

// Guard: the ports that are not live video hold their sender back instead.
// The talk port and a playback port refuse a call larger than their buffer;
// a live port takes it.
TEST(PortsThatRefuse, OnlyALiveVideoPortTakesACallLargerThanItsBuffer)
{
    const struct {
        const char *what;
        long port;
        unsigned long asked;
        unsigned long mode;
        unsigned long buffer;
        int taken;
    } rows[] = {
        {"live", 50, kProgramStreamBytes, PLAYAPI_STREAM_LIVE, kLiveBuffer, 1},
        {"playback", 70, kProgramStreamBytes, PLAYAPI_STREAM_PLAYBACK, 4u << 20, 0},
        // Opened as the talk session opens it.
        {"talk", PLAYAPI_TALK_PORT, 1024000, PLAYAPI_STREAM_LIVE, 1024000, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        PortLog log;
        if (row.port == PLAYAPI_TALK_PORT) {
            ASSERT_EQ(PlayApi_OpenStream(row.port, nullptr, 0, row.asked), 1);
            ASSERT_EQ(PlayApi_SetStreamOpenMode(row.port, row.mode), 1);
        } else {
            ASSERT_EQ(PlayApi_OpenStreamEx(row.port, row.asked, row.mode, OnDisplay, 1, log.user()), 1);
        }
        ASSERT_EQ(PlayApi_GetBufferValue(row.port, 1), row.buffer);
        ASSERT_EQ(PlayApi_StartPlay(row.port, nullptr), 1);
        std::vector<std::uint8_t> block(row.buffer + 1);
        EXPECT_EQ(PlayApi_InputData(row.port, block.data(), block.size(), 0), row.taken);
        EXPECT_EQ(PlayApi_StopPlay(row.port), 1);
        EXPECT_EQ(PlayApi_CloseStream(row.port), 1);
    }
}

// Guard: a playback port fed past its 4 MiB while paused refuses a block
// before the stream's end; offered again until taken, as the playback
// session offers it, every picture is shown, in order.
TEST(PortsThatRefuse, APlaybackPortFedPastItsBufferShowsEveryPicture)
{
    const LiveUnits units("vcif_40s_alaw_B.frm");
    const std::vector<std::string> once = wdtest::ReadFrameMd5("vcif_40s.framemd5");
    ASSERT_EQ(units.Count(), 1000);
    // The stream twice over is more than the buffer holds.
    std::vector<std::string> reference = once;
    reference.insert(reference.end(), once.begin(), once.end());
    ASSERT_GT(2 * units.Bytes(0, units.Count()), 4u << 20);
    const long port = 71;
    PortLog log;
    struct Close {
        long port;
        ~Close()
        {
            PlayApi_StopPlay(port);
            PlayApi_CloseStream(port);
        }
    } close{port};
    ASSERT_EQ(
        PlayApi_OpenStreamEx(port, kProgramStreamBytes, PLAYAPI_STREAM_PLAYBACK, OnDisplay, 1, log.user()),
        1);
    ASSERT_EQ(PlayApi_StartPlay(port, nullptr), 1);
    ASSERT_EQ(PlayApi_PlayPause(port, 1), 1);
    int next = 0;
    while (next < 2 * units.Count() && units.Feed(port, next % units.Count(), next % units.Count() + 1) == 1)
        ++next;
    ASSERT_LT(next, 2 * units.Count()) << "nothing was refused";
    ASSERT_EQ(PlayApi_PlayPause(port, 0), 1);
    // Played fast, the pictures are still paced.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(PlayApi_PlayFast(port), 1);
    for (; next < 2 * units.Count(); ++next) {
        const int unit = next % units.Count();
        ASSERT_TRUE(WaitWhilePlaying([&] { return units.Feed(port, unit, unit + 1) == 1; },
                                     [&] { return log.pictureCount.load(); }))
            << "unit " << next << " was never taken";
    }
    ASSERT_TRUE(WaitWhilePlaying([&] { return log.pictureCount >= int(reference.size()); },
                                 [&] { return log.pictureCount.load(); }));
    EXPECT_EQ(Departure(log.Md5s(), reference), "");
}

namespace {

// A camera's stream of about 16 Mbit/s, a key frame every 10 pictures: the
// live port's 1 MiB is about half a second, less than the second behind at
// which the port catches up, so the gaps its drops make are met by the fresh
// start after each alone.
constexpr const char *kHighRate = "v16m_B.frm";
constexpr const char *kHighRateMd5 = "v16m.framemd5";
constexpr int kGroup = 10, kFlow = kRate, kBursts = 3, kBurstUnits = 20;

struct GapRow {
    const char *what;
    Burst burst;
    long port;
};

void PrintTo(const GapRow &row, std::ostream *os)
{
    *os << row.what;
}

class LiveGaps : public ::testing::TestWithParam<GapRow> {
};

// The first unit whose bytes all lie in the newest `bytes` of units [0, to):
// where a port that dropped the oldest bytes of a burst takes up the stream.
int FirstWithinNewest(const LiveUnits &units, int to, size_t bytes)
{
    int unit = to;
    while (unit > 0 && units.Bytes(unit - 1, to) <= bytes)
        --unit;
    return unit;
}

} // namespace

// A second flows; then three bursts of 20 pictures (about 1.5 MiB) come at
// once, each once the port has shown the one before, so that the port drops
// the oldest bytes of each. After each gap the port starts afresh: every
// picture it shows is one of the stream's, in order, and it shows every
// picture from the first key frame whose bytes all lie in the burst's newest
// MiB (less than a group of pictures after the gap) to the burst's end. Fed
// in one call, the gap is exactly the call's oldest bytes and nothing of the
// burst before that key frame is shown. The recording holds every byte.
TEST_P(LiveGaps, AfterEachGapThePortShowsTheStreamFromTheFirstKeyFrameItHoldsWhole)
{
    const GapRow &row = GetParam();
    const LiveUnits units(kHighRate);
    const std::vector<std::string> reference = wdtest::ReadFrameMd5(kHighRateMd5);
    const int fed = kFlow + kBursts * kBurstUnits;
    ASSERT_GE(units.Count(), fed);
    ASSERT_EQ(reference.size(), size_t(units.Count()));
    // What the port holds (its buffer and the block it parses) is well under
    // a second, which it learns from the second fed before the bursts.
    ASSERT_GT(units.Bytes(0, kRate), kLiveBuffer * 3 / 2) << "a catch-up may hide the gaps";
    // Where each burst's pictures come back, and whether the gap before
    // falls inside a group of pictures, where decoding on from the frames
    // before the gap would show pictures that are none of the stream's.
    std::vector<int> firstKept, firstShown;
    bool insideAGroup = false;
    for (int b = 0; b < kBursts; ++b) {
        const int from = kFlow + b * kBurstUnits, to = from + kBurstUnits;
        ASSERT_GT(units.Bytes(from, to), kLiveBuffer + kLiveBuffer / 4) << "burst " << b;
        int kept = FirstWithinNewest(units, to, kLiveBuffer), key = kept;
        while (key < to && !units.Key(key))
            ++key;
        ASSERT_LT(key, std::min(to, kept + kGroup))
            << "burst " << b << ": no key frame in the newest MiB's group";
        insideAGroup = insideAGroup || key > kept;
        firstKept.push_back(kept);
        firstShown.push_back(key);
    }
    ASSERT_TRUE(insideAGroup) << "every gap falls on a key frame: the row cannot tell a fresh start";

    fdtest::TempDir dir;
    std::deque<Pane> panes(1);
    Pane &pane = panes.front();
    pane.port = row.port;
    pane.record = dir.file("pane.h264");
    ASSERT_NO_FATAL_FAILURE(pane.OpenLive());
    const auto shownTo = [&](int to) {
        return WaitWhilePlaying([&] { return pane.LastShown(reference) == to - 1; },
                                [&] { return pane.log.pictureCount.load(); });
    };
    FeedPaced(units, panes, 0, kFlow);
    ASSERT_TRUE(shownTo(kFlow)) << "the port shows " << pane.LastShown(reference);
    for (int b = 0; b < kBursts; ++b) {
        const int from = kFlow + b * kBurstUnits, to = from + kBurstUnits;
        if (row.burst == Burst::OneCall) {
            pane.refused += units.Feed(pane.port, from, to) == 1 ? 0 : 1;
        } else {
            for (int i = from; i < to; ++i)
                pane.refused += units.Feed(pane.port, i, i + 1) == 1 ? 0 : 1;
        }
        ASSERT_TRUE(shownTo(to)) << "burst " << b << ": the port shows " << pane.LastShown(reference);
    }

    EXPECT_EQ(pane.refused, 0) << "blocks of a live stream were refused";
    ASSERT_EQ(PlayApi_StopDataRecord(pane.port), 1);
    const std::vector<unsigned char> file = fdtest::ReadFile(pane.record);
    const std::vector<std::uint8_t> recorded = units.Recorded(fed);
    EXPECT_TRUE(file.size() == recorded.size() && std::equal(file.begin(), file.end(), recorded.begin()))
        << "the recording holds " << file.size() << " bytes and is not the stream of " << recorded.size();
    std::vector<long> shown;
    for (const std::string &md5 : pane.log.Md5s())
        shown.push_back(FrameOf(reference, md5));
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_GE(shown[i], 0) << "picture " << i << " is none of the stream's";
        if (i > 0) {
            ASSERT_GT(shown[i], shown[i - 1]) << "picture " << i << " goes back";
        }
    }
    for (int b = 0; b < kBursts; ++b) {
        SCOPED_TRACE("burst " + std::to_string(b) + ", its newest MiB from picture " +
                     std::to_string(firstKept[size_t(b)]));
        const int from = kFlow + b * kBurstUnits, to = from + kBurstUnits;
        std::vector<long> ofBurst, expected;
        for (const long frame : shown)
            if (frame >= from && frame < to)
                ofBurst.push_back(frame);
        ASSERT_LT(ofBurst.size(), size_t(kBurstUnits)) << "the port dropped nothing";
        for (long frame = firstShown[size_t(b)]; frame < to; ++frame)
            expected.push_back(frame);
        if (row.burst == Burst::OneCall) {
            EXPECT_EQ(ofBurst, expected);
        } else {
            EXPECT_TRUE(std::includes(ofBurst.begin(), ofBurst.end(), expected.begin(), expected.end()))
                << "the pictures from " << firstShown[size_t(b)] << " on were not all shown";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HighRate, LiveGaps,
                         ::testing::Values(GapRow{"ThreeBurstsAPictureACall", Burst::PerPicture, 25},
                                           GapRow{"ThreeBurstsInOneCallEach", Burst::OneCall, 26}),
                         [](const ::testing::TestParamInfo<GapRow> &info) {
                             return std::string(info.param.what);
                         });
