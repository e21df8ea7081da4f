// Voice talk, alarms, snapshots, firmware upgrade, serial ports, key frames
// and the alarm-centre listener through the public API against the device
// simulator.

#include "LiveApiSupport.h"
#include "TestThreads.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace livetest;
using namespace std::chrono_literals;

namespace {

// Each test starts a simulated device, calls the public API with the fixture's login handle, and
// checks results from two sides: what the callbacks collected and what the simulator traced. The
// collectors are local structs passed as the `user` number and cast back inside the callback, with
// a mutex because the callbacks run on other threads. Tests therefore wait for a count or a trace
// line before they look. Sent data is compared by hash, which this function prints as 16 digits
// the way the trace does. The alarm-centre test needs no device and connects to the listener
// itself.
std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A file that cannot be opened gives an empty string, not an error, so callers that need the
// content check for that.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process id keeps test processes that run at the same time from using the same file.
std::string TempPath(const std::string &name)
{
    return std::string(::testing::TempDir()) + "/" + name + "-" + std::to_string(::getpid());
}

// Reports the calling thread, so it has to be called inside the callback to tell where that runs.
std::string ThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// The words of each alarm state the message callback got, and its thread.
struct Alarms {
    std::mutex mutex;
    std::vector<std::vector<uint32_t>> states;
    std::vector<std::string> threads;
    std::vector<long> handles;

    // Adds to all three lists under one lock, so the same index in each belongs to the same alarm.
    static bool Callback(long handle, char *data, unsigned long length, long user)
    {
        auto *self = reinterpret_cast<Alarms *>(user);
        // Whole words only: 44 bytes give 11 words, and a remainder below 4 bytes would be
        // dropped. The copy avoids reading words from a pointer that may not be aligned.
        std::vector<uint32_t> words(length / 4);
        std::memcpy(words.data(), data, words.size() * 4);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->states.push_back(words);
        self->threads.push_back(ThreadName());
        self->handles.push_back(handle);
        return true;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states.size();
    }
};

class DeviceControlTest : public DeviceFixture {};

} // namespace

