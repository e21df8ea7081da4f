// Playing recorded files through the port API: every picture, its pace, the
// file end, the speed table, seeks, the index blob, motion search, snapshots.
// The files are real H.264 from libx264 in the device framings; pictures are
// compared with ffmpeg's own decoding.
#include "NonFiles.h"
#include "PortTestUtil.h"

#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

using namespace fdport;
using fdtest::WaitFor;
using fdtest::WaitWhilePlaying;

namespace {

const std::string kFile10s = wdtest::FixturePath("v704_10s_alaw_B.frm");

// The smallest gap between pictures the pacing allows at a rate: one frame
// time less the longest render time a renderer can learn (hooks of more than
// 15 ms teach it nothing, so it stays below 19 ms).
std::chrono::milliseconds MinInterval(int fps)
{
    const int ms = 1000 / fps - 19;
    return std::chrono::milliseconds(ms < 1 ? 1 : ms);
}

} // namespace

TEST(FilePlay, EveryPictureAtItsPaceAndTheEndOnce)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    ASSERT_EQ(md5.size(), 250u);
    const unsigned long port = 1;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    EXPECT_EQ(log.fileRefs, 1) << "the index is ready before the open returns";
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    EXPECT_EQ(PLAY_SDK_GetPlayFPS(port), 25);
    ASSERT_TRUE(WaitWhilePlaying([&] { return log.fileEnds > 0; }, [&] { return log.pictureCount.load(); }));
    const std::vector<Picture> pictures = log.Pictures();
    ASSERT_EQ(pictures.size(), md5.size()) << "the end comes after the last picture";
    for (size_t i = 0; i < md5.size(); ++i) {
        ASSERT_EQ(pictures[i].md5, md5[i]) << "picture " << i;
        ASSERT_EQ(pictures[i].width, 704);
        ASSERT_EQ(pictures[i].height, 576);
        ASSERT_EQ(pictures[i].size, 608256);
    }
    // Paced, never ahead of the schedule: the first two pictures may come at
    // once, every later one at least an interval after the one before last.
    EXPECT_GE(pictures.back().at - pictures[2].at, 245 * MinInterval(25));
    EXPECT_EQ(PLAY_SDK_GetCurrentFrameNum(port), 249);
    EXPECT_EQ(PLAY_SDK_GetPlayedFrames(port), 250);
    ASSERT_EQ(PLAY_SDK_Stop(port), 1);
    EXPECT_EQ(log.fileEnds, 1);
    EXPECT_EQ(PLAY_SDK_GetPlayedFrames(port), 0) << "no player after the stop";
    EXPECT_EQ(PLAY_SDK_GetLastError(port), PLAY_SDK_ERR_NOT_READY);
    EXPECT_EQ(PLAY_SDK_CloseFile(port), 1);
}

namespace {

// Takes k pictures at the speed in force and checks their pace; the audio
// callback stays silent unless the speed is normal.
void PlayAtSpeed(unsigned long port, PortLog &log, int fps, int k, bool normal)
{
    SCOPED_TRACE(fps);
    EXPECT_EQ(PLAY_SDK_GetPlayFPS(port), fps);
    // Two more frames through the read thread: any sound it delivered at
    // the earlier speed has arrived.
    const int demux = log.demuxCount;
    ASSERT_TRUE(WaitFor([&] { return log.demuxCount >= demux + 2; }));
    const int audio = log.audioCount;
    const int first = log.pictureCount;
    ASSERT_TRUE(WaitWhilePlaying([&] { return log.pictureCount >= first + k; },
                                 [&] { return log.pictureCount.load(); }));
    const std::vector<Picture> pictures = log.Pictures();
    // The first picture after a change may still have the old pace.
    const auto span = pictures[first + k - 1].at - pictures[first + 1].at;
    EXPECT_GE(span, (k - 3) * MinInterval(fps));
    if (normal) {
        // The sound comes as the read thread takes the file in, which a
        // loaded machine may hold back while pictures already decoded go
        // out: wait for it while the play goes on.
        EXPECT_TRUE(WaitWhilePlaying([&] { return log.audioCount > audio; },
                                     [&] { return log.pictureCount.load(); }))
            << "sound at normal speed";
    } else {
        EXPECT_EQ(log.audioCount, audio) << "no sound away from normal speed";
    }
}

} // namespace

