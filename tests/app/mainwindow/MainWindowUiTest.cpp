// The main window over a temporary copy of the staged tree with the build's
// plug-ins: pages and rights, the key menu, logout and restart, the routing
// of logic messages to the window's receivers, and a simulated device.
#include "AlarmNoticeWidget.h"
#include "AppMain.h"
#include "AppTree.h"
#include "DataCenter.h"
#include "DeviceAddPage.h"
#include "DeviceManagePage.h"
#include "DevSimProcess.h"
#include "DeviceTreeWidget.h"
#include "GlobalAppData.h"
#include "LockDlg.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "MonitorHandle.h"
#include "MyApplication.h"
#include "PTZContralWidget.h"
#include "PictureButton.h"
#include "PushButton.h"
#include "DownloadList.h"
#include "EMapDlg.h"
#include "PlayBackDlg.h"
#include "PlaybackDataCenter.h"
#include "RTMonitorOption.h"
#include "ReceivedCalls.h"
#include "SubRemoteCfg.h"
#include "UserPassword.h"
#include "WindowBar.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

using namespace apptest;

namespace {

const char *const kTabs[] = {"tabpage_Monitor",   "tabpage_PlayBack",       "tabpage_PersonnelManage",
                             "tabpage_DevManage", "tabpage_BusinessManage", "tabpage_SystemManage"};

CLanguageManage *LanguageManage()
{
    return CLanguageManage::Instance();
}

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
    }
    void TearDown() override { m_shown.reset(); }
    void Login(const QString &name, const QString &password)
    {
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(name, password), USER_PASSWORD_OK);
    }
    // The administrator's main window, shown and active (null on a failure).
    CMainWidget *ShownAsAdmin()
    {
        if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword) != USER_PASSWORD_OK)
            return nullptr;
        m_shown = std::make_unique<CMainWidget>(LanguageManage());
        m_shown->show();
        return QTest::qWaitForWindowActive(m_shown.get()) ? m_shown.get() : nullptr;
    }
    // Visible tab buttons, by object name.
    static QStringList VisibleTabs(CMainWidget &window)
    {
        QStringList out;
        for (const char *tab : kTabs)
            if (!ui::Find<QToolButton>(&window, QString::fromLatin1(tab))->isHidden())
                out << QString::fromLatin1(tab);
        return out;
    }

    std::unique_ptr<CMainWidget> m_shown;
};


// The simulator's dvr1 as an operator adds it, into the first group.
_DEVICE_INFO SimulatedDvr(const DevSimProcess &sim)
{
    _DEVICE_INFO device;
    FixedText::Copy(device.name, QByteArray("dvr1"));
    FixedText::Copy(device.address, QByteArray("127.0.0.1"));
    FixedText::Copy(device.userName, QByteArray(DevSimProcess::kDefaultUser));
    FixedText::Copy(device.password, QByteArray(DevSimProcess::kDefaultPassword));
    device.port = sim.Port("dvr1");
    ORGINFO root;
    EXPECT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(root), 0);
    device.groupId = root.id;
    return device;
}

} // namespace

TEST_F(MainWindow, TabsAndPagesFollowTheOperatorsRights)
{
    struct Case
    {
        const char *name;
        int rights;
        QStringList tabs;
    };
    const Case cases[] = {
        {"admin", 0, {"tabpage_Monitor", "tabpage_PlayBack", "tabpage_PersonnelManage", "tabpage_DevManage",
                      "tabpage_BusinessManage", "tabpage_SystemManage"}},
        {"guard", 0, {"tabpage_Monitor", "tabpage_SystemManage"}},
        {"viewer", 1 << RIGHT_PLAYBACK, {"tabpage_Monitor", "tabpage_PlayBack", "tabpage_SystemManage"}},
        {"tech", 1 << RIGHT_DEVICE_MANAGE, {"tabpage_Monitor", "tabpage_DevManage", "tabpage_SystemManage"}},
        {"planner", 1 << RIGHT_EMAP, {"tabpage_Monitor", "tabpage_BusinessManage", "tabpage_SystemManage"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString password = OperatorNamed(name, c.rights);
        ASSERT_FALSE(password.isEmpty());
        Login(name, password);
        {
            CMainWidget window(LanguageManage());
            EXPECT_EQ(VisibleTabs(window), c.tabs);
            // The pages check the right where they open, not only the tab.
            window.slot_ChangePage(3);
            EXPECT_EQ(window.DeviceManagePage() != nullptr, c.tabs.contains(QStringLiteral("tabpage_DevManage")));
            window.intPageRemoteCfg(7);
            EXPECT_EQ(window.SubRemoteCfg() != nullptr, c.tabs.contains(QStringLiteral("tabpage_DevManage")));
        }
        // The window's teardown destroyed the store; the next login reloads.
    }
}

// Back to the live view in full screen: the side area with the live panel
// comes back too (it hides again as the pointer leaves it).
TEST_F(MainWindow, TheLiveViewShowsItsSideAreaAlsoInFullScreen)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    auto *side = window.findChild<QWidget *>(QStringLiteral("OptionWidget"));
    ASSERT_NE(side, nullptr);
    window.SetFullScreen(true);
    window.intPagePersManage();
    EXPECT_TRUE(side->isHidden());
    window.intPageMonitor();
    EXPECT_FALSE(side->isHidden());
    window.SetFullScreen(false);
}

// The frameless frame: it opens at its form's size, centred on the available
// area, tells its title, its system buttons show a face, and closing asks.
TEST_F(MainWindow, TheFrameShowsItsTitleAndItsButtonsWork)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.size(), QSize(1010, 700));
    EXPECT_EQ(window.pos(), QPoint(qMax((area.width() - 1010) / 2, area.left()),
                                   qMax((area.height() - 700) / 2, area.top())));
    auto *title = ui::Find<QLabel>(&window, QStringLiteral("TitleTextLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), ui::TestText(QStringLiteral("Login.Video Surveillance System")));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"m_KeyMenu", "Minibtn", "maxBtn", "closeBtn"}) {
        SCOPED_TRACE(name);
        auto *button = ui::Find<CPictureButton>(&window, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(ui::IsBlank(button->grab().toImage())) << "the button shows no face";
    }
    EXPECT_TRUE(title->isVisible());

    // Minimise and maximise: TheWindowBarMinimisesMaximisesAndRestoresEachWindow.
    // Closing asks first; the answer here keeps the window.
    ui::Seams().boxAnswers = {0};
    auto *closeBtn = ui::Find<CPictureButton>(&window, QStringLiteral("closeBtn"));
    ui::Click(closeBtn, closeBtn->rect().center());
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Are you sure to Shutdown?")));
    EXPECT_TRUE(window.isVisible());
}

// Escape leaves full screen from wherever the focus is; outside full screen
// it changes nothing.
TEST_F(MainWindow, EscapeLeavesFullScreen)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *fullScreen = ui::Find<QToolButton>(&window, QStringLiteral("m_btnFullScreen"));
    auto *topBar = ui::Find<QWidget>(&window, QStringLiteral("topWiget"));
    ui::Click(fullScreen, fullScreen->rect().center());
    ASSERT_TRUE(window.isFullScreen());
    ASSERT_TRUE(topBar->isHidden());
    QWidget *focus = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_FALSE(fullScreen->isChecked());
    EXPECT_FALSE(topBar->isHidden());
    EXPECT_EQ(fullScreen->text(), ui::TestText(QStringLiteral("Tab.FullScreen")));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
}

