// The live view written to preview.xml at quit and shown again after the
// next login, against the simulator.

#include "AppMain.h"
#include "DataCenter.h"
#include "LiveWindow.h"
#include "MonitorHandle.h"
#include "MyApplication.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "RunWithWindow.h"
#include "SvacDecodeSet.h"
#include "UiHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>

using namespace apptest;

namespace {

const char kPreviewScheme[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<MonitorScheme>
    <Tasks idCreator="1">
        <Task id="1" name="Alpha" windows="0"/>
    </Tasks>
    <Projects/>
</MonitorScheme>
)";

constexpr size_t kTestSvacPassword = 12;
constexpr size_t kTestSvacEnable = 276;

class PreviewWindow : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        beforeLogin = [] {
            QFile file(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/MonitorScheme.xml"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kPreviewScheme) > 0);
        };
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        if (CProjectCommandHandler::Exists())
            CProjectCommandHandler::Instance()->Runner()->stopThread();
        LiveWindow::TearDown();
        CProjectCommandHandler::UnInstance();
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
    }

    static QString PreviewPath() { return CDataCenter::Instance()->m_userDir + QStringLiteral("/preview.xml"); }

    // "pane:channel:stream" of the live panes below 16 the operator holds.
    static std::string OperatorPanes()
    {
        std::string text;
        for (int i = 0; i < 16; ++i) {
            CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind == CPlayWndInfo::OPEN_BY_OPERATOR)
                text += std::to_string(i) + ':' + std::to_string(pane->channel) + ':' +
                        std::to_string(pane->streamType) + ' ';
        }
        return text;
    }

    static std::string SvacPassword(long dev, int channel)
    {
        __SVACREAL_DECODESET set;
        if (CDataCenter::Instance()->GetChannelSVACDecodeTye(dev, channel, set) != 0)
            return "<none>";
        return reinterpret_cast<const char *>(set.data + kTestSvacPassword);
    }

    // The requests the simulator has held so far.
    size_t Held() const
    {
        const std::vector<std::string> lines = sim.TraceLines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
            return line.rfind("HELD ", 0) == 0;
        }));
    }

    // The start of the program's next run as the program makes it: a new
    // store and window (the window starts the logic and the device's login),
    // with the live view's recovery on; made runs before the window shows.
    // With namesHeld the device first holds the login's read of the channel
    // names until lifted (commands counts the simulator's commands).
    void NextRun(bool namesHeld, int &commands, const std::function<void()> &made = {})
    {
        window->close();
        window.reset();
        if (namesHeld) {
            ASSERT_TRUE(sim.Command("dvr1 hold 1048 36"));
            ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
        }
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(loginUser, loginPassword), USER_PASSWORD_OK);
        CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
        window = std::make_unique<CMainWidget>(TestLanguage());
        if (made)
            made();
        window->resize(1280, 800);
        window->show();
    }

    void OpenByHand(int channel, int stream, int pane)
    {
        CMonitorHandle::Instance()->OpenVideo(devId, channel, stream, pane, CPlayWndInfo::OPEN_BY_OPERATOR, true,
                                              false, 0, nullptr);
    }
};

// An operator without the tour right, with the administrator's devices and
// plans.
class PreviewWithoutTheTourRight : public PreviewWindow
{
protected:
    void Arrange() override
    {
        const auto writeScheme = beforeLogin;
        OperatorLogsIn(QStringLiteral("watch"), 1 << RIGHT_PLAYBACK, QStringLiteral("pw-watch"), [writeScheme] {
            writeScheme();
            ASSERT_TRUE(QFile::copy(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/MonitorScheme.xml"),
                                    CAppPaths::UserFolder(QStringLiteral("watch")) + QStringLiteral("/MonitorScheme.xml")));
        });
    }
};

// The simulator taking commands.
class PreviewControlled : public PreviewWindow
{
protected:
    void Arrange() override { simArgs.insert(simArgs.end(), {"--control", "stdin"}); }
};

} // namespace

