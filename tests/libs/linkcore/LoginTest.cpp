// Login, logout, keep-alive and disconnection through the public API against
// the device simulator over loopback.

#include <LinkCore.h>

#include "DevSimProcess.h"
#include "ProcessCounts.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using wdtest::CountEntries;

struct Disconnects {
    std::mutex mutex;
    std::vector<long> handles;
    std::vector<std::string> addresses;
    std::vector<long> ports;

    static void Callback(long handle, char *address, long port, unsigned long user)
    {
        auto *self = reinterpret_cast<Disconnects *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->handles.push_back(handle);
        self->addresses.push_back(address);
        self->ports.push_back(port);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handles.size();
    }
};

class LoginTest : public ::testing::Test {
protected:
    void TearDown() override { NET_SDK_Cleanup(); }

    void StartDevice(std::vector<std::string> args = {})
    {
        std::vector<std::string> all = {"--device", "dvr1"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(sim.Start(all)) << sim.LastError();
        port = sim.Port("dvr1");
        ASSERT_NE(port, 0);
    }

    long Login(const char *user = "admin", const char *password = "123456", NET_SDK_DEVICEINFO *info = nullptr,
               int *error = nullptr)
    {
        // Longer than a loaded machine takes to answer.
        return NET_SDK_Login("127.0.0.1", port, user, password, info, 0, error, 30000, 1);
    }

    DevSimProcess sim;
    int port = 0;
    Disconnects disconnects;
};

} // namespace

TEST_F(LoginTest, ReturnsAHandleAndFillsTheDeviceInformation)
{
    // An NVR: its channels are digital, so the word at 316 (its channel count
    // on the wire) differs from the analog count that older firmware copies there.
    StartDevice({"--type", "1", "--channels", "8", "--alarm-in", "6", "--serial", "SN-0042", "--firmware",
                 "V1.20.R01"});
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    NET_SDK_DEVICEINFO info;
    std::memset(&info, 0x7F, sizeof info);
    int error = 1;
    const long handle = Login("admin", "123456", &info, &error);
    ASSERT_NE(handle, 0) << NET_SDK_GetLastError();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(NET_SDK_GetLastError(), 0);
    EXPECT_STREQ(info.version, "V1.20.R01");
    EXPECT_STREQ(info.serial, "SN-0042");
    EXPECT_EQ(info.deviceKind, 1);
    EXPECT_EQ(info.analogChannels, 0);
    EXPECT_EQ(info.digitalChannels, 8);
    EXPECT_EQ(info.alarmInputs, 6);
    EXPECT_EQ(info.value316, 0) << "firmware before V1.22.R03 gets the analog count";

    // The device saw the digest, not the password, and then our session id.
    ASSERT_TRUE(sim.WaitForTrace("cmd=1020"));
    std::string session;
    for (const auto &line : sim.TraceLines()) {
        if (line.rfind("LOGIN", 0) == 0) {
            EXPECT_EQ(DevSimProcess::TraceField(line, "result"), "100");
            session = DevSimProcess::TraceField(line, "session");
        }
        if (line.find("cmd=1020") != std::string::npos) {
            EXPECT_EQ(DevSimProcess::TraceField(line, "session"), session);
        }
    }
    EXPECT_FALSE(session.empty());
    EXPECT_EQ(NET_SDK_Logout(handle), 1);
}