// A plug-in catalogue that cannot be read is told to the operator as the
// window starts, naming the file, and left as it is.
TEST_F(MainWindow, AnUnreadableCatalogueIsToldAtStart)
{
    const QString catalogue = CAppPaths::SdkDir() + QStringLiteral("/SDKInfo.xml");
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write("<NetSDK><Total Number="), 22);
    file.close();
    Login(QStringLiteral("admin"), kAdminPassword);
    ui::Seams().boxAnswers = {1};
    {
        CMainWidget window(LanguageManage());
    }
    const QString key = QStringLiteral("System.The plug-in catalogue cannot be read, so no device can be reached: %1 (%2)");
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].text.startsWith(ui::TestText(key).arg(catalogue, QString()).chopped(3)))
        << ui::Seams().boxes[0].text.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<NetSDK><Total Number="));
}

// The program starts with Qt's own texts (a standard button's) in the
// interface language, as the login dialog comes up.
TEST_F(MainWindow, StartsWithQtsOwnTextsInTheInterfaceLanguage)
{
    const struct
    {
        const char *language;
        const char *cancel;
    } cases[] = {{"Chinese", "\u53d6\u6d88"}, {"English", "Cancel"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ui::UseLanguage(QString::fromLatin1(c.language));
        QString cancel;
        QTimer::singleShot(0, [&cancel] {
            if (auto *login = qobject_cast<LoginDialog *>(QApplication::activeModalWidget())) {
                const QDialogButtonBox box(QDialogButtonBox::Cancel);
                cancel = box.button(QDialogButtonBox::Cancel)->text();
                login->reject();
            }
        });
        EXPECT_EQ(RunApplication(*qApp), 0);
        EXPECT_EQ(cancel, QString::fromUtf8(c.cancel));
    }
}

TEST_F(MainWindow, DevicesTabBuildsOnePageAndKeepsTheTabChecked)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    auto *tab = ui::Find<QToolButton>(&window, QStringLiteral("tabpage_DevManage"));
    tab->click();
    QWidget *page = window.DeviceManagePage();
    ASSERT_NE(page, nullptr);
    tab->click();
    EXPECT_EQ(window.DeviceManagePage(), page);
    EXPECT_EQ(window.CurrentPage(), page);
    EXPECT_TRUE(tab->isChecked());
    EXPECT_FALSE(ui::Find<QToolButton>(&window, QStringLiteral("tabpage_Monitor"))->isChecked());
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("OptionWidget"))->isHidden());
}

TEST_F(MainWindow, KeyMenuLocksTheScreenAndOffersThePasswordToTheAdministratorOnly)
{
    ASSERT_TRUE(AddOperator(QStringLiteral("guard"), 0, QStringLiteral("pw-guard")));
    Login(QStringLiteral("guard"), QStringLiteral("pw-guard"));
    {
        CMainWidget window(LanguageManage());
        ui::Seams().menuChoices = {ui::TestText(QStringLiteral("LockScreen"))};
        bool unlocked = false;
        QTimer::singleShot(0, [&] {
            auto *lock = qobject_cast<LockDlg *>(QApplication::activeModalWidget());
            if (!lock)
                return;
            QTest::keyClicks(lock->findChild<QLineEdit *>(QStringLiteral("Edit_Input")), QStringLiteral("pw-guard"));
            QTest::keyClick(lock->findChild<QLineEdit *>(QStringLiteral("Edit_Input")), Qt::Key_Return);
            unlocked = lock->result() == QDialog::Accepted;
        });
        window.slot_KeyBtnClick();
        EXPECT_TRUE(unlocked);
        ASSERT_EQ(ui::Seams().menus.size(), 1u);
        EXPECT_EQ(ui::Seams().menus[0],
                  QStringList({ui::TestText(QStringLiteral("LoginOut")), ui::TestText(QStringLiteral("LockScreen"))}));
    }
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    ui::Seams().menuChoices = {QString()};
    window.slot_KeyBtnClick();
    ASSERT_EQ(ui::Seams().menus.size(), 2u);
    EXPECT_TRUE(ui::Seams().menus[1].contains(ui::TestText(QStringLiteral("ChangePassWord"))));
}

