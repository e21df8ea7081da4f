// The decode ports over the real play plug-in (a copy of the run-time tree's
// bin/SDK): live ports fed with a framed fixture give ffmpeg's pictures in
// every window of the port; the port table, the talk ports and the
// decode-password notice.
#include "DecodeManager.h"
#include "DecodeSoftChannel.h"
#include "LogicTestSupport.h"
#include "MediaFixtures.h"
#include "NewPlayer.h"
#include "PaneLabel.h"
#include "PictureReference.h"
#include "PictureSink.h"
#include "RecordingRenderer.h"
#include "WindowTokens.h"
#include "YV12ToRGB24.h"

#include <playdeck/PlayApi.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QWidget>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

using namespace logictest;

namespace {

// The number is only a key and is never dereferenced here. The recording renderer writes it in
// decimal, so Widget(0x10) shows up as 16 in its call list.
void *Widget(uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

// A run-time tree whose bin/SDK holds the build's play plug-in and the
// libraries it needs, with a catalogue naming it as PlaySDK type 0 and, when
// asked, the scripted network plug-in as family 1 decoded by type 0.
class DecodePorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        PinStagedLibraries("libKQSDK.so");
        ASSERT_TRUE(m_tree.AddStagedAndScripted());
        ASSERT_TRUE(m_tree.WriteCatalogue(CatalogueXml({{"libscripted.so", 1, 0}}, {{"libPlayApiDeck.so", 0, 0}})));
        PinStagedLibraries();
        CSDKManager::Instance()->CreateAllSDKMoudle();
        ASSERT_NE(CSDKManager::Instance()->GetPlaySDK(0), nullptr);
        // The fixture's renderer is a member and dies with the test, so the one in use before is
        // kept for TearDown to put back.
        m_previousRenderer = CDecodeManager::Renderer();
        CDecodeManager::SetRenderer(&m_renderer);
        // Ports 0-63 are the live ones and 64-79 serve playback, 80 in all.
        ASSERT_TRUE(CDecodeManager::Instance()->CreateDecodeChannels(80));
    }
    void TearDown() override
    {
        // Ports are closed by the tests; the manager goes before the plug-ins.
        CDecodeManager::UnInstance();
        // Put back only once the manager is gone, so that no channel is left that could still hand
        // pictures to m_renderer.
        CDecodeManager::SetRenderer(m_previousRenderer);
    }

    // Feeds a framed stream in random pieces as a device sends it, no faster
    // than the port plays it: each piece once the port has read the ones
    // before. (A live port with more than a second of bytes waiting skips
    // what piled up.)
    static bool Feed(CDecodeChannel *channel, const std::vector<uint8_t> &data, unsigned seed)
    {
        // A fixed seed gives the same cuts on every run, so a failure can be repeated.
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> piece(1, 65536);
        for (size_t pos = 0; pos < data.size();) {
            // The last piece is cut to what is left: with 70000 bytes and draws of 65536 and
            // 10000, the second piece is 4464 bytes.
            const size_t n = std::min(piece(random), data.size() - pos);
            auto *p = const_cast<uint8_t *>(data.data() + pos);
            // A refused piece is offered again whole, because pos moves on only after InputData
            // has accepted it. If either wait runs out, the feed gives up and returns false.
            if (!WaitUntil([&] { return channel->GetSourceBufferRemain(0) == 0; })
                || !WaitUntil([&] { return channel->InputData(0, p, n, 0); }))
                return false;
            pos += n;
        }
        return true;
    }

    LogicTree m_tree;
    RecordingRenderer m_renderer;
    IWndRenderer *m_previousRenderer = nullptr;
};

} // namespace