TEST_F(LoginTest, FailuresGiveTheirCodeAsErrorValueAndLastError)
{
    StartDevice({"--user", "viewer:secret"});
    DevSimProcess mute;
    ASSERT_TRUE(mute.Start({"--device", "quiet", "--mute"})) << mute.LastError();
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);

    const std::string tooLong(65, 'u');
    struct Case {
        const char *name;
        const char *address;
        int port;
        const char *user;
        const char *password;
        int flags;
        int expected;
    } cases[] = {
        {"wrong password", "127.0.0.1", port, "viewer", "wrong", 0, -11301},
        {"unknown user", "127.0.0.1", port, "nobody", "secret", 0, -11302},
        {"closed port", "127.0.0.1", 1, "viewer", "secret", 0, -11307},
        {"device that never answers", "127.0.0.1", mute.Port("quiet"), "viewer", "secret", 0, -10005},
        {"user name of 65 bytes", "127.0.0.1", port, tooLong.c_str(), "secret", 0, -10002},
        {"user name that is not GBK", "127.0.0.1", port, "\xFF\xFF", "secret", 0, -10002},
        {"no password", "127.0.0.1", port, "viewer", nullptr, 0, -10002},
        {"port out of range", "127.0.0.1", 70000, "viewer", "secret", 0, -10002},
        {"cloud ID without the P2P kit", "ABCDEF123", port, "viewer", "secret", NET_SDK_LOGIN_CLOUD_ID, -11307},
        {"unresolvable name", "no-such-host.invalid", port, "viewer", "secret", 0, -11307},
    };
    for (const Case &c : cases) {
        int error = 1;
        // Only the device that never answers waits out its time.
        const int wait_ms = c.expected == -10005 ? 1000 : 30000;
        const long handle = NET_SDK_Login(c.address, c.port, c.user, c.password, nullptr, c.flags, &error, wait_ms, 2);
        EXPECT_EQ(handle, 0) << c.name;
        EXPECT_EQ(error, c.expected) << c.name;
        EXPECT_EQ(NET_SDK_GetLastError(), c.expected) << c.name;
    }
    // The refused arguments never reached the device: only the two refused logins did.
    int logins = 0;
    for (const auto &line : sim.TraceLines())
        logins += line.rfind("LOGIN", 0) == 0;
    EXPECT_EQ(logins, 2);

    // The right password still works, and a good call leaves the last error alone.
    int error = 1;
    const long handle = Login("viewer", "secret", nullptr, &error);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(error, 0);
}

TEST_F(LoginTest, RefusedBeforeInitAndForUnknownHandles)
{
    StartDevice();
    int error = 0;
    EXPECT_EQ(Login("admin", "123456", nullptr, &error), 0);
    EXPECT_EQ(error, -10001);
    EXPECT_EQ(NET_SDK_GetLastError(), -10001);

    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    EXPECT_EQ(NET_SDK_Logout(12345), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
    const long handle = Login();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(NET_SDK_Logout(handle), 1);
    EXPECT_EQ(NET_SDK_Logout(handle), 0) << "a handle is never valid again";
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);

    // The last error belongs to the thread that failed.
    long other = 1;
    std::thread([&other] { other = NET_SDK_GetLastError(); }).join();
    EXPECT_EQ(other, 0);

    EXPECT_EQ(NET_SDK_Cleanup(), 1);
    EXPECT_EQ(NET_SDK_GetLastError(), 0);
    EXPECT_EQ(Login("admin", "123456", nullptr, &error), 0) << "no login after a cleanup";
    EXPECT_EQ(error, -10001);
}

TEST_F(LoginTest, KeepAliveCarriesTheSession)
{
    StartDevice();
    ASSERT_EQ(NET_SDK_Init(Disconnects::Callback, reinterpret_cast<unsigned long>(&disconnects)), 1);
    const long handle = Login();
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(sim.WaitForTrace("cmd=1006", 3, 30000));

    std::string session;
    std::vector<long> times;
    for (const auto &line : sim.TraceLines()) {
        if (line.rfind("LOGIN", 0) == 0)
            session = DevSimProcess::TraceField(line, "session");
        if (line.find("cmd=1006") != std::string::npos) {
            EXPECT_EQ(DevSimProcess::TraceField(line, "session"), session);
            EXPECT_EQ(DevSimProcess::TraceField(line, "len"), "0");
            times.push_back(std::stol(DevSimProcess::TraceField(line, "t_ms")));
        }
    }
    // A second apart when sent; the device may see them closer on a loaded
    // machine, never in a burst.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 250) << "keep-alive " << i;
    EXPECT_EQ(disconnects.Count(), 0u);
    EXPECT_EQ(NET_SDK_Logout(handle), 1);
}

TEST_F(LoginTest, ConnectTimeRefusesValuesThatDoNotFit)
{
    const unsigned long aboveInt = static_cast<unsigned long>(INT_MAX) + 1;
    struct Case {
        unsigned long wait_ms, tries;
        int result;
    } cases[] = {
        {5000, 3, 1}, {1, 1, 1}, {INT_MAX, INT_MAX, 1}, {0, 3, 0}, {5000, 0, 0},
        {aboveInt, 3, 0}, {5000, aboveInt, 0}, {ULONG_MAX, ULONG_MAX, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NET_SDK_SetConnectTime(c.wait_ms, c.tries), c.result) << c.wait_ms << " ms, " << c.tries;
        EXPECT_EQ(NET_SDK_GetLastError(), c.result ? 0 : -10002) << c.wait_ms << " ms, " << c.tries;
    }
    EXPECT_EQ(NET_SDK_SetConnectTime(5000, 3), 1);
}