// A record path the operator picked that names no regular file (a FIFO no
// one writes, a folder, a device, a socket) is refused without waiting on
// it, and the port then opens a record.
TEST(FilePlay, APathThatNamesNoRegularFileIsRefusedAtOnce)
{
    fdtest::TempDir tmp;
    const unsigned long port = 2;
    PortGuard guard(port);
    for (const wdtest::NonFile &nonFile : wdtest::NonFiles()) {
        SCOPED_TRACE(nonFile.name);
        const std::string path = tmp.file(std::string("picked ") + nonFile.name + ".h264");
        ASSERT_TRUE(nonFile.make(path.c_str()));
        EXPECT_EQ(PLAY_SDK_OpenFile(port, path.c_str()), 0);
    }
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    EXPECT_EQ(PLAY_SDK_CloseFile(port), 1);
}

TEST(FilePlay, EveryStepOfTheSpeedTable)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const unsigned long port = 2;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_PlaySound(port), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    PlayAtSpeed(port, log, 25, 4, true);

    const struct
    {
        int fps, pictures;
    } slow[] = {{12, 6}, {6, 5}, {3, 4}, {1, 3}}, fast[] = {{50, 20}, {100, 30}, {150, 40}, {200, 50}};
    for (const auto &s : slow) {
        ASSERT_EQ(PLAY_SDK_Slow(port), 1);
        PlayAtSpeed(port, log, s.fps, s.pictures, false);
    }
    EXPECT_EQ(PLAY_SDK_Slow(port), 0) << "the slowest step";
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1) << "back to normal speed";
    PlayAtSpeed(port, log, 25, 4, true);
    for (const auto &f : fast) {
        ASSERT_EQ(PLAY_SDK_Fast(port), 1);
        PlayAtSpeed(port, log, f.fps, f.pictures, false);
    }
    EXPECT_EQ(PLAY_SDK_Fast(port), 0) << "the fastest step";
    ASSERT_EQ(PLAY_SDK_Stop(port), 1);

    // Every picture, in order, at every speed.
    const std::vector<std::string> seen = log.Md5s();
    ASSERT_LE(seen.size(), md5.size());
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], md5[i]) << "picture " << i;
}

namespace {

struct Seek
{
    const char *what;
    int (*call)(unsigned long port);
    long frame; // the picture expected, by ffmpeg's frame number
};

// Makes the seek and waits for its picture: the frame asked for, decoded from
// the key frame before it, shown while paused.
void ExpectSeek(unsigned long port, PortLog &log, const std::vector<std::string> &md5,
                const Seek &s)
{
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.call(port), 1);
    const bool landed = WaitFor([&] {
        return log.Last().md5 == md5[s.frame] && PLAY_SDK_GetCurrentFrameNum(port) == s.frame;
    });
    EXPECT_TRUE(landed) << "last picture shown is frame " << FrameOf(md5, log.Last().md5)
                        << ", current frame " << PLAY_SDK_GetCurrentFrameNum(port);
}

std::vector<unsigned char> IndexBlob(unsigned long port)
{
    unsigned long length = 0;
    EXPECT_EQ(PLAY_SDK_GetRefValue(port, nullptr, &length), 0);
    std::vector<unsigned char> blob(length, 0xAB);
    unsigned long shorter = length - 1;
    EXPECT_EQ(PLAY_SDK_GetRefValue(port, blob.data(), &shorter), 0) << "too short a buffer";
    EXPECT_EQ(shorter, length);
    EXPECT_EQ(blob[0], 0xAB) << "nothing written into too short a buffer";
    EXPECT_EQ(PLAY_SDK_GetRefValue(port, blob.data(), &length), 1);
    return blob;
}