TEST_F(DecodePorts, ALivePortShowsFfmpegsPicturesInEveryWindow)
{
    std::vector<uint8_t> stream = wdtest::ReadFixture("v704_alaw_B.frm");
    const std::vector<std::string> md5 = wdtest::ReadFrameMd5("v704.framemd5");
    ASSERT_EQ(md5.size(), 100u);
    ASSERT_FALSE(stream.empty());

    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(7);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->Open(0, PluginFamily::Own, true));
    EXPECT_TRUE(channel->Open(0, PluginFamily::Own, true)) << "an open port is not opened again";
    // The third call repeats the first window, so the port must still count two.
    channel->AddHWnd(Widget(0x10), nullptr);
    channel->AddHWnd(Widget(0x20), nullptr);
    channel->AddHWnd(Widget(0x10), nullptr);
    EXPECT_EQ(channel->HWndSize(), 2);
    ASSERT_TRUE(channel->StartPreview(nullptr));
    // The outcome is kept in a flag and asserted only after the port is stopped and closed. A
    // fatal assertion here would leave the test with the port open, and TearDown relies on the
    // tests to close their ports.
    const bool fed = Feed(channel, stream, 11);
    const bool shown = fed && WaitUntil([&] {
        return m_renderer.PictureCount(Widget(0x10)) >= 100 && m_renderer.PictureCount(Widget(0x20)) >= 100;
    }, std::chrono::minutes(3));
    EXPECT_TRUE(channel->StopPreview(0, false));
    // No window was removed by hand: stopping the preview also empties the port's window list.
    EXPECT_EQ(channel->HWndSize(), 0);
    EXPECT_TRUE(channel->Close(0));
    EXPECT_FALSE(channel->IsOpened());
    EXPECT_TRUE(channel->Close(0)) << "closing a closed port is true at once";
    ASSERT_TRUE(fed);
    ASSERT_TRUE(shown);
    // The lists are compared whole, so a missing, extra, repeated or reordered picture fails in
    // either window.
    EXPECT_EQ(m_renderer.Pictures(Widget(0x10)), md5);
    EXPECT_EQ(m_renderer.Pictures(Widget(0x20)), md5);

    // Each window was added and started once, then stopped and removed.
    std::map<std::string, int> calls;
    // The calls are tallied by their text. A window added twice would give 2 for "add:16", and a
    // call that never came reads as 0 because the map creates the missing entry.
    for (const std::string &call : m_renderer.Calls())
        ++calls[call];
    for (const char *window : {"16", "32"})
        for (const char *what : {"add:", "stop:", "remove:"})
            EXPECT_EQ(calls[std::string(what) + window], 1) << what << window;
}

TEST_F(DecodePorts, APaneShowsTheConversionOfFfmpegsPictures)
{
    const std::vector<std::string> expected = ConvertedFfmpegPictures("v704.h264", 704, 576);
    ASSERT_EQ(expected.size(), 100u);
    // This test draws into a real widget, so the product's renderer replaces the recording one;
    // TearDown undoes this as well.
    CDecodeManager::SetRenderer(NewPlayer::Instance());
    PaneLabel pane;
    pane.awaited = QSize(704, 576);
    // As large as the pictures: the pane gets them whole.
    pane.resize(pane.awaited);
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(0);
    ASSERT_TRUE(channel->Open(0, PluginFamily::Own, true));
    // The port gets the handle of a registered token, not the widget's own address.
    channel->AddHWnd(WindowTokens::Register(&pane).Handle(), nullptr);
    ASSERT_TRUE(channel->StartPreview(nullptr));
    const bool fed = Feed(channel, wdtest::ReadFixture("v704_alaw_B.frm"), 5);
    // The last picture always arrives: nothing newer replaces it.
    const bool shown = fed && WaitUntil([&] {
        // The pane lives on this thread, so its pictures arrive only while the wait itself runs
        // the event loop.
        QCoreApplication::processEvents();
        return !pane.md5s.empty() && pane.md5s.back() == expected.back();
    }, std::chrono::minutes(3));
    EXPECT_TRUE(channel->StopPreview(0, false));
    EXPECT_TRUE(channel->Close(0));
    // The close may leave events queued for this thread. Plain event processing outside a running
    // loop does not deliver deferred deletions, so they are sent explicitly before the windows are
    // counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NewPlayer::Instance()->WindowCount(), 0);
    ASSERT_TRUE(fed);
    ASSERT_TRUE(shown) << pane.md5s.size() << " pictures";
    // Each picture is ffmpeg's, converted, in stream order. A GUI thread
    // that falls behind is handed only the newest picture, so a loaded
    // machine may skip some; a quiet one gets every one.
    size_t at = 0;
    for (const std::string &md5 : pane.md5s) {
        // The search only moves forward. If the pane got pictures 0 and 2, the first match leaves
        // at on 1, the second skips picture 1 and leaves at on 3. A picture that does not occur
        // from there on runs at to 100 and fails.
        while (at < expected.size() && expected[at] != md5)
            ++at;
        ASSERT_LT(at, expected.size()) << "a picture that is not one of ffmpeg's, or out of order";
        ++at;
    }
}