TEST_F(LoginTest, KillingTheDeviceGivesExactlyOneDisconnect)
{
    StartDevice();
    ASSERT_EQ(NET_SDK_Init(Disconnects::Callback, reinterpret_cast<unsigned long>(&disconnects)), 1);
    const long handle = Login();
    ASSERT_NE(handle, 0);
    sim.Kill(SIGKILL);
    ASSERT_TRUE(WaitUntil([this] { return disconnects.Count() > 0; }));
    // Several heartbeats later there is still only the one report.
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(disconnects.Count(), 1u);
    EXPECT_EQ(disconnects.handles[0], handle);
    EXPECT_EQ(disconnects.addresses[0], "127.0.0.1");
    EXPECT_EQ(disconnects.ports[0], port);
    EXPECT_EQ(NET_SDK_Logout(handle), 1) << "the device stays logged in until logged out";
}

namespace {
std::atomic<int> g_logoutInCallback{-1};
void LogOutWhenDisconnected(long handle, char *, long, unsigned long)
{
    g_logoutInCallback = NET_SDK_Logout(handle);
}
} // namespace

TEST_F(LoginTest, TheDisconnectCallbackMayLogTheDeviceOut)
{
    StartDevice();
    ASSERT_EQ(NET_SDK_Init(LogOutWhenDisconnected, 0), 1);
    const long handle = Login();
    ASSERT_NE(handle, 0);
    sim.Kill(SIGKILL);
    ASSERT_TRUE(WaitUntil([] { return g_logoutInCallback.load() != -1; }));
    EXPECT_EQ(g_logoutInCallback.load(), 1);
    EXPECT_EQ(NET_SDK_Logout(handle), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
}

TEST_F(LoginTest, TwentyLoginsLogoutsAndACleanupLeaveNoThreadOrDescriptor)
{
    StartDevice();
    // Runtimes that start a helper thread with the first thread (ThreadSanitizer's)
    // do so now, before the count.
    std::thread([] {}).join();
    const int threadsBefore = CountEntries("/proc/self/task");
    const int fdsBefore = CountEntries("/proc/self/fd");
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    for (int i = 0; i < 20; ++i) {
        NET_SDK_DEVICEINFO info;
        const long handle = Login("admin", "123456", &info);
        ASSERT_NE(handle, 0) << i << ": " << NET_SDK_GetLastError();
        ASSERT_EQ(NET_SDK_Logout(handle), 1);
    }
    // Devices still logged in at the cleanup are logged out by it.
    ASSERT_NE(Login(), 0);
    ASSERT_NE(Login(), 0);
    ASSERT_EQ(NET_SDK_Cleanup(), 1);
    // Threads that just ended may take a moment to leave /proc.
    EXPECT_TRUE(WaitUntil([&] { return CountEntries("/proc/self/task") == threadsBefore; }))
        << CountEntries("/proc/self/task") << " threads, " << threadsBefore << " before";
    EXPECT_EQ(CountEntries("/proc/self/fd"), fdsBefore);
    EXPECT_TRUE(sim.WaitForTrace("CLOSE", 22));
}

namespace {

// A loopback port whose listener takes no more connections: a connect to it
// waits for an answer that never comes. The first connection fills the
// listener's queue.
class FullListener {
public:
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~FullListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    uint16_t m_port = 0;
};

// Whether a connect of this process's machine to the loopback port waits for
// its answer (a socket in SYN-SENT).
bool ConnectWaiting(uint16_t port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "02" && (remote + " ").find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// A closing application refuses logins: a login under way ends at once,
// whether it is connecting, waiting for the device's answer or reading the
// device information, its connection closed; later ones fail at once until
// logins are taken again (or the library starts anew).
TEST_F(LoginTest, RefusingLoginsEndsTheLoginsUnderWayAndRefusesNewOnes)
{
    const struct {
        const char *name;
        bool connectWaits;                   // to a listener that takes no connection
        std::vector<std::string> deviceArgs; // of dvr1
        const char *command;                 // before the login
        const char *underWay;                // the trace of the request the login waits on
    } cases[] = {
        {"connecting", true, {}, nullptr, nullptr},
        {"waiting for the login's answer", false, {"--mute"}, nullptr, "cmd=1000 "},
        {"reading the device information", false, {}, "dvr1 hold 1020 0", "HELD "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DevSimProcess devices;
        std::vector<std::string> args{"--control", "stdin", "--device", "dvr1"};
        args.insert(args.end(), c.deviceArgs.begin(), c.deviceArgs.end());
        args.insert(args.end(), {"--device", "dvr2"});
        ASSERT_TRUE(devices.Start(args)) << devices.LastError();
        if (c.command) {
            ASSERT_TRUE(devices.Command(c.command));
            ASSERT_TRUE(devices.WaitForTrace("COMMAND ", 1));
        }
        FullListener full;
        const uint16_t target = c.connectWaits ? full.Port() : devices.Port("dvr1");
        ASSERT_NE(target, 0);
        ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);

        long handle = -1;
        int error = 0;
        std::thread login([&] {
            NET_SDK_DEVICEINFO info;
            // Far longer than the test runs: a login the refusal does not
            // end holds it until its time-out.
            handle = NET_SDK_Login("127.0.0.1", target, "admin", "123456", &info, 0, &error, 600000, 1);
        });
        if (c.connectWaits) {
            EXPECT_TRUE(WaitUntil([&] { return ConnectWaiting(target); }));
        } else {
            EXPECT_TRUE(devices.WaitForTrace(c.underWay, 1));
        }
        EXPECT_EQ(NET_SDK_RefuseLogins(1), 1);
        login.join();
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(error, NET_SDK_ERR_LOGINS_REFUSED);
        if (!c.connectWaits) {
            EXPECT_TRUE(devices.WaitForTrace("CLOSE ", 1)) << "the login's connection stays open";
        }

        const uint16_t other = devices.Port("dvr2");
        int refused = 0;
        EXPECT_EQ(NET_SDK_Login("127.0.0.1", other, "admin", "123456", nullptr, 0, &refused, 30000, 1), 0);
        EXPECT_EQ(refused, NET_SDK_ERR_LOGINS_REFUSED);
        EXPECT_EQ(NET_SDK_RefuseLogins(0), 1);
        const long taken = NET_SDK_Login("127.0.0.1", other, "admin", "123456", nullptr, 0, nullptr, 30000, 1);
        EXPECT_NE(taken, 0);
        EXPECT_EQ(NET_SDK_Logout(taken), 1);
        // A new start takes logins again too.
        EXPECT_EQ(NET_SDK_RefuseLogins(1), 1);
        ASSERT_EQ(NET_SDK_Cleanup(), 1);
        ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
        const long afresh = NET_SDK_Login("127.0.0.1", other, "admin", "123456", nullptr, 0, nullptr, 30000, 1);
        EXPECT_NE(afresh, 0);
        EXPECT_EQ(NET_SDK_Cleanup(), 1);
    }
}

// A logout ends a call on the device that another thread waits in (a
// configuration write the device holds, waited for far longer than the test
// runs): it fails as a call on a device not logged in.
TEST_F(LoginTest, ALogoutEndsACallUnderWayOnAnotherThread)
{
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1"})) << sim.LastError();
    port = sim.Port("dvr1");
    ASSERT_TRUE(sim.Command("dvr1 hold 1040 15"));
    ASSERT_TRUE(sim.WaitForTrace("COMMAND ", 1));
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    const long handle = Login();
    ASSERT_NE(handle, 0) << NET_SDK_GetLastError();
    int result = 1;
    long error = 0;
    std::thread write([&] {
        std::vector<char> network(144);
        result = NET_SDK_SetDevConfig(handle, 20, -1, network.data(), network.size(), 600000);
        error = NET_SDK_GetLastError();
    });
    EXPECT_TRUE(sim.WaitForTrace("HELD ", 1));
    EXPECT_EQ(NET_SDK_Logout(handle), 1);
    write.join();
    EXPECT_NE(result, 1);
    EXPECT_EQ(error, NET_SDK_ERR_INVALID_HANDLE);
}
