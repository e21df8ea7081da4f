// The logic engine end to end: logicctl's script driver over the simulator.
// The plug-ins are the build's staged bin/SDK once it holds the catalogue and
// the system's network plug-in; until then a catalogue of the test NetSDK
// plug-in over libLinkCore (family 1).
#include "LogicCtl.h"

#include "DevSimProcess.h"
#include "LoginDeviceMdl.h"
#include "LogicTestSupport.h"
#include "MediaFixtures.h"
#include "ProcessCounts.h"
#include "UsersLoggingRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <cstring>
#include <iterator>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <streambuf>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace logictest;

namespace {

// An output stream that the test may read while other threads write.
class LockedOut : public std::streambuf
{
public:
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text += static_cast<char>(c);
        }
        return c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// The names of this process's threads, for a failure message.
std::string ThreadNames()
{
    std::string names;
    QDirIterator it(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile comm(it.next() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names += comm.readAll().trimmed().toStdString() + ' ';
    }
    return names;
}

// A loopback port nothing listens on.
uint16_t ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

constexpr char kSystemPluginFile[] = "libKQSDK.so";

// The family of the system's network plug-in in the build's staged
// catalogue, or -1 when the build has not staged both.
int StagedFamily()
{
    const QString dir = QStringLiteral(WD_STAGED_SDK_DIR);
    if (!QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(kSystemPluginFile)))
        return -1;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(QFile::encodeName(dir + QStringLiteral("/SDKInfo.xml")).constData()) != tinyxml2::XML_SUCCESS)
        return -1;
    const tinyxml2::XMLElement *net = doc.FirstChildElement("NetSDK");
    const tinyxml2::XMLElement *total = net ? net->FirstChildElement("Total") : nullptr;
    for (const tinyxml2::XMLElement *entry = total ? total->FirstChildElement("NetSDKName") : nullptr; entry;
         entry = entry->NextSiblingElement("NetSDKName")) {
        const char *path = entry->Attribute("path");
        if (path && std::strcmp(path, kSystemPluginFile) == 0)
            return entry->IntAttribute("fac", -1);
    }
    return -1;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PutFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A run-time tree with the plug-ins of sdkDir and no operator yet.
bool MakeTree(const QTemporaryDir &tree, const QString &sdkDir)
{
    for (const char *folder : {"bin/SDK", "User", "Resources", "Language"})
        if (!QDir(tree.path()).mkpath(QLatin1String(folder)))
            return false;
    QDirIterator plugins(sdkDir, QDir::Files);
    while (plugins.hasNext()) {
        const QString file = plugins.next();
        if (!QFile::copy(file, tree.filePath(QStringLiteral("bin/SDK/") + QFileInfo(file).fileName())))
            return false;
    }
    return true;
}

// The set-up program over the tree, its password in the environment; true
// when it exits with 0.
bool RunAdminSetup(const QTemporaryDir &tree, const QStringList &args, const char *passwordVariable,
                   const char *password)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(passwordVariable), QLatin1String(password));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(WD_ADMINSETUP), QStringList{QStringLiteral("--tree"), tree.path()} + args);
    run.closeWriteChannel();
    return run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

class LogicCtlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // libLinkCore keeps the records of retired threads in a store it never
        // frees. The program unloads the plug-ins (and with them libLinkCore)
        // only on its way out; unloaded after every test here, that store
        // would read as a leak. Loaded once for the process's life instead.
        static void *const linkCore = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(linkCore, nullptr) << dlerror();
        // The plug-in folder logicctl copies into its staged tree.
        m_family = StagedFamily();
        if (m_family >= 0) {
            m_sdkDir = QStringLiteral(WD_STAGED_SDK_DIR);
            // Likewise the libraries the plug-ins load.
            PinStagedLibraries(kSystemPluginFile);
            RecordProperty("netsdk", kSystemPluginFile);
            return;
        }
        m_family = 1;
        ASSERT_TRUE(m_sdk.isValid());
        m_sdkDir = m_sdk.path();
        RecordProperty("netsdk", "wdtest_netsdk_linkcore");
        ASSERT_TRUE(QFile::copy(PluginFile("wdtest_netsdk_linkcore"), m_sdk.filePath(QStringLiteral("libnetsdk.so"))));
        QFile catalogue(m_sdk.filePath(QStringLiteral("SDKInfo.xml")));
        const std::string xml = CatalogueXml({{"libnetsdk.so", 1, 1}}, {});
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
        catalogue.write(xml.data(), static_cast<qint64>(xml.size()));
        catalogue.close();
    }
    void TearDown() override { m_ctl.reset(); }

    void StartCtl()
    {
        CLogicCtl::Options options;
        options.sdkDir = m_sdkDir;
        m_ctl = std::make_unique<CLogicCtl>(options, m_stream);
        ASSERT_TRUE(m_ctl->Start()) << m_out.Text();
    }
    int Run(const std::string &script)
    {
        std::istringstream in(script);
        return m_ctl->RunScript(in);
    }
    std::string Device(int id, uint16_t port, const char *password = "123456") const
    {
        return "device id=" + std::to_string(id) + " addr=127.0.0.1 port=" + std::to_string(port)
            + " password=" + password + " fac=" + std::to_string(m_family) + "\n";
    }
    bool OwnPlugin() const { return m_sdkDir == m_sdk.path(); }
    bool Printed(const std::string &pattern) const { return std::regex_search(m_out.Text(), std::regex(pattern)); }
    CLoginDeviceMdl *LoginModule() const
    {
        return static_cast<CLoginDeviceMdl *>(CLogicMdl::GetLogicMdl()->Module(MODULE_LOGIN_DEVICE));
    }

    QTemporaryDir m_sdk;
    QString m_sdkDir;
    int m_family = -1;
    LockedOut m_out;
    std::ostream m_stream{&m_out};
    std::unique_ptr<CLogicCtl> m_ctl;
};

} // namespace