TEST_F(PreviewWindow, QuitWritesThePanesAndTheTourAndTheNextLoginShowsThemAgain)
{
    CDataCenter *store = CDataCenter::Instance();
    store->m_sysConfig.basic.RecoverPreview = true;
    window->slot_changeWndNum(4);
    __SVACREAL_DECODESET set;
    const char secret[] = "svac-secret-77";
    std::memcpy(set.data + kTestSvacPassword, secret, sizeof secret);
    set.data[kTestSvacEnable] = 1;
    store->AddChannelSVACDecodeTye(devId, 0, set);
    OpenByHand(0, 1, 0);
    OpenByHand(2, 2, 2);
    ASSERT_TRUE(WaitFor([] { return OperatorPanes() == "0:0:1 2:2:2 "; })) << OperatorPanes();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    runtime.tourRunning = 1;
    runtime.SetTourTaskName("Alpha");

    window->SavePreview();
    QFile file(PreviewPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(R"(<monitor ScreenNumber="4" bProj="1" ProjName="Alpha">)")) << text.constData();
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<Wnd WndNo="0" RealPlayType="1" DevID="%1" ChannelNo="0" PlayStatus="1" ShowType="0" supportSVAC="1" ROI="0" DECPW=")")
                                  .arg(devId)
                                  .toUtf8()));
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<Wnd WndNo="2" RealPlayType="2" DevID="%1" ChannelNo="2" PlayStatus="1" ShowType="0" supportSVAC="0" ROI="0" DECPW=""/>)")
                                  .arg(devId)
                                  .toUtf8()));
    EXPECT_EQ(text.count("<Wnd "), 2);
    EXPECT_FALSE(text.contains(secret)) << "the decode password is stored in the clear";
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    file.close();

    // The next run: a fresh window on the same tree, after a fresh login.
    runtime.tourRunning = 0;
    runtime.SetTourTaskName(QByteArray());
    window->close();
    window.reset();
    const size_t startsBefore = sim.TraceLines().size();
    CDataCenter::UnInstance();
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(loginUser, loginPassword), USER_PASSWORD_OK);
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    window = std::make_unique<CMainWidget>(TestLanguage());
    window->resize(1280, 800);
    window->show();
    window->intPageMonitor(true);
    window->slot_changeWndNum(1);
    ASSERT_TRUE(WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; }, 60000));
    window->restorePreview();
    EXPECT_EQ(CGlobalAppData::Instance()->wndCount.load(), 4);
    EXPECT_TRUE(WaitFor([] { return OperatorPanes() == "0:0:1 2:2:2 "; }, 60000)) << OperatorPanes();
    EXPECT_TRUE(WaitForPicture(0));
    EXPECT_TRUE(WaitForPicture(2));
    EXPECT_GT(sim.TraceLines().size(), startsBefore);
    EXPECT_EQ(SvacPassword(devId, 0), secret);
    EXPECT_EQ(CGlobalAppData::Instance()->Runtime().tourRunning.load(), 1);
    EXPECT_EQ(CGlobalAppData::Instance()->Runtime().TourTaskName(), QByteArray("Alpha"));
    EXPECT_TRUE(CProjectCommandHandler::Instance()->Runner()->isRunning());
    EXPECT_EQ(CProjectCommandHandler::Instance()->Runner()->TaskName(), "Alpha");
}

