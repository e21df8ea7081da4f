// A port's output stage and callback dispatch, with a stand-in for the player.
#include "Callback.h"
#include "Display.h"
#include "PlayManager.h"
#include "PlayerLink.h"
#include "SnapshotRequest.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace framedeck;

namespace {


// Supplies fixed values that the tests find again in the callbacks: 1234 as the time stamp, 25 as
// the picture rate, and 100 frames as the limit for SetCurFrameNum. The snapshot request is public
// so that a test can arm the same object the display is given.
class FakePlayer : public IPlayerLink
{
public:
    std::int64_t PlayedTimeMs() override { return 1234; }
    int PlayRate() override { return 25; }
    std::int64_t TotalFrames() override { return 100; }
    CSnapshotRequest *SnapshotRequest() override { return &snapshot; }

    CSnapshotRequest snapshot;
};

// Holds what the callbacks last received. They share these fields, so size, stamp, type and user
// belong to whichever callback ran last, while the counters tell how often each one ran. A port of
// -1 means that no callback recording the port has run since the reset.
struct Seen
{
    long port = -1;
    int display = 0, decode = 0, audio = 0, sourceBuf = 0;
    long size = 0, width = 0, height = 0, stamp = 0, type = 0, user = 0, framesShown = 0;
    PLAY_SDK_FRAME_INFO info{};
    unsigned long waiting = 0;
} g_seen;

void OnStageDisplay(long port, char *, long size, long w, long h, long stamp, long type, long user)
{
    g_seen.port = port;
    ++g_seen.display;
    g_seen.size = size;
    g_seen.width = w;
    g_seen.height = h;
    g_seen.stamp = stamp;
    g_seen.type = type;
    g_seen.user = user;
}

void OnDecode(long port, char *, long size, PLAY_SDK_FRAME_INFO *info, long framesShown)
{
    g_seen.port = port;
    ++g_seen.decode;
    g_seen.size = size;
    // Copied by value, so the test can inspect it after the callback has returned.
    g_seen.info = *info;
    g_seen.framesShown = framesShown;
}

void OnAudio(long, char *, long size, long stamp, long bits, long user)
{
    ++g_seen.audio;
    g_seen.size = size;
    g_seen.stamp = stamp;
    // For sound this field holds the bits per sample, not a picture type.
    g_seen.type = bits;
    g_seen.user = user;
}

void OnStageSourceBuf(long, unsigned long waiting, long)
{
    ++g_seen.sourceBuf;
    g_seen.waiting = waiting;
}

// Each test takes a port of its own, so the tests also pass in one process.
class OutputStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static counter outlives the fixture object, which is built anew for each test.
        // Callbacks are registered per port in the global manager, so a fresh number keeps one
        // test's registrations away from the next.
        static long next = 10;
        m_port = next++;
        g_seen = Seen{};
    }
    CCallback &Callbacks()
    {
        CCallback *cb = g_PlayManage.EnsureCallback(static_cast<unsigned long>(m_port));
        EXPECT_NE(cb, nullptr);
        return *cb;
    }

    long m_port = 0;
};

// Sized for planar 4:2:0: a full luma plane and two chroma planes of a quarter each. For 704 by
// 576 that is 405504 + 2 * 101376 = 608256 bytes.
std::vector<unsigned char> Picture(int w, int h)
{
    return std::vector<unsigned char>(size_t(w) * h * 3 / 2, 0x80);
}

} // namespace

TEST_F(OutputStage, PicturesReachTheDisplayCallbackWithTheirSize)
{
    FakePlayer player;
    CDisplay display(m_port);
    display.SetPlayerLink(&player);
    Callbacks().SetDisplayCallBack(OnStageDisplay, 77);
    display.SetWidthHeight(704, 576);
    std::vector<unsigned char> pic = Picture(704, 576);
    unsigned char *y = pic.data();
    // The second plane starts after the luma at 405504 and the third a quarter of that further on,
    // at 506880.
    EXPECT_EQ(display.ReciveYUV(m_port, y, y + 704 * 576, y + 704 * 576 * 5 / 4, 704, 576, 1), 1);
    EXPECT_EQ(g_seen.display, 1);
    EXPECT_EQ(g_seen.port, m_port);
    EXPECT_EQ(g_seen.size, 608256);
    EXPECT_EQ(g_seen.width, 704);
    EXPECT_EQ(g_seen.height, 576);
    EXPECT_EQ(g_seen.stamp, 1234);
    EXPECT_EQ(g_seen.type, 3);
    EXPECT_EQ(g_seen.user, 77);
    // The two counters differ: after one shown picture the frame number is still 0 while the
    // played count is 1.
    EXPECT_EQ(display.GetCurFrameNum(), 0);
    EXPECT_EQ(display.GetPlayedFrames(), 1);

    // An empty picture only advances the frame number; another port's is ignored.
    EXPECT_EQ(display.ReciveYUV(m_port, nullptr, nullptr, nullptr, 0, 0, 1), 0);
    // The return value is 1 here too, so only the unchanged counters and callback count show that
    // the picture was ignored.
    EXPECT_EQ(display.ReciveYUV(m_port + 1, y, y, y, 704, 576, 1), 1);
    EXPECT_EQ(display.GetCurFrameNum(), 1);
    EXPECT_EQ(display.GetPlayedFrames(), 1);
    EXPECT_EQ(g_seen.display, 1);

    // A stored size larger than the picture is never reported.
    display.SetWidthHeight(1920, 1080);
    // The stored size would make 3110400 bytes, far past the end of this buffer, so the reported
    // size has to follow the picture passed in.
    display.ReciveYUV(m_port, y, nullptr, nullptr, 704, 576, 1);
    EXPECT_EQ(g_seen.size, 608256);
}