TEST_F(LogicCtlTest, ADeviceLogsInDropsAndComesBackThroughTheRelogin)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4", "--alarm-in", "4"})) << sim.LastError();
    const uint16_t port = sim.Port("dvr1");
    StartCtl();
    ASSERT_EQ(Run(Device(1, port) + "send 203 dev=1\n"
                                    "wait notify 1 dev=1 value=0\n"
                                    "show dev=1\n"
                                    "send 202 dev=1 park=7\n"
                                    "wait answer 202 dev=1 result=1 park=7\n"
                                    "wait notify 1 dev=1 value=0\n"),
              0)
        << m_out.Text();
    EXPECT_TRUE(Printed("show dev=1 status=2 handle=[1-9][0-9]* channels=4 alarmin=4 alarmout=1 digital=0 type=1 "
                        "names=([^,\n]*,){3}[^,\n]* talk=2/16/8000\n"))
        << m_out.Text();
    // The names the test plug-in makes up; the system's plug-in reads the device's.
    if (OwnPlugin()) {
        EXPECT_TRUE(Printed(" names=CH01,CH02,CH03,CH04 talk=")) << m_out.Text();
    }

    // The simulator drops the connection: the disconnect notify carries the
    // broken handle, which the tool answers as the program does, logging it
    // out into the relogin queue.
    sim.Kill(SIGKILL);
    ASSERT_EQ(Run("wait notify 1 dev=1\n"), 0) << m_out.Text();
    std::smatch handle;
    const std::string text = m_out.Text();
    ASSERT_TRUE(std::regex_search(text, handle,
                                  std::regex("notify type=1 name=MSG_DEV_STATUS seq=0 result=0 dev=1 channel=0 param=0 "
                                             "param2=0 param3=0 value=([1-9][0-9]*) ")));
    ASSERT_TRUE(WaitUntil([&] { return Printed("sent type=206 [^\n]* dev=1 channel=0 param=11 [^\n]* value="
                                               + handle[1].str() + " "); },
                          std::chrono::seconds(60)))
        << m_out.Text();
    EXPECT_TRUE(WaitUntil([&] { return LoginModule()->ReloginQueue().size() == 1; }, std::chrono::seconds(60)));

    // Back on its port, the device is logged in again by the relogin queue
    // alone.
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--port", std::to_string(port), "--channels", "4"})) << sim.LastError();
    ASSERT_EQ(Run("wait notify 1 dev=1 value=0 timeout=60000\n"
                  "show dev=1\n"),
              0)
        << m_out.Text();
    EXPECT_TRUE(Printed("show dev=1 status=2 handle=[1-9]")) << m_out.Text();
}

// The connection breaks while the login still reads the channel names: the
// login does not end with the device online on the broken connection (nor
// is it announced); the device stays queued and logs in again once back.
TEST_F(LogicCtlTest, AConnectionBrokenWhileTheLoginReadsTheNamesIsTriedAgain)
{
    if (OwnPlugin())
        GTEST_SKIP() << "the test plug-in makes the channel names up";
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1", "--channels", "4"})) << sim.LastError();
    const uint16_t port = sim.Port("dvr1");
    ASSERT_TRUE(sim.Command("dvr1 hold 1048 36"));
    ASSERT_TRUE(sim.WaitForTrace(" taken"));
    StartCtl();
    ASSERT_EQ(Run(Device(1, port) + "send 203 dev=1\n"), 0) << m_out.Text();
    ASSERT_TRUE(sim.WaitForTrace("HELD ", 1, 60000));
    sim.Kill(SIGKILL);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<ReLoginDev> queued = LoginModule()->ReloginQueue();
            return queued.size() == 1 && queued[0].devId == 1;
        },
        std::chrono::seconds(60)));
    ASSERT_EQ(Run("show dev=1\n"), 0) << m_out.Text();
    EXPECT_TRUE(Printed("show dev=1 status=[03] handle=0 ")) << m_out.Text();
    EXPECT_FALSE(Printed("name=MSG_DEV_STATUS [^\n]* dev=1 ")) << m_out.Text();

    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--port", std::to_string(port), "--channels", "4"})) << sim.LastError();
    ASSERT_EQ(Run("wait notify 1 dev=1 value=0 timeout=60000\n"
                  "show dev=1\n"),
              0)
        << m_out.Text();
    EXPECT_TRUE(Printed("show dev=1 status=2 handle=[1-9]")) << m_out.Text();
}

// The logic ends while a login still reads its device: the logout of every
// device has passed it by, so the login logs its own handle out instead of
// leaving the device online with a connection nobody ends.
TEST_F(LogicCtlTest, ALoginThatEndsAfterEveryDeviceWasLoggedOutLogsItselfOut)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
    StartCtl();
    LoginModule()->LogoutAllDevice();
    ASSERT_EQ(Run(Device(1, sim.Port("dvr1")) + "send 202 dev=1\n"
                                                "wait answer 202 dev=1 result=-1\n"
                                                "show dev=1\n"),
              0)
        << m_out.Text();
    EXPECT_TRUE(Printed("show dev=1 status=[^2] handle=0 ")) << m_out.Text();
    // The connection the login made is closed.
    EXPECT_TRUE(sim.WaitForTrace("CLOSE ", 1, 60000));
}