const Seek kSeeks[] = {
    {"frame 75 from key frame 50", [](unsigned long p) { return PLAY_SDK_SetCurrentFrameNum(p, 75); }, 75},
    {"5,000 ms: key frame 100 at 4 s and 25 frames on",
     [](unsigned long p) { return PLAY_SDK_SetPlayedTimeEx(p, 5000); }, 125},
    {"position 0.2 of 250 frames", [](unsigned long p) { return PLAY_SDK_SetPlayPos(p, 0.2f); }, 50},
    {"position 1.0: the last frame", [](unsigned long p) { return PLAY_SDK_SetPlayPos(p, 1.0f); }, 249},
    {"one frame back", [](unsigned long p) { return PLAY_SDK_PrevFrame(p); }, 248},
    {"the whole length: the last frame",
     [](unsigned long p) { return PLAY_SDK_SetPlayedTimeEx(p, 10000); }, 249},
    {"frame 1", [](unsigned long p) { return PLAY_SDK_SetCurrentFrameNum(p, 1); }, 1},
    {"back to frame 0", [](unsigned long p) { return PLAY_SDK_PrevFrame(p); }, 0},
};

} // namespace

TEST(FilePlay, SeeksLandOnTheFrameAskedFor)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const unsigned long port = 3;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    EXPECT_EQ(PLAY_SDK_GetFileTotalFrames(port), 250);
    EXPECT_EQ(PLAY_SDK_GetFileTime(port), 10);
    PLAY_SDK_FRAME_POS pos{};
    ASSERT_EQ(PLAY_SDK_GetKeyFramePos(port, 75, 1, &pos), 1);
    EXPECT_EQ(pos.frame_num, 50);
    EXPECT_EQ(pos.time_ms, 2000);
    ASSERT_EQ(PLAY_SDK_GetNextKeyFramePos(port, 75, 1, &pos), 1);
    EXPECT_EQ(pos.frame_num, 100);
    ASSERT_EQ(PLAY_SDK_GetKeyFramePos(port, 4000, 2, &pos), 1);
    EXPECT_EQ(pos.frame_num, 100) << "exactly a key frame's time";
    ASSERT_EQ(PLAY_SDK_GetKeyFramePos(port, 3999, 2, &pos), 1);
    EXPECT_EQ(pos.frame_num, 50);

    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 2; }));
    ASSERT_EQ(PLAY_SDK_Pause(port, 1), 1);
    EXPECT_EQ(PLAY_SDK_SetCurrentFrameNum(port, 250), 0) << "the frame count itself";
    EXPECT_EQ(PLAY_SDK_SetPlayedTimeEx(port, 10001), 0) << "past the end";
    for (const Seek &s : kSeeks)
        ExpectSeek(port, log, md5, s);
    EXPECT_EQ(PLAY_SDK_PrevFrame(port), 0) << "nothing before frame 0";

    // Stepping on shows the pictures that follow, one per step.
    for (long next = 1; next <= 3; ++next) {
        const int shown = log.pictureCount;
        ASSERT_EQ(PLAY_SDK_NextFrame(port), 1);
        ASSERT_TRUE(WaitFor([&] { return log.pictureCount > shown; }));
        EXPECT_EQ(log.Last().md5, md5[next]);
    }
}

namespace {

// A display callback that logs every picture and keeps the renderer's thread
// inside the callback of one picture (by its md5) until the test lets it go.
struct HeldPicture
{
    PortLog log;
    std::string holdAt;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

void OnDisplayHeld(long port, char *picture, long size, long width, long height, long stampMs,
                   long type, long user)
{
    HeldPicture &h = *reinterpret_cast<HeldPicture *>(user);
    OnDisplay(port, picture, size, width, height, stampMs, type, h.log.user());
    if (Md5(picture, static_cast<size_t>(size)) != h.holdAt)
        return;
    std::unique_lock<std::mutex> lock(h.mutex);
    h.holding = true;
    h.changed.notify_all();
    h.changed.wait(lock, [&h] { return h.released; });
}

} // namespace

// A step asked for while the renderer is still showing the picture of the
// step before (the host's display callback has not returned) shows the next
// picture once that callback returns; it is not lost.
TEST(FilePlay, AStepAskedForDuringThePreviousStepsPictureIsKept)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const unsigned long port = 14;
    HeldPicture held;
    held.holdAt = md5[11];
    PortGuard guard(port);
    // Let go before the port stops, whatever the outcome.
    struct ReleaseAtEnd
    {
        HeldPicture &held;
        ~ReleaseAtEnd() { held.Release(); }
    } releaseAtEnd{held};
    Watch(port, held.log);
    PLAY_SDK_SetDisplayCallBack(port, OnDisplayHeld, reinterpret_cast<long>(&held));
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return held.log.pictureCount >= 2; }));
    ASSERT_EQ(PLAY_SDK_Pause(port, 1), 1);
    ExpectSeek(port, held.log, md5,
               {"frame 10", [](unsigned long p) { return PLAY_SDK_SetCurrentFrameNum(p, 10); }, 10});

    ASSERT_EQ(PLAY_SDK_NextFrame(port), 1);
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(30), [&] { return held.holding; }))
            << "the first step shows frame 11";
    }
    ASSERT_EQ(PLAY_SDK_NextFrame(port), 1);
    held.Release();
    EXPECT_TRUE(WaitFor([&] { return held.log.Last().md5 == md5[12]; }))
        << "last picture shown is frame " << FrameOf(md5, held.log.Last().md5);
}