TEST_F(PreviewWindow, RestoreTakesOnlyWhatIsValid)
{
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    const struct
    {
        const char *what;
        const char *file; // DEV stands for the simulator's device id
        const char *panes;
        int wndCount; // 9: left as it was
        const char *tour;
    } cases[] = {
        {"only the first ScreenNumber elements count",
         R"(<preview><monitor ScreenNumber="4" bProj="0" ProjName="">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="0" PlayStatus="1"/>
<Wnd WndNo="1" RealPlayType="1" DevID="DEV" ChannelNo="1" PlayStatus="1"/>
<Other/>
<Wnd WndNo="3" RealPlayType="1" DevID="DEV" ChannelNo="2" PlayStatus="1"/>
<Wnd WndNo="4" RealPlayType="1" DevID="DEV" ChannelNo="3" PlayStatus="1"/>
<Wnd WndNo="5" RealPlayType="1" DevID="DEV" ChannelNo="4" PlayStatus="1"/>
</monitor></preview>)",
         "0:0:1 1:1:1 3:2:1 ", 4, ""},
        {"a pane outside 0-63, an unknown stream, an unknown device, not playing, a field missing",
         R"(<preview><monitor ScreenNumber="9">
<Wnd WndNo="64" RealPlayType="1" DevID="DEV" ChannelNo="5" PlayStatus="1"/>
<Wnd WndNo="-1" RealPlayType="1" DevID="DEV" ChannelNo="5" PlayStatus="1"/>
<Wnd WndNo="1" RealPlayType="7" DevID="DEV" ChannelNo="6" PlayStatus="1"/>
<Wnd WndNo="2" RealPlayType="1" DevID="999999" ChannelNo="7" PlayStatus="1"/>
<Wnd WndNo="3" RealPlayType="1" DevID="DEV" ChannelNo="8" PlayStatus="0"/>
<Wnd WndNo="4" RealPlayType="1" DevID="DEV" PlayStatus="1"/>
<Wnd WndNo="5" RealPlayType="2" DevID="DEV" ChannelNo="9" PlayStatus="1"/>
</monitor></preview>)",
         "5:9:2 ", 9, ""},
        {"ScreenNumber 0 opens nothing and keeps the count; the tour still starts",
         R"(<preview><monitor ScreenNumber="0" bProj="1" ProjName="Alpha">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="10" PlayStatus="1"/>
</monitor></preview>)",
         "", 9, "Alpha"},
        {"a tour name no task has: the panes come back, no tour",
         R"(<preview><monitor ScreenNumber="1" bProj="1" ProjName="Nope">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="11" PlayStatus="1"/>
</monitor></preview>)",
         "0:11:1 ", 1, ""},
        {"a pane count without a layout keeps the layout",
         R"(<preview><monitor ScreenNumber="5" bProj="0">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="12" PlayStatus="1"/>
</monitor></preview>)",
         "0:12:1 ", 9, ""},
        {"no ScreenNumber", R"(<preview><monitor bProj="1" ProjName="Alpha"/></preview>)", "", 9, ""},
        {"not XML", "<preview><monitor", "", 9, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window->slot_changeWndNum(9);
        QFile file(PreviewPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(c.file).replace("DEV", QByteArray::number(qlonglong(devId))));
        file.close();
        window->restorePreview();
        EXPECT_EQ(CGlobalAppData::Instance()->wndCount.load(), c.wndCount);
        EXPECT_TRUE(WaitFor([&] { return OperatorPanes() == c.panes; })) << OperatorPanes();
        EXPECT_EQ(CGlobalAppData::Instance()->Runtime().TourTaskName(), QByteArray(c.tour));
        EXPECT_EQ(CProjectCommandHandler::Instance()->Runner()->isRunning(), *c.tour != 0);
        CProjectCommandHandler::Instance()->Runner()->stopThread();
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
        for (int i = 0; i < 16; ++i)
            CMonitorHandle::Instance()->CloseVideobyWnd(i, 1);
    }
}

TEST_F(PreviewWindow, PlainPasswordsOfOlderFilesReadAndOffMeansUntouched)
{
    CDataCenter *store = CDataCenter::Instance();
    store->m_sysConfig.basic.RecoverPreview = true;
    const QByteArray older = QByteArray(R"(<preview><monitor ScreenNumber="1">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="3" PlayStatus="1" ShowType="2" ROI="1" DECPW="plain-pw"/>
</monitor></preview>)").replace("DEV", QByteArray::number(qlonglong(devId)));
    {
        QFile file(PreviewPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(older);
    }
    window->restorePreview();
    EXPECT_EQ(SvacPassword(devId, 3), "plain-pw");
    EXPECT_TRUE(WaitFor([] { return OperatorPanes() == "0:3:1 "; })) << OperatorPanes();

    // Off: the file is neither read nor written.
    store->m_sysConfig.basic.RecoverPreview = false;
    CMonitorHandle::Instance()->CloseVideobyWnd(0, 1);
    window->slot_changeWndNum(9);
    window->restorePreview();
    EXPECT_EQ(CGlobalAppData::Instance()->wndCount.load(), 9);
    EXPECT_EQ(OperatorPanes(), "");
    window->SavePreview();
    QFile file(PreviewPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), older);
}