// A device that stops reading, or reads and answers nothing, goes offline
// once it has owed the answer to a request for the connection's bound, and
// comes back through the relogin when it behaves again.
TEST_F(LogicCtlTest, ADeviceThatStopsReadingOrGoesSilentIsDroppedAndComesBackWhenItBehaves)
{
    // Short enough for the test, long enough for a loaded machine's answers.
    struct ScopedBound {
        ScopedBound() { ::setenv("WD_LINK_ANSWER_SILENCE_MS", "5000", 1); }
        ~ScopedBound() { ::unsetenv("WD_LINK_ANSWER_SILENCE_MS"); }
    } bound;
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1", "--channels", "4"})) << sim.LastError();
    StartCtl();
    ASSERT_EQ(Run(Device(1, sim.Port("dvr1")) + "send 203 dev=1\nwait notify 1 dev=1 value=0\n"), 0) << m_out.Text();

    // The handle of the last "show" with that status.
    const auto handleShown = [&](const char *status) {
        const std::string text = m_out.Text();
        std::string last;
        const std::regex line(std::string("show dev=1 status=") + status + " handle=([0-9]+)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            last = (*it)[1].str();
        return last;
    };
    int commands = 0;
    for (const char *misbehaviour : {"stop-reading", "silent"}) {
        SCOPED_TRACE(misbehaviour);
        ASSERT_EQ(Run("show dev=1\n"), 0) << m_out.Text();
        const std::string handle = handleShown("2");
        ASSERT_FALSE(handle.empty()) << m_out.Text();
        ASSERT_TRUE(sim.Command(std::string("dvr1 ") + misbehaviour));
        ASSERT_TRUE(sim.WaitForTrace("dev=dvr1 conn=0 taken", ++commands));
        // A read of the channel names the device never answers; the
        // keep-alives it gets meanwhile ask for nothing.
        ASSERT_EQ(Run("send 264 dev=1\n"
                      "wait notify 1 dev=1 value=" + handle + " timeout=60000\n"
                      "show dev=1\n"),
                  0)
            << m_out.Text();
        // Offline; the relogin queue may already have tried it again (and
        // dropped the broken login's handle) on a slow machine.
        EXPECT_FALSE(handleShown("3").empty()) << "offline\n" << m_out.Text();

        ASSERT_TRUE(sim.Command("dvr1 behave"));
        ASSERT_TRUE(sim.WaitForTrace("dev=dvr1 conn=0 taken", ++commands));
        // The tool answered the broken login as the monitor handle does; the
        // relogin queue brings the device back.
        ASSERT_EQ(Run("wait notify 1 dev=1 value=0 timeout=60000\n"), 0) << m_out.Text();
    }
    ASSERT_EQ(Run("show dev=1\n"), 0);
    EXPECT_FALSE(handleShown("2").empty()) << m_out.Text();
}

TEST_F(LogicCtlTest, ARefusedOrUnreachableQueuedDeviceAnswersRetryingAndStaysQueued)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1"})) << sim.LastError();
    StartCtl();
    ASSERT_EQ(Run(Device(2, sim.Port("dvr1"), "wrong") + Device(3, ClosedPort())
                  + "send 203 dev=2\nsend 203 dev=3\n"
                    "send 202 dev=2\nwait answer 202 dev=2 result=-3\n"
                    "send 202 dev=3\nwait answer 202 dev=3 result=-3\n"),
              0)
        << m_out.Text();
    std::vector<int64_t> queued;
    for (const ReLoginDev &entry : LoginModule()->ReloginQueue())
        queued.push_back(entry.devId);
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<int64_t>{2, 3}));
    EXPECT_FALSE(Printed("notify type=1 name=MSG_DEV_STATUS [^\n]* dev=[23] "));
}