TEST(FilePlay, AnIndexGivenToAnotherPortSeeksTheSameWithoutAScan)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const unsigned long scanned = 4, given = 5;
    PortLog log;
    PortGuard guardScanned(scanned), guardGiven(given);
    PLAY_SDK_SetFileRefCallBack(scanned, OnFileRef, log.user());
    ASSERT_EQ(PLAY_SDK_OpenFile(scanned, kFile10s.c_str()), 1);
    std::vector<unsigned char> blob = IndexBlob(scanned);
    ASSERT_EQ(blob.size(), 40u + 40u * 6) << "5 key frames and the closing entry";

    // Bytes a scan would take from the file: kept as given, they show that
    // no scan took place.
    framing::WriteLe32(blob.data() + 40 + 40 + 36, 0x5EED5EEDu);
    Watch(given, log);
    ASSERT_EQ(PLAY_SDK_SetRefValue(given, blob.data(), blob.size()), 1);
    EXPECT_EQ(PLAY_SDK_SetRefValue(given, blob.data(), blob.size()), 0) << "an index exists";
    const int refs = log.fileRefs;
    ASSERT_EQ(PLAY_SDK_OpenFile(given, kFile10s.c_str()), 1);
    EXPECT_EQ(log.fileRefs, refs + 1);
    EXPECT_EQ(IndexBlob(given), blob);
    EXPECT_EQ(PLAY_SDK_GetFileTotalFrames(given), 250);

    ASSERT_EQ(PLAY_SDK_Play(given, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 2; }));
    ASSERT_EQ(PLAY_SDK_Pause(given, 1), 1);
    for (const Seek &s : {kSeeks[0], kSeeks[1], kSeeks[3]})
        ExpectSeek(given, log, md5, s);
}

TEST(FilePlay, MalformedIndexBlobsAreRefused)
{
    const unsigned long source = 6;
    PortLog log;
    PortGuard guard(source);
    PLAY_SDK_SetFileRefCallBack(source, OnFileRef, log.user());
    ASSERT_EQ(PLAY_SDK_OpenFile(source, kFile10s.c_str()), 1);
    const std::vector<unsigned char> good = IndexBlob(source);
    auto entry = [](std::vector<unsigned char> &b, int i, int field) {
        return b.data() + 40 * (i + 1) + 8 * field;
    };
    const struct
    {
        const char *what;
        void (*spoil)(std::vector<unsigned char> &b, decltype(entry) at);
        int accepted;
    } rows[] = {
        {"the blob as it was", [](std::vector<unsigned char> &, decltype(entry)) {}, 1},
        {"no entries", [](std::vector<unsigned char> &b, decltype(entry)) { b.resize(40); }, 0},
        {"a partial entry", [](std::vector<unsigned char> &b, decltype(entry)) { b.resize(b.size() - 1); }, 0},
        {"frames out of order",
         [](std::vector<unsigned char> &b, decltype(entry) at) { framing::WriteLe32(at(b, 2, 2), 10); }, 0},
        {"offsets out of order",
         [](std::vector<unsigned char> &b, decltype(entry) at) { framing::WriteLe32(at(b, 2, 0), 1); }, 0},
        {"a frame beyond the count",
         [](std::vector<unsigned char> &b, decltype(entry) at) { framing::WriteLe32(at(b, 4, 2), 400); }, 0},
        {"times out of order",
         [](std::vector<unsigned char> &b, decltype(entry) at) {
             framing::WriteLe32(at(b, 1, 4), framing::ReadLe32(at(b, 0, 4)) - 1);
         }, 0},
        {"a negative size",
         [](std::vector<unsigned char> &b, decltype(entry) at) { std::memset(at(b, 1, 1), 0xFF, 8); }, 0},
    };
    unsigned long port = 20;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<unsigned char> blob = good;
        row.spoil(blob, entry);
        EXPECT_EQ(PLAY_SDK_SetRefValue(port, blob.data(), blob.size()), row.accepted);
        PLAY_SDK_CloseFile(port);
        ++port;
    }
    EXPECT_EQ(PLAY_SDK_SetRefValue(port, nullptr, good.size()), 0);

    // Offsets past the end of the file opened later: the blob is dropped and
    // the file scanned.
    std::vector<unsigned char> beyond = good;
    framing::WriteLe32(entry(beyond, 5, 0), 0x7FFFFFFF);
    ASSERT_EQ(PLAY_SDK_SetRefValue(port, beyond.data(), beyond.size()), 1);
    PortGuard guardBeyond(port);
    PLAY_SDK_SetFileRefCallBack(port, OnFileRef, log.user());
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    EXPECT_EQ(IndexBlob(port), good);
}

