// The close with a device plug-in that never returns from a logout and a
// play plug-in whose sound output never returns: the stop order ends within
// its waits, leaves those threads running with every plug-in and decode port
// still there, and lets go of them once they end.
#include "AppMsgDispatch.h"
#include "DecodeManager.h"
#include "DecodeSoftChannel.h"
#include "LogicBootstrap.h"
#include "SoundSink.h"
#include "ThreadsLeftBehind.h"

#include "LogicTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace logictest;

namespace {

constexpr int kShutdownNetFamily = 1;
constexpr int kShutdownPlayType = 7;

// A sound output whose start blocks until released.
struct HangingOutput {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int inside = 0;
};

HangingOutput g_hangingOutput;

class HangingSink : public playdeck::ISoundSink {
public:
    bool Start() override
    {
        std::unique_lock<std::mutex> lock(g_hangingOutput.mutex);
        ++g_hangingOutput.inside;
        g_hangingOutput.changed.wait(lock, [] { return g_hangingOutput.released; });
        --g_hangingOutput.inside;
        return true;
    }
    std::size_t Write(const char *, std::size_t bytes) override { return bytes; }
    void Stop() override { }
};

int HangingOutputsInside()
{
    std::lock_guard<std::mutex> lock(g_hangingOutput.mutex);
    return g_hangingOutput.inside;
}

bool StillMapped(const QString &path)
{
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

TEST(Shutdown, ThreadsThatHangInPluginsLeaveTheCloseWithinItsWaitAndThePluginsLoaded)
{
    LogicTree tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WD_PLAY_SOUND_PLUGIN), tree.SdkDir() + QStringLiteral("/libplaysound.so")));
    ASSERT_TRUE(tree.WriteCatalogue(CatalogueXml({{"libscripted.so", kShutdownNetFamily, kShutdownPlayType}},
                                                 {{"libplaysound.so", kShutdownPlayType}})));
    const QString netPath = QFileInfo(tree.SdkDir() + QStringLiteral("/libscripted.so")).canonicalFilePath();
    const QString playPath = QFileInfo(tree.SdkDir() + QStringLiteral("/libplaysound.so")).canonicalFilePath();
    AddDevice(1, "10.0.0.1", 8000, kShutdownNetFamily);

    CAppMsgDispatch dispatch;
    CLogicBootstrap::Steps steps;
    CDecodeChannel *port = nullptr;
    steps.createDecodeChannels = [&] {
        CDecodeManager::Instance()->CreateDecodeChannels(1);
        port = CDecodeManager::Instance()->Channel(0);
    };
    steps.createRenderer = [] {};
    steps.destroyDecodeChannels = [] { CDecodeManager::UnInstance(); };
    steps.stopWaitMs = 100;
    CLogicBootstrap bootstrap(dispatch, nullptr, steps);
    ASSERT_NE(bootstrap.Start(), nullptr);

    PluginControls net(netPath);
    PluginControls play(playPath);
    ASSERT_TRUE(net.isValid());
    ASSERT_TRUE(play.isValid());
    auto playSound = play.Get<void (*)(const playdeck::SoundSinkFactory *, long, unsigned long)>("WdTestSound_Play");
    auto soundEnded = play.Get<int (*)()>("WdTestSound_ThreadEnded");
    auto hangLogouts = net.Get<void (*)(int)>("WdTest_HangLogouts");
    auto logoutsWaiting = net.Get<int (*)()>("WdTest_LogoutsWaiting");
    auto wasLoggedOut = net.Get<int (*)(long)>("WdTest_WasLoggedOut");
    ASSERT_TRUE(playSound && soundEnded && hangLogouts && logoutsWaiting && wasLoggedOut);
    net.Get<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.1", 8000, 1, 4, 2, 1);

    // The device logs in (the login module's relogin turn); its logout will hang.
    ASSERT_TRUE(WaitUntil([] { return CDataCenter::Instance()->GetDevStatus(1) == DEV_STATUS_ONLINE; },
                          std::chrono::minutes(2)));
    long handle;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(1));
        ASSERT_TRUE(device);
        handle = static_cast<long>(device->loginHandle);
    }
    hangLogouts(1);
    // The sound thread hangs in its output's start.
    const playdeck::SoundSinkFactory hanging = [](unsigned long) {
        return std::unique_ptr<playdeck::ISoundSink>(new HangingSink);
    };
    playSound(&hanging, 100, 2);
    ASSERT_TRUE(WaitUntil([] { return HangingOutputsInside() == 1; }, std::chrono::minutes(2)));

    bootstrap.Stop();

    // The login module's thread is in the logout, the sound thread in its
    // output; both plug-ins stay loaded through the manager's unloading.
    EXPECT_EQ(logoutsWaiting(), 1);
    EXPECT_EQ(ThreadsLeftBehind::Count(), 1);
    EXPECT_EQ(soundEnded(), 0);
    EXPECT_TRUE(StillMapped(netPath));
    EXPECT_TRUE(StillMapped(playPath));
    // So do the decode ports such a thread may be in.
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Port(), 0);
    EXPECT_EQ(port->HWndSize(), 0);

    // Both let go: the threads end inside their still loaded plug-ins and the
    // hub kept for them goes.
    hangLogouts(0);
    {
        std::lock_guard<std::mutex> lock(g_hangingOutput.mutex);
        g_hangingOutput.released = true;
    }
    g_hangingOutput.changed.notify_all();
    EXPECT_TRUE(WaitUntil([] { return CLogicMdl::ReapLeftBehind() == 0; }, std::chrono::minutes(2)));
    EXPECT_EQ(ThreadsLeftBehind::Count(), 0);
    EXPECT_EQ(wasLoggedOut(handle), 1);
    EXPECT_TRUE(WaitUntil([&] { return soundEnded() == 1; }, std::chrono::minutes(2)));
}