// The whole start: automatic login, the window, then a logout from the key
// menu ends the loop with the restart code after the program was asked to
// start again with the restart argument; under a caller that restarts it
// (scripts/run), nothing is started, so the caller can follow the restart.
TEST_F(MainWindow, LogoutClearsAutoLoginAndEndsWithTheRestartCode)
{
    for (const bool parentRestarts : {false, true}) {
        SCOPED_TRACE(parentRestarts ? "the caller restarts" : "a detached restart");
        if (parentRestarts)
            qputenv(CMyApplication::kParentRestartsVariable, "1");
        ASSERT_TRUE(RememberAdminAutoLogin());
        CDataCenter::UnInstance();

        ui::Seams().menuChoices = {ui::TestText(QStringLiteral("LoginOut"))};
        ui::Seams().boxAnswers = {1};
        ui::Seams().started.clear();
        bool windowShown = false;
        QTimer::singleShot(0, [&] {
            windowShown = g_mainDlg && g_mainDlg->isVisible();
            if (g_mainDlg)
                g_mainDlg->slot_KeyBtnClick();
        });
        const int code = RunApplication(*qApp);
        qunsetenv(CMyApplication::kParentRestartsVariable);
        EXPECT_EQ(code, CMyApplication::kRestartExitCode);
        QGuiApplication::setQuitOnLastWindowClosed(true);
        EXPECT_TRUE(windowShown);
        EXPECT_EQ(g_mainDlg, nullptr);
        EXPECT_FALSE(ConfigValue(QStringLiteral("Login/AutoLogin")).toBool());
        if (parentRestarts) {
            EXPECT_TRUE(ui::Seams().started.empty());
            continue;
        }
        ASSERT_EQ(ui::Seams().started.size(), 1u);
        EXPECT_TRUE(ui::Seams().started[0].at(0).endsWith(QStringLiteral("/bin/") +
                                                          QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        EXPECT_EQ(ui::Seams().started[0].mid(1), QStringList({QStringLiteral("-Auto")}));
    }
}

TEST_F(MainWindow, RestartAsksThenEndsWithTheRestartCode)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    auto *window = new CMainWidget(LanguageManage());
    window->show();
    ui::Seams().boxAnswers = {0, 1};
    int code = -1;
    QTimer::singleShot(0, [&] {
        window->on_closeBtn_clicked(true, true); // cancelled: nothing happens
        EXPECT_TRUE(window->isVisible());
        window->on_closeBtn_clicked(true, true);
    });
    code = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    EXPECT_EQ(code, CMyApplication::kRestartExitCode);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Are you sure to Shutdown?")));
    delete window;
}

TEST_F(MainWindow, TheWindowHandlesEventsWhileTheCloseStopsRecordings)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    auto *window = new CMainWidget(LanguageManage());
    window->show();
    // A recording the live module does not know: it never stops, so the
    // close makes every pass.
    CDataCenter::Instance()->SetLocalRecord("99:0", true);
    CMainWidget::SetRecordingStopPasses(3, 20);
    bool closing = false;
    int ticksWhileClosing = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (closing)
            ++ticksWhileClosing;
    });
    ticker.start(1);
    QTimer::singleShot(0, [&] {
        closing = true;
        window->on_closeBtn_clicked(false, false);
        closing = false;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_GT(ticksWhileClosing, 0);
    CMainWidget::SetRecordingStopPasses(10, 1000);
    delete window;
}

// A close whose recordings never stop, the application quitting meanwhile,
// and a window deleted without a close: neither waits out the passes (long
// enough here to outlast the test's time limit).
TEST_F(MainWindow, QuittingOrDeletingTheWindowEndsTheRecordingWaitAtOnce)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CDataCenter::Instance()->SetLocalRecord("99:0", true);
    CMainWidget::SetRecordingStopPasses(100, 60000);
    auto *window = new CMainWidget(LanguageManage());
    window->show();
    bool closeReturned = false;
    QTimer::singleShot(0, [&] {
        // Handled by the close's own event loop, while its passes run.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        window->on_closeBtn_clicked(false, false);
        closeReturned = true;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(closeReturned);
    delete window;

    auto *never = new CMainWidget(LanguageManage());
    never->show();
    delete never;
    CMainWidget::SetRecordingStopPasses(10, 1000);
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

namespace {

// Shows each message box as the program does, modal on its own event loop,
// and answers it as an operator would, clicking the button named. A box no
// answer closes fails the test and is cancelled.
class OperatorAnswers : public IModalRunner
{
public:
    std::deque<QString> answers;
    QStringList texts;

    int Exec(QDialog &dialog) override
    {
        if (const auto *text = dialog.findChild<QLabel *>(QStringLiteral("m_Tips")))
            texts << text->text();
        const QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        QTimer::singleShot(0, &dialog, [&dialog, answer] {
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                ADD_FAILURE() << "the box is not shown";
            } else if (auto *button = ui::Find<QWidget>(&dialog, answer)) {
                ui::Click(button, button->rect().center());
            }
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the box stayed after "
                              << (answer.isEmpty() ? "no answer" : answer.toStdString());
                dialog.reject();
            }
        });
        return dialog.exec();
    }
};

// Puts the test's message box seam back when it goes.
struct MessageBoxesAnsweredBy
{
    explicit MessageBoxesAnsweredBy(IModalRunner &runner) { CSeams::SetMessageBox(&runner); }
    ~MessageBoxesAnsweredBy() { CSeams::SetMessageBox(&ui::Seams()); }
    MessageBoxesAnsweredBy(const MessageBoxesAnsweredBy &) = delete;
    MessageBoxesAnsweredBy &operator=(const MessageBoxesAnsweredBy &) = delete;
};

} // namespace

// Quitting through the window's close button asks first, whatever the
// operator did before; Cancel keeps the window, OK closes it. Among what
// comes before: a logged-in device deleted through the device page.
TEST_F(MainWindow, QuittingAsksFirstWhateverTheOperatorDidBefore)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
    const QString quitQuestion = ui::TestText(QStringLiteral("Tip.Are you sure to Shutdown?"));
    const QString deleteQuestion = ui::TestText(QStringLiteral("Tip.Are you sure to delete the device?"));
    const struct {
        const char *what;
        bool deleteLoggedInDevice;
    } cases[] = {
        {"nothing before", false},
        {"a logged-in device deleted", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CMainWidget *window = ShownAsAdmin();
        ASSERT_NE(window, nullptr);
        OperatorAnswers boxes;
        MessageBoxesAnsweredBy answeredBy(boxes);
        if (c.deleteLoggedInDevice) {
            QSignalSpy added(window, &CMainWidget::sig_AddDevice);
            ASSERT_EQ(window->AddDevice(SimulatedDvr(sim)), 0);
            ASSERT_EQ(added.count(), 1);
            const int64_t id = added.at(0).at(0).toLongLong();
            ASSERT_TRUE(WaitFor(
                [&] { return CDataCenter::Instance()->GetDevStatus(id) == DEV_STATUS_ONLINE; }, 120000))
                << "the simulated device did not log in";
            auto *tab = ui::Find<QToolButton>(window, QStringLiteral("tabpage_DevManage"));
            ui::Click(tab, tab->rect().center());
            auto *page = window->findChild<CDeviceAddPage *>();
            ASSERT_NE(page, nullptr);
            page->updateLocalTableWidgetinfo();
            auto *table = ui::Find<QTableWidget>(page, QStringLiteral("m_tableWidget"));
            ASSERT_NE(table, nullptr);
            const QList<QTableWidgetItem *> rows = table->findItems(QStringLiteral("dvr1"), Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            ASSERT_TRUE(WaitFor([&] { return table->isVisible(); }));
            ui::Click(table->viewport(), table->visualItemRect(rows[0]).center());
            ASSERT_EQ(table->currentRow(), rows[0]->row());
            boxes.answers = {QStringLiteral("m_OKBtn")};
            auto *remove = ui::Find<QWidget>(page, QStringLiteral("m_btnDel"));
            ui::Click(remove, remove->rect().center());
            ASSERT_EQ(boxes.texts, QStringList{deleteQuestion});
            EXPECT_FALSE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(id))) << "not deleted";
            boxes.texts.clear();
        }

        auto *closeBtn = ui::Find<CPictureButton>(window, QStringLiteral("closeBtn"));
        boxes.answers = {QStringLiteral("m_CancelBtn")};
        ui::Click(closeBtn, closeBtn->rect().center());
        EXPECT_EQ(boxes.texts, QStringList{quitQuestion});
        EXPECT_TRUE(window->isVisible()) << "closed on Cancel";

        boxes.texts.clear();
        boxes.answers = {QStringLiteral("m_OKBtn")};
        ui::Click(closeBtn, closeBtn->rect().center());
        EXPECT_EQ(boxes.texts, QStringList{quitQuestion});
        EXPECT_TRUE(WaitFor([&] { return !window->isVisible(); })) << "not closed on OK";
        m_shown.reset();
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

namespace {

// The monitor handle's place in the routing, recorded.
class MonitorRecorder : public IMonitorHandleReceiver
{
public:
    void OnLogicMsgAck(Inner_Msg &, Inner_Msg &response) override { Note(response); }
    void OnLogicMsgNotify(Inner_Msg &msg) override { Note(msg); }
    std::vector<Inner_Msg> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void Note(const Inner_Msg &msg)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(msg);
    }
    std::mutex m_mutex;
    std::vector<Inner_Msg> m_seen;
};

} // namespace

// Every message the logic hands the application reaches the window's own
// services or the page that takes it; the hub's thread is played by a
// thread of the test.
// A snapshot's outcome, told by the logic on its own thread, shows in the
// status bar beside the alarm ticker.
TEST_F(MainWindow, SnapshotOutcomesShowInTheStatusLine)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    auto *line = window.findChild<QLabel *>(QStringLiteral("m_statusLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().isEmpty());
    Inner_Msg msg;
    msg.type = MSG_CAPTURE_RESULT;
    msg.kind = LOGIC_MSG_NOTIFY;
    msg.result = -2;
    FromLogicThread(msg, window.Dispatch());
    EXPECT_TRUE(WaitFor([&] { return line->text().endsWith(ui::TestText("Tip.Capture error:Disk full!")); }))
        << line->text().toStdString();
}

TEST_F(MainWindow, LogicMessagesReachTheirReceivers)
{
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    window.intPageDevManage();
    window.intPageRemoteCfg(0);
    // The host's own refresh asked the logic and heard its answers.
    window.SubRemoteCfg()->m_calls.Take();
    window.intPlayback();
    window.intPageMonitor();
    QSignalSpy messages(&window, &CMainWidget::sig_SetWndMessage);
    // What reached the device page, seen on the GUI thread.
    CReceivedCalls devicePageCalls;
    CDeviceNetChange *netChange = window.DeviceManagePage()->AddPage()->NetChange();
    QObject::connect(window.DeviceManagePage(), &CDeviceManagePage::sig_searchResult, &window,
                     [&] { devicePageCalls.Note(QStringLiteral("search")); }, Qt::QueuedConnection);
    QObject::connect(netChange, &CDeviceNetChange::sig_ChangeDevInfoResult, &window,
                     [&] { devicePageCalls.Note(QStringLiteral("ack 273")); }, Qt::QueuedConnection);
    QObject::connect(netChange, &CDeviceNetChange::sig_ChangeOverNetDevInfoResult, &window,
                     [&] { devicePageCalls.Note(QStringLiteral("ack 274")); }, Qt::QueuedConnection);

    // A PTZ function answer shows the channel's cached PTZ state on the
    // panel's buttons (param: the function; channel 2 of device 7).
    constexpr int64_t kPtzDevice = 7;
    constexpr int kPtzChannel = 2;
    PTZContralWidget *ptz = window.RtMonitorOption()->PtzPanel();
    ASSERT_NE(ptz, nullptr);
    // The playback page: a record query answer it no longer waits for is
    // dropped from the store, and a download's position reaches its queue.
    constexpr int kStaleQueryId = 77;
    constexpr int64_t kQueriedDevice = 9;
    constexpr int64_t kDownloadPlayId = 55;
    constexpr int64_t kDownloadPosition = 1234;
    QSignalSpy downloadPositions(window.PlayBackDlg()->DownloadList(), &CDownloadList::sig_downLoadPose);
    enum Receiver { PTZ, REMOTE, DEVICES, PLAYBACK_QUERY, PLAYBACK_RUNTIME, PANE_MESSAGE };
    struct Case
    {
        int type;
        int kind;
        int channel;
        Receiver receiver;
        QString call; // PTZ: the button the cached state checks
        int param = 0;
        int ptzState = 0;
    };
    const Case cases[] = {
        {261, LOGIC_MSG_RESPONSE, kPtzChannel, PTZ, QStringLiteral("m_btnCruise"), 14, 3},
        {261, LOGIC_MSG_RESPONSE, kPtzChannel, PTZ, QStringLiteral("m_btnPattern"), 44, 2},
        {262, LOGIC_MSG_RESPONSE, 0, REMOTE, QStringLiteral("get")},
        {263, LOGIC_MSG_RESPONSE, 0, REMOTE, QStringLiteral("set")},
        {273, LOGIC_MSG_RESPONSE, 0, DEVICES, QStringLiteral("ack 273")},
        {274, LOGIC_MSG_RESPONSE, 0, DEVICES, QStringLiteral("ack 274")},
        {9, LOGIC_MSG_NOTIFY, 0, DEVICES, QStringLiteral("search")},
        {402, LOGIC_MSG_RESPONSE, kStaleQueryId, PLAYBACK_QUERY, QString()},
        // Position (3) of a download by time (3).
        {7, LOGIC_MSG_NOTIFY, 3, PLAYBACK_RUNTIME, QString(), 3},
        {13, LOGIC_MSG_NOTIFY, 5, PANE_MESSAGE, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Inner_Msg msg;
        msg.type = c.type;
        msg.kind = c.kind;
        msg.channel = c.channel;
        std::unique_ptr<QSignalSpy> checked;
        if (c.receiver == PLAYBACK_QUERY) {
            RQ_QUERY_RECORD query{};
            query.deviceId = static_cast<uint64_t>(kQueriedDevice);
            ASSERT_EQ(CPlaybackDataCenter::Instance()->AddQueryInfo(kStaleQueryId, query), 0);
        } else if (c.receiver == PLAYBACK_RUNTIME) {
            msg.param = c.param;
            msg.devId = kDownloadPlayId;
            msg.value = kDownloadPosition;
        }
        if (c.receiver == PTZ) {
            _PTZ_Station station;
            station.state = c.ptzState;
            ASSERT_EQ(CDataCenter::Instance()->SetPtzStation(ChannelKey(kPtzDevice, kPtzChannel), station), 0);
            auto *button = ptz->findChild<CPushButton *>(c.call);
            ASSERT_NE(button, nullptr);
            checked = std::make_unique<QSignalSpy>(button, &CPushButton::sig_btnChecked);
        }
        if (c.kind == LOGIC_MSG_RESPONSE) {
            Inner_Msg request;
            request.type = c.type;
            request.kind = LOGIC_MSG_REQUEST;
            request.param = c.param;
            request.devId = kPtzDevice;
            request.channel = c.channel;
            CGlobalAppData::Instance()->PushRequestMsg(request);
            msg.seq = request.seq;
        }
        FromLogicThread(msg, window.Dispatch());
        CReceivedCalls *calls = nullptr;
        switch (c.receiver) {
        case PTZ:
            EXPECT_TRUE(WaitFor([&] { return !checked->isEmpty() && checked->last().at(0).toBool(); }));
            break;
        case REMOTE:
            calls = &window.SubRemoteCfg()->m_calls;
            break;
        case DEVICES:
            calls = &devicePageCalls;
            break;
        case PLAYBACK_QUERY: {
            RQ_QUERY_RECORD left{};
            EXPECT_TRUE(WaitFor([&] {
                return CPlaybackDataCenter::Instance()->GetQueryInfo(kStaleQueryId, left) != 0;
            })) << "the stale query stays stored";
            EXPECT_EQ(window.PlayBackDlg()->LastAnsweredDevice(), kQueriedDevice);
            break;
        }
        case PLAYBACK_RUNTIME:
            EXPECT_TRUE(WaitFor([&] { return downloadPositions.count() == 1; }));
            EXPECT_EQ(downloadPositions.first().at(0).value<ulong>(), static_cast<ulong>(kDownloadPlayId));
            EXPECT_EQ(downloadPositions.first().at(1).toInt(), kDownloadPosition);
            break;
        case PANE_MESSAGE:
            break;
        }
        if (calls) {
            QStringList got;
            EXPECT_TRUE(WaitFor([&] { return !(got = calls->Take()).isEmpty(); }));
            EXPECT_EQ(got, QStringList{c.call});
        } else if (c.receiver == PANE_MESSAGE) {
            EXPECT_TRUE(WaitFor([&] { return messages.count() == 1; }));
            EXPECT_EQ(messages.takeFirst().at(0).toInt(), c.channel);
        }
    }
    // The operation rows go to the alarm panel, which lists them and keeps
    // their entries registered until its trim.
    Inner_Msg row;
    row.type = MSG_PROMPT_INFO;
    row.kind = LOGIC_MSG_NOTIFY;
    row.param = PROMPT_PARAM_OPERATION_LOG;
    auto *panel = ui::Find<CAlarmNoticeWidget>(&window, "CAlarmNoticeWidget");
    ASSERT_NE(panel, nullptr);
    QCoreApplication::processEvents();
    const int listedBefore = panel->SysInfoListCount();
    const std::vector<long> rows = OperationRowsOf(row, window.Dispatch());
    ASSERT_EQ(rows.size(), 1u);
    const uint32_t id = static_cast<uint32_t>(rows[0]);
    EXPECT_TRUE(WaitFor([&] { return panel->SysInfoListCount() == listedBefore + 1; }));
    EXPECT_NE(CGlobalAppData::Instance()->GetPromptInfo(id), nullptr);
}

// Against the device simulator: a device added through the window's service
// is in the store and the device file, is logged in by the logic, and its
// status reaches the window's message thread.
TEST_F(MainWindow, ADeviceAddedThroughTheWindowLogsInAndIsStored)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
    Login(QStringLiteral("admin"), kAdminPassword);
    MonitorRecorder monitor;
    {
        CMainWidget window(LanguageManage());
        window.Dispatch().SetMonitorHandle(&monitor);
        QSignalSpy added(&window, &CMainWidget::sig_AddDevice);
        const _DEVICE_INFO device = SimulatedDvr(sim);
        ASSERT_EQ(window.AddDevice(device), 0);
        EXPECT_EQ(window.AddDevice(device), -1) << "the same address and port again";
        ASSERT_EQ(added.count(), 1);
        const int64_t id = added.at(0).at(0).toLongLong();
        ASSERT_TRUE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(id)));

        EXPECT_TRUE(WaitFor(
            [&] {
                for (const Inner_Msg &msg : monitor.Seen())
                    if (msg.type == MSG_DEV_STATUS && msg.devId == id && msg.value == 0)
                        return true;
                return false;
            },
            120000))
            << "no login status of the simulated device";
        EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(id), DEV_STATUS_ONLINE);
        window.Dispatch().SetMonitorHandle(nullptr);
        // Closing writes the device file.
        window.close();
    }
    QFile file(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/data.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("dvr1"));
}

