// The play plug-in through the functions the application binds, loaded from a
// copy of the run-time tree's bin/SDK: live streams, recordings and their
// playing, the talk port, snapshots, many ports at once, and what a port
// leaves behind. Pictures are compared with ffmpeg's own decoding.
#include "PlayApiLibrary.h"
#include "PlayDeckTestUtil.h"

#include "JoinGuard.h"
#include "ProcessCounts.h"

#include <chunksieve/Framing.h>

#include "mkframed/FrameWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

using namespace pdtest;

namespace {

PlayApiLibrary &Api()
{
    return PlayApiLibrary::Get();
}

// A fatal failure in SetUp skips the test body, so no test calls through a library that failed to
// load or lacks one of the 42 functions.
class Binding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Api().error, "");
        ASSERT_EQ(Api().bound, 42);
    }
};

// Stops and closes a port however the test ends; made after the log its
// callbacks write to, so it goes first.
class PortGuard {
public:
    explicit PortGuard(long port) : m_port(port) { }
    // The guard does not know whether the port holds a stream or a file, so it tries both closes
    // and ignores the results. After a test has closed the port itself, these calls are merely
    // refused.
    ~PortGuard()
    {
        Api().StopPlay(m_port);
        Api().CloseStream(m_port);
        Api().CloseFile(m_port);
    }
    PortGuard(const PortGuard &) = delete;
    PortGuard &operator=(const PortGuard &) = delete;

private:
    long m_port;
};

// A plain function with the shape that Feed takes, in front of the function bound from the
// library.
int Input(long port, unsigned char *data, unsigned long length, unsigned long type)
{
    return Api().InputData(port, data, length, type);
}

unsigned long Remain(long port)
{
    return Api().GetSourceBufferRemain(port);
}

} // namespace

TEST_F(Binding, ExportsExactlyTheBoundNames)
{
    std::set<std::string> expected;
// Turns each entry of the function list into its exported name: StartPlay becomes
// "PlayApi_StartPlay".
#define WD_NAME(name) expected.insert("PlayApi_" #name);
    WD_PLAYAPI_FUNCTIONS(WD_NAME)
#undef WD_NAME
    ASSERT_EQ(expected.size(), 42u);
    // nm prints address, type and name, and awk keeps the name. With --defined-only, symbols the
    // library imports are left out.
    std::istringstream in(
        fdtest::Run("nm -D --defined-only '" + Api().sdkDir + "/libPlayApiDeck.so' | awk '{print $3}'"));
    std::set<std::string> exported;
    for (std::string name; std::getline(in, name);)
        exported.insert(name);
    // Comparing whole sets fails on a missing name as well as on an extra one.
    EXPECT_EQ(exported, expected) << "the API and nothing else: no internal helper, no test hook";
}

TEST_F(Binding, LiveFramingAInRandomPiecesGivesFfmpegsPictures)
{
    const std::vector<std::uint8_t> stream = LiveStreamA("v704_alaw_A.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    ASSERT_EQ(md5.size(), 100u);
    const long port = 12;
    PortLog log;
    PortGuard guard(port);
    // What the application asks of a live port.
    ASSERT_EQ(Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()), 1);
    // The 7680000 bytes asked for are not passed on: the play SDK reports 1048576.
    EXPECT_EQ(Api().SdkGetBufferValue(port, 1), 1u << 20) << "the plug-in's own bound";
    EXPECT_EQ(Api().GetBufferValue(port, 1), 1u << 20);
    EXPECT_EQ(Api().SdkGetStreamOpenMode(port), PLAY_SDK_STREAM_LIVE);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_TRUE(Feed(Input, Remain, port, stream, 77u));
    ASSERT_TRUE(
        WaitWhilePlaying([&] { return log.pictureCount >= 100; }, [&] { return log.pictureCount.load(); }));
    ASSERT_EQ(Api().StopPlay(port), 1);
    EXPECT_EQ(Api().InputData(port, const_cast<std::uint8_t *>(stream.data()), 100, 0), 0)
        << "nothing is taken once stopped";
    // The wrong kind of close is refused and must leave the stream open, so that CloseStream still
    // succeeds on the next line.
    EXPECT_EQ(Api().CloseFile(port), 0) << "the port holds a stream";
    EXPECT_EQ(Api().CloseStream(port), 1);

    EXPECT_EQ(Departure(log.Md5s(), md5), "");
    for (const Picture &p : log.Pictures()) {
        ASSERT_EQ(p.port, port);
        ASSERT_EQ(p.width, 704);
        ASSERT_EQ(p.height, 576);
        // One YUV 4:2:0 picture: 704 * 576 = 405504 bytes of Y and half as much again for both
        // colour planes, 608256 in all.
        ASSERT_EQ(p.size, 608256);
        ASSERT_EQ(p.type, 3);
    }
}