// The end of the program after such a close: it waits for the threads left
// running, then lets go of what was kept for them, the device plug-in
// uninitialised and unloaded, so that nothing the logic started runs after.
TEST(Shutdown, TheProgramsEndWaitsForTheThreadsLeftRunningAndUnloadsThePlugins)
{
    LogicTree tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so")));
    ASSERT_TRUE(tree.WriteCatalogue(CatalogueXml({{"libscripted.so", kShutdownNetFamily, 0}}, {})));
    const QString netPath = QFileInfo(tree.SdkDir() + QStringLiteral("/libscripted.so")).canonicalFilePath();
    AddDevice(1, "10.0.0.1", 8000, kShutdownNetFamily);

    CAppMsgDispatch dispatch;
    CLogicBootstrap::Steps steps;
    steps.createDecodeChannels = [] { CDecodeManager::Instance()->CreateDecodeChannels(1); };
    steps.createRenderer = [] {};
    steps.stopWaitMs = 100;
    CLogicBootstrap bootstrap(dispatch, nullptr, steps);
    ASSERT_NE(bootstrap.Start(), nullptr);
    std::thread release;
    {
        PluginControls net(netPath);
        ASSERT_TRUE(net.isValid());
        auto hangLogouts = net.Get<void (*)(int)>("WdTest_HangLogouts");
        auto logoutsWaiting = net.Get<int (*)()>("WdTest_LogoutsWaiting");
        ASSERT_TRUE(hangLogouts && logoutsWaiting);
        net.Get<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.1", 8000, 1, 4, 2, 1);
        ASSERT_TRUE(WaitUntil([] { return CDataCenter::Instance()->GetDevStatus(1) == DEV_STATUS_ONLINE; },
                              std::chrono::minutes(2)));
        hangLogouts(1);
        bootstrap.Stop();
        ASSERT_EQ(ThreadsLeftBehind::Count(), 1);
        ASSERT_TRUE(StillMapped(netPath));
    }
    // The logout lets go while the program's end waits for it; this thread
    // holds the plug-in of its own until it is out of it.
    release = std::thread([netPath] {
        PluginControls held(netPath);
        auto hangLogouts = held.Get<void (*)(int)>("WdTest_HangLogouts");
        auto logoutsWaiting = held.Get<int (*)()>("WdTest_LogoutsWaiting");
        if (!hangLogouts || !logoutsWaiting)
            return;
        WaitUntil([&] { return logoutsWaiting() == 1; }, std::chrono::minutes(2));
        hangLogouts(0);
    });
    CLogicBootstrap::EndLeftBehind();
    release.join();
    EXPECT_EQ(ThreadsLeftBehind::Count(), 0);
    EXPECT_FALSE(StillMapped(netPath)) << "the plug-in stays loaded after the program's end";
}

} // namespace
