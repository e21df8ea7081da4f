// The plug-in's exports, start, logins by address and by cloud ID, and the
// translation of device alarm states, against libLinkCore and the simulator.

#include "KqDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unistd.h>

using kqtest::CountTrace;

namespace {

// These tests look up the library's exports by name, call it before its start, log in by address
// and by cloud ID, and follow device events back into callbacks. What the plug-in returns is
// compared with the simulator's options, and what reached the device with the simulator's trace.
// Alarms collects the alarm reports: its address travels as the callback's user value, and the
// tests poll Count before they read Last. Callbacks are registered before the login, so that the
// first event already has a receiver.
struct Alarms {
    struct Report {
        int64_t login;
        int64_t type;
        std::vector<uint8_t> states;
    };
    std::mutex mutex;
    std::vector<Report> reports;

    static void Callback(int64_t login, int64_t type, const uint8_t *status, uint64_t length, uint64_t user)
    {
        auto *self = reinterpret_cast<Alarms *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The bytes are copied into the report, so it stays valid whatever happens to the status
        // buffer after the callback returns.
        self->reports.push_back({login, type, std::vector<uint8_t>(status, status + length)});
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.size();
    }
    // Needs at least one report, since back() on an empty vector is undefined; callers first wait
    // for Count to grow. It returns a copy, so the caller can read the report without the lock
    // while new ones are added.
    Report Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.back();
    }
};

class LoginAlarmTest : public kqtest::KqDeviceTest {};

} // namespace