TEST_F(Binding, AColouredStreamShowsVWhereYv12PutsIt)
{
    // Red: Y 81, U 90, V 240 in BT.601 limited range; x264 keeps a flat
    // colour within a step or two.
    fdtest::TempDir dir;
    const std::string h264 = dir.file("red.h264");
    // The shell prints "ok" only if ffmpeg succeeded, so empty output means that the encoding
    // failed. 0.4 seconds at 25 frames a second make the 10 pictures waited for below.
    ASSERT_NE(fdtest::Run(
                  "ffmpeg -nostdin -hide_banner -v error -y -f lavfi -i color=c=red:size=352x288:rate=25"
                  " -t 0.4 -pix_fmt yuv420p -c:v libx264 -threads 1 -bf 0 -x264-params aud=1:repeat-headers=1"
                  " -f h264 '" +
                  h264 + "' && echo ok"),
              "");
    const std::vector<unsigned char> raw = fdtest::ReadFile(h264);
    FramedOptions options;
    options.framing = 'B';
    std::vector<std::uint8_t> stream;
    std::string error;
    ASSERT_TRUE(
        CFrameWriter::Make(options, std::vector<std::uint8_t>(raw.begin(), raw.end()), {}, &stream, &error))
        << error;

    const long port = 13;
    PortLog log;
    PortGuard guard(port);
    ASSERT_EQ(Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_PLAYBACK, OnDisplay, 1, log.user()), 1);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_TRUE(Feed(Input, Remain, port, stream, 5u));
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 10; }));
    for (const Picture &p : log.Pictures()) {
        // U and V differ by 150 here, so swapped planes fall far outside the tolerance of 3, while
        // small encoder errors stay within it.
        EXPECT_NEAR(p.second, 240.0, 3.0) << "V comes right after Y";
        EXPECT_NEAR(p.third, 90.0, 3.0) << "U comes last";
    }
    // The play SDK's own picture was left as it was: its snapshot is red.
    const std::string bmp = dir.file("red.bmp");
    ASSERT_EQ(Api().CatchPic(port, const_cast<char *>(bmp.c_str()), PLAYAPI_PICTURE_BMP), 1);
    const std::vector<unsigned char> shot = fdtest::ReadFile(bmp);
    // A 54-byte header and three bytes for each pixel, 304182 in all. A row takes 352 * 3 = 1056
    // bytes, a multiple of four, so BMP adds no padding.
    ASSERT_EQ(shot.size(), 54u + 352u * 288u * 3u);
    // The pixel at row 144, column 176, near the middle: (144 * 352 + 176) * 3 = 152592 bytes past
    // the header. BMP stores blue, green, red, hence the indices below. In a flat picture it does
    // not matter that rows may run from the bottom up.
    const unsigned char *bgr = shot.data() + 54 + (144 * 352 + 176) * 3;
    EXPECT_GT(bgr[2], 230) << "red";
    EXPECT_LT(bgr[0], 25) << "blue";
    EXPECT_LT(bgr[1], 25) << "green";
}