TEST_F(OutputStage, DecodeCallbackTypes)
{
    FakePlayer player;
    CDisplay display(m_port);
    display.SetPlayerLink(&player);
    Callbacks().SetDisplayCallBack(OnStageDisplay, 0);
    Callbacks().SetDecCallBack(OnDecode);
    std::vector<unsigned char> pic = Picture(352, 288);
    std::vector<unsigned char> pcm(640, 0);
    display.SetWidthHeight(352, 288);

    ASSERT_TRUE(display.SetDecCBType(2)); // sound only
    // The type limits only the decode callback: the display callback still gets the picture, and
    // it counts as played.
    display.ReciveYUV(m_port, pic.data(), nullptr, nullptr, 352, 288, 1);
    EXPECT_EQ(g_seen.display, 1);
    EXPECT_EQ(g_seen.decode, 0);
    EXPECT_EQ(display.GetPlayedFrames(), 1);
    display.RecivePCM(m_port, pcm.data(), 640, 16, 8000);
    ASSERT_EQ(g_seen.decode, 1);
    EXPECT_EQ(g_seen.size, 640);
    // The type tells the sample width: 101 for 16 bits, and 100 for the 8-bit block below.
    EXPECT_EQ(g_seen.info.type, 101);
    EXPECT_EQ(g_seen.info.rate, 8000);
    EXPECT_EQ(g_seen.info.width, 0);
    EXPECT_EQ(g_seen.info.stamp_ms, 1234);
    display.RecivePCM(m_port, pcm.data(), 640, 8, 8000);
    EXPECT_EQ(g_seen.info.type, 100);

    ASSERT_TRUE(display.SetDecCBType(1)); // video only
    display.ReciveYUV(m_port, pic.data(), nullptr, nullptr, 352, 288, 1);
    // The counter runs on from the two sound blocks above, so this picture makes three.
    ASSERT_EQ(g_seen.decode, 3);
    EXPECT_EQ(g_seen.size, 352 * 288 * 3 / 2);
    EXPECT_EQ(g_seen.info.width, 352);
    EXPECT_EQ(g_seen.info.height, 288);
    EXPECT_EQ(g_seen.info.type, 3);
    EXPECT_EQ(g_seen.info.rate, 25);
    // Counts both pictures shown so far, this one included, although the first never reached the
    // decode callback.
    EXPECT_EQ(g_seen.framesShown, 2);
    display.RecivePCM(m_port, pcm.data(), 640, 16, 8000);
    EXPECT_EQ(g_seen.decode, 3) << "sound not passed to a video-only decode callback";

    EXPECT_FALSE(display.SetDecCBType(4));
    EXPECT_FALSE(display.SetDisplayType(3));
    EXPECT_TRUE(display.SetDisplayType(2));
    EXPECT_FALSE(display.SetCoefficient(101));
    EXPECT_TRUE(display.SetCoefficient(-100));
    EXPECT_FALSE(display.SetCurFrameNum(100)) << "beyond the file's frames";
    // Frame numbers start at 0, so with 100 frames the last one accepted is 99.
    EXPECT_TRUE(display.SetCurFrameNum(99));
}

TEST_F(OutputStage, SoundGoesToTheAudioCallbackAndGainIsApplied)
{
    FakePlayer player;
    CDisplay display(m_port);
    display.SetPlayerLink(&player);
    Callbacks().SetAudioCallBack(OnAudio, 5);
    ASSERT_EQ(display.OpenSound(), 1);
    std::int16_t samples[3] = {1000, 20000, -20000};
    // A coefficient of 100 doubles each sample and clips to the 16-bit range: 1000 becomes 2000,
    // 20000 would be 40000 and stops at 32767, and -20000 stops at -32768. The gain is applied in
    // place, which is why the test can read it from its own array.
    ASSERT_TRUE(display.SetCoefficient(100));
    display.RecivePCM(m_port, reinterpret_cast<unsigned char *>(samples), 6, 16, 8000);
    EXPECT_EQ(g_seen.audio, 1);
    // The size is in bytes: three samples of two bytes.
    EXPECT_EQ(g_seen.size, 6);
    EXPECT_EQ(g_seen.type, 16);
    EXPECT_EQ(g_seen.user, 5);
    EXPECT_EQ(samples[0], 2000);
    EXPECT_EQ(samples[1], 32767);
    EXPECT_EQ(samples[2], -32768);
}