TEST(KqsdkExports, TheLibraryInBinSdkOffersEveryFunctionByName)
{
    const std::string path = std::string(WD_BIN_DIR) + "/SDK/libKQSDK.so";
    // RTLD_NOW resolves the library's undefined functions while loading, so a missing one fails
    // here and not at a later call. RTLD_LOCAL keeps its symbols out of the lookups of other
    // libraries.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    static const char *const kNames[] = {
        "KQRv_InitSDK",          "KQRv_UnInitSDK",        "KQRv_SetMessageCallback",  "KQRv_LoginDevice",
        "KQRv_Logout",           "KQRv_SynDeviceTime",    "KQRv_IoControl",           "KQRV_InitP2PServerAddress",
        "KQRv_StartRealPlay",    "KQRv_StopRealPlay",     "KQRv_MakeKeyFrame",        "KQRv_StartTalk",
        "KQRv_SendTalkData",     "KQRv_StopTalk",         "KQRv_SendPtzCtrl",         "KQRv_QueryRecrodFile",
        "KQRv_PlaybackByTime",   "KQRv_PlaybackByRecordFile", "KQRv_PlaybackControl", "KQRv_PausePlayback",
        "KQRv_SeekPlayBack",     "KQRv_StopPlayback",     "KQRv_DownLoadByRecordFile", "KQRv_StopDownLoad",
        "KQRv_GetDevConfig",     "KQRv_SetDevConfig",     "KQRv_SearchDevice",        "KQRV_SetConfigOverNet",
    };
    for (const char *name : kNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    EXPECT_EQ(dlsym(library, "CSDKKQConnect"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN13CSDKKQConnect8InstanceEv"), nullptr) << "internals stay hidden";
    dlclose(library);
}

TEST(KqsdkExports, CallsWithoutEffectAndBeforeStart)
{
    EXPECT_FALSE(KQRv_IoControl(1, 1, nullptr, 4));
    // This call and the next differ only in the last argument: 3 is refused and 2 accepted.
    EXPECT_FALSE(KQRV_InitP2PServerAddress("127.0.0.1", 1, "", "", 3));
    EXPECT_TRUE(KQRV_InitP2PServerAddress("127.0.0.1", 1, "", "", 2));
    KQRv_SetMessageCallback(KQ_CALLBACK_VIDEO_EXCEPTION, reinterpret_cast<void *>(&Alarms::Callback), 1);
    // Without KQRv_InitSDK the adapter exists, libLinkCore refuses.
    _Out_DevInfo info{};
    EXPECT_EQ(KQRv_LoginDevice("127.0.0.1", 1, "admin", "123456", &info, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), NET_SDK_ERR_NOT_INIT);
    KQRv_UnInitSDK();
}

TEST_F(LoginAlarmTest, LoginByAddressFillsTheDeviceFacts)
{
    struct Row {
        std::vector<std::string> args;
        // Options a row leaves out show the simulator's defaults: 4 channels, 4 alarm inputs and 1
        // output. The digital count equals the channel count in the rows with "--type 1" and is 0
        // in the others, and value12 repeats the channel count in every row.
        int channels, digital, inputs, outputs, type, value12;
    };
    const Row rows[] = {
        {{"--channels", "8", "--alarm-in", "6", "--alarm-out", "2"}, 8, 0, 6, 2, KQ_DEVICE_DVR, 8},
        {{"--type", "1", "--channels", "16"}, 16, 16, 4, 1, KQ_DEVICE_NVR, 16},
        {{"--type", "2", "--channels", "1"}, 1, 0, 4, 1, KQ_DEVICE_IPC, 1},
        {{"--type", "3"}, 4, 0, 4, 1, KQ_DEVICE_HVR, 4},
        {{"--type", "5"}, 4, 0, 4, 1, KQ_DEVICE_DVR, 4},
        // The information text names the type whatever the kind.
        {{"--information", "DVR QJ-4"}, 4, 0, 4, 1, KQ_DEVICE_QJ, 4},
        {{"--type", "1", "--information", "QJ"}, 4, 4, 4, 1, KQ_DEVICE_QJ, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.args.back());
        Start(row.args);
        EXPECT_EQ(info.channels, row.channels);
        EXPECT_EQ(info.digitalChannels, row.digital);
        EXPECT_EQ(info.alarmInputs, row.inputs);
        EXPECT_EQ(info.alarmOutputs, row.outputs);
        EXPECT_EQ(info.deviceType, row.type);
        EXPECT_EQ(info.value12, row.value12);
        EXPECT_TRUE(sim.WaitForTrace("action=subscribe")) << "the alarm channel is opened";
        EXPECT_TRUE(KQRv_Logout(login));
        // Start initialises the plug-in again for the next row, so each pass closes what it
        // opened. The last pass leaves it closed too, which is why KQRv_InitSDK follows the loop.
        KQRv_UnInitSDK();
    }
    // A wrong password fails.
    ASSERT_TRUE(KQRv_InitSDK(7));
    _Out_DevInfo untouched{};
    // A marker no login here would report: if it is still 99 after the refusal, the failed login
    // did not write the channel count.
    untouched.channels = 99;
    EXPECT_EQ(KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "wrong", &untouched, 0), 0);
    EXPECT_EQ(untouched.channels, 99);
    // A name too long for the device is refused whole, never cut.
    EXPECT_EQ(KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), std::string(70, 'a').c_str(), "123456", &untouched, 0),
              0);
    EXPECT_EQ(NET_SDK_GetLastError(), NET_SDK_ERR_INVALID_ARG);
    EXPECT_EQ(KQRv_LoginDevice(std::string(80, '1').c_str(), sim.Port("dvr1"), "admin", "123456", &untouched, 0), 0);
}