namespace {

// Plays a recording from its start to its end: every picture as ffmpeg
// decodes the source, the index ready before the open returns, the end once.
void PlayToTheEnd(long port, const std::string &path, PortLog &log, const std::vector<std::string> &md5)
{
    // The log must be new, as the counts below are compared with exactly 1. A failed ASSERT leaves
    // this helper but not the calling test, which goes on with its next line.
    ASSERT_EQ(Api().OpenFileEx(port, const_cast<char *>(path.c_str()), OnIndexDone, OnDisplay, log.pointer()),
              1);
    // Read without waiting, so the index callback must have run before the open returned.
    EXPECT_EQ(log.indexDones, 1);
    EXPECT_EQ(log.lastPort, port);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_EQ(Api().SetFileEndCallBack(port, OnFileEnd, log.user()), 1);
    ASSERT_TRUE(WaitWhilePlaying([&] { return log.fileEnds > 0; }, [&] { return log.pictureCount.load(); }));
    EXPECT_EQ(Departure(log.Md5s(), md5), "");
    // Stops the port but leaves the file open; the caller closes it.
    ASSERT_EQ(Api().StopPlay(port), 1);
    EXPECT_EQ(log.fileEnds, 1);
}

// Records a live stream from its start: the recording must be the file the
// fixture was made as.
std::string Record(long port, const std::vector<std::uint8_t> &live, const fdtest::TempDir &dir,
                   const std::string &name)
{
    const std::string path = dir.file(name);
    PortLog log;
    PortGuard guard(port);
    // Recording starts before playing and before the first input, so the file holds the stream
    // from its first byte. The chain ends at the first call that fails, and the empty path tells
    // the caller. The second StopDataRecord must give 0, because the first has already ended the
    // recording.
    if (Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()) != 1 ||
        Api().StartDataRecord(port, const_cast<char *>(path.c_str()), 0) != 1 ||
        Api().StartPlay(port, nullptr) != 1 || !Feed(Input, Remain, port, live, 11u) ||
        !WaitWhilePlaying([&] { return log.pictureCount >= 100; }, [&] { return log.pictureCount.load(); }) ||
        Api().StopDataRecord(port) != 1 || Api().StopDataRecord(port) != 0)
        return {};
    // The guard closes the port on the way out, before the caller reads the file or opens the port
    // again. The log, declared earlier, is destroyed after it.
    return path;
}

// One step of a sequence. The rows share a port and run in order, so each starts from the state
// the row before it left, and moving one changes what the later rows should expect.
struct Control {
    const char *what;
    std::function<int(long port)> call;
    int result;
    long fps;   // the play SDK's rate after it, 0 to skip
    long frame; // the picture shown after it, -1 to skip
};

} // namespace

