// A live stream that stalls and comes back as a burst of what piled up, fed
// into ports opened as the program opens its live and playback ports. Every
// picture of the fixture differs from every other, so a picture shown says
// which frame it is; what the tests judge is which pictures were shown, never
// how long anything took.
#include "PortTestUtil.h"
#include "StreamFile.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fdport;
using fdtest::WaitFor;

namespace {

// What the program asks for every live and playback port.
constexpr unsigned long kProgramStreamBytes = 7680000;
constexpr int kRate = 25;
// Sound of the fixture after decoding: 8,000 samples of 16 bits a second.
constexpr size_t kSoundBytesPerSecond = 16000;

// A framed fixture cut into units of one picture each: a video frame and
// the frames after it up to the next video frame (the sound of that span).
class Units
{
public:
    explicit Units(const char *framed)
    {
        std::string error;
        m_loaded = m_file.Load(wdtest::FixturePath(framed), error);
        for (size_t i = 0; m_loaded && i < m_file.Frames().size(); ++i)
            if (m_file.Frames()[i].video || m_starts.empty())
                m_starts.push_back(i == 0 ? 0 : m_file.Frames()[i].offset);
        m_starts.push_back(m_file.Bytes().size());
    }
    bool Loaded() const { return m_loaded && m_starts.size() > 1; }
    int Count() const { return static_cast<int>(m_starts.size()) - 1; }

    // Units [from, to) at once, in one InputData call; false when not taken.
    bool Feed(unsigned long port, int from, int to) const
    {
        auto *p = const_cast<unsigned char *>(m_file.Bytes().data() + m_starts[from]);
        return PLAY_SDK_InputData(port, p, m_starts[to] - m_starts[from]) == 1;
    }
    // Units [from, to) at the stream's rate. A feed that falls behind (a
    // loaded machine) goes on one unit at a time: it never bunches units,
    // so every burst is one the test made.
    bool FeedPaced(unsigned long port, int from, int to) const
    {
        auto next = Clock::now();
        for (int i = from; i < to; ++i) {
            std::this_thread::sleep_until(next);
            if (!FeedOne(port, i))
                return false;
            next = std::max(next + std::chrono::milliseconds(1000 / kRate), Clock::now());
        }
        return true;
    }

private:
    bool FeedOne(unsigned long port, int i) const
    {
        auto *p = const_cast<unsigned char *>(m_file.Bytes().data() + m_starts[i]);
        return PLAY_SDK_InputData(port, p, m_starts[i + 1] - m_starts[i]) == 1;
    }

    devsim::CStreamFile m_file;
    bool m_loaded = false;
    std::vector<size_t> m_starts;
};

// A port opened and started as the program opens its ports: a real-time
// stream (open mode 0) for live video, a file-like one (1) for playback.
class ProgramPort
{
public:
    ProgramPort(unsigned long port, int openMode, int fluency) : m_port(port), m_guard(port)
    {
        Watch(port, log);
        m_ready = PLAY_SDK_SetStreamOpenMode(port, static_cast<unsigned long>(openMode)) == 1
            && PLAY_SDK_OpenStream(port, nullptr, 0, kProgramStreamBytes) == 1
            && PLAY_SDK_AdjustFluency(port, fluency) == 1 && PLAY_SDK_PlaySound(port) == 1
            && PLAY_SDK_Play(port, nullptr) == 1;
    }
    bool Ready() const { return m_ready; }
    unsigned long Port() const { return m_port; }

    // The frames the pictures shown so far are, in the order shown.
    std::vector<long> Shown(const std::vector<std::string> &reference)
    {
        std::vector<long> frames;
        for (const std::string &md5 : log.Md5s())
            frames.push_back(FrameOf(reference, md5));
        return frames;
    }
    long LastShown(const std::vector<std::string> &reference)
    {
        return FrameOf(reference, log.Last().md5);
    }