TEST_F(LoginAlarmTest, UserNameTheDeviceTextCannotCarryIsRefusedBeforeSending)
{
    // libLinkCore takes the name in GBK: Chinese names travel, a Polish
    // letter does not and must never reach the device as "?" (which would
    // log in as another account).
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--user", "\xE5\xBC\xA0\xE4\xB8\x89:123456", "--user", "?ukasz:123456"}))
        << sim.LastError();
    ASSERT_TRUE(KQRv_InitSDK(7));
    _Out_DevInfo untouched{};
    untouched.channels = 99;
    // The simulator does have an account "?ukasz" with this password. A name converted with a
    // replacement character would therefore log in and return a handle, where the test expects 0.
    EXPECT_EQ(KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "\xC5\x81ukasz", "123456", &untouched, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), NET_SDK_ERR_INVALID_ARG);
    EXPECT_EQ(untouched.channels, 99);

    _Out_DevInfo chinese{};
    login = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "\xE5\xBC\xA0\xE4\xB8\x89", "123456", &chinese, 0);
    ASSERT_NE(login, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(sim.WaitForTrace("action=subscribe"));
    // Counts over both attempts: the one LOGIN line belongs to the Chinese name, so the refused
    // one left no trace on the device.
    EXPECT_EQ(CountTrace(sim, "LOGIN"), 1) << "the refused name sent nothing";
    // The trace shows the name as percent-encoded UTF-8, the same six bytes that were passed to
    // the login above.
    EXPECT_EQ(CountTrace(sim, "LOGIN", "user=%E5%BC%A0%E4%B8%89 result=100"), 1);
    EXPECT_TRUE(KQRv_Logout(login));
}

TEST_F(LoginAlarmTest, AlarmStatesReachTheCallbackAsWholeChannelBlocks)
{
    Alarms alarms;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1"})) << sim.LastError();
    KQRv_SetMessageCallback(KQ_CALLBACK_DEVICE_MESSAGE, reinterpret_cast<void *>(&Alarms::Callback),
                            reinterpret_cast<uint64_t>(&alarms));
    ASSERT_TRUE(KQRv_InitSDK(7));
    login = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
    ASSERT_NE(login, 0);
    ASSERT_TRUE(sim.WaitForTrace("action=subscribe"));

    // libLinkCore kind and value -> alarm type and the channel's byte; the
    // earlier channels of the same type stay in the block.
    struct Row {
        // Value 0 sets the channel's byte and 1 clears it: the third row clears channel 2 and
        // leaves only 5 active. Kinds 1 and 2 share the type KQ_ALARM_INPUT, so channel 31 from
        // kind 2 joins channel 0 from kind 1 in one block.
        int channel, kind, value;
        int64_t type;
        std::vector<int> active;
    };
    const Row rows[] = {
        {2, 4, 0, KQ_ALARM_MOTION, {2}},
        {5, 4, 0, KQ_ALARM_MOTION, {2, 5}},
        {2, 4, 1, KQ_ALARM_MOTION, {5}},
        {0, 1, 0, KQ_ALARM_INPUT, {0}},
        {31, 2, 0, KQ_ALARM_INPUT, {0, 31}},
        {3, 5, 0, KQ_ALARM_VIDEO_LOSS, {3}},
        {4, 6, 0, KQ_ALARM_VIDEO_BLIND, {4}},
    };
    for (const Row &row : rows) {
        // Taken before the command is sent. Taken afterwards, it could already include the new
        // report, and the wait would then never see the count grow.
        const size_t before = alarms.Count();
        ASSERT_TRUE(sim.Command("dvr1 alarm " + std::to_string(row.channel) + " " + std::to_string(row.kind) + " " +
                                std::to_string(row.value)));
        ASSERT_TRUE(WaitUntil([&] { return alarms.Count() > before; }));
        const Alarms::Report report = alarms.Last();
        EXPECT_EQ(report.login, login);
        EXPECT_EQ(report.type, row.type);
        // A block has 32 bytes, one for each channel from 0 to 31. Comparing whole vectors also
        // checks the length and that no other channel is set.
        std::vector<uint8_t> expected(32, 0);
        for (int c : row.active)
            expected[size_t(c)] = 1;
        EXPECT_EQ(report.states, expected) << "channel " << row.channel << " kind " << row.kind;
    }
    // Kind 3 and channels outside the block are dropped; a following state
    // shows the block unchanged by them.
    const size_t before = alarms.Count();
    ASSERT_TRUE(sim.Command("dvr1 alarm 1 3 0"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 40 4 0"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 6 4 0"));
    ASSERT_TRUE(WaitUntil([&] { return alarms.Count() > before; }));
    // Three commands, one report: only the alarm of channel 6 came through.
    EXPECT_EQ(alarms.Count(), before + 1);
    std::vector<uint8_t> expected(32, 0);
    // Channel 5 is still active from the third row of the table, and channel 6 was just added. A
    // byte set for channel 1 would show that kind 3 had been taken.
    expected[5] = expected[6] = 1;
    EXPECT_EQ(alarms.Last().states, expected);

    // Logout forgets the state and the device's alarms stop.
    EXPECT_TRUE(KQRv_Logout(login));
    // The callback writes into alarms, a local that is gone before TearDown closes the plug-in, so
    // the test waits until the device has seen the end of the subscription.
    ASSERT_TRUE(sim.WaitForTrace("action=unsubscribe"));
}