TEST_F(Binding, ARecordingOfALiveStreamPlaysBackAndSeeks)
{
    fdtest::TempDir dir;
    const std::vector<std::uint8_t> source = wdtest::ReadFixture("v704_alaw_B.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    const long port = 14;
    const std::string path = Record(port, source, dir, "00_Gate_1_20240131_084501.h264");
    ASSERT_FALSE(path.empty());
    // Compared inside EXPECT_TRUE, so that a failure prints the message and not two whole files.
    EXPECT_TRUE(fdtest::ReadFile(path) == std::vector<unsigned char>(source.begin(), source.end()))
        << "a stream in start-code frames is recorded as it came";

    PortLog log;
    PortLog seen; // outlives the port, which may still deliver to it
    PortGuard guard(port);
    PlayToTheEnd(port, path, log, md5);
    ASSERT_EQ(Api().CloseFile(port), 1);

    // Each call lands where the play SDK's own call would: the rate it plays
    // at, the picture it shows (frame 20 is decoded from key frame 0).
    ASSERT_EQ(Api().OpenFileEx(port, const_cast<char *>(path.c_str()), nullptr, OnDisplay, seen.pointer()),
              1);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return seen.pictureCount >= 2; }));
    // The rate starts at 25, doubles or halves with each call, and 25 / 2 is kept as 12. StartPlay
    // on a playing port sets it back to 25. The file has 100 frames, so position 0.2 is frame 20,
    // and position 1.0 is held to the last one, 99. The step back from frame 0 returns 0 and
    // leaves frame 0 in place.
    const Control controls[] = {
        {"2x", [](long p) { return Api().PlayFast(p); }, 1, 50, -1},
        {"4x", [](long p) { return Api().PlayFast(p); }, 1, 100, -1},
        {"back to 2x", [](long p) { return Api().PlaySlow(p); }, 1, 50, -1},
        {"normal", [](long p) { return Api().PlaySlow(p); }, 1, 25, -1},
        {"12/25", [](long p) { return Api().PlaySlow(p); }, 1, 12, -1},
        {"normal again by playing", [](long p) { return Api().StartPlay(p, nullptr); }, 1, 25, -1},
        {"2x before pausing", [](long p) { return Api().PlayFast(p); }, 1, 50, -1},
        {"pause", [](long p) { return Api().PlayPause(p, 1); }, 1, 0, -1},
        {"position 0.2", [](long p) { return Api().SetPlayPos(p, 0.2f); }, 1, 0, 20},
        {"a step on", [](long p) { return Api().PlayOneByOneForhead(p); }, 1, 0, 21},
        {"a step back", [](long p) { return Api().PlayOneByOneBack(p); }, 1, 0, 20},
        {"position 1.0: the last frame", [](long p) { return Api().SetPlayPos(p, 1.0f); }, 1, 0, 99},
        {"a step back from the last", [](long p) { return Api().PlayOneByOneBack(p); }, 1, 0, 98},
        {"position 0.0", [](long p) { return Api().SetPlayPos(p, 0.0f); }, 1, 0, 0},
        {"no step back from the first", [](long p) { return Api().PlayOneByOneBack(p); }, 0, 0, 0},
        {"a step on from the first", [](long p) { return Api().PlayOneByOneForhead(p); }, 1, 0, 1},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.call(port), c.result);
        if (c.fps) {
            EXPECT_EQ(Api().SdkGetPlayFPS(port), c.fps);
        }
        if (c.frame >= 0) {
            // Waits for the picture and the frame number together, as the two need not change at
            // the same moment. The digest shows that the right picture was decoded, not merely
            // counted.
            const bool landed = WaitFor([&] {
                return seen.Last().md5 == md5[size_t(c.frame)] &&
                    Api().SdkGetCurrentFrameNum(port) == c.frame;
            });
            EXPECT_TRUE(landed) << "shows frame " << FrameOf(md5, seen.Last().md5);
            // The position is the frame number over the frame count: frame 20 reads 0.2, and the
            // last frame 0.99, not 1.0.
            EXPECT_FLOAT_EQ(Api().GetPlayPos(port), c.frame / 100.0f);
        }
    }
    // Out of single steps at the speed set before them.
    const int shown = seen.pictureCount;
    ASSERT_EQ(Api().PlayPause(port, 0), 1);
    EXPECT_TRUE(WaitFor([&] { return seen.pictureCount >= shown + 5; })) << "playing resumes";
    EXPECT_EQ(Api().SdkGetPlayFPS(port), 50);
}

TEST_F(Binding, ARecordingOfALiveZadoStreamGetsItsFileHead)
{
    fdtest::TempDir dir;
    // The fixture serves twice: as the live input here, without its file head, and read whole
    // further down as what the recording must equal.
    const std::vector<std::uint8_t> live = LiveStreamA("v704_alaw_A.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    const long port = 15;
    const std::string path = Record(port, live, dir, "00_Gate_2_20240131_084501.h264");
    ASSERT_FALSE(path.empty());
    const std::vector<std::uint8_t> file = wdtest::ReadFixture("v704_alaw_A.frm");
    EXPECT_TRUE(fdtest::ReadFile(path) == std::vector<unsigned char>(file.begin(), file.end()))
        << "\"JFAV\" and the stream: the file the fixture was made as";

    PortLog log;
    PortLog seen; // outlives the port, which may still deliver to it
    PortGuard guard(port);
    PlayToTheEnd(port, path, log, md5);
    // These files index their key frames but count no frames: a position
    // seeks by bytes, to the next key frame, and there is no step back.
    ASSERT_EQ(Api().CloseFile(port), 1);
    ASSERT_EQ(Api().OpenFileEx(port, const_cast<char *>(path.c_str()), nullptr, OnDisplay, seen.pointer()),
              1);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return seen.pictureCount >= 2; }));
    // The number of pictures before the seek, used below as the index at which to start looking.
    const int before = seen.pictureCount;
    // 0.3 of the bytes lies before key frame 50, and the seek goes on to it: the picture looked
    // for is number 50, not number 30.
    ASSERT_EQ(Api().SetPlayPos(port, 0.3f), 1);
    ASSERT_TRUE(WaitFor([&] { return seen.pictureCount >= before + 3; }));
    const std::vector<std::string> shown = seen.Md5s();
    // One picture already on its way when the seek came may still appear.
    const auto key = std::find(shown.begin() + before, shown.end(), md5[50]);
    ASSERT_NE(key, shown.end()) << "key frame 50 never shown";
    // The distance is 0 if key frame 50 came first after the seek, or 1 if one older picture
    // slipped in before it.
    EXPECT_LE(key - (shown.begin() + before), 1);
    ASSERT_EQ(Api().PlayPause(port, 1), 1);
    // The same call gives 1 on the recording with counted frames in the test above; here it is
    // refused.
    EXPECT_EQ(Api().PlayOneByOneBack(port), 0);
}