TEST_F(DecodePorts, APortOutsideTheTableHasNoChannel)
{
    CDecodeManager *manager = CDecodeManager::Instance();
    // 80 is the upper limit. A refused count leaves the table from SetUp as it was, which the
    // unchanged channel count shows.
    EXPECT_FALSE(manager->CreateDecodeChannels(81));
    EXPECT_FALSE(manager->CreateDecodeChannels(-1));
    EXPECT_EQ(manager->ChannelCount(), 80);
    CDecodeChannel *first = manager->Channel(0);
    EXPECT_TRUE(manager->CreateDecodeChannels(80));
    EXPECT_EQ(manager->Channel(0), first) << "a channel is made once";
    // Valid ports run from 0 to 79, so -1 and 80 are the nearest misses. The talk ports lie
    // outside the table too and have no channel.
    for (int port : {-1, 80, PLAYAPI_SDK_TALK_PORT, PLAYAPI_TALK_PORT, INT32_MIN, INT32_MAX})
        EXPECT_EQ(manager->Channel(port), nullptr) << port;
    EXPECT_EQ(manager->Channel(66)->Port(), 66) << "playback window 2";

    // A smaller count lowers the bound that Channel checks: with 10, port 9 is the last one.
    ASSERT_TRUE(manager->CreateDecodeChannels(10));
    EXPECT_EQ(manager->Channel(10), nullptr) << "beyond the count";
    EXPECT_NE(manager->Channel(9), nullptr);
}

TEST_F(DecodePorts, LivePortsAreHandedOutLowestFirst)
{
    CDecodeManager *manager = CDecodeManager::Instance();
    // SetDecPort with false marks a port as taken and with true frees it. Each round takes the
    // port just handed out, so the next search must give the next higher number until all 64 are
    // gone.
    int port = -1;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(manager->GetFreeDecPort(port), 0);
        ASSERT_EQ(port, i);
        EXPECT_EQ(manager->SetDecPort(port, false), 0);
    }
    // An odd value shows that a failed search leaves the caller's variable untouched.
    port = 1234;
    EXPECT_EQ(manager->GetFreeDecPort(port), -1);
    EXPECT_EQ(port, 1234);
    // 64 and 79 are ports of the channel table but not live ones, so they are refused like -1 and
    // 100.
    for (int bad : {-1, 64, 79, 100})
        EXPECT_EQ(manager->SetDecPort(bad, true), -1) << bad;
    EXPECT_EQ(manager->GetFreeDecPort(port), -1) << "a port outside 0-63 frees nothing";
    EXPECT_EQ(manager->SetDecPort(5, true), 0);
    EXPECT_EQ(manager->GetFreeDecPort(port), 0);
    EXPECT_EQ(port, 5);
}

TEST_F(DecodePorts, RecordedFilesNameTheirFamily)
{
    // The family is the number before the first underscore of the file name, with folders ignored:
    // "/a_b/12_x.h264" gives 12 and "03_" gives 3. A name that is all digits counts as well, so
    // "/rec/7" gives 7. An empty or non-numeric start, an empty path and a null path all give 0.
    const struct {
        const char *path;
        int family;
    } cases[] = {
        {"/rec/03_Camera_1_20140101_120000.h264", 3},
        {"03_Camera_1_20140101_120000.h264", 3},
        {"/a_b/12_x.h264", 12},
        {"/rec/Camera.h264", 0},
        {"/rec/ab_1.h264", 0},
        {"/rec/_1.h264", 0},
        {"/rec/7", 7},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToInt(CDecodeSoftChannel::FamilyOfFile(c.path)), c.family) << (c.path ? c.path : "null");
}

TEST_F(DecodePorts, OpenFileRefusesAPathItWouldCut)
{
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(64);
    // Five characters of "/tmp/" and 251 letters make 256, one more than is accepted. After
    // pop_back the path has 255 and the open fails only because the file does not exist.
    std::string path = "/tmp/" + std::string(251, 'a');
    ASSERT_EQ(path.size(), 256u);
    EXPECT_FALSE(channel->OpenFile(0, 0, path.data()));
    EXPECT_FALSE(channel->IsOpened());
    path.pop_back();
    EXPECT_FALSE(channel->OpenFile(0, 0, path.data())) << "no such file";
    EXPECT_FALSE(channel->OpenFile(0, 0, nullptr));
}