namespace {

constexpr int kCellsPerRow = 704 / 16, kCellRows = 576 / 16;

// The 10 s file with motion data after every key frame: no motion anywhere
// but in one cell (row 10, column 20) at key frame 150; the motion data after
// key frame 200 holds bytes that look like a start code (the 252 in it also
// counts as motion, in the cells of the top left corner).
std::string WriteMotionFile(const fdtest::TempDir &dir)
{
    const std::vector<uint8_t> in = wdtest::ReadFixture("v704_10s_alaw_B.frm");
    std::vector<uint8_t> out;
    size_t pos = 0;
    long keys = 0;
    while (pos + 8 <= in.size()) {
        framing::HeaderB h;
        const size_t header = framing::HeaderBSize(in[pos + 3]);
        if (!framing::ReadHeaderB(in.data() + pos, &h))
            return {};
        const size_t size = header + h.payloadLength;
        out.insert(out.end(), in.begin() + long(pos), in.begin() + long(pos + size));
        pos += size;
        if (h.code != framing::kCodeKey)
            continue;
        std::vector<uint8_t> cells(kCellsPerRow * kCellRows, 0);
        if (keys == 4) {
            const uint8_t fake[] = {0, 0, 1, 0xFC, 0x10, 0, 0, 0};
            std::memcpy(cells.data(), fake, sizeof fake);
        }
        if (keys == 3)
            cells[10 * kCellsPerRow + 20] = 200;
        framing::HeaderB m;
        m.code = framing::kCodeMotion;
        m.payloadLength = uint32_t(cells.size());
        uint8_t mh[framing::kMotionHeaderBSize];
        out.insert(out.end(), mh, mh + framing::WriteHeaderB(m, mh));
        out.insert(out.end(), cells.begin(), cells.end());
        ++keys;
    }
    const std::string path = dir.file("motion.frm");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(out.data()),
                                                std::streamsize(out.size()));
    return keys == 5 ? path : std::string();
}

} // namespace