TEST_F(Binding, AFileEndCallbackOpensTheNextFileOnItsPort)
{
    // As the playback page does at the end of each file of a series: stop,
    // close and open the next file from inside the callback.
    const std::string files[] = {wdtest::FixturePath("v176_B.frm"), wdtest::FixturePath("v704_alaw_B.frm")};
    const long port = 66;
    PortLog log;
    PortGuard guard(port);
    // Counts the first file, opened below, so the callback opens the second one at the first end
    // and returns early at the next. Without that check it would reopen the second file at each
    // end.
    std::atomic<int> opened{1};
    // Set before playing starts, so it is in place when the first file ends. An ASSERT that fails
    // in here leaves the callback, not the test.
    log.onFileEnd = [&](unsigned long p) {
        ASSERT_EQ(p, unsigned(port));
        if (opened >= 2)
            return;
        // Called from inside the port's own callback, so the stop must not wait for that callback
        // to return, or neither would ever finish.
        EXPECT_EQ(Api().StopPlay(port), 1);
        EXPECT_EQ(Api().CloseFile(port), 1);
        ASSERT_EQ(Api().OpenFileEx(port, const_cast<char *>(files[1].c_str()), OnIndexDone, OnDisplay,
                                   log.pointer()),
                  1);
        EXPECT_EQ(Api().StartPlay(port, nullptr), 1);
        // Set again for the second file, whose end must bring fileEnds to 2.
        EXPECT_EQ(Api().SetFileEndCallBack(port, OnFileEnd, log.user()), 1);
        ++opened;
    };
    ASSERT_EQ(
        Api().OpenFileEx(port, const_cast<char *>(files[0].c_str()), OnIndexDone, OnDisplay, log.pointer()),
        1);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_EQ(Api().SetFileEndCallBack(port, OnFileEnd, log.user()), 1);
    ASSERT_TRUE(WaitWhilePlaying([&] { return log.fileEnds >= 2; }, [&] { return log.pictureCount.load(); }));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(log.indexDones, 2);
    ASSERT_EQ(Api().StopPlay(port), 1);
    ASSERT_EQ(Api().CloseFile(port), 1);
    const std::vector<Picture> pictures = log.Pictures();
    // Both files write to one log: 10 pictures of the first and 100 of the second, so none is lost
    // or shown twice at the change of files. The widths of the first and last picture confirm the
    // order.
    ASSERT_EQ(pictures.size(), 10u + 100u);
    EXPECT_EQ(pictures.front().width, 176);
    EXPECT_EQ(pictures.back().width, 704);
    EXPECT_EQ(log.fileEnds, 2);
}

