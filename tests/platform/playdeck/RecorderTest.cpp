// Recordings of live streams begin at a key frame, in a file the play SDK
// recognises: a "ZADO" stream behind the "JFAV" head, a start-code stream as
// it comes, whatever pieces the stream arrives in. And the stream buffers the
// plug-in chooses.
#include "PlayDeck.h"
#include "PlayDeckTestUtil.h"
#include "StreamRecorder.h"

#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

using namespace pdtest;
using playdeck::CPlayDeck;
using playdeck::CStreamRecorder;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Head()
{
    return Bytes(framing::kFileHeadA, framing::kFileHeadA + framing::kFileHeadASize);
}

Bytes Join(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes From(const Bytes &s, size_t at)
{
    return Bytes(s.begin() + long(std::min(at, s.size())), s.end());
}

} // namespace

TEST(Recorder, BeginsAtAKeyFrameInAFileThePlaySdkRecognises)
{
    const Bytes a = LiveStreamA("v704_alaw_A.frm"), b = wdtest::ReadFixture("v704_alaw_B.frm");
    const size_t secondKeyA = KeyFrameOffset(a, 1), secondKeyB = KeyFrameOffset(b, 1);
    ASSERT_LT(secondKeyA, a.size());
    ASSERT_LT(secondKeyB, b.size());
    // A stream joined mid-frame: junk, sound and predicted frames come first.
    const size_t midA = secondKeyA - 5000, midB = secondKeyB - 5000;
    const struct {
        const char *what;
        Bytes stream;
        Bytes file;
    } rows[] = {
        {"ZADO frames from their start", a, Join(Head(), a)},
        {"ZADO frames joined midway", From(a, midA), Join(Head(), From(a, secondKeyA))},
        {"a file head already in the stream", Join(Head(), a), Join(Head(), a)},
        {"start codes from their start", b, b},
        {"start codes joined midway", From(b, midB), From(b, secondKeyB)},
        {"no key frame at all", Bytes(a.begin() + long(midA), a.begin() + long(secondKeyA)), Bytes()},
    };
    fdtest::TempDir dir;
    const std::string path = dir.file("record.h264");
    for (const auto &row : rows) {
        for (size_t piece : {1, 7, 23, 24, 25, 4096, 1 << 20}) {
            SCOPED_TRACE(std::string(row.what) + ", pieces of " + std::to_string(piece));
            CStreamRecorder recorder;
            ASSERT_TRUE(recorder.Start(path.c_str()));
            for (size_t at = 0; at < row.stream.size(); at += piece)
                recorder.Write(row.stream.data() + at, std::min(piece, row.stream.size() - at));
            ASSERT_TRUE(recorder.Stop());
            EXPECT_TRUE(fdtest::ReadFile(path) == row.file) << fdtest::ReadFile(path).size() << " bytes";
        }
    }
}

TEST(Recorder, AFailedWriteIsReportedAtTheStop)
{
    CStreamRecorder recorder;
    EXPECT_FALSE(recorder.Start(nullptr));
    EXPECT_FALSE(recorder.Start(""));
    EXPECT_FALSE(recorder.Stop()) << "none runs";
    const Bytes b = wdtest::ReadFixture("v704_alaw_B.frm");
    ASSERT_TRUE(recorder.Start("/dev/full"));
    recorder.Write(b.data(), b.size());
    recorder.Write(b.data(), b.size());
    EXPECT_FALSE(recorder.Stop()) << "the disk was full";
    EXPECT_FALSE(recorder.Active());
}

TEST(StreamBuffers, ThePlugInsOwnSizes)
{
    const struct {
        unsigned long asked;
        bool live;
        unsigned long chosen;
    } rows[] = {
        {7680000, true, 1u << 20}, // what the application asks of every port
        {7680000, false, 4u << 20},        {1024000, true, 1024000}, // the talk port's
        {(4u << 20) + 1, false, 4u << 20}, {10, true, 51200},        // the play SDK's least
    };
    for (const auto &row : rows)
        EXPECT_EQ(CPlayDeck::StreamBufferBytes(row.asked, row.live), row.chosen)
            << row.asked << " " << row.live;

    // A playback stream gets the larger buffer in the play SDK.
    const long port = 70;
    ASSERT_EQ(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_PLAYBACK, nullptr, 1, 0), 1);
    EXPECT_EQ(PlayApi_GetBufferValue(port, 1), 4u << 20);
    EXPECT_EQ(PlayApi_CloseStream(port), 1);
}