// Against the device simulator: a login through the logic reaches the
// monitor handle as a device status notify, which runs the online actions
// only: the device goes into the playback list, its tree row is refreshed,
// and it is neither removed from the playback list nor logged out.
TEST_F(MainWindow, ALoginKeepsTheDeviceForPlaybackAndRefreshesItsRow)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", "4"})) << sim.LastError();
    Login(QStringLiteral("admin"), kAdminPassword);
    CMainWidget window(LanguageManage());
    // The handle calls the window on the message thread; the calls are
    // noted on the GUI thread.
    QObject receiver;
    std::vector<long> inserted; // with param 0, a login's
    std::vector<long> removed;
    std::vector<long> refreshed;
    QObject::connect(&window, &CMainWidget::sig_insertDeviceToPlaybackDlg, &receiver,
                     [&](long devId, int param) {
                         if (param == 0)
                             inserted.push_back(devId);
                     }, Qt::QueuedConnection);
    QObject::connect(&window, &CMainWidget::sig_delGroupDevFromPlaybackDlg, &receiver,
                     [&](long devId, long, int) { removed.push_back(devId); }, Qt::QueuedConnection);
    QObject::connect(&window, &CMainWidget::sig_UpdateDevice, &receiver,
                     [&](long devId) { refreshed.push_back(devId); }, Qt::QueuedConnection);

    const _DEVICE_INFO device = SimulatedDvr(sim);
    QSignalSpy added(&window, &CMainWidget::sig_AddDevice);
    ASSERT_EQ(window.AddDevice(device), 0);
    ASSERT_EQ(added.count(), 1);
    const long id = static_cast<long>(added.at(0).at(0).toLongLong());
    const auto count = [](const std::vector<long> &list, long devId) {
        return std::count(list.begin(), list.end(), devId);
    };
    // Either the online or the offline actions end the wait.
    ASSERT_TRUE(WaitFor([&] { return count(refreshed, id) > 0 || count(removed, id) > 0; }, 120000))
        << "the login reached no status notify";
    QTest::qWait(0);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(id), DEV_STATUS_ONLINE);
    EXPECT_EQ(count(inserted, id), 1) << "not put into the playback list";
    EXPECT_EQ(count(refreshed, id), 1);
    EXPECT_EQ(count(removed, id), 0) << "the login was handled as the device going offline";
    // The live page's panel got the notify too: the channels are in the tree.
    EXPECT_TRUE(WaitFor([&] {
        const CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(id));
        QTreeWidgetItem *item =
            stored ? window.RtMonitorOption()->DeviceTree()->ItemOf(stored->treeItemToken.Load()) : nullptr;
        return item && item->childCount() > 0;
    }));
    window.close();
}