TEST_F(Binding, TheTalkPortPlaysOnPort99AndExcludesIt)
{
    // The application's talk port opens as the talk session opens it, on the
    // play SDK's talk port.
    const struct {
        // Each of the two port numbers is opened once while the other is tried against it.
        long open, other;
    } rows[] = {{PLAYAPI_TALK_PORT, PLAYAPI_SDK_TALK_PORT}, {PLAYAPI_SDK_TALK_PORT, PLAYAPI_TALK_PORT}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.open);
        // Made anew for each row, so the port is closed before the next row opens the other
        // number, even if an ASSERT leaves the test early.
        PortGuard guard(row.open);
        ASSERT_EQ(Api().OpenStream(row.open, nullptr, 0, 1024000), 1);
        // Whichever number was opened, the buffer shows up on the same play SDK port. Both lead to
        // that one port, which is why they cannot be open together.
        EXPECT_EQ(Api().SdkGetBufferValue(PLAY_SDK_TALK_PORT, 1), 1024000u) << "on the play SDK's talk port";
        ASSERT_EQ(Api().SetStreamOpenMode(row.open, PLAYAPI_STREAM_LIVE), 1);
        ASSERT_EQ(Api().SetDisplayBuf(row.open, 6), 1);
        ASSERT_EQ(Api().StartPlay(row.open, nullptr), 1);
        ASSERT_EQ(Api().PlaySound(row.open), 1);

        // While one of them is open, the other is refused everywhere.
        unsigned char frame[8] = {0, 0, 1, 0xF0, 14, 2, 0, 0};
        EXPECT_EQ(Api().OpenStream(row.other, nullptr, 0, 1024000), 0);
        EXPECT_EQ(Api().OpenStreamEx(row.other, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, 0), 0);
        EXPECT_EQ(Api().InputData(row.other, frame, sizeof frame, 0), 0);
        EXPECT_EQ(Api().PlaySound(row.other), 0);
        EXPECT_EQ(Api().StopPlay(row.other), 0);
        // The refused stop and close must not reach the shared port either: the open number still
        // takes input on the next line. The same bytes were refused on the other number, so it is
        // the port that decides and not the data.
        EXPECT_EQ(Api().CloseStream(row.other), 0);
        EXPECT_EQ(Api().InputData(row.open, frame, sizeof frame, 0), 1);

        // As the talk session closes it: each call succeeds.
        EXPECT_EQ(Api().StopSound(), 1);
        EXPECT_EQ(Api().StopPlay(row.open), 1);
        EXPECT_EQ(Api().CloseStream(row.open), 1);
        // A buffer value of 0 shows that the play SDK's port was really closed, not just the
        // number in front of it.
        EXPECT_EQ(Api().SdkGetBufferValue(PLAY_SDK_TALK_PORT, 1), 0u) << "closed";
    }
}

TEST_F(Binding, SnapshotTypesAndRecordingFormats)
{
    fdtest::TempDir dir;
    const long port = 16;
    PortLog log;
    PortGuard guard(port);
    ASSERT_EQ(Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()), 1);
    ASSERT_EQ(Api().StartPlay(port, nullptr), 1);
    ASSERT_TRUE(Feed(Input, Remain, port, wdtest::ReadFixture("v704_alaw_B.frm"), 3u));
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 3; }));

    // The first two bytes tell the formats apart: FF D8 starts a JPEG file and "BM" a BMP file.
    // Type 2 also gives a BMP. The file names carry no extension, so the type argument alone
    // selects the format.
    const struct {
        int type;
        unsigned char first, second;
    } pictures[] = {{PLAYAPI_PICTURE_JPEG, 0xFF, 0xD8}, {PLAYAPI_PICTURE_BMP, 'B', 'M'}, {2, 'B', 'M'}};
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.type);
        const std::string path = dir.file("shot" + std::to_string(p.type));
        ASSERT_EQ(Api().CatchPic(port, const_cast<char *>(path.c_str()), p.type), 1);
        const std::vector<unsigned char> bytes = fdtest::ReadFile(path);
        ASSERT_GT(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], p.first);
        EXPECT_EQ(bytes[1], p.second);
    }

    // The folder does not exist, so the recording cannot start, and the failed start must not
    // leave a recording behind for StopDataRecord to end.
    const std::string lost = dir.file("no/such/folder.h264");
    EXPECT_EQ(Api().StartDataRecord(port, const_cast<char *>(lost.c_str()), 0), 0);
    EXPECT_EQ(Api().StopDataRecord(port), 0) << "no recording runs";
    // AVI (1) records the stream as every other format does.
    for (int format : {0, 1, 2, 7}) {
        const std::string path = dir.file("format" + std::to_string(format) + ".h264");
        EXPECT_EQ(Api().StartDataRecord(port, const_cast<char *>(path.c_str()), format), 1) << format;
        // Stopped before the next round, so that each format starts with no recording running.
        EXPECT_EQ(Api().StopDataRecord(port), 1) << format;
    }

    PortLog fileLog;
    PortGuard fileGuard(17);
    const std::string fixture = wdtest::FixturePath("v704_alaw_B.frm");
    ASSERT_EQ(
        Api().OpenFileEx(17, const_cast<char *>(fixture.c_str()), nullptr, OnDisplay, fileLog.pointer()), 1);
    // A clip of a file being played: the part shown meanwhile, in a file the
    // play SDK plays.
    ASSERT_EQ(Api().StartPlay(17, nullptr), 1);
    const std::string clip = dir.file("clip of a file.avi");
    ASSERT_EQ(Api().StartDataRecord(17, const_cast<char *>(clip.c_str()), 1), 1);
    // Playing has begun before the recording, so the clip starts at or near the first picture. The
    // check at the end asks for 25 of these 30, which leaves room for pictures that were under way
    // when the recording started or stopped.
    ASSERT_TRUE(WaitFor([&] { return fileLog.pictureCount >= 30; }));
    ASSERT_EQ(Api().StopDataRecord(17), 1);
    EXPECT_EQ(Api().StopDataRecord(17), 0) << "no recording runs";
    PortLog clipLog;
    PortGuard clipGuard(18);
    ASSERT_EQ(Api().OpenFileEx(18, const_cast<char *>(clip.c_str()), nullptr, OnDisplay, clipLog.pointer()), 1);
    ASSERT_EQ(Api().StartPlay(18, nullptr), 1);
    ASSERT_EQ(Api().SetFileEndCallBack(18, OnFileEnd, clipLog.user()), 1);
    ASSERT_TRUE(WaitWhilePlaying([&] { return clipLog.fileEnds > 0; },
                                 [&] { return clipLog.pictureCount.load(); }))
        << "the clip does not play";
    EXPECT_GE(clipLog.pictureCount, 25) << "the clip holds what was shown";
}