TEST_F(LoginAlarmTest, DisconnectsReachTheCallback)
{
    struct Disconnects {
        std::atomic<int> count{0};
        std::atomic<int64_t> login{0};
        static void Callback(int64_t login, const char *, uint64_t, uint64_t user)
        {
            auto *self = reinterpret_cast<Disconnects *>(user);
            // Stored before the count is raised: the test waits for the count and then reads the
            // login, which is set by then.
            self->login = login;
            ++self->count;
        }
    } disconnects;
    KQRv_SetMessageCallback(KQ_CALLBACK_DISCONNECT, reinterpret_cast<void *>(&Disconnects::Callback),
                            reinterpret_cast<uint64_t>(&disconnects));
    Start();
    sim.Kill();
    // Accepts more than one report, as the test is about the callback being reached and not about
    // how often.
    ASSERT_TRUE(WaitUntil([&] { return disconnects.count.load() >= 1; }));
    EXPECT_EQ(disconnects.login.load(), login);
    KQRv_Logout(login);
}

TEST_F(LoginAlarmTest, CloudIdLoginRegistersFirstThenLogsIn)
{
    // The process ID in the name keeps test runs side by side from sharing a table.
    const std::string table = std::string(::testing::TempDir()) + "/kq-glnk-" + std::to_string(::getpid());
    setenv("WD_GLNK_TABLE", table.c_str(), 1);
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--p2p-port", "0"})) << sim.LastError();
    {
        std::ofstream out(table);
        // Each line holds ID, address and port. The simulator was started with port 0, so the real
        // port can be asked for only once it runs. The block closes the stream, so the line is on
        // disk before the plug-in starts.
        out << "WDKQ00000001 127.0.0.1 " << sim.P2PPort("dvr1") << "\n";
    }
    ASSERT_TRUE(KQRv_InitSDK(7));
    EXPECT_EQ(KQRv_LoginDevice("WDKQ00000001", 0, "admin", "123456", &info, 1), 0) << "the first only registers";
    EXPECT_EQ(CountTrace(sim, "LOGIN"), 0);
    // The status stays negative until the registration is done. Without this wait the second login
    // could come too early and fail like the first.
    ASSERT_TRUE(WaitUntil([] { return NET_SDK_GetIDPreStatus("WDKQ00000001") >= 0; }));
    login = KQRv_LoginDevice("WDKQ00000001", 0, "admin", "123456", &info, 1);
    ASSERT_NE(login, 0) << NET_SDK_GetLastError();
    EXPECT_GE(CountTrace(sim, "OPEN", "p2p=1"), 1);
    EXPECT_EQ(info.channels, 4);
    // An ID the kit reports unreachable fails without a login.
    EXPECT_EQ(KQRv_LoginDevice("WDKQ-UNKNOWN", 0, "admin", "123456", &info, 1), 0);
    // As with the known ID, the first login only registers. Once the status is no longer "none
    // yet", the second login is judged by the kit's final answer and must still fail.
    ASSERT_TRUE(WaitUntil([] { return NET_SDK_GetIDPreStatus("WDKQ-UNKNOWN") != NET_SDK_ERR_P2P_NO_STATUS; }));
    EXPECT_EQ(KQRv_LoginDevice("WDKQ-UNKNOWN", 0, "admin", "123456", &info, 1), 0);
    EXPECT_TRUE(KQRv_Logout(login));
    ::unlink(table.c_str());
}