TEST_F(LogicCtlTest, AlarmsAtTheSimulatorReachTheApplicationAsThePartsSay)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1", "--channels", "4", "--alarm-in", "4"}))
        << sim.LastError();
    StartCtl();
    ASSERT_EQ(Run(Device(1, sim.Port("dvr1")) + "send 202 dev=1\nwait answer 202 dev=1 result=0\n"), 0)
        << m_out.Text();
    // The plug-in sets the alarm channel up after the login; an alarm before
    // the device has it reaches nobody.
    ASSERT_TRUE(sim.WaitForTrace("action=subscribe", 1, 60000));
    // Motion on channel 3 (the device reports an active alarm as 0), and its
    // end right away: the start now, the end only after the hold time. An
    // alarm input started and ended with it ends at once: its end comes while
    // the motion's is held.
    ASSERT_TRUE(sim.Command("dvr1 alarm 3 4 0"));
    ASSERT_EQ(Run("wait notify 2 dev=1 channel=3 param=1 param2=1\n"), 0) << m_out.Text();
    ASSERT_TRUE(sim.Command("dvr1 alarm 3 4 1"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 1 1 0"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 1 1 1"));
    ASSERT_EQ(Run("wait notify 2 dev=1 channel=1 param=0 param2=1\n"
                  "wait notify 2 dev=1 channel=1 param=0 param2=0\n"),
              0)
        << m_out.Text();
    EXPECT_FALSE(Printed("notify type=2 [^\n]* dev=1 channel=3 param=1 param2=0 ")) << m_out.Text();
    ASSERT_EQ(Run("absent notify 2 dev=1 channel=3 param=1 param2=0 for=4000\n"
                  "wait notify 2 dev=1 channel=3 param=1 param2=0 timeout=30000\n"),
              0)
        << m_out.Text();
    // Without linkage and accept-all nothing reaches the lists.
    EXPECT_FALSE(Printed("notify type=[45] "));

    // With a linkage of input 2: the monitor handle's linkage notify at start
    // and end, the alarm list at the start.
    CDataCenter *store = CDataCenter::Instance();
    {
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        store->m_alarmLink.addSource(1, 2, kAlarmSourceAlarmInput)->addAlarmType(kAlarmSensor)->addPolicy(
            XMLAlarmPolicy());
    }
    ASSERT_TRUE(sim.Command("dvr1 alarm 2 1 0"));
    ASSERT_TRUE(sim.Command("dvr1 alarm 2 1 1"));
    ASSERT_EQ(Run("wait notify 4 dev=1 value=2 param=0 param2=1\n"
                  "wait notify 5 dev=1 channel=2 param=0\n"
                  "wait notify 4 dev=1 value=2 param=0 param2=0\n"
                  "absent notify 5 dev=1 channel=2 for=500\n"),
              0)
        << m_out.Text();
    // Accept-all without linkage: the alarm list only.
    store->m_sysConfig.alarm.AcceptAll = true;
    ASSERT_TRUE(sim.Command("dvr1 alarm 0 1 0"));
    ASSERT_EQ(Run("wait notify 5 dev=1 channel=0 param=0\n"
                  "absent notify 4 dev=1 value=0 for=500\n"),
              0)
        << m_out.Text();
}

// The device raises an alarm while a login waits for its channel names (the
// read held at the device, until the login gives up on it): the alarm is
// notified, start then end, once the device is online, on a first login and
// on a re-login; one raised just after a login is notified once too.
TEST_F(LogicCtlTest, AnAlarmRaisedWhileALoginReadsTheNamesIsNotifiedOnceTheDeviceIsOnline)
{
    if (OwnPlugin())
        GTEST_SKIP() << "the test plug-in makes the channel names up";
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "dvr1", "--channels", "4", "--alarm-in", "4"}))
        << sim.LastError();
    StartCtl();
    ASSERT_EQ(Run(Device(1, sim.Port("dvr1"))), 0) << m_out.Text();
    const auto traced = [&](const char *needle) {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            count += line.find(needle) != std::string::npos ? 1 : 0;
        return count;
    };
    const auto command = [&](const std::string &line) {
        const int taken = traced(" taken");
        return sim.Command("dvr1 " + line) && sim.WaitForTrace(" taken", taken + 1, 60000);
    };
    // Alarm input `input` on and off at the device (which reports an active
    // alarm as 0), sent to the login's alarm channel.
    const auto raise = [&](int input) {
        const int sent = traced("ALARM ");
        const std::string at = std::to_string(input);
        return command("alarm " + at + " 1 0") && command("alarm " + at + " 1 1")
            && sim.WaitForTrace("ALARM ", sent + 2, 60000);
    };
    const struct
    {
        const char *when;
        const char *login;  // the script that starts it
        bool held;
    } cases[] = {
        {"a first login, its names read held", "send 203 dev=1\n", true},
        // A change of the device's settings logs it out and in again.
        {"a re-login, its names read held", "send 205 dev=1\n", true},
        {"just after a re-login", "send 205 dev=1\n", false},
    };
    for (int input = 0; input < static_cast<int>(std::size(cases)); ++input) {
        const auto &c = cases[input];
        SCOPED_TRACE(c.when);
        const int subscribed = traced("action=subscribe");
        const int held = traced("HELD ");
        if (c.held) {
            ASSERT_TRUE(command("hold 1048 36"));
        }
        ASSERT_EQ(Run(c.login), 0) << m_out.Text();
        ASSERT_TRUE(sim.WaitForTrace("action=subscribe", subscribed + 1, 60000));
        if (c.held) {
            ASSERT_TRUE(sim.WaitForTrace("HELD ", held + 1, 60000));
            ASSERT_TRUE(raise(input));
        }
        ASSERT_EQ(Run("wait notify 1 dev=1 value=0 timeout=60000\n"), 0) << m_out.Text();
        if (c.held)
            ASSERT_TRUE(command("lift all"));
        else
            ASSERT_TRUE(raise(input));
        EXPECT_EQ(Run("wait notify 2 dev=1 channel=" + std::to_string(input) + " param=0 param2=1\n"
                      "wait notify 2 dev=1 channel=" + std::to_string(input) + " param=0 param2=0\n"),
                  0)
            << m_out.Text();
    }
    // Reports are handled in turn: once a later alarm is notified, every
    // earlier one has been.
    ASSERT_TRUE(command("alarm 3 1 0"));
    ASSERT_EQ(Run("wait notify 2 dev=1 channel=3 param=0 param2=1\n"), 0) << m_out.Text();
    const std::string text = m_out.Text();
    for (int input = 0; input < static_cast<int>(std::size(cases)); ++input) {
        SCOPED_TRACE(cases[input].when);
        const auto line = [&](int start) {
            return std::regex("notify type=2 [^\n]* dev=1 channel=" + std::to_string(input)
                              + " param=0 param2=" + std::to_string(start) + " ");
        };
        const auto notified = [&](int start) {
            const std::regex pattern = line(start);
            return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator());
        };
        EXPECT_EQ(notified(1), 1) << text;
        EXPECT_EQ(notified(0), 1) << text;
        std::smatch start, end;
        ASSERT_TRUE(std::regex_search(text, start, line(1)) && std::regex_search(text, end, line(0)));
        EXPECT_LT(start.position(0), end.position(0)) << "the start comes first";
    }
}