TEST(FilePlay, MotionSearchFindsTheKeyFrameWithTheMovingCell)
{
    fdtest::TempDir dir;
    const std::string path = WriteMotionFile(dir);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const unsigned long port = 7;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, path.c_str()), 1);
    EXPECT_EQ(PLAY_SDK_GetFileTotalFrames(port), 250) << "motion data is passed over, whatever it holds";
    EXPECT_EQ(PLAY_SDK_SetMDThreShold(port, 256), 0);
    ASSERT_EQ(PLAY_SDK_SetMDThreShold(port, 100), 1);

    const struct
    {
        const char *what;
        PLAY_SDK_RECT rect;
        unsigned long threshold, direction, start;
        int64_t frame;
        unsigned long value;
    } rows[] = {
        {"the cell, forward", {320, 160, 336, 176}, 100, 1, 0, 150, 200},
        {"the cell, backward from the end", {320, 160, 336, 176}, 100, 0, 249, 150, 200},
        {"the corner, backward from the end", {0, 0, 64, 16}, 100, 0, 249, 200, 252},
        {"forward from past it", {320, 160, 336, 176}, 100, 1, 150, 0, 0},
        {"a threshold above the motion", {320, 160, 336, 176}, 201, 1, 0, 0, 0},
        {"another cell", {0, 16, 64, 64}, 100, 1, 0, 0, 0},
        {"a rectangle larger than the picture", {-50, -50, 1 << 30, 1 << 30}, 100, 1, 0, 150, 200},
        {"an empty rectangle", {400, 300, 400, 300}, 0, 1, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(PLAY_SDK_SetMDThreShold(port, row.threshold), 1);
        ASSERT_EQ(PLAY_SDK_SetMDRange(port, &row.rect, 0, 249, 1), 1);
        unsigned long value = 0;
        EXPECT_EQ(PLAY_SDK_GetMDPosition(port, row.direction, row.start, &value), row.frame);
        EXPECT_EQ(value, row.value);
    }

    // The motion data does not disturb playing or seeking.
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 2; }));
    ASSERT_EQ(PLAY_SDK_Pause(port, 1), 1);
    ExpectSeek(port, log, md5, {"frame 60 behind motion data", [](unsigned long p) {
                                    return PLAY_SDK_SetCurrentFrameNum(p, 60);
                                }, 60});
}

namespace {

std::atomic<int> g_decoded{0};

void CountDecoded(long, char *, long, PLAY_SDK_FRAME_INFO *info, long)
{
    if (info->type == 3)
        ++g_decoded;
}

} // namespace

TEST(FilePlay, CatchPicWritesTheShownPictureWhilePlaying)
{
    fdtest::TempDir dir;
    const unsigned long port = 8;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 3; }));
    const std::string bmp = dir.file("shot.bmp"), jpg = dir.file("shot.jpg");
    ASSERT_EQ(PLAY_SDK_CatchPic(port, bmp.c_str(), PLAY_SDK_PICTURE_BMP), 1);
    ASSERT_EQ(PLAY_SDK_CatchPic(port, jpg.c_str(), PLAY_SDK_PICTURE_JPEG), 1);
    const std::vector<unsigned char> b = fdtest::ReadFile(bmp), j = fdtest::ReadFile(jpg);
    ASSERT_EQ(b.size(), 54u + 704u * 576u * 3u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    ASSERT_GT(j.size(), 1000u);
    EXPECT_EQ(j[0], 0xFF);
    EXPECT_EQ(j[1], 0xD8);
    const std::string tooLong(2048, 'x');
    EXPECT_EQ(PLAY_SDK_CatchPic(port, tooLong.c_str(), PLAY_SDK_PICTURE_BMP), 0);
    EXPECT_EQ(PLAY_SDK_CatchPic(port, nullptr, PLAY_SDK_PICTURE_BMP), 0);
}

// With direct decoding nothing is queued, so a snapshot waits for the next
// picture shown to a display callback.
TEST(FilePlay, CatchPicWaitsForTheNextDisplayedPictureOrTimesOut)
{
    fdtest::TempDir dir;
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "display callback" : "no display callback");
        const unsigned long port = display ? 9 : 10;
        PortLog log;
        PortGuard guard(port);
        if (display)
            PLAY_SDK_SetDisplayCallBack(port, OnDisplay, log.user());
        g_decoded = 0;
        ASSERT_EQ(PLAY_SDK_SetDecCallBack(port, CountDecoded), 1);
        ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
        ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
        ASSERT_TRUE(WaitFor([] { return g_decoded >= 2; }));
        const std::string path = dir.file(display ? "next.jpg" : "none.jpg");
        const auto t0 = Clock::now();
        EXPECT_EQ(PLAY_SDK_CatchPic(port, path.c_str(), PLAY_SDK_PICTURE_JPEG), display ? 1 : 0);
        EXPECT_EQ(fdtest::Exists(path), display);
        if (!display) {
            EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(3000));
        }
    }
}