TEST_F(DecodePorts, PicturesShorterThanTheirSizeNeverReachAWindow)
{
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(3);
    channel->AddHWnd(Widget(0x30), nullptr);
    // A 16 by 8 picture in YV12 takes 16 * 8 * 3 / 2 = 192 bytes.
    std::vector<char> picture(16 * 8 * 3 / 2, 16);
    // The callback finds its channel through this last argument, so the pointer travels as a long.
    const long user = reinterpret_cast<long>(channel);
    // In turn: one byte short, no width, a negative height, a size of 15,000,000,000 bytes that
    // does not fit in 32 bits, and a negative length.
    const struct {
        long size, width, height;
    } cases[] = {{191, 16, 8}, {192, 0, 8}, {192, 16, -8}, {192, 100000, 100000}, {-1, 16, 8}};
    for (const auto &c : cases)
        DisPlayCallback(3, picture.data(), c.size, c.width, c.height, 0, 0, user);
    DisPlayCallback(3, nullptr, 192, 16, 8, 0, 0, user);
    // Without a user value there is no channel to deliver to, so a good picture is dropped too.
    DisPlayCallback(3, picture.data(), 192, 16, 8, 0, 0, 0);
    EXPECT_EQ(m_renderer.PictureCount(Widget(0x30)), 0u);
    // The same picture with good arguments arrives, which proves that the window was able to
    // receive all along and the zero above means something.
    DisPlayCallback(3, picture.data(), 192, 16, 8, 0, 0, user);
    EXPECT_EQ(m_renderer.PictureCount(Widget(0x30)), 1u);
    EXPECT_EQ(channel->RemoveHWnd(Widget(0x30), nullptr), 0);
    // Removing a window that is already gone is no error.
    EXPECT_EQ(channel->RemoveHWnd(Widget(0x30), nullptr), 0);
}

TEST_F(DecodePorts, TalkPortsPlaySoundOnTheMappedPlugin)
{
    CDecodeManager *manager = CDecodeManager::Instance();
    // The family selects the play plug-in. Without a mapping both the open and the close fail, and
    // the failed open does not keep the port from being opened for another family.
    EXPECT_FALSE(manager->OpenTalkPort(PLAYAPI_TALK_PORT, PluginFamily::OtherMaker5))
        << "a family the catalogue does not name";
    ASSERT_TRUE(manager->OpenTalkPort(PLAYAPI_TALK_PORT, PluginFamily::Onvif));
    EXPECT_TRUE(manager->CloseTalkPort(PLAYAPI_TALK_PORT, PluginFamily::Onvif));
    EXPECT_FALSE(manager->CloseTalkPort(PLAYAPI_TALK_PORT, PluginFamily::OtherMaker5));
}

TEST_F(DecodePorts, ThePasswordNoticeComesOnceInElevenSeconds)
{
    CDecodeManager *manager = CDecodeManager::Instance();
    // The manager reads this variable through the clock, so the steps below move time without
    // sleeping.
    int64_t now = 1000;
    manager->SetClock([&] { return now; });
    CGlobalAppData *app = CGlobalAppData::Instance();
    Inner_Msg drained;
    // Messages left in the shared queue would be mistaken for notices, so it is emptied first.
    while (app->PopFronInnerMsg(drained) == 0) {
    }
    // Port 70 reports code 5 at 1000 and is silent at 1003, but the new code 6 is told at once. At
    // 1013, ten seconds later, code 6 is still held back; at 1014 the eleven seconds are over.
    // Port 12 has its own count, and ports 80 and -1 lie outside the table.
    const struct {
        int64_t advance;
        long port, code;
        bool notice;
    } steps[] = {
        {0, 70, 5, true}, {3, 70, 5, false}, {0, 70, 6, true}, {10, 70, 6, false},
        {1, 70, 6, true}, {0, 12, 6, true},  {0, 80, 6, false}, {0, -1, 6, false},
    };
    for (const auto &s : steps) {
        now += s.advance;
        CDecodeManager::NeedPasswordCallback(s.port, s.code, manager);
        Inner_Msg msg;
        const bool pushed = app->PopFronInnerMsg(msg) == 0;
        EXPECT_EQ(pushed, s.notice) << s.port << "/" << s.code << " at " << now;
        if (pushed) {
            EXPECT_EQ(msg.type, MSG_NEED_DECODE_PASSWORD);
            EXPECT_EQ(msg.kind, LOGIC_MSG_NOTIFY);
            EXPECT_EQ(msg.channel, s.port);
            EXPECT_EQ(msg.devId, s.code);
        }
    }
    // Without the manager as user value the callback pushes nothing.
    CDecodeManager::NeedPasswordCallback(70, 9, nullptr);
    EXPECT_NE(app->PopFronInnerMsg(drained), 0);
}