TEST_F(LogicCtlTest, TwoHundredDevicesLogInAndOutLeavingNoThreadOrDescriptor)
{
    constexpr int kDevices = 200;
    std::vector<std::string> args;
    for (int i = 1; i <= kDevices; ++i) {
        args.push_back("--device");
        args.push_back("d" + std::to_string(i));
    }
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start(args, 20000)) << sim.LastError();
    // The thread sanitizer's runtime starts a thread of its own with the
    // first thread made: not one of ours.
    std::thread([] {}).join();
    // One start and stop first: what a plug-in starts once per process (the
    // P2P kit's thread lives as long as libLinkCore, which stays loaded here)
    // is not left behind by the devices.
    StartCtl();
    m_ctl->Stop();
    m_ctl.reset();
    const int threads = wdtest::Threads();
    const int descriptors = wdtest::Descriptors();

    StartCtl();
    std::string script;
    for (int i = 1; i <= kDevices; ++i)
        script += Device(i, sim.Port("d" + std::to_string(i)));
    for (int i = 1; i <= kDevices; ++i)
        script += "send 202 dev=" + std::to_string(i) + "\n";
    for (int i = 1; i <= kDevices; ++i)
        script += "wait answer 202 dev=" + std::to_string(i) + " result=0 timeout=120000\n";
    for (int i = 1; i <= kDevices; ++i)
        script += "send 206 dev=" + std::to_string(i) + "\n";
    for (int i = 1; i <= kDevices; ++i)
        script += "wait notify 1 dev=" + std::to_string(i) + " value=0 timeout=120000\n"; // the login's
    for (int i = 1; i <= kDevices; ++i)
        script += "wait notify 1 dev=" + std::to_string(i) + " value=0 timeout=120000\n"; // the logout's
    ASSERT_EQ(Run(script), 0) << m_out.Text().substr(0, 4000);
    for (int i = 1; i <= kDevices; ++i)
        ASSERT_EQ(CDataCenter::Instance()->GetDevStatus(i), DEV_STATUS_LOGGED_OUT) << i;
    m_ctl->Stop();
    EXPECT_TRUE(WaitUntil([&] { return wdtest::Threads() <= threads; }, std::chrono::seconds(30)))
        << wdtest::Threads() << " threads, " << threads << " before: " << ThreadNames();
    EXPECT_EQ(wdtest::Descriptors(), descriptors);
}

TEST_F(LogicCtlTest, TheProgramRunsAScriptFileAndReportsAFailedWait)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1"})) << sim.LastError();
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("login.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Device(1, sim.Port("dvr1")) + "send MSG_LOGIN_DEVICE dev=1\n"
                                                                       "wait answer 202 dev=1 result=0\n"
                                                                       "send 500 dev=1 kind=request\n"
                                                                       "wait answer 500 result=-1\n"
                                                                       "wait notify 2 dev=1 timeout=200\n"
                                                                       "show dev=1\n"));
    file.close();
    QProcess run;
    run.start(QStringLiteral(WD_LOGICCTL), {QStringLiteral("--sdk"), m_sdkDir, script});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("answer type=202 name=MSG_LOGIN_DEVICE seq=1 result=0 dev=1")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("answer type=500 seq=2 result=-1 dev=1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("fail wait notify 2 dev=1 timeout=200"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("show dev=1"))) << "a failed wait ends the script";
    EXPECT_TRUE(out.endsWith(QStringLiteral("ok stopped\n"))) << out.toStdString();
}