TEST(FilePlay, A176x128PictureIsReportedAs176x120)
{
    const unsigned long port = 11;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, wdtest::FixturePath("v176_B.frm").c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.fileEnds > 0; }));
    const std::vector<Picture> pictures = log.Pictures();
    ASSERT_EQ(pictures.size(), 10u);
    for (const Picture &p : pictures) {
        EXPECT_EQ(p.width, 176);
        EXPECT_EQ(p.height, 120);
        EXPECT_EQ(p.size, 176 * 120 * 3 / 2);
    }
    EXPECT_EQ(log.sizeChanges, 1);
    long w = 0, h = 0;
    ASSERT_EQ(PLAY_SDK_GetPictureSize(port, &w, &h), 1);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 120);
}

// Without an index a position is a byte position: decoding starts again at
// the first key frame from there.
TEST(FilePlay, APositionSeekWithoutAnIndexStartsAtTheNextKeyFrame)
{
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704_10s.framemd5");
    const std::vector<uint8_t> file = wdtest::ReadFixture("v704_10s_alaw_B.frm");
    const float position = 0.45f;
    const size_t at = static_cast<size_t>(position * static_cast<float>(file.size()));
    long frame = 0, keyAfter = -1;
    for (size_t pos = 0; pos + 8 <= file.size() && keyAfter < 0;) {
        framing::HeaderB h;
        ASSERT_TRUE(framing::ReadHeaderB(file.data() + pos, &h));
        if (h.code == framing::kCodeKey && pos >= at)
            keyAfter = frame;
        if (h.code == framing::kCodeKey || h.code == framing::kCodePredicted)
            ++frame;
        pos += framing::HeaderBSize(h.code) + h.payloadLength;
    }
    ASSERT_GT(keyAfter, 0);

    const unsigned long port = 12;
    PortLog log;
    PortGuard guard(port);
    PLAY_SDK_SetDisplayCallBack(port, OnDisplay, log.user());
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 2; }));
    const int before = log.pictureCount;
    ASSERT_EQ(PLAY_SDK_SetPlayPos(port, position), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= before + 3; }));
    const std::vector<std::string> seen = log.Md5s();
    // One picture already being shown when the seek came may still appear.
    const auto it = std::find(seen.begin() + before, seen.end(), md5[keyAfter]);
    ASSERT_NE(it, seen.end()) << "key frame " << keyAfter << " never shown";
    EXPECT_LE(it - (seen.begin() + before), 1);
    ASSERT_LT(it + 1, seen.end());
    EXPECT_EQ(*(it + 1), md5[keyAfter + 1]);
}

// Paused before it ever played: Play starts the port, which shows its first
// picture and waits for the pause to end.
TEST(FilePlay, PausedBeforePlayStartsPaused)
{
    const unsigned long port = 13;
    PortLog log;
    PortGuard guard(port);
    PLAY_SDK_SetDisplayCallBack(port, OnDisplay, log.user());
    ASSERT_EQ(PLAY_SDK_OpenFile(port, kFile10s.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Pause(port, 1), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 1; }));
    ASSERT_EQ(PLAY_SDK_Pause(port, 0), 1);
    EXPECT_TRUE(WaitFor([&] { return log.pictureCount >= 5; }));
}

namespace {

std::atomic<int> g_slowShown{0}, g_shownAtEnd{-1};

// A host that takes its time over each picture.
void OnSlowDisplay(long, char *, long, long, long, long, long, long)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    ++g_slowShown;
}

void OnEndCountShown(long, long)
{
    g_shownAtEnd = g_slowShown.load();
}

} // namespace

// The end comes once the display callback of the last picture has returned,
// not while it still runs.
TEST(FilePlay, TheEndFollowsTheLastPicturesCallback)
{
    const unsigned long port = 13;
    PortGuard guard(port);
    g_slowShown = 0;
    g_shownAtEnd = -1;
    PLAY_SDK_SetDisplayCallBack(port, OnSlowDisplay, 0);
    PLAY_SDK_SetFileEndCallBack(port, OnEndCountShown, 0);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, wdtest::FixturePath("v704_alaw_B.frm").c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(WaitWhilePlaying([] { return g_shownAtEnd >= 0; }, [] { return g_slowShown.load(); }));
    EXPECT_EQ(g_shownAtEnd, 100);
}

