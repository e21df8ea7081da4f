// The close with a device plug-in that never returns from a logout and a
// play plug-in whose sound output never returns: the stop order ends within
// its waits, leaves those threads running with every plug-in and decode port
// still there, and lets go of them once they end.
#include "AppMsgDispatch.h"
#include "DecodeManager.h"
#include "DecodeSoftChannel.h"
#include "LogicBootstrap.h"
#include "LoginDeviceMdl.h"
#include "SoundSink.h"
#include "ThreadsLeftBehind.h"

#include "LogicTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace logictest;

namespace {

constexpr int kShutdownNetFamily = 1;
constexpr int kShutdownPlayType = 7;
// The kinds of call the scripted plug-in hangs (WdTest_HangCalls).
constexpr int kHangLogout = 1;
constexpr int kHangRefusal = 2;
constexpr int kHangUnregistration = 4;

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

// The login handle of a device once it is online and its login has ended
// (its status is set before the login returns); 0 when it does not come.
long LoginEnded(CLogicMdl &hub, int64_t devId)
{
    if (!WaitUntil([devId] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; },
                   std::chrono::minutes(2)))
        return 0;
    auto *login = dynamic_cast<CLoginDeviceMdl *>(hub.Module(MODULE_LOGIN_DEVICE));
    if (!login)
        return 0;
    login->ReloginQueue(); // returns once no login attempt is under way
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    return device ? static_cast<long>(device->loginHandle) : 0;
}

TEST(Shutdown, ThreadsThatHangInPluginsLeaveTheCloseWithinItsWaitAndThePluginsLoaded)
{
    {
        // A run before this one (a repeat) released its output.
        std::lock_guard<std::mutex> lock(g_hangingOutput.mutex);
        g_hangingOutput.released = false;
    }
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
    CLogicMdl *hub = bootstrap.Start();
    ASSERT_NE(hub, nullptr);

    PluginControls net(netPath);
    PluginControls play(playPath);
    ASSERT_TRUE(net.isValid());
    ASSERT_TRUE(play.isValid());
    auto playSound = play.Get<void (*)(const playdeck::SoundSinkFactory *, long, unsigned long)>("WdTestSound_Play");
    auto soundEnded = play.Get<int (*)()>("WdTestSound_ThreadEnded");
    auto hangCalls = net.Get<void (*)(int)>("WdTest_HangCalls");
    auto callsHanging = net.Get<int (*)()>("WdTest_CallsHanging");
    auto wasLoggedOut = net.Get<int (*)(long)>("WdTest_WasLoggedOut");
    ASSERT_TRUE(playSound && soundEnded && hangCalls && callsHanging && wasLoggedOut);
    net.Get<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.1", 8000, 1, 4, 2, 1);

    // The device logs in (the login module's relogin turn); its logout will hang.
    const long handle = LoginEnded(*hub, 1);
    ASSERT_NE(handle, 0);
    hangCalls(kHangLogout);
    // The sound thread hangs in its output's start.
    const playdeck::SoundSinkFactory hanging = [](unsigned long) {
        return std::unique_ptr<playdeck::ISoundSink>(new HangingSink);
    };
    playSound(&hanging, 100, 2);
    ASSERT_TRUE(WaitUntil([] { return HangingOutputsInside() == 1; }, std::chrono::minutes(2)));

    bootstrap.Stop();

    // The login module's thread is in the logout, the sound thread in its
    // output; both plug-ins stay loaded through the manager's unloading.
    EXPECT_EQ(callsHanging(), 1);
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
    hangCalls(0);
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
// Whichever plug-in call of the close hangs, the close returns and leaves it
// running: the logout of a device online as the login module's thread ends,
// the logout of a login still reading its device that the close makes to end
// that read, the refusal of new logins, the callbacks' unregistration.
TEST(Shutdown, TheProgramsEndWaitsForTheThreadsLeftRunningAndUnloadsThePlugins)
{
    const struct
    {
        const char *name;
        bool underWay; // the login still reads the device at the close
        int hang;
    } rows[] = {
        {"the logout of a device online", false, kHangLogout},
        {"the logout of a login under way", true, kHangLogout},
        {"the refusal of new logins", false, kHangRefusal},
        {"the callbacks' unregistration", false, kHangUnregistration},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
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
        CLogicMdl *hub = bootstrap.Start();
        ASSERT_NE(hub, nullptr);
        long handle = 0;
        {
            PluginControls net(netPath);
            ASSERT_TRUE(net.isValid());
            auto hangCalls = net.Get<void (*)(int)>("WdTest_HangCalls");
            auto holdNamesReads = net.Get<void (*)(int)>("WdTest_HoldNamesReads");
            auto heldNamesRead = net.Get<long (*)()>("WdTest_HeldNamesRead");
            ASSERT_TRUE(hangCalls && holdNamesReads && heldNamesRead);
            holdNamesReads(row.underWay ? 1 : 0);
            net.Get<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.1", 8000, 1, 4, 2, 1);
            if (row.underWay) {
                ASSERT_TRUE(WaitUntil([&] { return heldNamesRead() != 0; }, std::chrono::minutes(2)));
                handle = heldNamesRead();
            } else {
                handle = LoginEnded(*hub, 1);
                ASSERT_NE(handle, 0);
            }
            hangCalls(row.hang);
            bootstrap.Stop();
            // The close has returned; the hub stays for the call, which
            // cannot end, and so does the plug-in.
            EXPECT_EQ(CLogicMdl::ReapLeftBehind(), 1);
            EXPECT_GE(ThreadsLeftBehind::Count(), 1);
            ASSERT_TRUE(StillMapped(netPath));
        }
        // The call lets go while the program's end waits for it; this thread
        // holds the plug-in of its own until it is out of it.
        bool loggedOut = false;
        std::thread release([&] {
            PluginControls held(netPath);
            auto hangCalls = held.Get<void (*)(int)>("WdTest_HangCalls");
            auto callsHanging = held.Get<int (*)()>("WdTest_CallsHanging");
            auto wasLoggedOut = held.Get<int (*)(long)>("WdTest_WasLoggedOut");
            if (!hangCalls || !callsHanging || !wasLoggedOut)
                return;
            WaitUntil([&] { return callsHanging() >= 1; }, std::chrono::minutes(2));
            hangCalls(0);
            loggedOut = WaitUntil([&] { return wasLoggedOut(handle) == 1; }, std::chrono::minutes(2));
        });
        CLogicBootstrap::EndLeftBehind();
        release.join();
        EXPECT_TRUE(loggedOut);
        EXPECT_EQ(ThreadsLeftBehind::Count(), 0);
        EXPECT_FALSE(StillMapped(netPath)) << "the plug-in stays loaded after the program's end";
    }
}

} // namespace