// A run over a tree with a damaged file names it on the standard error, once
// whatever logging rules its user set and in the tool's own words (never the
// parser's error text), keeps an operator's file aside (the catalogue, which
// nothing writes, in place), and ends with status 3 though the script went
// well.
TEST(LogicCtlProgram, ARunOverADamagedTreeNamesTheFileAndFails)
{
    const struct {
        const char *file;   // relative to the tree
        QByteArray bytes;
        bool kept;          // moved aside
    } cases[] = {
        {"User/admin/userinfo.xml", "<?xml version=\"1.0\"?>\n<Userinfo UserName=\"admin\" UserPass", true},
        {"bin/SDK/SDKInfo.xml", QByteArray(), false},
        // The key of the device passwords, needed for the device file's.
        {"User/PasswordKey", "not a key\n", true},
    };
    const wdtest::UsersLoggingRules rules;
    ASSERT_TRUE(rules.Made());
    for (const auto &rule : rules.Rows()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(rule.what);
            SCOPED_TRACE(c.file);
            QTemporaryDir tree;
            ASSERT_TRUE(tree.isValid());
            for (const char *folder : {"bin/SDK", "User/admin", "Resources", "Language"})
                ASSERT_TRUE(QDir(tree.path()).mkpath(QLatin1String(folder)));
            QFile devices(tree.filePath(QStringLiteral("User/admin/data.xml")));
            ASSERT_TRUE(devices.open(QIODevice::WriteOnly));
            devices.write("<DeviceInfo><Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"d\" Adress=\"10.0.0.1\" "
                          "Port=\"1\" UserName=\"admin\" PassWord=\"older plain\" TotalChannel=\"1\" "
                          "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"0\"/>"
                          "</DeviceInfo>\n");
            devices.close();
            const QString path = tree.filePath(QLatin1String(c.file));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
            file.close();

            QProcess run;
            run.setProcessEnvironment(rule.env);
            run.start(QStringLiteral(WD_LOGICCTL), {QStringLiteral("--tree"), tree.path()});
            ASSERT_TRUE(run.waitForStarted());
            run.write("quit\n");
            run.closeWriteChannel();
            ASSERT_TRUE(run.waitForFinished(120000));
            const QString err = QString::fromUtf8(run.readAllStandardError());
            EXPECT_EQ(run.exitCode(), 3) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("logicctl: ") + path + QStringLiteral(" cannot be read")))
                << err.toStdString();
            EXPECT_EQ(err.count(path + QStringLiteral(" cannot be read")), 1) << "told once\n"
                                                                              << err.toStdString();
            EXPECT_FALSE(err.contains(QStringLiteral("XML_ERROR")))
                << "in the tool's words, not the parser's\n" << err.toStdString();
            const QStringList aside =
                QDir(QFileInfo(path).absolutePath())
                    .entryList({QFileInfo(path).fileName() + QStringLiteral(".broken-*")});
            if (c.kept) {
                ASSERT_EQ(aside.size(), 1);
                const QString copy = QFileInfo(path).absolutePath() + '/' + aside[0];
                EXPECT_TRUE(err.contains(QStringLiteral("kept as ") + copy)) << err.toStdString();
                QFile kept(copy);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), c.bytes);
            } else {
                EXPECT_TRUE(aside.isEmpty());
                EXPECT_TRUE(err.contains(QStringLiteral("left in place"))) << err.toStdString();
                EXPECT_TRUE(QString::fromUtf8(run.readAllStandardOutput()).contains(QStringLiteral("tips ")))
                    << "told as the program tells the operator";
            }
        }
    }
}

// The tool's sleep lets the panes take their pictures by waiting for events
// or its end, not by asking for them again and again.
TEST_F(LogicCtlTest, SleepWaitsWithoutSpinning)
{
    StartCtl();
    const auto threadCpuMs = [] {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return used.tv_sec * 1000.0 + used.tv_nsec / 1e6;
    };
    const double before = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("sleep 2000\n"), 0) << m_out.Text();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1990));
    EXPECT_LT(threadCpuMs() - before, 400.0) << "milliseconds of CPU the script's thread used in a sleep of 2 s";
}

// A save the tool's run could not make (the device file a link out of the
// tree, which the save refuses) is named on the standard error and fails the
// run, though the script went well; the file the link names stays as it was.
TEST_F(LogicCtlTest, ARefusedSaveIsNamedAndFailsTheRun)
{
    if (OwnPlugin())
        GTEST_SKIP() << "the tree's device is of the system's plug-in";
    QTemporaryDir tree;
    QTemporaryDir outside;
    ASSERT_TRUE(tree.isValid() && outside.isValid());
    ASSERT_TRUE(MakeTree(tree, m_sdkDir));
    // An administrator with one device, the simulator's, of four channels.
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
    const uint16_t port = sim.Port("dvr1");
    ASSERT_TRUE(RunAdminSetup(tree, {}, "WD_ADMIN_PASSWORD", "admin-pass-1"));
    ASSERT_TRUE(RunAdminSetup(tree,
                              {QStringLiteral("--device"), QStringLiteral("dvr1"),
                               QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("admin")},
                              "WD_DEVICE_PASSWORD", DevSimProcess::kDefaultPassword));
    // The device file, moved out of the tree and linked back.
    const QString deviceFile = tree.filePath(QStringLiteral("User/admin/data.xml"));
    const QString linked = outside.filePath(QStringLiteral("data.xml"));
    ASSERT_TRUE(QFile::rename(deviceFile, linked));
    ASSERT_TRUE(QFile::link(linked, deviceFile));
    QFile original(linked);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    QProcess run;
    run.start(QStringLiteral(WD_LOGICCTL), {QStringLiteral("--tree"), tree.path()});
    ASSERT_TRUE(run.waitForStarted());
    QByteArray out;
    const auto printed = [&](const char *line, int times) {
        return WaitUntil([&] {
            run.waitForReadyRead(100);
            out += run.readAllStandardOutput();
            return out.count(line) >= times;
        }, std::chrono::minutes(2));
    };
    // Logged in at the start, then out by the operator: no relogin takes it.
    run.write("wait notify 1 dev=2 value=0\nsend 206 dev=2\nwait notify 1 dev=2 value=0\n");
    ASSERT_TRUE(printed("ok wait notify 1 dev=2 value=0\n", 2)) << out.toStdString();
    // Logged in again on request, the device now has eight channels: the
    // changed record is saved, through the link.
    sim.Kill(SIGKILL);
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--port", std::to_string(port), "--channels", "8"})) << sim.LastError();
    run.write("send 202 dev=2\nwait answer 202 dev=2 result=0\nwait notify MSG_UPDATE_DEV_XML dev=2\nquit\n");
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(120000));
    out += run.readAllStandardOutput();
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_TRUE(out.contains("ok wait notify MSG_UPDATE_DEV_XML dev=2")) << out.toStdString();
    EXPECT_EQ(run.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("logicctl: ") + deviceFile
                             + QStringLiteral(" not saved (the file is a symbolic link out of the run-time tree)")))
        << err.toStdString();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    EXPECT_TRUE(QFileInfo(deviceFile).isSymLink());
}