TEST_F(DeviceControlTest, TalkClaimsItsConnectionSendsFramedAudioAndHearsTheDevice)
{
    Start({});
    struct Heard {
        std::mutex mutex;
        std::string bytes;
        bool wrongDirection = false;
        // May run while the test thread looks at the bytes, hence the lock. The direction flag
        // stays set once a single block has come with anything but 1.
        static void Callback(long, char *data, long length, char direction, long user)
        {
            auto *self = reinterpret_cast<Heard *>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->bytes.append(data, static_cast<size_t>(length));
            self->wrongDirection |= direction != 1;
        }
        size_t Size()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return bytes.size();
        }
    } heard;
    NET_SDK_AudioInFormatConfig format{{64, 16000, 16, 22}};
    ASSERT_EQ(NET_SDK_SetTalkMode(login, &format), 1);
    const long talk = NET_SDK_StartVoiceCom_MR(login, Heard::Callback, reinterpret_cast<long>(&heard));
    ASSERT_NE(talk, 0) << NET_SDK_GetLastError();
    // The refusal shows only in the returned 0, as the last error stays 0 too.
    EXPECT_EQ(NET_SDK_StartVoiceCom_MR(login, Heard::Callback, 0), 0) << "one talk per device";
    EXPECT_EQ(NET_SDK_GetLastError(), 0);

    // The claim of the talk connection precedes the talk request, each with the format.
    std::vector<std::string> order;
    // Builds one "action/conn/format" string for each TALK line, in trace order, so that both the
    // sequence and the fields can be checked.
    for (const std::string &line : sim.TraceLines())
        if (line.rfind("TALK ", 0) == 0)
            order.push_back(DevSimProcess::TraceField(line, "action") + "/" + DevSimProcess::TraceField(line, "conn") +
                            "/" + DevSimProcess::TraceField(line, "format"));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].substr(0, 6), "claim/");
    EXPECT_NE(order[0].find("/0,16,16,22"), std::string::npos) << order[0];
    EXPECT_EQ(order[1].substr(0, 6), "start/");
    EXPECT_NE(order[1].find("/64,16000,16,22"), std::string::npos) << order[1];
    // Both "claim/" and "start/" have 6 characters, so the connection field begins at index 6 in
    // each.
    EXPECT_NE(order[0].substr(6, 2), order[1].substr(6, 2)) << "talk audio needs a connection of its own";

    // Audio goes out one frame per block, exactly as given; the device's comes back.
    const std::vector<uint8_t> audio = wdtest::ReadFixture("a.alaw");
    ASSERT_GE(audio.size(), 3200u);
    std::string sent;
    // Ten blocks of 320 bytes, which is why ten TALKDATA lines are awaited below.
    for (size_t at = 0; at < 3200; at += 320) {
        ASSERT_EQ(NET_SDK_VoiceComSendData(talk, reinterpret_cast<const char *>(audio.data() + at), 320), 1);
        sent.append(reinterpret_cast<const char *>(audio.data() + at), 320);
    }
    ASSERT_TRUE(sim.WaitForTrace("TALKDATA", 10, 30000));
    // Moves on by 320 for each traced frame, so a lost, repeated or reordered block gives a hash
    // that does not match.
    size_t at = 0;
    for (const std::string &line : sim.TraceLines()) {
        if (line.rfind("TALKDATA ", 0) != 0)
            continue;
        EXPECT_EQ(DevSimProcess::TraceField(line, "len"), "320");
        EXPECT_EQ(DevSimProcess::TraceField(line, "req"), "0");
        EXPECT_EQ(DevSimProcess::TraceField(line, "ch"), "0");
        EXPECT_EQ(DevSimProcess::TraceField(line, "fnv"), Hex(Fnv(kFnvStart, audio.data() + at, 320)));
        at += 320;
    }
    // The simulator sends the audio back, so what is heard must in the end equal what was sent. It
    // comes in on another thread and has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return heard.Size() >= sent.size(); }));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        EXPECT_EQ(heard.bytes, sent);
        EXPECT_FALSE(heard.wrongDirection);
    }

    EXPECT_EQ(NET_SDK_VoiceComSendData(talk, "x", 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(NET_SDK_StopVoiceCom(talk), 1);
    ASSERT_TRUE(sim.WaitForTrace("action=stop", 1, 30000));
    // The stop request carries this format, not the one set for the talk.
    EXPECT_EQ(LastField(sim, "TALK", "format", "action=stop"), "128,8000,8,11");
    // Noted after the stop, to show below that nothing more is delivered to the callback.
    const size_t heardAtStop = heard.Size();
    // Stopping twice gives -1, while sending on the stopped talk gives -10003.
    EXPECT_EQ(NET_SDK_StopVoiceCom(talk), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -1);
    EXPECT_EQ(NET_SDK_VoiceComSendData(talk, "x", 1), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    EXPECT_EQ(heard.Size(), heardAtStop);

    // A new talk claims the connection again.
    const long second = NET_SDK_StartVoiceCom_MR(login, Heard::Callback, reinterpret_cast<long>(&heard));
    EXPECT_NE(second, 0) << NET_SDK_GetLastError();
    // One claim for each talk: the first was not kept for reuse after the stop.
    EXPECT_EQ(CountLines(sim, "TALK", "action=claim"), 2);
}

TEST_F(DeviceControlTest, AlarmStatesReachTheMessageCallbackOnTheRoutineThread)
{
    // The control option is what lets the test raise alarms itself through Command, at moments it
    // chooses.
    Start({}, {"--control", "stdin"});
    Alarms alarms;
    ASSERT_EQ(NET_SDK_SetDVRMessCallBack(Alarms::Callback, reinterpret_cast<unsigned long>(&alarms)), 1);
    EXPECT_EQ(NET_SDK_CloseAlarmChan(login), 0) << "not subscribed yet";
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    ASSERT_EQ(NET_SDK_SetupAlarmChan(login), 1);
    // The second call succeeds as well but must not subscribe again, which the count of GUARD
    // lines checks.
    ASSERT_EQ(NET_SDK_SetupAlarmChan(login), 1);
    ASSERT_TRUE(sim.WaitForTrace("GUARD", 1, 30000));
    EXPECT_EQ(CountLines(sim, "GUARD", "action=subscribe word1=1500"), 1) << "subscribed once";

    ASSERT_TRUE(sim.Command("dvr1 alarm 2 4 1"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 3 5 0"));
    ASSERT_TRUE(WaitUntil([&] { return alarms.Count() >= 2; }));
    {
        std::lock_guard<std::mutex> lock(alarms.mutex);
        ASSERT_EQ(alarms.states.size(), 2u);
        EXPECT_EQ(alarms.states[0].size(), 11u);
        // The first three words are the numbers given to the alarm command, in the same order.
        EXPECT_EQ(std::vector<uint32_t>(alarms.states[0].begin(), alarms.states[0].begin() + 3),
                  (std::vector<uint32_t>{2, 4, 1}));
        EXPECT_EQ(std::vector<uint32_t>(alarms.states[1].begin(), alarms.states[1].begin() + 3),
                  (std::vector<uint32_t>{3, 5, 0}));
        EXPECT_EQ(alarms.threads[0], "lc-routine");
        EXPECT_EQ(alarms.threads[1], "lc-routine");
        EXPECT_EQ(alarms.handles[0], login);
    }

    // Logout unsubscribes; a later alarm reaches no one.
    EXPECT_EQ(NET_SDK_Logout(login), 1);
    ASSERT_TRUE(sim.WaitForTrace("action=unsubscribe word1=1502", 1, 30000));
    ASSERT_TRUE(sim.Command("dvr1 alarm 2 4 0"));
    // Waits until the simulator has taken the third command. Without this the count of two alarms
    // could hold merely because the command had not been handled yet.
    ASSERT_TRUE(sim.WaitForTrace("COMMAND", 3, 30000));
    EXPECT_EQ(CountLines(sim, "ALARM"), 2);
    EXPECT_EQ(alarms.Count(), 2u);
}

TEST_F(DeviceControlTest, ScheduledAlarmsToggle)
{
    Start({"--alarm-every", "50"});
    Alarms alarms;
    ASSERT_EQ(NET_SDK_SetDVRMessCallBack(Alarms::Callback, reinterpret_cast<unsigned long>(&alarms)), 1);
    ASSERT_EQ(NET_SDK_SetupAlarmChan(login), 1);
    // Three states are enough to see two changes.
    ASSERT_TRUE(WaitUntil([&] { return alarms.Count() >= 3; }));
    EXPECT_EQ(NET_SDK_CloseAlarmChan(login), 1);
    std::lock_guard<std::mutex> lock(alarms.mutex);
    // Starts at 1 because each state is compared with the one before it, and stops at 3 because
    // more are not guaranteed.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(alarms.states[i][1], 4u) << "motion";
        EXPECT_NE(alarms.states[i][2], alarms.states[i - 1][2]) << "on and off in turn";
    }
}

TEST_F(DeviceControlTest, SnapshotsIntoBuffersAndFiles)
{
    const std::string jpeg = ReadFile(wdtest::FixturePath("snap.jpg"));
    const std::string bmp = ReadFile(wdtest::FixturePath("snap.bmp"));
    ASSERT_FALSE(jpeg.empty());
    // The size makes sure that a picture in many pieces is put together; 20 x 32768 is 655360
    // bytes.
    ASSERT_GT(bmp.size(), 20u * 32768) << "a BMP of many packets";
    Start({"--jpeg", wdtest::FixturePath("snap.jpg"), "--bmp", wdtest::FixturePath("snap.bmp")});

    std::vector<char> buffer(4u << 20);
    int length = -1;
    // Channel 0 gives the JPEG and channel -1, below, the BMP.
    ASSERT_EQ(NET_SDK_CatchPicInBuffer(login, 0, buffer.data(), int(buffer.size()), &length), 1)
        << NET_SDK_GetLastError();
    EXPECT_EQ(std::string(buffer.data(), size_t(length)), jpeg);
    ASSERT_EQ(NET_SDK_CatchPicInBuffer(login, -1, buffer.data(), int(buffer.size()), &length), 1)
        << NET_SDK_GetLastError();
    EXPECT_EQ(std::string(buffer.data(), size_t(length)), bmp);
    // Whole blocks of 32768 plus 2: a picture of 700000 bytes would give 21 + 2 = 23.
    EXPECT_EQ(LastField(sim, "SNAP", "packets", "ch=-1"), std::to_string(bmp.size() / 32768 + 2));

    // A buffer too small for the picture: refused, length untouched.
    length = 77;
    // One byte less than the picture needs. Channel -2 gets as far as the size check, while -3
    // below is refused as a channel.
    EXPECT_EQ(NET_SDK_CatchPicInBuffer(login, -2, buffer.data(), int(bmp.size()) - 1, &length), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11503);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(NET_SDK_CatchPicInBuffer(login, -3, buffer.data(), int(buffer.size()), &length), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);

    // Into files: the extension is added unless the name ends with it.
    struct Case {
        int channel;
        std::string name;
        std::string written;
        // Refers to the strings read at the top of the test, which outlive the table.
        const std::string &picture;
    } cases[] = {
        {0, TempPath("plain"), TempPath("plain") + ".jpg", jpeg},
        {1, TempPath("other") + ".jpeg", TempPath("other") + ".jpeg.jpg", jpeg},
        {-1, TempPath("given") + ".bmp", TempPath("given") + ".bmp", bmp},
    };
    // The target is removed before each call, so a file left by an earlier run cannot pass for the
    // new one.
    for (const Case &c : cases) {
        ::unlink(c.written.c_str());
        ASSERT_EQ(NET_SDK_CatchPic(login, c.channel, c.name.c_str()), 1) << c.name << " " << NET_SDK_GetLastError();
        EXPECT_EQ(ReadFile(c.written), c.picture) << c.written;
        ::unlink(c.written.c_str());
    }
    const std::string unwritable = TempPath("no-such-folder") + "/pic";
    // The folder does not exist, so the picture cannot be written.
    EXPECT_EQ(NET_SDK_CatchPic(login, 0, unwritable.c_str()), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10008);
}

TEST_F(DeviceControlTest, AnEmptyJpegAnswerIsNoPicture)
{
    // Started without picture files, so the JPEG answer is empty and the BMP is generated.
    Start({});
    std::vector<char> buffer(1u << 20);
    int length = 0;
    EXPECT_EQ(NET_SDK_CatchPicInBuffer(login, 0, buffer.data(), int(buffer.size()), &length), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11000);
    // The generated BMP still comes.
    EXPECT_EQ(NET_SDK_CatchPicInBuffer(login, -1, buffer.data(), int(buffer.size()), &length), 1);
    // "BM" are the first two bytes of every BMP file.
    EXPECT_EQ(std::string(buffer.data(), 2), "BM");
}

TEST_F(DeviceControlTest, UpgradeSendsThePiecesWithProgress)
{
    Start({});
    const std::string path = TempPath("firmware.bin");
    std::string firmware(70000, '\0');
    // i * 7 alone repeats every 256 bytes, and 32768 is a multiple of that, so the first two
    // pieces would be the same. With i / 251 added, piece 0 starts with 0 and piece 1 with 130,
    // and swapped pieces change the hash.
    for (size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 7 + i / 251);
    {
        // The inner scope closes the file, so all 70000 bytes are written before the upgrade opens
        // it.
        std::ofstream out(path, std::ios::binary);
        out << firmware;
    }
    struct Progress {
        std::mutex mutex;
        std::vector<std::pair<int, int>> reports;
        static void Callback(long, long, int a, int b, long user)
        {
            auto *self = reinterpret_cast<Progress *>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->reports.emplace_back(a, b);
        }
        // The pair 0, -1 is the last report of a successful upgrade, so the list is complete once
        // it is there.
        bool Finished()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return !reports.empty() && reports.back() == std::make_pair(0, -1);
        }
    } progress;
    const long upgrade = NET_SDK_Upgrade(login, path.c_str(), 5, Progress::Callback, reinterpret_cast<long>(&progress));
    ASSERT_NE(upgrade, 0) << NET_SDK_GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return progress.Finished(); }));
    EXPECT_EQ(NET_SDK_GetUpgradeState(upgrade), 1);

    std::vector<std::string> pieces;
    for (const std::string &line : sim.TraceLines())
        if (line.rfind("UPGRADE ", 0) == 0)
            pieces.push_back(DevSimProcess::TraceField(line, "action") + ":" + DevSimProcess::TraceField(line, "index") +
                             ":" + DevSimProcess::TraceField(line, "len") + DevSimProcess::TraceField(line, "type"));
    // 70000 bytes are two pieces of 32768 and one of 4464. The start line has no index or length,
    // which leaves "start::" before the 5 passed to the call, and the end line's index is the
    // number of pieces.
    EXPECT_EQ(pieces, (std::vector<std::string>{"start::5", "piece:0:32768", "piece:1:32768", "piece:2:4464", "end:3:"}));
    EXPECT_EQ(LastField(sim, "UPGRADE", "fnv", "action=end"),
              Hex(Fnv(kFnvStart, reinterpret_cast<const uint8_t *>(firmware.data()), firmware.size())));
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        // The first three pairs give the total and the bytes sent so far: 32768, 65536, then
        // 70000.
        const std::vector<std::pair<int, int>> expected = {
            {70000, 32768}, {70000, 65536}, {70000, 70000}, {-1, 50}, {0, -1}};
        EXPECT_EQ(progress.reports, expected);
    }
    EXPECT_EQ(NET_SDK_CloseUpgradeHandle(upgrade), 1);
    EXPECT_EQ(NET_SDK_CloseUpgradeHandle(upgrade), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    // Here the error is the return value itself, not 0 with the reason in the last error.
    EXPECT_EQ(NET_SDK_GetUpgradeState(upgrade), -10003);

    EXPECT_EQ(NET_SDK_Upgrade(login, (path + ".missing").c_str(), 5, nullptr, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10008);
    ::unlink(path.c_str());
}

TEST_F(DeviceControlTest, SerialPortsKeyFramesAndDeviceCommands)
{
    Start({});
    const std::string text = "serial hello";
    ASSERT_EQ(NET_SDK_SerialWrite(login, NET_SDK_SERIAL_PORT1, text.data(), int(text.size())), 1)
        << NET_SDK_GetLastError();
    char buffer[300];
    int length = 0;
    ASSERT_EQ(NET_SDK_SerialRead(login, NET_SDK_SERIAL_PORT1, buffer, sizeof buffer, &length), 1)
        << NET_SDK_GetLastError();
    EXPECT_EQ(std::string(buffer, size_t(length)), text);
    // The receive capacity travels in one byte: 300 mod 256.
    EXPECT_EQ(LastField(sim, "SERIAL", "capacity", "op=read"), "44");

    // Nothing received, and more received than the buffer holds.
    EXPECT_EQ(NET_SDK_SerialRead(login, NET_SDK_SERIAL_PORT2, buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11000);
    ASSERT_EQ(NET_SDK_SerialWrite(login, NET_SDK_SERIAL_PORT2, text.data(), int(text.size())), 1);
    // Twelve bytes are waiting and the buffer holds 4. The error is the same as for nothing
    // received, so a caller cannot tell the two apart.
    EXPECT_EQ(NET_SDK_SerialRead(login, NET_SDK_SERIAL_PORT2, buffer, 4, &length), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -11000);
    EXPECT_EQ(NET_SDK_SerialWrite(login, NET_SDK_SERIAL_PORT2, nullptr, 3), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(NET_SDK_SerialRead(login, NET_SDK_SERIAL_PORT2, buffer, sizeof buffer, nullptr), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);

    ASSERT_EQ(NET_SDK_MakeKeyFrame(login, 1, 1), 1) << NET_SDK_GetLastError();
    EXPECT_EQ(LastField(sim, "KEYFRAME", "ch"), "1");
    EXPECT_EQ(LastField(sim, "KEYFRAME", "stream"), "1");
    EXPECT_EQ(NET_SDK_ControlDVR(login, 9, 1000), 1) << "other commands do nothing";

    EXPECT_EQ(NET_SDK_Logout(login), 1);
    // After the logout the handle is no longer known, and the call fails with -10003.
    EXPECT_EQ(NET_SDK_MakeKeyFrame(login, 1, 1), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
}

TEST(AlarmCenter, ListensForPushedMessagesUntilStopped)
{
    struct Messages {
        std::mutex mutex;
        std::vector<std::string> payloads;
        // The payload is copied with its length, since it is not taken to end in a zero.
        static bool Callback(long, char *data, unsigned long length, long user)
        {
            auto *self = reinterpret_cast<Messages *>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->payloads.emplace_back(data, length);
            return true;
        }
        size_t Count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return payloads.size();
        }
    } messages;
    // Port 0 is refused as an argument, not taken as a request for a free port.
    EXPECT_EQ(NET_SDK_StartAlarmCenterListen(0, Messages::Callback, 0), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(NET_SDK_StopAlarmCenterListen(), 0) << "not listening";
    // A free port: bound, noted, released; another test may take it first.
    sockaddr_in sa{};
    int port = 0;
    // Binding to port 0 makes the system pick a free one, and getsockname tells which. As the port
    // is released before the listener takes it, up to ten attempts are made.
    for (int attempt = 0; attempt < 10 && port == 0; ++attempt) {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // Reset each time because getsockname has filled in the previous port. After a success it
        // keeps the address that the client connects to below.
        sa = sockaddr_in{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t probeLength = sizeof sa;
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        ::getsockname(probe, reinterpret_cast<sockaddr *>(&sa), &probeLength);
        ::close(probe);
        if (NET_SDK_StartAlarmCenterListen(ntohs(sa.sin_port), Messages::Callback, reinterpret_cast<long>(&messages)))
            port = ntohs(sa.sin_port);
    }
    ASSERT_NE(port, 0);
    socklen_t len = sizeof sa;
    EXPECT_EQ(NET_SDK_StartAlarmCenterListen(port, Messages::Callback, 0), 0) << "already listening";

    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    // Puts the command and then the payload length in front of the payload, both low byte first:
    // 1508 becomes E4 05, and the 11 bytes of "motion on 3" give 0B 00 00 00.
    auto frame = [](uint16_t command, const std::string &payload) {
        std::string f = {char(0xFF), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(command & 0xFF), char(command >> 8)};
        for (int i = 0; i < 4; ++i)
            f += char((payload.size() >> (8 * i)) & 0xFF);
        return f + payload;
    };
    // Both frames go out in one send, so the listener has to split them by length. The 1500 frame
    // comes first, so it has been passed over by the time the 1508 message arrives.
    const std::string pushed = frame(1500, "not a message") + frame(1508, "motion on 3");
    ASSERT_EQ(::send(client, pushed.data(), pushed.size(), 0), ssize_t(pushed.size()));
    ASSERT_TRUE(WaitUntil([&] { return messages.Count() >= 1; }));
    EXPECT_EQ(NET_SDK_StopAlarmCenterListen(), 1);
    {
        std::lock_guard<std::mutex> lock(messages.mutex);
        EXPECT_EQ(messages.payloads, std::vector<std::string>{"motion on 3"});
    }
    // Stopped: a new connection is refused.
    int late = ::socket(AF_INET, SOCK_STREAM, 0);
    // Uses the same address as the client that got through before the stop.
    EXPECT_NE(::connect(late, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
    ::close(late);
    ::close(client);

    // A port in use cannot be listened on.
    int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // The address is left at zero, so the system picks the port, and getsockname then gives the
    // number to try.
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    len = sizeof any;
    ::getsockname(busy, reinterpret_cast<sockaddr *>(&any), &len);
    EXPECT_EQ(NET_SDK_StartAlarmCenterListen(ntohs(any.sin_port), Messages::Callback, 0), 0);
    // Differs from the -10002 for port 0: the port number is valid but cannot be bound.
    EXPECT_EQ(NET_SDK_GetLastError(), -11200);
    ::close(busy);
}