TEST_F(Binding, SixteenD1PortsAtOnce)
{
    const std::vector<std::uint8_t> stream = LiveStreamA("v704_alaw_A.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    constexpr int kPorts = 16;
    // Declared before the threads and their join guard, so the logs outlive the callbacks that
    // write to them.
    PortLog logs[kPorts];
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    {
        CJoinGuard join(threads);
        for (int i = 0; i < kPorts; ++i) {
            // i is captured by value, because the loop changes it while the threads run.
            threads.emplace_back([&, i] {
                const long port = 20 + i;
                PortGuard guard(port);
                PortLog &log = logs[i];
                // Ports 20 to 35 each run a whole life from open to close. Just one of them, i ==
                // 3, asks for sound. The volumes are 4000 apart, up to 60000, so a value that ends
                // up on another port would be noticed below.
                const bool ok =
                    Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()) == 1 &&
                    Api().StartPlay(port, nullptr) == 1 && (i != 3 || Api().PlaySound(port) == 1) &&
                    Api().SetVolume(port, 4000L * i) == 1 && Feed(Input, Remain, port, stream, unsigned(i)) &&
                    WaitWhilePlaying([&] { return log.pictureCount >= 100; },
                                     [&] { return log.pictureCount.load(); }) &&
                    Api().StopPlay(port) == 1 && Api().CloseStream(port) == 1;
                // The threads only count failures; the checks are made on the test's own thread
                // after the join.
                failed += !ok;
            });
        }
        join.JoinAll();
    }
    EXPECT_EQ(failed, 0);
    for (int i = 0; i < kPorts; ++i) {
        EXPECT_EQ(Departure(logs[i].Md5s(), md5), "") << "port " << 20 + i;
        // Read after the port was closed: the volume set on it must still be there.
        EXPECT_EQ(Api().GetVolume(20 + i), 4000u * unsigned(i));
    }
}