// A device whose stored password the tree's key does not decrypt (another
// key put in its place) is neither queued nor tried, not even on request, and
// stays offline, while the relogin queue logs another device in and, after a
// change of its settings, in again. With the right key back it logs in, its
// stored password kept as it was.
TEST_F(LogicCtlTest, ADevicesUnreadablePasswordIsNeverTriedUntilTheRightKeyIsBack)
{
    if (OwnPlugin())
        GTEST_SKIP() << "the tree's devices are of the system's plug-in";
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(MakeTree(tree, m_sdkDir));
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--device", "dvr2"})) << sim.LastError();
    ASSERT_TRUE(RunAdminSetup(tree, {}, "WD_ADMIN_PASSWORD", "admin-pass-1"));
    for (const char *name : {"dvr1", "dvr2"})
        ASSERT_TRUE(
            RunAdminSetup(tree,
                          {QStringLiteral("--device"), QLatin1String(name), QStringLiteral("127.0.0.1"),
                           QString::number(sim.Port(name)), QStringLiteral("admin")},
                          "WD_DEVICE_PASSWORD", DevSimProcess::kDefaultPassword));
    const QString deviceFile = tree.filePath(QStringLiteral("User/admin/data.xml"));
    const QString keyFile = tree.filePath(QStringLiteral("User/PasswordKey"));
    const QByteArray rightKey = FileBytes(keyFile);
    ASSERT_FALSE(rightKey.isEmpty());
    // A device's element: its id, then its stored password.
    const auto element = [](const char *name) {
        return QRegularExpression(
            QStringLiteral("(<Device ID=\"([0-9]+)\"[^>]* DevName=\"%1\"[^>]* PassWord=\")([^\"]*)\"")
                .arg(QLatin1String(name)));
    };
    const auto stored = [&](const char *name, QString *id = nullptr) {
        const QRegularExpressionMatch match = element(name).match(QString::fromUtf8(FileBytes(deviceFile)));
        if (id)
            *id = match.captured(2);
        return match.captured(3);
    };
    QString bad, good;
    const QString badStored = stored("dvr1", &bad);
    stored("dvr2", &good);
    ASSERT_TRUE(badStored.startsWith(QStringLiteral("enc3:"))) << badStored.toStdString();
    // dvr2's password as older versions kept it, in the clear, which reads
    // under any key; another key in place of the right one.
    const QString data = QString::fromUtf8(FileBytes(deviceFile));
    const QRegularExpressionMatch second = element("dvr2").match(data);
    const QString plain =
        data.left(second.capturedStart(3)) + QStringLiteral("123456") + data.mid(second.capturedEnd(3));
    ASSERT_TRUE(PutFileBytes(deviceFile, plain.toUtf8()));
    ASSERT_EQ(stored("dvr2"), QStringLiteral("123456"));
    ASSERT_TRUE(PutFileBytes(keyFile, "0123456789abcdef\n"));

    // The logins each simulated device received, whatever their outcome.
    const auto logins = [&](const char *device) {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("LOGIN ", 0) == 0 && DevSimProcess::TraceField(line, "dev") == device)
                ++count;
        return count;
    };
    const auto run = [&](const QString &script, QString *out, QString *err) {
        QProcess ctl;
        ctl.start(QStringLiteral(WD_LOGICCTL), {QStringLiteral("--tree"), tree.path()});
        if (!ctl.waitForStarted())
            return -1;
        ctl.write(script.toUtf8());
        ctl.closeWriteChannel();
        if (!ctl.waitForFinished(180000))
            return -1;
        *out = QString::fromUtf8(ctl.readAllStandardOutput());
        *err = QString::fromUtf8(ctl.readAllStandardError());
        return ctl.exitCode();
    };
    QString out, err;
    // dvr2 logs in through the queue; a change of its settings logs it out
    // into the queue, which logs it in again: the queue has gone round.
    const int exit = run(QStringLiteral("wait notify 1 dev=%1 value=0\n"
                                        "send 205 dev=%1\n"
                                        "wait notify 1 dev=%1 value=0\n"
                                        "send 202 dev=%2\n"
                                        "wait answer 202 dev=%2 result=-1\n"
                                        "show dev=%2\n"
                                        "quit\n")
                             .arg(good, bad),
                         &out, &err);
    EXPECT_EQ(exit, 3) << "the key is named\n" << out.toStdString() << err.toStdString();
    EXPECT_TRUE(err.contains(keyFile)) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("show dev=%1 status=0 handle=0 ").arg(bad))) << out.toStdString();
    EXPECT_GE(logins("dvr2"), 2);
    EXPECT_EQ(logins("dvr1"), 0) << "a login without the password was tried";
    EXPECT_EQ(stored("dvr1"), badStored) << "kept as it was";

    // The right key back: the next run logs it in.
    ASSERT_TRUE(PutFileBytes(keyFile, rightKey));
    run(QStringLiteral("wait notify 1 dev=%1 value=0\nshow dev=%1\nquit\n").arg(bad), &out, &err);
    EXPECT_TRUE(out.contains(QStringLiteral("show dev=%1 status=2 ").arg(bad)))
        << out.toStdString() << err.toStdString();
    EXPECT_EQ(logins("dvr1"), 1);
    EXPECT_EQ(stored("dvr1"), badStored);
}