// A preview.xml that holds another file, well-formed, is no live view: the
// restore sets it aside and opens nothing, and so does the quit when the
// recovery was turned on after the login, before it writes its own.
TEST_F(PreviewWindow, AnotherFileInPlaceOfThePreviewIsSetAsideNeverWrittenOver)
{
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    const QString folder = QFileInfo(PreviewPath()).absolutePath();
    for (const bool atQuit : {false, true}) {
        SCOPED_TRACE(atQuit ? "at quit" : "restored");
        for (const QString &old : QDir(folder).entryList({QStringLiteral("preview.xml*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + old));
        {
            QFile file(PreviewPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_GT(file.write(kPreviewScheme), 0);
        }
        if (atQuit) {
            window->SavePreview();
        } else {
            window->restorePreview();
            EXPECT_EQ(OperatorPanes(), "");
        }
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("preview.xml.broken-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(folder + QLatin1Char('/') + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray(kPreviewScheme)) << "kept byte for byte";
        EXPECT_EQ(QFileInfo::exists(PreviewPath()), atQuit) << "the quit writes its own";
    }
}

TEST_F(PreviewWithoutTheTourRight, WithoutTheTourRightTheRestoreReopensThePanesButNotTheTour)
{
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    QFile file(PreviewPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(R"(<preview><monitor ScreenNumber="1" bProj="1" ProjName="Alpha">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="4" PlayStatus="1"/>
</monitor></preview>)")
                   .replace("DEV", QByteArray::number(qlonglong(devId))));
    file.close();
    window->restorePreview();
    EXPECT_TRUE(WaitFor([] { return OperatorPanes() == "0:4:1 "; })) << OperatorPanes();
    EXPECT_EQ(CGlobalAppData::Instance()->Runtime().tourRunning.load(), 0);
    EXPECT_FALSE(CProjectCommandHandler::Instance()->Runner()->isRunning());
}

TEST_F(PreviewWindow, PanesRestoredWhileTheDeviceIsDownReopenOnceItsStartUpLoginSucceeds)
{
    QFile file(PreviewPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(R"(<preview><monitor ScreenNumber="4" bProj="0">
<Wnd WndNo="0" RealPlayType="1" DevID="DEV" ChannelNo="1" PlayStatus="1"/>
<Wnd WndNo="2" RealPlayType="1" DevID="DEV" ChannelNo="3" PlayStatus="1"/>
</monitor></preview>)")
                   .replace("DEV", QByteArray::number(qlonglong(devId))));
    file.close();
    const uint16_t port = sim.Port("dvr1");
    window->close();
    window.reset();

    // The next run starts while the device is down: its start-up login fails
    // and the login asked for by the parked opens fails too.
    sim.Kill(SIGKILL);
    CDataCenter::UnInstance();
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(loginUser, loginPassword), USER_PASSWORD_OK);
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    window = std::make_unique<CMainWidget>(TestLanguage());
    window->show();
    window->intPageMonitor(true);
    window->restorePreview();
    ASSERT_TRUE(WaitFor([] { return CMonitorHandle::Instance()->ParkedCount() == 0; }));
    EXPECT_EQ(OperatorPanes(), "");
    EXPECT_EQ(CMonitorHandle::Instance()->WaitingOnlineCount(), 2u);
    // Closing a waiting pane by hand drops its open.
    CMonitorHandle::Instance()->CloseVideobyWnd(2, CPlayWndInfo::OPEN_BY_OPERATOR);
    EXPECT_EQ(CMonitorHandle::Instance()->WaitingOnlineCount(), 1u);

    // The device comes back; the logic's own retry logs it in.
    std::vector<std::string> args = simArgs;
    args.insert(args.end(), {"--port", std::to_string(port)});
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    EXPECT_TRUE(WaitFor([] { return OperatorPanes() == "0:1:1 "; }, 60000)) << OperatorPanes();
    EXPECT_TRUE(WaitForPicture(0));
    EXPECT_EQ(CMonitorHandle::Instance()->WaitingOnlineCount(), 0u);
}

// The start of the next run as the program makes it: the window is built
// (which starts the logic and the device's login) and the live view is
// restored at once, while the device is still logging in. Each pane comes
// back, and the one login is never reported failed, whether the device
// answers its channel names at once or holds that read a while (the restore
// then lands between the login and the device being online).
TEST_F(PreviewControlled, EveryPaneIsRestoredWhileItsDeviceIsStillLoggingIn)
{
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    window->slot_changeWndNum(4);
    const std::string panes = "0:0:1 1:1:1 2:2:2 3:3:1 ";
    for (int i = 0; i < 4; ++i)
        OpenByHand(i, i == 2 ? 2 : 1, i);
    ASSERT_TRUE(WaitFor([&] { return OperatorPanes() == panes; })) << OperatorPanes();
    window->SavePreview();

    const QString loginFailed = ui::TestText(QStringLiteral("Tip.Login error"));
    const struct
    {
        const char *what;
        bool held;       // the device holds its channel-name read
        bool duringRead; // the restore comes once the read is held
    } starts[] = {
        {"plain", false, false},
        {"names held, restored at once", true, false},
        {"names held, restored during the read", true, true},
    };
    int commands = 0;
    for (const auto &start : starts) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::string(start.what) + ", start " + std::to_string(run + 1));
            const size_t heldBefore = Held();
            // The lines the operation log and the notices take; the receiver
            // goes before the list.
            QStringList logged;
            QObject receiver;
            ASSERT_NO_FATAL_FAILURE(NextRun(start.held, commands, [&] {
                QObject::connect(&window->Dispatch(), &CAppMsgDispatch::sig_InsertOperateInfo, &receiver,
                                 [&logged](long, const QString &text) { logged << text; });
            }));
            if (start.duringRead) {
                ASSERT_TRUE(WaitFor([&] { return Held() > heldBefore; }, 60000));
            }
            window->restorePreview();
            if (start.held) {
                ASSERT_TRUE(WaitFor([&] { return Held() > heldBefore; }, 60000));
                ASSERT_TRUE(sim.Command("dvr1 lift all"));
                ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
            }
            ASSERT_TRUE(WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; },
                                60000));
            const bool restored = WaitFor([&] { return OperatorPanes() == panes; });
            EXPECT_TRUE(restored) << OperatorPanes();
            for (int i = 0; i < 4 && restored; ++i)
                EXPECT_TRUE(WaitForPicture(i)) << "pane " << i;
            EXPECT_EQ(CMonitorHandle::Instance()->ParkedCount(), 0u);
            EXPECT_EQ(CMonitorHandle::Instance()->WaitingOnlineCount(), 0u);
            QCoreApplication::processEvents();
            for (const QString &line : logged)
                EXPECT_FALSE(line.contains(loginFailed)) << line.toStdString();
        }
    }
}