// The daily time synchronisation: on its weekdays, once a day, at the first
// tick at or after its time whose previous tick was before it.
TEST_F(MainWindow, DeviceTimeSynchronisationRunsOnceADayOnItsWeekdays)
{
    AdminSetup::Device device{QStringLiteral("dvr9"), QStringLiteral("127.0.0.9"), 9, QStringLiteral("admin"),
                              QString()};
    ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
    CDataCenter::UnInstance();
    Login(QStringLiteral("admin"), kAdminPassword);
    CDataCenter *store = CDataCenter::Instance();
    store->m_sysConfig.isCheck = 0x81; // on, Sundays only
    store->m_sysConfig.CheckTime = QTime(3, 0, 0);
    const QDate sunday(2024, 1, 7);
    ui::Seams().now = QDateTime(sunday, QTime(2, 59, 57));
    CMainWidget window(LanguageManage());
    int64_t id = 0;
    {
        CDeviceRef stored(store->GetDevcInfobyIPPort(QStringLiteral("127.0.0.9:9")));
        ASSERT_TRUE(stored);
        id = stored->id;
    }

    struct Tick
    {
        QDateTime at;
        bool loggedIn;
        int told;
    };
    const Tick ticks[] = {
        {QDateTime(sunday, QTime(2, 59, 58)), true, 0},
        {QDateTime(sunday, QTime(3, 0, 1)), true, 1},  // the second itself was missed
        {QDateTime(sunday, QTime(3, 0, 1)), true, 0},  // twice in a second
        {QDateTime(sunday, QTime(3, 0, 2)), true, 0},
        {QDateTime(sunday.addDays(1), QTime(2, 59, 59)), true, 0},
        {QDateTime(sunday.addDays(1), QTime(3, 0, 0)), true, 0},  // Monday is off
        {QDateTime(sunday.addDays(7), QTime(2, 59, 59)), false, 0},
        {QDateTime(sunday.addDays(7), QTime(3, 0, 0)), false, 0}, // nobody logged in
    };
    for (const Tick &tick : ticks) {
        SCOPED_TRACE(tick.at.toString(Qt::ISODate).toStdString());
        store->UpdateDevFields(id, [&](DeviceInfoFields &fields) { fields.loginHandle = tick.loggedIn ? 77 : 0; });
        ui::Seams().now = tick.at;
        EXPECT_EQ(window.SecondTick(), tick.told);
    }
}