    PortLog log;

private:
    unsigned long m_port;
    PortGuard m_guard;
    bool m_ready = false;
};

struct StallRow
{
    const char *what;
    unsigned long port;
    int openMode;
    int fluency;
    // The stream and its pictures as ffmpeg decodes them; the pictures that
    // pile up during the stall.
    const char *framed;
    const char *md5;
    int piled;
    bool caughtUp;
    // Sound of the stream after decoding: 8,000 samples of 16 bits a second.
    bool sound;
};

// The CIF stream with sound, about 58 KB a second.
constexpr const char *kCif = "vcif_40s_alaw_B.frm";
constexpr const char *kCifMd5 = "vcif_40s.framemd5";

class LiveCatchUp : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load(kCif, kCifMd5)); }
    void Load(const char *framed, const char *md5)
    {
        units = std::make_unique<Units>(framed);
        reference = wdtest::ReadFrameMd5(md5);
        ASSERT_TRUE(units->Loaded());
        ASSERT_EQ(units->Count(), 1000);
        ASSERT_EQ(reference.size(), 1000u);
    }

    std::unique_ptr<Units> units;
    std::vector<std::string> reference;
};

void PrintTo(const StallRow &row, std::ostream *os)
{
    *os << row.what;
}

class LiveCatchUpAfterAStall : public LiveCatchUp, public ::testing::WithParamInterface<StallRow>
{
};

} // namespace

// The stream flows for two seconds, stalls, what fell due meanwhile comes at
// once, and it flows on for two seconds. A real-time port shows at most about
// a second of what piled up, then the new pictures, and ends within about a
// second of the newest picture fed; its sound of the span skipped goes too.
// A file-like port (playback) shows every picture.
TEST_P(LiveCatchUpAfterAStall, WhatPiledUpIsShownOnlyByAPortThatIsNotRealTime)
{
    const StallRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Load(row.framed, row.md5));
    const Units &units = *this->units;
    constexpr int kBefore = 2 * kRate, kAfter = 2 * kRate;
    const int piled = row.piled, fed = kBefore + piled + kAfter;
    ProgramPort port(row.port, row.openMode, row.fluency);
    ASSERT_TRUE(port.Ready());
    // Played fast, the file-like port's every picture is shown in a few
    // seconds; its pictures are still paced.
    for (int i = 0; !row.caughtUp && i < 4; ++i)
        ASSERT_EQ(PLAY_SDK_Fast(row.port), 1);

    ASSERT_TRUE(units.FeedPaced(row.port, 0, kBefore));
    // The stall: the port shows what it had.
    ASSERT_TRUE(WaitFor([&] { return port.log.pictureCount >= kBefore; }));
    ASSERT_TRUE(units.Feed(row.port, kBefore, kBefore + piled)) << "every byte of the burst is taken";
    ASSERT_TRUE(units.FeedPaced(row.port, kBefore + piled, fed));

    if (!row.caughtUp) {
        ASSERT_TRUE(WaitFor([&] { return port.log.pictureCount >= fed; }, std::chrono::seconds(120)));
        std::vector<long> all(fed);
        for (int i = 0; i < fed; ++i)
            all[static_cast<size_t>(i)] = i;
        EXPECT_EQ(port.Shown(reference), all) << "every picture, in order";
        return;
    }
    ASSERT_TRUE(WaitFor([&] { return port.LastShown(reference) >= fed - 1 - kRate; }))
        << "the pane did not come within a second of the newest picture fed; it shows "
        << port.LastShown(reference);
    const std::vector<long> shown = port.Shown(reference);
    size_t sinceTheStall = 0, stale = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_GE(shown[i], 0) << "picture " << i << " is none of the stream's";
        if (i > 0) {
            ASSERT_GT(shown[i], shown[i - 1]) << "picture " << i << " goes back";
        }
        sinceTheStall += shown[i] >= kBefore ? 1 : 0;
        stale += shown[i] >= kBefore && shown[i] < kBefore + piled - kRate ? 1 : 0;
    }
    // A second's worth of what piled up, the new ones, and the queue of
    // pictures the port keeps.
    EXPECT_LE(sinceTheStall, size_t(kRate + kAfter + 6));
    // The burst came whole: the port knew at once that it was behind.
    EXPECT_LE(stale, size_t(6)) << "pictures more than a second older than the burst's end were played";
    EXPECT_LE(port.log.Audio().size(), (kBefore + kRate + kAfter) / kRate * kSoundBytesPerSecond)
        << "the sound of the span skipped was played";
    if (row.sound) {
        EXPECT_GE(port.log.Audio().size(), kBefore / kRate * kSoundBytesPerSecond / 2)
            << "the sound before the stall was not played";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, LiveCatchUpAfterAStall,
    ::testing::Values(
        StallRow{"RealTime", 60, PLAY_SDK_STREAM_LIVE, 4, kCif, kCifMd5, 30 * kRate, true, true},
        StallRow{"RealTimeMostFluent", 61, PLAY_SDK_STREAM_LIVE, 1, kCif, kCifMd5, 30 * kRate, true, true},
        StallRow{"RealTimeLeastFluent", 62, PLAY_SDK_STREAM_LIVE, 7, kCif, kCifMd5, 30 * kRate, true, true},
        // About 24 KB a second: the two seconds that piled up are read from
        // the source in one block of 64 KiB, and wait in the parser.
        StallRow{"RealTimeSmallStream", 66, PLAY_SDK_STREAM_LIVE, 4, "vqcif_40s_B.frm", "vqcif_40s.framemd5",
                 2 * kRate, true, false},
        StallRow{"FileLikeAsPlaybackOpensIt", 63, PLAY_SDK_STREAM_FILE, 4, kCif, kCifMd5, 30 * kRate, false,
                 true}),
    [](const ::testing::TestParamInfo<StallRow> &info) { return std::string(info.param.what); });