// What one device event writes to the operation log and the alarm list, as
// the operator meets it with four panes of the device: a failed login one
// line, a drop one "disconnected", however many panes asked for the login or
// lost their stream; the start-up and retrying logins none, however many
// panes waited for them, and a failure after the device was back is told
// again.
TEST_F(PreviewControlled, EachDeviceEventIsToldOnceWhateverThePanes)
{
    CDataCenter::Instance()->m_sysConfig.basic.RecoverPreview = true;
    window->slot_changeWndNum(4);
    const std::string panes = "0:0:1 1:1:1 2:2:1 3:3:1 ";
    for (int i = 0; i < 4; ++i)
        OpenByHand(i, 1, i);
    ASSERT_TRUE(WaitFor([&] { return OperatorPanes() == panes; })) << OperatorPanes();
    window->SavePreview();
    const uint16_t port = sim.Port("dvr1");
    std::vector<std::string> args = simArgs;
    args.insert(args.end(), {"--port", std::to_string(port)});

    const QString loggedIn = ui::TestText(QStringLiteral("Tip.Login success"));
    const QString loginFailed = ui::TestText(QStringLiteral("Tip.Login error"));
    constexpr quint8 kDisconnected = 7;
    struct Told {
        int loggedIn = 0;
        int loginFailed = 0;
        std::atomic<int> disconnected{0};
    };
    Told told;
    std::unique_ptr<QObject> receiver;
    // The window's lines from now on.
    const auto listen = [&] {
        receiver = std::make_unique<QObject>();
        QObject::connect(&window->Dispatch(), &CAppMsgDispatch::sig_InsertOperateInfo, receiver.get(),
                         [&](long, const QString &text) {
                             told.loggedIn += text.endsWith(loggedIn);
                             told.loginFailed += text.endsWith(loginFailed);
                         });
        // On the dispatch's thread, before the alarm panel takes the row.
        QObject::connect(
            &window->Dispatch(), &CAppMsgDispatch::sig_InsertAlarmInfo, receiver.get(),
            [&](long id) {
                Prompt_Info row;
                if (CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(id), row) &&
                    row.nAlarmType == kDisconnected && row.lDeviceID == static_cast<quint64>(devId))
                    ++told.disconnected;
            },
            Qt::DirectConnection);
    };
    // The next run of the program, its live view restored at once; with
    // duringLogin, while its start-up login reads the channel names (the
    // device holds that read until the panes asked), so that each pane asks
    // for the login.
    int commands = 0;
    const auto nextRun = [&](bool duringLogin) {
        receiver.reset();
        const size_t heldBefore = Held();
        ASSERT_NO_FATAL_FAILURE(NextRun(duringLogin, commands, listen));
        if (duringLogin) {
            ASSERT_TRUE(WaitFor([&] { return Held() > heldBefore; }, 60000));
        }
        window->restorePreview();
        if (duringLogin) {
            ASSERT_TRUE(sim.Command("dvr1 lift all"));
            ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
        }
    };
    const auto streaming = [&] { return WaitFor([&] { return OperatorPanes() == panes; }, 60000); };
    const auto drop = [&] {
        sim.Kill(SIGKILL);
        ASSERT_TRUE(WaitFor([&] { return told.disconnected > 0; }, 60000));
        // The broken login is logged out: no later report of its drop
        // finds the device.
        ASSERT_TRUE(WaitFor(
            [&] {
                const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
                return device && device->loginHandle == 0;
            },
            60000));
    };

    const struct {
        const char *what;
        std::function<void()> happen;
        int loggedIn, loginFailed, disconnected;
    } cases[] = {
        {"a run whose four restored panes each wait for the device's login",
         [&] {
             ASSERT_NO_FATAL_FAILURE(nextRun(true));
             ASSERT_TRUE(streaming()) << OperatorPanes();
         },
         0, 0, 0},
        {"the device drops under four streaming panes", [&] { ASSERT_NO_FATAL_FAILURE(drop()); }, 0, 0, 1},
        {"a run whose four restored panes each ask for a login while the device is down",
         [&] {
             ASSERT_NO_FATAL_FAILURE(nextRun(false));
             ASSERT_TRUE(WaitFor([] { return CMonitorHandle::Instance()->ParkedCount() == 0; }, 60000));
             ASSERT_TRUE(
                 WaitFor([] { return CMonitorHandle::Instance()->WaitingOnlineCount() == 4u; }, 60000));
         },
         0, 1, 0},
        {"the device back: the retrying login brings the panes back",
         [&] {
             ASSERT_TRUE(sim.Start(args)) << sim.LastError();
             ASSERT_TRUE(streaming()) << OperatorPanes();
         },
         0, 0, 0},
        {"the device drops again", [&] { ASSERT_NO_FATAL_FAILURE(drop()); }, 0, 0, 1},
        {"the operator's login of the device fails", [&] { CMonitorHandle::Instance()->LoginDevice(devId); }, 0, 1,
         0},
    };
    listen();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        told.loggedIn = told.loginFailed = 0;
        told.disconnected = 0;
        ASSERT_NO_FATAL_FAILURE(c.happen());
        // The lines come queued from the message thread.
        EXPECT_TRUE(WaitFor([&] { return told.loggedIn >= c.loggedIn && told.loginFailed >= c.loginFailed; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(told.loggedIn, c.loggedIn);
        EXPECT_EQ(told.loginFailed, c.loginFailed);
        EXPECT_EQ(told.disconnected, c.disconnected);
    }
}

namespace {

// How a run of the program ends.
enum class Ending { Logout, Quit };

void PrintTo(Ending ending, std::ostream *os)
{
    *os << (ending == Ending::Logout ? "logout" : "quit");
}

// The kept live view through whole runs of the program as RunApplication
// makes them: each run logs the administrator in by itself (the remembered
// login), shows the window and restores the view, meets dvr1 as the row
// makes it, and ends as the operator ends it, by a logout from the key menu
// or a quit from the window's close button; the view the run kept is the
// next run's start. dvr2 answers throughout, on a simulator of its own.
class KeptLiveView : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override
    {
        CLogicBootstrap::SetDefaultStopWaitMs(60000);
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_TRUE(first.Start(FirstArgs())) << first.LastError();
        ASSERT_TRUE(second.Start(
            {"--device", "dvr2", "--channels", "4", "--stream", wdtest::FixturePath("vcif_mulaw_B.frm")}))
            << second.LastError();
        ASSERT_NO_FATAL_FAILURE(Register("dvr1", first));
        ASSERT_NO_FATAL_FAILURE(Register("dvr2", second));
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword),
                  USER_PASSWORD_OK);
        for (const auto &[name, sim] : {std::pair{"dvr1", &first}, std::pair{"dvr2", &second}}) {
            const CDeviceRef device(CDataCenter::Instance()->GetDevcInfobyIPPort(
                QStringLiteral("127.0.0.1:%1").arg(sim->Port(name))));
            ASSERT_TRUE(device) << name;
            ids[name] = device->id;
        }
        CDataCenter::UnInstance();
        QSettings user(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/Config.ini"),
                       QSettings::IniFormat);
        user.setValue(QStringLiteral("Basic/RecoverPreview"), true);
        user.sync();
        ASSERT_EQ(user.status(), QSettings::NoError);
        QFile key(KeyFile());
        ASSERT_TRUE(key.open(QIODevice::ReadOnly));
        keyBytes = key.readAll();
    }
    void TearDown() override { QGuiApplication::setQuitOnLastWindowClosed(true); }

    std::vector<std::string> FirstArgs() const
    {
        std::vector<std::string> args = {
            "--control",  "stdin", "--device", "dvr1",
            "--channels", "4",     "--stream", wdtest::FixturePath("vcif_mulaw_B.frm")};
        if (firstPort != 0)
            args.insert(args.end(), {"--port", std::to_string(firstPort)});
        return args;
    }
    void Register(const char *name, const DevSimProcess &sim)
    {
        AdminSetup::Device device{QString::fromLatin1(name), QStringLiteral("127.0.0.1"), sim.Port(name),
                                  QString::fromLatin1(DevSimProcess::kDefaultUser),
                                  QString::fromLatin1(DevSimProcess::kDefaultPassword)};
        ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK) << name;
    }
    static QString KeyFile() { return CAppPaths::UserDir() + QStringLiteral("/PasswordKey"); }
    static QString PreviewPath()
    {
        return CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/preview.xml");
    }

    // The name of a device id as the test registered it.
    std::string Name(int64_t devId) const
    {
        for (const auto &[name, id] : ids)
            if (id == devId)
                return name;
        return std::to_string(devId);
    }

    // "pane:device:channel:stream " of the live panes the operator holds.
    std::string PlayingPanes() const
    {
        std::string text;
        for (int i = 0; i < 16; ++i) {
            CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind == CPlayWndInfo::OPEN_BY_OPERATOR)
                text += std::to_string(i) + ':' + Name(pane->devId) + ':' + std::to_string(pane->channel) +
                    ':' + std::to_string(pane->streamType) + ' ';
        }
        return text;
    }

    // The pane count and "pane:device:channel:stream:status " of each pane
    // preview.xml keeps.
    std::string KeptInFile() const
    {
        QFile file(PreviewPath());
        if (!file.open(QIODevice::ReadOnly))
            return "<no file>";
        std::string text;
        QXmlStreamReader xml(&file);
        while (xml.readNextStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("preview"))
                continue;
            if (xml.name() == QLatin1String("monitor")) {
                text += a.value(QLatin1String("ScreenNumber")).toString().toStdString() + " panes: ";
                continue;
            }
            text += a.value(QLatin1String("WndNo")).toString().toStdString() + ':' +
                Name(a.value(QLatin1String("DevID")).toLongLong()) + ':' +
                a.value(QLatin1String("ChannelNo")).toString().toStdString() + ':' +
                a.value(QLatin1String("RealPlayType")).toString().toStdString() + ':' +
                a.value(QLatin1String("PlayStatus")).toString().toStdString() + ' ';
            xml.skipCurrentElement();
        }
        return xml.hasError() ? "<not XML> " + text : text;
    }

    // The view the operator keeps: four panes, dvr2's channel 4 in the
    // first, dvr1's channels 1 and 3 (the second on the sub stream) in the
    // next two.
    void WriteView() const
    {
        QFile file(PreviewPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString text = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<preview><monitor ScreenNumber="4" bProj="0" ProjName="">
<Wnd WndNo="0" RealPlayType="1" DevID="%1" ChannelNo="3" PlayStatus="1" ShowType="0" supportSVAC="0" ROI="0" DECPW=""/>
<Wnd WndNo="1" RealPlayType="1" DevID="%2" ChannelNo="0" PlayStatus="1" ShowType="0" supportSVAC="0" ROI="0" DECPW=""/>
<Wnd WndNo="2" RealPlayType="2" DevID="%2" ChannelNo="2" PlayStatus="1" ShowType="0" supportSVAC="0" ROI="0" DECPW=""/>
</monitor></preview>
)")
                                 .arg(ids.at("dvr2"))
                                 .arg(ids.at("dvr1"));
        ASSERT_GT(file.write(text.toUtf8()), 0);
    }

    // One run of the program: during runs once its window shows, inside its
    // event loop, and the run then ends as the test's parameter says.
    void RunOnce(const std::function<void()> &during)
    {
        bool acted = false;
        const int code = RunAsAdminActingOnTheWindow(
            [&] {
                during();
                ui::Seams().boxAnswers = {1};
                if (GetParam() == Ending::Logout) {
                    ui::Seams().menuChoices = {ui::TestText(QStringLiteral("LoginOut"))};
                    g_mainDlg->slot_KeyBtnClick();
                } else {
                    g_mainDlg->on_closeBtn_clicked(false, true);
                }
            },
            &acted);
        EXPECT_TRUE(acted) << "the window did not show";
        EXPECT_EQ(code, GetParam() == Ending::Logout ? CMyApplication::kRestartExitCode : 0);
    }

    DevSimProcess first;  // dvr1
    DevSimProcess second; // dvr2
    uint16_t firstPort = 0;
    std::map<std::string, int64_t> ids;
    QByteArray keyBytes;
};

} // namespace