namespace {

// The Tab stops of an active window, from the widget the focus lands on as it
// is activated, in the order key (Tab or Backtab) walks them, until the focus
// comes back to that first one (or after 200 stops). A date field's sections,
// which Tab walks inside the field, count as one stop.
std::vector<QWidget *> TabStops(QWidget &window, Qt::Key key)
{
    std::vector<QWidget *> stops;
    QWidget *first = QApplication::focusWidget();
    if (!first || first->window() != &window)
        return stops;
    QWidget *at = first;
    for (int presses = 0; presses < 200; ++presses) {
        if (stops.empty() || stops.back() != at)
            stops.push_back(at);
        QTest::keyClick(at, key);
        at = QApplication::focusWidget();
        if (!at || at == first)
            break;
    }
    return stops;
}

QString StopName(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The windows that wear the window bar.
enum BarWindow { kMainBarWindow, kPlaybackBarWindow, kEmapBarWindow };
const char *const kBarWindowNames[] = {"the main window", "the playback window", "the e-map window"};

// The window, opened as the operator opens it (the playback window by its tab).
QWidget *OpenBarWindow(CMainWidget &window, BarWindow which)
{
    switch (which) {
    case kPlaybackBarWindow: {
        auto *tab = ui::Find<QToolButton>(&window, QStringLiteral("tabpage_PlayBack"));
        ui::Click(tab, tab->rect().center());
        return window.findChild<CPlayBackDlg *>();
    }
    case kEmapBarWindow:
        window.slot_ShowEmap();
        return window.findChild<CEMapDlg *>();
    default:
        return &window;
    }
}

} // namespace

// The windows that wear the window bar begin their Tab chain with its buttons,
// the main window with its key menu first; Tab walks every stop once and comes
// back to the first, and Backtab walks the same stops the other way.
TEST_F(MainWindow, TheWindowButtonsOpenTheTabChainTheKeyMenuFirst)
{
    CMainWidget *window = ShownAsAdmin();
    ASSERT_NE(window, nullptr);

    struct Case {
        BarWindow which;
        QStringList firstStops;
    };
    const QStringList buttons{QStringLiteral("Minibtn"), QStringLiteral("maxBtn"),
                              QStringLiteral("closeBtn")};
    const Case cases[] = {
        {kMainBarWindow, QStringList{QStringLiteral("m_KeyMenu")} + buttons},
        // Its minimise button is disabled: it is no stop.
        {kPlaybackBarWindow, buttons.mid(1)},
        {kEmapBarWindow, buttons},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(kBarWindowNames[c.which]);
        QWidget *shown = OpenBarWindow(*window, c.which);
        ASSERT_NE(shown, nullptr);
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [shown] { return QApplication::activeWindow() == shown && QApplication::focusWidget(); }));
        QWidget *bar = ui::Find(shown, QStringLiteral("windowBar"));
        ASSERT_NE(bar, nullptr);