TEST_F(OutputStage, SourceBufferCallbackFiresOnceUntilRearmed)
{
    CCallback &cb = Callbacks();
    EXPECT_EQ(cb.ProcessSourceBuf(10), 0) << "nothing registered";
    cb.SetSourceBufCallBack(1000, OnStageSourceBuf, 0);
    EXPECT_EQ(cb.ResetSourceBufFlag(), 0) << "never fired";
    // The callback fires when the amount waiting is at or below the threshold: 5000 is above 1000
    // and does nothing, 1000 itself fires. After that even 10 stays silent until the flag is
    // reset.
    EXPECT_EQ(cb.ProcessSourceBuf(5000), 0);
    EXPECT_EQ(cb.ProcessSourceBuf(1000), 1);
    EXPECT_EQ(cb.ProcessSourceBuf(10), 0);
    EXPECT_EQ(g_seen.sourceBuf, 1);
    EXPECT_EQ(g_seen.waiting, 1000u);
    // Returns 1 because there was a firing to clear, unlike the call before the first one.
    EXPECT_EQ(cb.ResetSourceBufFlag(), 1);
    EXPECT_EQ(cb.ProcessSourceBuf(10), 1);
    EXPECT_EQ(g_seen.sourceBuf, 2);
    EXPECT_EQ(cb.GetCBStatus(PLAY_SDK_CB_SOURCE_BUF), 1);
    EXPECT_EQ(cb.GetCBStatus(10), 0);
    // Registering a null callback removes the registration, as the status then shows.
    cb.SetSourceBufCallBack(1000, nullptr, 0);
    EXPECT_EQ(cb.GetCBStatus(PLAY_SDK_CB_SOURCE_BUF), 0);
}

TEST_F(OutputStage, PendingSnapshotIsWrittenFromTheNextShownPicture)
{
    fdtest::TempDir tmp;
    FakePlayer player;
    CDisplay display(m_port);
    display.SetPlayerLink(&player);
    display.SetWidthHeight(352, 288);
    std::vector<unsigned char> pic = fdtest::TestPicture(tmp, 352, 288);
    ASSERT_FALSE(pic.empty());

    // Without a display callback no picture is shown, so nothing is written.
    ASSERT_TRUE(player.snapshot.Arm(tmp.file("none.bmp").c_str(), true));
    display.ReciveYUV(m_port, pic.data(), nullptr, nullptr, 352, 288, 1);
    EXPECT_FALSE(player.snapshot.Wait(50));
    EXPECT_FALSE(fdtest::Exists(tmp.file("none.bmp")));
    // The request is still pending. Without this, the next shown picture could serve it and write
    // none.bmp.
    player.snapshot.Clear();

    Callbacks().SetDisplayCallBack(OnStageDisplay, 0);
    for (const char *name : {"snap.bmp", "snap.jpg"}) {
        const std::string path = tmp.file(name);
        // The flag picks the format, true for a bitmap and false for a JPEG, so it has to agree
        // with the file name.
        ASSERT_TRUE(player.snapshot.Arm(path.c_str(), std::strstr(name, ".bmp") != nullptr));
        display.ReciveYUV(m_port, pic.data(), nullptr, nullptr, 352, 288, 1);
        // A zero timeout is enough because the file is written within the ReciveYUV call.
        EXPECT_TRUE(player.snapshot.Wait(0)) << name;
        const std::vector<unsigned char> file = fdtest::ReadFile(path);
        ASSERT_GT(file.size(), 100u) << name;
        if (file[0] == 'B') {
            // A 54-byte header plus 352 * 288 * 3 = 304128 bytes of 24-bit pixels. A row takes
            // 1056 bytes, a multiple of 4, so no padding is added.
            EXPECT_EQ(file.size(), 304182u);
        } else {
            EXPECT_EQ(file[0], 0xFF) << "JPEG start of image";
        }
    }
    // Served once: the next picture writes nothing more.
    const int shown = g_seen.display;
    display.ReciveYUV(m_port, pic.data(), nullptr, nullptr, 352, 288, 1);
    EXPECT_EQ(g_seen.display, shown + 1);
    EXPECT_FALSE(player.snapshot.Wait(0));

    // Arm itself refuses a path it cannot take, so the caller learns of it before any picture
    // arrives.
    EXPECT_FALSE(player.snapshot.Arm(std::string(2048, 'a').c_str(), true)) << "path too long";
    EXPECT_FALSE(player.snapshot.Arm(nullptr, true));
}