// Each row is one run: what dvr1 is before it, what happens while it runs,
// and what preview.xml keeps after the operator ended it. A pane keeps its
// place (written as playing) while its open waits for its device, after its
// device dropped and after its device could not log in, and comes back once
// the device answers at a later login; a deleted device's panes go.
TEST_P(KeptLiveView, APaneWaitingForItsDeviceKeepsItsPlaceUntilItsDeviceIsDeleted)
{
    const std::string all = "4 panes: 0:dvr2:3:1:1 1:dvr1:0:1:1 2:dvr1:2:2:1 ";
    const std::string playing = "0:dvr2:3:1 1:dvr1:0:1 2:dvr1:2:2 ";
    const auto allPlay = [&] {
        ASSERT_TRUE(WaitFor([&] { return PlayingPanes() == playing; }, 60000)) << PlayingPanes();
    };
    const auto dvr1 = [&] { return ids.at("dvr1"); };
    int commands = 0;
    const struct {
        const char *what;
        std::function<void()> before; // outside the program
        std::function<void()> during;
        std::string kept;
    } runs[] = {
        {"dvr1 answering", [] {}, allPlay, all},
        {"dvr1 silent from the start: one open waits for the retrying login, one for its login under way",
         [&] {
             ASSERT_TRUE(first.Command("dvr1 silent"));
             ASSERT_TRUE(first.WaitForTrace(" taken", ++commands));
         },
         [&] {
             ASSERT_TRUE(WaitFor(
                 [&] {
                     return PlayingPanes() == "0:dvr2:3:1 " &&
                         CMonitorHandle::Instance()->WaitingOnlineCount() == 1 &&
                         CMonitorHandle::Instance()->ParkedCount() == 1;
                 },
                 60000))
                 << PlayingPanes();
         },
         all},
        {"dvr1 answering again: its panes come back",
         [&] {
             ASSERT_TRUE(first.Command("dvr1 behave"));
             ASSERT_TRUE(first.WaitForTrace(" taken", ++commands));
         },
         allPlay, all},
        {"dvr1 dropped while logged in", [] {},
         [&] {
             ASSERT_NO_FATAL_FAILURE(allPlay());
             first.Kill(SIGKILL);
             ASSERT_TRUE(WaitFor(
                 [&] {
                     const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(dvr1()));
                     return device && device->loginHandle == 0 &&
                         CDataCenter::Instance()->GetDevStatus(dvr1()) != DEV_STATUS_ONLINE;
                 },
                 60000));
         },
         all},
        {"the stored passwords unreadable: the password key is another",
         [&] {
             commands = 0;
             ASSERT_TRUE(first.Start(FirstArgs())) << first.LastError();
             QFile key(KeyFile());
             ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(key.write("0123456789abcdef\n"), 17);
             // The login tells of the key and of the devices it leaves out.
             ui::Seams().boxes.clear();
             ui::Seams().boxAnswers = {1};
         },
         [&] {
             ASSERT_EQ(ui::Seams().boxes.size(), 1u);
             EXPECT_TRUE(ui::Seams().boxes[0].text.contains(QStringLiteral("dvr1")))
                 << ui::Seams().boxes[0].text.toStdString();
             EXPECT_TRUE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(dvr1()))->passwordUnreadable);
             ASSERT_TRUE(WaitFor([] { return CMonitorHandle::Instance()->ParkedCount() == 0; }, 60000));
             EXPECT_EQ(PlayingPanes(), "");
         },
         all},
        {"dvr1 answering with the key back: its panes come back",
         [&] {
             QFile key(KeyFile());
             ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(key.write(keyBytes), keyBytes.size());
         },
         allPlay, all},
        {"dvr1 deleted while logged in: its panes go", [] {},
         [&] {
             ASSERT_NO_FATAL_FAILURE(allPlay());
             _DEVICE_INFO info;
             {
                 const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(dvr1()));
                 ASSERT_TRUE(device);
                 info = *device.get();
             }
             g_mainDlg->DelDevice(info);
             ASSERT_TRUE(WaitFor([&] { return PlayingPanes() == "0:dvr2:3:1 "; }, 60000)) << PlayingPanes();
         },
         "4 panes: 0:dvr2:3:1:1 "},
    };
    firstPort = first.Port("dvr1");
    ASSERT_NO_FATAL_FAILURE(WriteView());
    for (const auto &run : runs) {
        SCOPED_TRACE(run.what);
        ASSERT_NO_FATAL_FAILURE(run.before());
        EXPECT_NO_FATAL_FAILURE(RunOnce(run.during));
        EXPECT_EQ(KeptInFile(), run.kept);
        // A row that lost the view does not hide what the next ones do.
        if (KeptInFile() != run.kept && run.kept == all) {
            ASSERT_NO_FATAL_FAILURE(WriteView());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LogoutAndQuit, KeptLiveView, ::testing::Values(Ending::Logout, Ending::Quit),
                         [](const ::testing::TestParamInfo<Ending> &info) {
                             return std::string(info.param == Ending::Logout ? "Logout" : "Quit");
                         });