        const std::vector<QWidget *> forward = TabStops(*shown, Qt::Key_Tab);
        ASSERT_GT(forward.size(), static_cast<std::size_t>(c.firstStops.size()));
        ASSERT_EQ(QApplication::focusWidget(), forward.front()) << "Tab does not come back to the first stop";
        QStringList names;
        for (const QWidget *stop : forward)
            names << StopName(stop);
        EXPECT_EQ(names.mid(0, c.firstStops.size()), c.firstStops)
            << names.join(QLatin1Char(' ')).toStdString();
        for (std::size_t i = static_cast<std::size_t>(c.firstStops.size()); i < forward.size(); ++i)
            EXPECT_FALSE(bar->isAncestorOf(forward[i]))
                << "a window button after the page: " << StopName(forward[i]).toStdString();
        std::vector<QWidget *> once = forward;
        std::sort(once.begin(), once.end());
        EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a stop walked twice";

        std::vector<QWidget *> backward{forward.front()};
        backward.insert(backward.end(), forward.rbegin(), forward.rend() - 1);
        QApplication::focusWidget()->clearFocus();
        forward.front()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(TabStops(*shown, Qt::Key_Backtab), backward);
        if (shown != window)
            shown->hide();
    }
}

// The window bar of each window that wears it: minimise (the playback
// window's stays disabled), maximise to the primary screen's available area
// from wherever the window is (on a second screen when there is one) and
// back to the geometry held until then, the held geometry's seed, and full
// screen disabling maximise. ctest runs it once more on two screens.
TEST_F(MainWindow, TheWindowBarMinimisesMaximisesAndRestoresEachWindow)
{
    CMainWidget *window = ShownAsAdmin();
    ASSERT_NE(window, nullptr);

    struct Case {
        BarWindow which;
        // What a restore gives back before any maximise.
        QRect seed;
        bool minimises;
        // Null: the window has no full screen of its own.
        std::function<void(bool)> fullScreen;
    };
    const Case cases[] = {
        {kMainBarWindow, QRect(0, 0, -1, -1), true, [window](bool on) { window->SetFullScreen(on); }},
        // The main window's geometry as it built the playback window: the
        // form's size, before the window was centred.
        {kPlaybackBarWindow, QRect(0, 0, 1010, 700), false, nullptr},
        {kEmapBarWindow, QRect(), true, nullptr},
    };
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    QScreen *other = nullptr;
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            other = screen;
    for (const Case &c : cases) {
        SCOPED_TRACE(kBarWindowNames[c.which]);
        QWidget *shown = OpenBarWindow(*window, c.which);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        auto *bar = ui::Find<CWindowBar>(shown, QStringLiteral("windowBar"));
        ASSERT_NE(bar, nullptr);
        auto *minimise = ui::Find<CPictureButton>(bar, QStringLiteral("Minibtn"));
        auto *maximise = ui::Find<CPictureButton>(bar, QStringLiteral("maxBtn"));
        ASSERT_NE(minimise, nullptr);
        ASSERT_NE(maximise, nullptr);
        EXPECT_EQ(bar->NormalGeometry(), c.seed);

        EXPECT_EQ(minimise->isEnabled(), c.minimises);
        ui::Click(minimise, minimise->rect().center());
        EXPECT_EQ(shown->isMinimized(), c.minimises);
        shown->showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));

        if (other) {
            shown->move(other->geometry().topLeft() + QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown->screen() == other; }));
        } else {
            shown->move(shown->pos() + QPoint(7, 9));
        }
        const QRect normal = shown->geometry();
        ui::Click(maximise, maximise->rect().center());
        EXPECT_TRUE(maximise->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->geometry() == primary; }))
            << "at " << shown->geometry().x() << "," << shown->geometry().y() << " " << shown->width() << "x"
            << shown->height();
        EXPECT_EQ(bar->NormalGeometry(), normal);
        ui::Click(maximise, maximise->rect().center());
        EXPECT_FALSE(maximise->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->geometry() == normal; }));

        if (c.fullScreen) {
            c.fullScreen(true);
            EXPECT_FALSE(maximise->isEnabled());
            c.fullScreen(false);
            EXPECT_TRUE(maximise->isEnabled());
        }
        if (shown != window)
            shown->hide();
    }
}