// The position of a file is where its shown picture lies, not how far the
// read thread got: a short file, read whole at once, is near its start while
// its first picture shows, with or without an index; at its end it is at its
// last picture.
TEST(FilePlay, ThePositionIsThatOfThePictureShown)
{
    // A file without index shorter than a block the port reads: the start
    // of a recording in "ZADO" frames, its last frame cut.
    fdtest::TempDir dir;
    const std::string shortA = dir.file("short.frm");
    {
        const std::vector<unsigned char> whole = fdtest::ReadFile(wdtest::FixturePath("vcif_ima_A.frm"));
        ASSERT_GT(whole.size(), 40000u);
        std::ofstream(shortA, std::ios::binary).write(reinterpret_cast<const char *>(whole.data()), 40000);
    }
    const struct {
        std::string path;
        int pictures;
    } files[] = {{wdtest::FixturePath("v176_B.frm"), 10},
                 {wdtest::FixturePath("v704_alaw_B.frm"), 100},
                 {wdtest::FixturePath("v704_alaw_A.frm"), 100},
                 {shortA, 18}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.path);
        const unsigned long port = 5;
        PortLog log;
        PortGuard guard(port);
        Watch(port, log);
        ASSERT_EQ(PLAY_SDK_OpenFile(port, file.path.c_str()), 1);
        ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
        ASSERT_EQ(PLAY_SDK_Pause(port, 1), 1);
        ASSERT_EQ(PLAY_SDK_NextFrame(port), 1);
        ASSERT_TRUE(WaitFor([&] { return log.pictureCount >= 1; }));
        const int shown = log.pictureCount;
        EXPECT_LE(PLAY_SDK_GetPlayPos(port), static_cast<float>(shown) / file.pictures + 0.15f) << shown;
        // Play again leaves the single steps.
        ASSERT_EQ(PLAY_SDK_Pause(port, 0), 1);
        ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
        ASSERT_TRUE(
            WaitWhilePlaying([&] { return log.fileEnds > 0; }, [&] { return log.pictureCount.load(); }));
        EXPECT_GE(PLAY_SDK_GetPlayPos(port), static_cast<float>(file.pictures - 1) / file.pictures - 0.01f);
        ASSERT_EQ(PLAY_SDK_Stop(port), 1);
        ASSERT_EQ(PLAY_SDK_CloseFile(port), 1);
    }
}

namespace {

// The pictures shown when the end was reported.
std::atomic<int> g_clipShownAtEnd{-1};
PortLog *g_clipLog = nullptr;

void OnClipEnd(long, long)
{
    g_clipShownAtEnd = g_clipLog->pictureCount.load();
}

} // namespace

// A clip cut on a slow machine: the file head, one key frame, a sound frame
// and a predicted frame whose end the clip never reached. Both pictures show,
// the second as far as its data goes, then the end. The pictures are ffmpeg's
// decoding of the clip's H.264 with the port's decoder settings
// (-thread_type slice -flags low_delay: they conceal the cut part alike).
TEST(FilePlay, AClipOfOneKeyFrameShowsItsPicturesBeforeTheEnd)
{
    const std::string clip = std::string(WD_FRAMEDECK_DATA) + "/shortclip.h264";
    const char *const md5[] = {"e0fb268d4fe5ae7694ad6621501d98eb", "5a8bfc9b16dc5550c6766854dc278a1b"};
    const unsigned long port = 15;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    g_clipLog = &log;
    g_clipShownAtEnd = -1;
    PLAY_SDK_SetFileEndCallBack(port, OnClipEnd, 0);
    ASSERT_EQ(PLAY_SDK_OpenFile(port, clip.c_str()), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    ASSERT_TRUE(
        WaitWhilePlaying([] { return g_clipShownAtEnd >= 0; }, [&] { return log.pictureCount.load(); }));
    EXPECT_EQ(g_clipShownAtEnd, 2) << "pictures shown before the end";
    ASSERT_EQ(PLAY_SDK_Stop(port), 1);
    const std::vector<Picture> pictures = log.Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].md5, md5[i]) << "picture " << i;
        EXPECT_EQ(pictures[i].width, 176);
        EXPECT_EQ(pictures[i].height, 144);
    }
}