TEST_F(Binding, OpeningAndClosingLeavesNoThreadOrDescriptorBehind)
{
    fdtest::TempDir dir;
    const std::vector<std::uint8_t> stream = wdtest::ReadFixture("v176_B.frm");
    const std::string record = dir.file("cycle.h264");
    // Runs one port through its whole life with sound and a recording, and gives true only if each
    // call succeeds. The log is local, so the stream must be closed before it goes out of scope.
    auto cycle = [&](long port) {
        PortLog log;
        return Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()) == 1 &&
            Api().StartDataRecord(port, const_cast<char *>(record.c_str()), 0) == 1 &&
            Api().StartPlay(port, nullptr) == 1 && Api().PlaySound(port) == 1 &&
            Feed(Input, Remain, port, stream, 1u) && WaitFor([&] { return log.pictureCount >= 10; }) &&
            Api().StopDataRecord(port) == 1 && Api().StopSound() == 1 && Api().StopPlay(port) == 1 &&
            Api().CloseStream(port) == 1;
    };
    // The first cycles make what stays: pooled decode graphs, the sound thread.
    ASSERT_TRUE(cycle(30));
    ASSERT_TRUE(cycle(31));
    // Taken after ports 30 and 31 have each run once. The loop uses the same two, so anything kept
    // for a port is already in these numbers, and growth from here on is a leak.
    const int threads = wdtest::Threads(), descriptors = wdtest::Descriptors();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(cycle(30 + i % 2));
        // A stopped port's threads end while the stop waits for them; the
        // sound thread may still be letting its sink go.
        EXPECT_TRUE(WaitFor([&] { return wdtest::Threads() <= threads; }))
            << wdtest::Threads() << " threads, " << threads << " before";
        EXPECT_TRUE(WaitFor([&] { return wdtest::Descriptors() <= descriptors; }))
            << wdtest::Descriptors() << " descriptors, " << descriptors << " before";
    }
}

TEST_F(Binding, PortsOutOfRangeAndUnsupportedCalls)
{
    // -1 and 101 lie just outside the range. The low 32 bits of 1 << 40 are zero, so a port cut
    // down to an int before the check would pass as port 0.
    for (long port : {-1L, 101L, 1L << 40}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(Api().OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, 0), 0);
        EXPECT_EQ(Api().OpenStream(port, nullptr, 0, 1024000), 0);
        std::string path = wdtest::FixturePath("v176_B.frm");
        EXPECT_EQ(Api().OpenFileEx(port, path.data(), nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(Api().StartPlay(port, nullptr), 0);
        EXPECT_EQ(Api().SetVolume(port, 100), 0);
        EXPECT_EQ(Api().GetVolume(port), 0u);
        EXPECT_EQ(Api().GetPlayPos(port), 0.0f);
        EXPECT_EQ(Api().SetFileEndCallBack(port, OnFileEnd, 0), 0);
    }
    EXPECT_EQ(Api().SetParam(1, 10, nullptr), 0) << "no SVAC decoding";
    EXPECT_EQ(Api().OpenAudioRecord(nullptr, 16, 8000, 1024, 0, 0), 0);
    // Closing gives 1 even though the opening just above was refused.
    EXPECT_EQ(Api().CloseAudioRecord(), 1);
    EXPECT_EQ(Api().InitDDraw(nullptr), 1);
    EXPECT_EQ(Api().SetNeedDecodePasswordCallbackFun(1, nullptr, nullptr), 1);

    // Colour values and the volume go through; the four outputs must be given.
    ASSERT_EQ(Api().OpenStreamEx(2, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, 0), 1);
    PortGuard guard(2);
    ASSERT_EQ(Api().StartPlay(2, nullptr), 1);
    // (Hue is kept in steps of 16 / 45: 48 reads back as it was set.)
    ASSERT_EQ(Api().SetColor(2, 0, 60, 70, 80, 48), 1);
    long b = 0, c = 0, s = 0, h = 0;
    ASSERT_EQ(Api().GetColor(2, 0, &b, &c, &s, &h), 1);
    EXPECT_EQ(std::vector<long>({b, c, s, h}), std::vector<long>({60, 70, 80, 48}));
    // The same call with one output missing: it is refused as a whole, not filled in as far as
    // possible.
    EXPECT_EQ(Api().GetColor(2, 0, &b, nullptr, &s, &h), 0);
    // Volumes are held to 0 to 65535: 32765 reads back unchanged, 70000 as 65535 and -5 as 0. The
    // set call succeeds for all three.
    for (const auto &v : {std::pair<long, unsigned long>{32765, 32765}, {70000, 65535}, {-5, 0}}) {
        ASSERT_EQ(Api().SetVolume(2, v.first), 1);
        EXPECT_EQ(Api().GetVolume(2), v.second);
    }
}

TEST_F(Binding, CatalogueNamesTheStagedLibrariesFoundThroughOrigin)
{
    // libFrameDeck came from the copied folder: only $ORIGIN leads there.
    EXPECT_EQ(Api().frameDeck, Api().sdkDir + "/libFrameDeck.so");
    EXPECT_GE(wdtest::CountEntries(Api().sdkDir.c_str()), 5);
}