TEST_F(LogicCtlTest, ALivePaneOfTheToolShowsTheStreamAndIsWrittenAsAPicture)
{
    if (OwnPlugin())
        GTEST_SKIP() << "the test plug-in has no live streams";
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "2", "--stream", wdtest::FixturePath("v704_alaw_B.frm")}))
        << sim.LastError();
    StartCtl();
    QTemporaryDir out;
    const std::string png = out.filePath(QStringLiteral("pane1.png")).toStdString();
    ASSERT_EQ(Run(Device(1, sim.Port("dvr1")) + "send 203 dev=1\n"
                                                "wait notify 1 dev=1 value=0\n"
                                                "send 160 dev=1 channel=1 param=1 param2=1 value2=1 pane=1\n"
                                                "wait notify 3 dev=1 param=0 param3=1\n"),
              0)
        << m_out.Text();
    // The fixture's colour bars, once pictures arrive: red at the left, cyan
    // at the right. The pane keeps taking pictures while the tool sleeps.
    const auto bars = [](const QImage &shot) {
        if (shot.isNull())
            return false;
        const QRgb left = shot.pixel(shot.width() / 14, shot.height() / 3);
        const QRgb right = shot.pixel(shot.width() * 13 / 14, shot.height() / 3);
        return qRed(left) > 200 && qRed(right) < 60 && qBlue(right) > 200;
    };
    const bool shown = WaitUntil([&] {
        return Run("sleep 100\nshot pane=1 file=" + png + "\n") == 0 && bars(QImage(QString::fromStdString(png)));
    }, std::chrono::minutes(2));
    EXPECT_EQ(Run("send 152 dev=1 channel=1 param=1 param3=1 pane=1\n"
                  "wait answer 152 dev=1 result=0\n"),
              0)
        << m_out.Text();
    EXPECT_EQ(Run("send 160 dev=1 pane=64\n"), 2) << "a pane the tool does not have";
    EXPECT_TRUE(shown) << "the pane never showed the colour bars";
}

namespace {

// A quit of the program while a login waits for a device that holds its
// answer: how the simulator holds it and the trace line of the request held.
struct HeldLogin
{
    const char *name;
    std::vector<std::string> deviceArgs; // after --device dvr1
    const char *command;                 // a control command before the login, or null
    const char *held;                    // the trace of the request the login waits on
};

std::ostream &operator<<(std::ostream &out, const HeldLogin &held)
{
    return out << held.name;
}

class LogicCtlQuit : public LogicCtlTest, public ::testing::WithParamInterface<HeldLogin>
{
};

} // namespace

// The program ends 20 times while a login waits for its device: the close
// closes the connection of the login, so that its wait and its threads end
// within the close's own bound (no thread is left running, which the close
// would warn of), and the program ends after them with no sanitizer report.
TEST_P(LogicCtlQuit, AQuitDuringALoginThatWaitsForTheDeviceLeavesNoThreadRunning)
{
    const HeldLogin &held = GetParam();
    DevSimProcess sim;
    std::vector<std::string> args{"--control", "stdin", "--device", "dvr1", "--channels", "4"};
    args.insert(args.end(), held.deviceArgs.begin(), held.deviceArgs.end());
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    if (held.command) {
        ASSERT_TRUE(sim.Command(held.command));
        ASSERT_TRUE(sim.WaitForTrace("COMMAND ", 1));
    }
    const std::string script = Device(1, sim.Port("dvr1")) + "send 203 dev=1\nsend 202 dev=1\n";
    constexpr int kRuns = 20;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess ctl;
        ctl.start(QStringLiteral(WD_LOGICCTL), {QStringLiteral("--sdk"), m_sdkDir, QStringLiteral("-")});
        ASSERT_TRUE(ctl.waitForStarted());
        ctl.write(script.data(), static_cast<qint64>(script.size()));
        ASSERT_TRUE(ctl.waitForBytesWritten(60000));
        // The login waits on the device.
        ASSERT_TRUE(sim.WaitForTrace(held.held, run, 120000));
        ctl.write("quit\n");
        ctl.closeWriteChannel();
        ASSERT_TRUE(ctl.waitForFinished(120000));
        const std::string out = ctl.readAllStandardOutput().toStdString();
        const std::string err = ctl.readAllStandardError().toStdString();
        EXPECT_EQ(ctl.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(ctl.exitCode(), 0) << err;
        EXPECT_TRUE(QString::fromStdString(out).endsWith(QStringLiteral("ok stopped\n"))) << out;
        EXPECT_EQ(err.find("close:"), std::string::npos) << "a thread was left running: " << err;
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
        // The connection the login made is closed.
        EXPECT_TRUE(sim.WaitForTrace("CLOSE ", run, 60000));
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HeldLogins, LogicCtlQuit,
    ::testing::Values(HeldLogin{"HeldChannelNameRead", {}, "dvr1 hold 1048 36", "HELD "},
                      HeldLogin{"HeldLoginDeviceRead", {}, "dvr1 hold 1020 0", "HELD "},
                      HeldLogin{"DeviceThatNeverAnswers", {"--mute"}, nullptr, "cmd=1000 "}),
    [](const ::testing::TestParamInfo<HeldLogin> &info) { return std::string(info.param.name); });