namespace {

class LiveCatchUpJitter : public LiveCatchUp, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Bursts of less than a second (ordinary jitter) on a real-time port: every
// picture is shown, in order, whatever the fluency level.
TEST_P(LiveCatchUpJitter, BurstsUnderASecondShowEveryPicture)
{
    const int fluency = GetParam();
    constexpr int kBurst = 15, kFlow = kRate, kCycles = 4;
    ProgramPort port(64 + static_cast<unsigned long>(fluency), PLAY_SDK_STREAM_LIVE, fluency);
    ASSERT_TRUE(port.Ready());
    int fed = 2 * kRate;
    ASSERT_TRUE(units->FeedPaced(port.Port(), 0, fed));
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Each burst comes alone: what was fed before it has been shown. (A
        // burst on top of another's backlog may make more than a second.)
        ASSERT_TRUE(WaitFor([&] { return port.log.pictureCount >= fed; }));
        ASSERT_TRUE(units->Feed(port.Port(), fed, fed + kBurst));
        ASSERT_TRUE(units->FeedPaced(port.Port(), fed + kBurst, fed + kBurst + kFlow));
        fed += kBurst + kFlow;
    }
    ASSERT_TRUE(WaitFor([&] { return port.log.pictureCount >= fed; }, std::chrono::seconds(60)))
        << port.log.pictureCount << " of " << fed << " shown";
    std::vector<long> all(static_cast<size_t>(fed));
    for (int i = 0; i < fed; ++i)
        all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(port.Shown(reference), all);
}

INSTANTIATE_TEST_SUITE_P(FluencyLevels, LiveCatchUpJitter, ::testing::Values(1, 7),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Level" + std::to_string(info.param);
                         });

// The talk port plays sound alone: 30 s of it in one burst is decoded
// frame by frame, none skipped, as before the catch-up of video ports.
TEST_F(LiveCatchUp, TheTalkPortDecodesEveryFrameOfABurst)
{
    const unsigned long talkPort = PLAY_SDK_TALK_PORT;
    ProgramPort port(talkPort, PLAY_SDK_STREAM_LIVE, 4);
    ASSERT_TRUE(port.Ready());
    devsim::CStreamFile file;
    std::string error;
    ASSERT_TRUE(file.Load(wdtest::FixturePath("vcif_40s_alaw_B.frm"), error)) << error;
    std::vector<unsigned char> talk;
    int frames = 0;
    for (const devsim::CStreamFile::SFrameRef &f : file.Frames()) {
        if (f.video)
            continue;
        const auto from = file.Bytes().begin() + long(f.offset);
        talk.insert(talk.end(), from, from + long(f.length));
        if (++frames == 30 * kRate)
            break;
    }
    ASSERT_EQ(PLAY_SDK_InputData(talkPort, talk.data(), talk.size()), 1);
    EXPECT_TRUE(WaitFor([&] { return port.log.demuxCount >= frames; }))
        << port.log.demuxCount << " of " << frames << " decoded";
}
