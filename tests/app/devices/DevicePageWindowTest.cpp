// The Device tab on the main window: adding, editing and deleting through the
// page against the device simulator, and the search table's rows, select-all
// box and adds of several results from search results put into the store; a
// device whose stored password cannot be read, logged in once it is typed again.

#include "AdminSetup.h"
#include "AppTree.h"
#include "ChangeDeviceNetWidget.h"
#include "DevSimProcess.h"
#include "DeviceAddPage.h"
#include "DeviceInfoPage.h"
#include "DeviceManagePage.h"
#include "DeviceTreeRoles.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "GroupManagerWidget.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "MonitorHandle.h"
#include "MyDeviceListModel.h"
#include "PictureButton.h"
#include "PlayWndInfo.h"
#include "StoredDevice.h"
#include "UiHarness.h"
#include "WindowRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace apptest;

namespace devicepageui {

using apptest::WaitFor;
using ui::Find;
using ui::TestText;

// Takes the first group the store returns as the top one. A failed read gives -1, which the search
// fixture rejects in its SetUp.
int64_t PageRootGroup()
{
    ORGINFO root;
    return CDataCenter::Instance()->ReadFirstOrgInfo(root) == 0 ? root.id : -1;
}

// The text goes in as key presses, so the edit handles it as it would an operator's typing.
// Clearing first matters in edit mode, where the fields may already hold the device's values.
void PageType(QWidget *dialog, const char *name, const QString &text)
{
    auto *edit = Find<QLineEdit>(dialog, QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The assertion turns a renamed or absent button into a message with its name; without it the
// click would go to a null widget.
void PageClick(QWidget *root, const char *name)
{
    QWidget *button = Find(root, QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The point is in viewport coordinates, so callers pass the table's viewport, not the table, to
// the click helpers.
QPoint CellCentre(QTableWidget *table, int row, int column)
{
    return table->visualRect(table->model()->index(row, column)).center();
}

// The search starts at the first top-level row and descends, so a device nested under groups is
// found as well. The -1 sets no limit on the number of hits.
bool InDeviceModel(int64_t id)
{
    const QAbstractItemModel *model = CMyDeviceListModel::Instance();
    return !model
                ->match(model->index(0, 0), DeviceTreeRole::Id, QVariant::fromValue<qlonglong>(id), -1,
                        Qt::MatchExactly | Qt::MatchRecursive)
                .isEmpty();
}

// Reads the administrator's file from disk rather than asking the store, so the tests can tell
// what was really saved. A file that cannot be opened reads as empty.
QByteArray PageDeviceFile()
{
    QFile file(QDir(CAppPaths::UserFolder(QStringLiteral("admin"))).filePath(QStringLiteral("data.xml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with its Device tab open, logged in as the administrator.
class DevicePageWindow : public ::testing::Test {
protected:
    // stageSdk false: the test has staged the plug-ins itself. beforeLogin
    // adds to the administrator's tree before he logs in.
    void OpenWindow(bool stageSdk = true, const std::function<void()> &beforeLogin = {})
    {
        // The braces keep the gtest macro, which expands to an if and else of its own, clear of
        // the outer condition.
        if (stageSdk) {
            ASSERT_TRUE(apptest::StageSdk());
        }
        ASSERT_TRUE(apptest::InstallAdmin());
        // A store made before the account was installed is dropped, so the next Instance() starts
        // from the files now on disk.
        CDataCenter::UnInstance();
        if (beforeLogin) {
            beforeLogin();
            // The hook may itself have created a store, so it is dropped once more and the login
            // starts from what the hook left on disk.
            CDataCenter::UnInstance();
        }
        window = apptest::AdminWindow(logLines);
        ASSERT_NE(window, nullptr);
        // The window is also the context object, so the connection ends with it. The lambda writes
        // to the fixture's list, which therefore has to outlive the window.
        QObject::connect(window.get(), &CMainWidget::sig_showTipMessage, window.get(),
                         [this](QString text) { tips << text; });
        window->intPageDevManage();
        ASSERT_NE(window->DeviceManagePage(), nullptr);
        // The page and the two tables belong to the window. These raw pointers are valid until
        // TearDown resets it.
        page = window->DeviceManagePage()->AddPage();
        ASSERT_NE(page, nullptr);
        managed = Find<QTableWidget>(page, QStringLiteral("m_tableWidget"));
        found = Find<QTableWidget>(page, QStringLiteral("m_searchtableWidget"));
        ASSERT_TRUE(managed && found);
    }
    void TearDown() override
    {
        // The pointer is null when an assertion stopped OpenWindow before the window was made.
        if (window)
            window->close();
        // The window has to go here and not in the fixture's destructor. It is the first member
        // declared and so the last destroyed, after logLines and tips, which its signals may still
        // write to.
        window.reset();
    }
    QString Cell(QTableWidget *table, int row, int column) const
    {
        // A table cell may have no item at all; it reads as empty text here.
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    }

    // Declared ahead of the lists it reports into, which is why TearDown resets it explicitly.
    std::unique_ptr<CMainWidget> window;
    CDeviceAddPage *page = nullptr;
    QTableWidget *managed = nullptr;
    QTableWidget *found = nullptr;
    QStringList logLines;
    QStringList tips;
};

// The same window over the simulator: a device by address and one by cloud ID.
class DevicePageSim : public DevicePageWindow {
protected:
    // The order counts: the simulator has to run before the table can name its port, and the table
    // has to be complete before the window opens and logs in.
    void SetUp() override
    {
        // The process id keeps the tables of test processes running side by side apart.
        table = QString::fromStdString(std::string(::testing::TempDir()) + "/devpage-glnk-" +
                                       std::to_string(::getpid()));
        ASSERT_EQ(setenv("WD_GLNK_TABLE", table.toLocal8Bit().constData(), 1), 0);
        // Port 0 leaves the choice to the system, so the real port is read back for the table
        // below. The second account, op, is there for the edit that changes the login.
        ASSERT_TRUE(sim.Start({"--device", "ipdev", "--user", "admin:123456", "--user", "op:opsecret", "--device",
                               "p2pdev", "--p2p-port", "0"}))
            << sim.LastError();
        {
            // The inner block ends the stream's life, which flushes and closes the file before the
            // window can read it.
            std::ofstream out(table.toStdString());
            out << kCloudId << " 127.0.0.1 " << sim.P2PPort("p2pdev") << "\n";
        }
        // BeforeLogin is virtual and runs with the simulator already started, so an override may
        // use its ports.
        OpenWindow(true, [this] { BeforeLogin(); });
    }
    // What the administrator's tree holds besides his account; nothing here.
    virtual void BeforeLogin() {}
    void TearDown() override
    {
        // The window closes first, while the simulator and the table still exist; the table is
        // removed after that.
        DevicePageWindow::TearDown();
        QFile::remove(table);
    }
    // Without a user any line of the kind for the device counts, refused logins included, so a
    // count of 0 means that nothing was tried. With a user a line also needs result 100, which is
    // how the tests wait for a login that went through.
    int Trace(const char *kind, const std::string &device, const std::string &user = std::string()) const
    {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind(kind, 0) == 0 && DevSimProcess::TraceField(line, "dev") == device &&
                (user.empty() || (DevSimProcess::TraceField(line, "user") == user &&
                                  DevSimProcess::TraceField(line, "result") == "100")))
                ++count;
        return count;
    }
    // Rows are looked up by name because their numbers change whenever the table is filled again.
    // A name that is not listed gives -1.
    int RowOf(const QString &name) const
    {
        for (int row = 0; row < managed->rowCount(); ++row)
            if (Cell(managed, row, CDeviceAddPage::COL_NAME) == name)
                return row;
        return -1;
    }

    static constexpr const char *kCloudId = "WDKQ00000091";
    QString table;
    DevSimProcess sim;
};

TEST_F(DevicePageSim, AddEditAndDeleteThroughThePage)
{
    // Edit with nothing chosen asks for a device.
    ui::Seams().boxAnswers = {1};
    // The answer is set before the click: the seam records the box and replies at once, so no real
    // box holds the test up.
    PageClick(page, "m_btnEdit");
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, TestText(QStringLiteral("Tip.Please select a device!")));
    EXPECT_EQ(ui::Seams().boxes[0].title, TestText(QStringLiteral("System.Prompt")));
    EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
    // The records pile up across steps, so they are emptied wherever a later step counts boxes
    // from zero.
    ui::Seams().boxes.clear();

    // Add by address through the add button.
    bool ran = false;
    // The simulator's port differs from run to run, so the typed text, the store key and the
    // expected cell come from this one string.
    const QString port = QString::number(sim.Port("ipdev"));
    ui::OnNextModal<DeviceInfoPage>(ran, [&](DeviceInfoPage *dialog) {
        EXPECT_EQ(dialog->Mode(), DeviceInfoPage::MODE_NEW);
        PageType(dialog, "m_devName", QStringLiteral("gate"));
        PageType(dialog, "m_devIp", QStringLiteral("127.0.0.1"));
        PageType(dialog, "m_devPort", port);
        PageType(dialog, "m_passWord", QStringLiteral("123456"));
        PageClick(dialog, "m_btnSave");
    });
    PageClick(page, "m_btnAdd");
    ASSERT_TRUE(ran);
    CDeviceRef gate(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:") + port));
    ASSERT_TRUE(gate);
    const int64_t gateId = gate->id;
    ASSERT_EQ(managed->rowCount(), 1);
    EXPECT_EQ(Cell(managed, 0, CDeviceAddPage::COL_NAME), QStringLiteral("gate"));
    EXPECT_EQ(Cell(managed, 0, CDeviceAddPage::COL_ADDRESS), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Cell(managed, 0, CDeviceAddPage::COL_PORT), port);
    EXPECT_EQ(Cell(managed, 0, CDeviceAddPage::COL_TYPE), TestText(QStringLiteral("Dev.DVR")));
    // The device's id travels in the WhatsThis role of the first column, which ties a row to its
    // stored device.
    EXPECT_EQ(managed->item(0, 0)->data(Qt::WhatsThisRole).toLongLong(), gateId);
    EXPECT_TRUE(WaitFor([&] {
        return tips.contains(TestText(QStringLiteral("Tip.The selected devices have been added successfully")));
    }));
    EXPECT_TRUE(WaitFor([&] { return Trace("LOGIN", "ipdev", "admin") >= 1; }, 60000));
    // Waiting for the online state makes the edit below start from a logged-in device, so the
    // later login as op is a new one and not the first.
    ASSERT_TRUE(WaitFor(
        [&] { return CDataCenter::Instance()->GetDevStatus(gateId) == DEV_STATUS_ONLINE; }, 60000));

    // Edit from the table: a double click opens the dialog on that device.
    ui::OnNextModal<DeviceInfoPage>(ran, [&](DeviceInfoPage *dialog) {
        EXPECT_EQ(dialog->Mode(), DeviceInfoPage::MODE_EDIT);
        // Name and account change together: the name proves that the row is updated, the account
        // that the device is logged in again.
        PageType(dialog, "m_devName", QStringLiteral("gate east"));
        PageType(dialog, "m_userName", QStringLiteral("op"));
        PageType(dialog, "m_passWord", QStringLiteral("opsecret"));
        PageClick(dialog, "m_btnSave");
    });
    ui::DoubleClick(managed->viewport(), CellCentre(managed, 0, CDeviceAddPage::COL_ADDRESS));
    ASSERT_TRUE(ran);
    EXPECT_EQ(Cell(managed, 0, CDeviceAddPage::COL_NAME), QStringLiteral("gate east"));
    // No login as op can have come before the edit, so one is proof enough and no earlier count is
    // needed.
    EXPECT_TRUE(WaitFor([&] { return Trace("LOGIN", "ipdev", "op") >= 1; }, 60000)) << "no new login";

    // A device reached by cloud ID, added through the window's service.
    _DEVICE_INFO cloud;
    FixedText::Copy(cloud.name, "yard");
    FixedText::Copy(cloud.address, kCloudId);
    FixedText::Copy(cloud.userName, "admin");
    FixedText::Copy(cloud.password, "123456");
    // Login type 3 goes with a cloud ID in the address field. The port is left unset, and the
    // device is found again by its ID and not by address:port.
    cloud.loginType = 3;
    cloud.groupId = PageRootGroup();
    ASSERT_EQ(window->AddDevice(cloud), 0);
    CDeviceRef yard(CDataCenter::Instance()->GetDevcInfobyLTP2PID(QString::fromLatin1(kCloudId)));
    ASSERT_TRUE(yard);
    const int64_t yardId = yard->id;
    EXPECT_TRUE(WaitFor([&] { return Trace("LOGIN", "p2pdev", "admin") >= 1; }, 60000));
    ASSERT_TRUE(WaitFor(
        [&] { return CDataCenter::Instance()->GetDevStatus(yardId) == DEV_STATUS_ONLINE; }, 60000));
    // This device came in through the window and not through the page's own button, so the test
    // has the page fill its table again before it counts rows.
    page->updateLocalTableWidgetinfo();
    ASSERT_EQ(managed->rowCount(), 2);

    // The two devices differ in the log line for a deletion: one is named by its address, the
    // other by its cloud ID.
    struct Case {
        const char *name;
        int64_t id;
        const char *device;
        QString line;
    } cases[] = {
        {"gate east", gateId, "ipdev", TestText(QStringLiteral("Tip.Del device,Ip:")) + QStringLiteral("127.0.0.1")},
        {"yard", yardId, "p2pdev",
         TestText(QStringLiteral("Tip.Del device,CloudID:")) + QString::fromLatin1(kCloudId)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is looked up in each round, since deleting the first device moves the other one.
        const int row = RowOf(QString::fromLatin1(c.name));
        ASSERT_GE(row, 0);
        const int rows = managed->rowCount();
        ui::Click(managed->viewport(), CellCentre(managed, row, CDeviceAddPage::COL_NAME));
        // Delete acts on the current row, so the test makes sure that the click has chosen the
        // right one.
        ASSERT_EQ(managed->currentRow(), row);

        // Cancelled: the table is filled again, the row chosen again, nothing else.
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {0};
        // The number of lines is kept because a cancelled deletion must not log anything; earlier
        // steps have already written lines of their own.
        const int lines = logLines.size();
        PageClick(page, "m_btnDel");
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, TestText(QStringLiteral("Tip.Are you sure to delete the device?")));
        EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
        EXPECT_EQ(managed->rowCount(), rows);
        EXPECT_EQ(managed->currentRow(), row);
        EXPECT_TRUE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(c.id)));
        // Queued signals are delivered before the count is compared, so a line still waiting in
        // the event queue would be noticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(logLines.size(), lines);

        // Confirmed: logged out at the simulator, gone from store, file and models.
        const int closes = Trace("CLOSE", c.device);
        ui::Seams().boxAnswers = {1};
        PageClick(page, "m_btnDel");
        EXPECT_EQ(managed->rowCount(), rows - 1);
        EXPECT_EQ(RowOf(QString::fromLatin1(c.name)), -1);
        EXPECT_FALSE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(c.id)));
        EXPECT_FALSE(InDeviceModel(c.id));
        // The file is polled, so the test does not depend on whether it is written within the
        // click or shortly after.
        EXPECT_TRUE(WaitFor([&] { return !PageDeviceFile().contains(c.name); })) << PageDeviceFile().toStdString();
        EXPECT_TRUE(WaitFor([&] { return logLines.contains(c.line); })) << c.line.toStdString();
        EXPECT_TRUE(WaitFor([&] { return Trace("CLOSE", c.device) > closes; }, 60000)) << "no logout";
    }
}

// The same, with the administrator's device "gate" at ipdev registered under
// a key that another one then replaced: its stored password cannot be read.
class DevicePageUnreadablePassword : public DevicePageSim {
protected:
    void BeforeLogin() override
    {
        // The device carries the simulator's real account, so a login would succeed if the
        // password could be read. A missing login is then due to the unreadable password alone.
        AdminSetup::Device gate{QStringLiteral("gate"), QStringLiteral("127.0.0.1"), sim.Port("ipdev"),
                                QStringLiteral("admin"),
                                QString::fromLatin1(DevSimProcess::kDefaultPassword)};
        // The device has to be saved before the key is replaced. The other way round, its password
        // would be stored under the new key and stay readable.
        ASSERT_EQ(AdminSetup::AddAdministratorDevice(gate), AdminSetup::SETUP_OK);
        QFile key(CAppPaths::UserDir() + QStringLiteral("/PasswordKey"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Sixteen characters and a newline make 17 bytes; a short write fails the test here.
        ASSERT_EQ(key.write("0123456789abcdef\n"), 17);
    }
};

// Such a device stays offline and is not tried, not even by the live view's
// open that logs a device in first, until the operator types its password
// again in the device's dialog: then it logs in.
TEST_F(DevicePageUnreadablePassword, ItIsNotTriedUntilItsPasswordIsTypedAgain)
{
    CDataCenter *store = CDataCenter::Instance();
    const QString port = QString::number(sim.Port("ipdev"));
    CDeviceRef gate(store->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:") + port));
    ASSERT_TRUE(gate);
    // A precondition: if the replaced key had no effect, the checks below would say nothing about
    // unreadable passwords.
    ASSERT_TRUE(gate->passwordUnreadable);
    const int64_t gateId = gate->id;
    // A copy of the file, compared twice: it must be unchanged after the refused login and changed
    // after the password is typed.
    const QByteArray storedBefore = PageDeviceFile();

    // A channel opened in the live view: its login is refused without a try,
    // as the operation log tells.
    CMonitorHandle::Instance()->OpenVideo(static_cast<long>(gateId), 0, 0, 0, CPlayWndInfo::OPEN_BY_OPERATOR);
    // The log line has to name the device and tell of the login error. Waiting for it first gives
    // the zero count below its meaning, as the open has then been dealt with.
    EXPECT_TRUE(WaitFor(
        [&] {
            return !logLines.filter(QStringLiteral("[gate]"))
                        .filter(TestText(QStringLiteral("Tip.Login error")))
                        .isEmpty();
        },
        60000))
        << logLines.join('\n').toStdString();
    // No user is passed, so a refused attempt would be counted as well.
    EXPECT_EQ(Trace("LOGIN", "ipdev"), 0) << "a login without the password was tried";
    EXPECT_EQ(store->GetDevStatus(gateId), DEV_STATUS_LOGGED_OUT);
    // The comparison is byte for byte: a refused login must not write the unreadable password back
    // as an empty or altered one.
    EXPECT_EQ(PageDeviceFile(), storedBefore);

    // Typed again in the device's dialog, which shows no password.
    page->updateLocalTableWidgetinfo();
    // The row is found by name after the refill, as in the tests above.
    const int row = RowOf(QStringLiteral("gate"));
    ASSERT_GE(row, 0);
    bool ran = false;
    ui::OnNextModal<DeviceInfoPage>(ran, [&](DeviceInfoPage *dialog) {
        EXPECT_EQ(dialog->Mode(), DeviceInfoPage::MODE_EDIT);
        // The field has to be empty, so that what is saved is what the operator types and not a
        // remnant of the unreadable value.
        EXPECT_TRUE(Find<QLineEdit>(dialog, QStringLiteral("m_passWord"))->text().isEmpty());
        PageType(dialog, "m_passWord", QString::fromLatin1(DevSimProcess::kDefaultPassword));
        PageClick(dialog, "m_btnSave");
    });
    ui::DoubleClick(managed->viewport(), CellCentre(managed, row, CDeviceAddPage::COL_ADDRESS));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(WaitFor([&] { return Trace("LOGIN", "ipdev", "admin") >= 1; }, 60000)) << "no login";
    EXPECT_TRUE(WaitFor([&] { return store->GetDevStatus(gateId) == DEV_STATUS_ONLINE; }, 60000));
    // Counted without a user, so the single line covers both stages of the test: no attempt before
    // the typing and one after it.
    EXPECT_EQ(Trace("LOGIN", "ipdev"), 1) << "only the login with the password typed";
    // The record is fetched again, because the reference above was taken before the edit.
    EXPECT_FALSE(CDeviceRef(store->GetDevcInfo(gateId))->passwordUnreadable);
    EXPECT_NE(PageDeviceFile(), storedBefore) << "the password typed is stored";
}

// The network change of a found device through the page: its dialog, the
// answer's row and the window's tip; a wrong password gives the error box.
TEST_F(DevicePageSim, NetworkChangeOfAFoundDevice)
{
    // The result is put into the store by hand, so no network search is needed. Its address and
    // port are the simulator's, so the change reaches a device that answers.
    const int port = sim.Port("ipdev");
    Qon_DevSearchInfo result{};
    FixedText::Copy(result.name, "ipdev");
    FixedText::Copy(result.ip, "127.0.0.1");
    FixedText::Copy(result.userName, "admin");
    result.port = port;
    result.deviceType = 2;
    result.vendor = 0;
    CDataCenter::Instance()->AddSearchDevice(result);
    // The table shows the stored result after this call, without a search having run on the page.
    page->setPageType(0);
    ASSERT_EQ(found->rowCount(), 1);
    auto *change = Find<CPictureButton>(page, QStringLiteral("m_btnchgDevNet"));
    // The change works on the current row of the search table, and the button is checked to be on
    // once that row is chosen.
    ui::Click(found->viewport(), CellCentre(found, 0, CDeviceAddPage::COL_MODEL));
    ASSERT_EQ(found->currentRow(), 0);
    ASSERT_TRUE(change->isEnabled());

    // The cases build on each other. The first moves the shown port to 4000; the second is
    // refused, so the row has to stay at 4000 and not show 4001.
    struct Case {
        const char *password;
        const char *newPort;
        const char *tip;    // null: the error box
        const char *shownPort;
    } cases[] = {
        {"123456", "4000", "Tip.The Net information of selected device has been changed successfully", "4000"},
        {"wrong", "4001", nullptr, "4000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newPort);
        // Tips and boxes are emptied in each round, so the waits below cannot be met by the round
        // before.
        tips.clear();
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        bool ran = false;
        ui::OnNextModal<CChangeDeviceNetWidget>(ran, [&](CChangeDeviceNetWidget *dialog) {
            PageType(dialog, "m_edPassWord", QString::fromLatin1(c.password));
            PageType(dialog, "m_edTCP", QString::fromLatin1(c.newPort));
            PageClick(dialog, "m_btnOk");
        });
        QTest::mouseClick(change, Qt::LeftButton);
        ASSERT_TRUE(ran);
        if (c.tip) {
            // The answer comes after the dialog has closed, so it is waited for. A case has to
            // give either the tip or the box, and the other list is checked to be empty.
            ASSERT_TRUE(WaitFor([&] { return !tips.isEmpty(); }, 30000));
            EXPECT_EQ(tips, QStringList{TestText(QString::fromLatin1(c.tip))});
            EXPECT_TRUE(ui::Seams().boxes.empty());
        } else {
            ASSERT_TRUE(WaitFor([&] { return !ui::Seams().boxes.empty(); }, 30000));
            EXPECT_EQ(ui::Seams().boxes[0].text, TestText(QStringLiteral("Tip.Change device net info error!")));
            EXPECT_TRUE(tips.isEmpty());
        }
        EXPECT_EQ(Cell(found, 0, CDeviceAddPage::COL_PORT), QString::fromLatin1(c.shownPort));
    }
}

// The window without devices to reach: search results put into the store.
class DevicePageSearch : public DevicePageWindow {
protected:
    // The group's id is kept because the tests use it as the parent of new groups and as the
    // expected default group.
    void SetUp() override
    {
        OpenWindow();
        root = PageRootGroup();
        ASSERT_GE(root, 0);
    }
    // A result on a loopback address where nothing listens, so that a login
    // fails at once.
    static Qon_DevSearchInfo Result(int n, int family, const char *user = "admin", const char *password = "pw")
    {
        Qon_DevSearchInfo info{};
        FixedText::Copy(info.name, QByteArray("cam") + QByteArray::number(n));
        FixedText::Copy(info.ip, QByteArray("127.0.9.") + QByteArray::number(n));
        FixedText::Copy(info.userName, user);
        FixedText::Copy(info.password, password);
        FixedText::Copy(info.mac, QByteArray("00:11:22:33:44:") + QByteArray::number(10 + n));
        info.port = 1;
        info.deviceType = 2;
        // The family goes into vendor, the field by which the results are told apart when a family
        // ends.
        info.vendor = family;
        return info;
    }
    // Puts the results in the store and reports each family finished, as the
    // logic does.
    void Found(const std::vector<Qon_DevSearchInfo> &results, std::initializer_list<int> families)
    {
        // The store and the table are emptied separately, so neither results nor rows of an
        // earlier call remain.
        CDataCenter::Instance()->ClearSearchDevice();
        page->clearSearchTableWidget();
        for (const Qon_DevSearchInfo &info : results)
            CDataCenter::Instance()->AddSearchDevice(info);
        // The first call carries the number of families with -1 as the family; one call per
        // finished family follows. For {0, 5} that is a count of 2, then 0, then 5.
        page->slot_searchResult(0, int(families.size()), -1);
        for (int family : families)
            page->slot_searchResult(0, 0, family);
    }
    // Finds the first row with this address, or -1 when its family has not been listed yet or the
    // address was not found.
    int SearchRowOf(const QString &ip) const
    {
        for (int row = 0; row < found->rowCount(); ++row)
            if (Cell(found, row, CDeviceAddPage::COL_ADDRESS) == ip)
                return row;
        return -1;
    }
    // Sets the box on the item itself and not by a mouse click, so the current row stays as it
    // was.
    void Check(const QString &ip, bool on)
    {
        const int row = SearchRowOf(ip);
        ASSERT_GE(row, 0);
        found->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    int64_t root = 0;
};

TEST_F(DevicePageSearch, RowsByFamilyAManagedResultInRedAndTheSearchControls)
{
    // A result that is already managed (same address and port).
    _DEVICE_INFO known;
    FixedText::Copy(known.name, "known");
    FixedText::Copy(known.address, "127.0.9.2");
    known.port = 1;
    known.groupId = root;
    ASSERT_EQ(window->AddDevice(known), 0);
    page->setPageType(0);

    auto *search = Find<CPictureButton>(page, QStringLiteral("m_btnsearch"));
    auto *all = Find<QCheckBox>(page, QStringLiteral("m_ckAll"));
    ASSERT_TRUE(search && all);

    // A real search: the controls stay off until the one plug-in has
    // finished.
    PageClick(page, "m_btnsearch");
    // Checked straight after the click, before events run again, so the controls must go off
    // within the click itself.
    EXPECT_FALSE(search->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return search->isEnabled(); }));
    EXPECT_TRUE(all->isEnabled());

    // Results as the logic leaves them: each family's rows come when it ends.
    for (int n : {1, 2})
        CDataCenter::Instance()->AddSearchDevice(Result(n, 0));
    // Stored together with the results of family 0 but under family 5, to show that a family's end
    // lists that family alone.
    CDataCenter::Instance()->AddSearchDevice(Result(3, 5));
    // This empties the rows while the results stay in the store, from which the calls below fill
    // the table.
    page->clearSearchTableWidget();
    page->slot_searchResult(0, 0, 0);
    EXPECT_GE(SearchRowOf(QStringLiteral("127.0.9.1")), 0);
    EXPECT_EQ(SearchRowOf(QStringLiteral("127.0.9.3")), -1) << "its family has not finished";
    // Another family's end appends its rows.
    page->slot_searchResult(0, 0, 5);
    const int other = SearchRowOf(QStringLiteral("127.0.9.3"));
    ASSERT_GE(other, 0);
    EXPECT_EQ(Cell(found, other, CDeviceAddPage::COL_TYPE), TestText(QStringLiteral("Dev.IPC")));
    EXPECT_EQ(Cell(found, other, CDeviceAddPage::COL_NAME), QStringLiteral("cam3"));
    // No group has been chosen in this test, so the row falls back to the top group, whose id sits
    // in the group cell's WhatsThis role.
    EXPECT_EQ(found->item(other, CDeviceAddPage::COL_GROUP)->data(Qt::WhatsThisRole).toLongLong(), root)
        << "no group chosen: the top group";

    const int red = SearchRowOf(QStringLiteral("127.0.9.2"));
    ASSERT_GE(red, 0);
    // Without flags an item can be neither selected nor checked, so the columns are tested one by
    // one; a single one left enabled would keep the row clickable.
    for (int c = 0; c < CDeviceAddPage::COL_COUNT; ++c) {
        EXPECT_EQ(found->item(red, c)->flags(), Qt::NoItemFlags) << c;
        EXPECT_EQ(found->item(red, c)->foreground().color(),
                  QColor(CGlobalAppData::Instance()->Skin().alertColor))
            << c;
    }
    EXPECT_EQ(found->item(red, 0)->checkState(), Qt::Unchecked);

    // Select all skips it; a click in the managed table leaves the box alone.
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_TRUE(all->isChecked());
    // The managed row is the one exception, both when the box is ticked and in its unticked state
    // afterwards.
    for (int row = 0; row < found->rowCount(); ++row)
        EXPECT_EQ(found->item(row, 0)->checkState(), row == red ? Qt::Unchecked : Qt::Checked) << row;
    ASSERT_EQ(managed->rowCount(), 1);
    // The box belongs to the search table, so choosing a managed device must not reset it.
    ui::Click(managed->viewport(), CellCentre(managed, 0, CDeviceAddPage::COL_NAME));
    EXPECT_TRUE(all->isChecked());
    QTest::mouseClick(all, Qt::LeftButton);
    for (int row = 0; row < found->rowCount(); ++row)
        EXPECT_EQ(found->item(row, 0)->checkState(), Qt::Unchecked) << row;

    // A click on a row of another family closes the network change.
    auto *change = Find<CPictureButton>(page, QStringLiteral("m_btnchgDevNet"));
    // The click goes to column 1, away from the check box, so it changes the current row without
    // checking it.
    ui::Click(found->viewport(), CellCentre(found, SearchRowOf(QStringLiteral("127.0.9.3")), 1));
    EXPECT_FALSE(change->isEnabled());
    ui::Click(found->viewport(), CellCentre(found, SearchRowOf(QStringLiteral("127.0.9.1")), 1));
    EXPECT_TRUE(change->isEnabled());
}

TEST_F(DevicePageSearch, AddingSeveralResults)
{
    // The new group lets the test tell a chosen group from the default one. AddGroupOrg fills in
    // yard.id, which the expectations below rely on.
    ORGINFO yard;
    yard.parentId = root;
    FixedText::Copy(yard.name, "yard");
    ASSERT_EQ(window->AddGroupOrg(yard), 0);
    auto *all = Find<QCheckBox>(page, QStringLiteral("m_ckAll"));

    // Family 11 with select all: each with its own credentials, in the current group.
    page->slot_selOrg(static_cast<unsigned long>(yard.id));
    // The two results differ in family, user and password, so a mix-up between the rows would show
    // in the stored devices.
    Found({Result(1, 0, "u1", "p1"), Result(2, 5, "u2", "p2")}, {0, 5});
    QTest::mouseClick(all, Qt::LeftButton);
    PageClick(page, "m_btnadd_all");
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        CDeviceRef dev(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.9.%1:1").arg(n)));
        ASSERT_TRUE(dev);
        EXPECT_EQ(dev->groupId, yard.id);
        EXPECT_EQ(QByteArray(dev->userName), QByteArray("u") + QByteArray::number(n));
        EXPECT_EQ(QByteArray(dev->password), QByteArray("p") + QByteArray::number(n));
        EXPECT_EQ(dev->vendor, n == 1 ? 0 : 5);
        const QString line = TestText(QStringLiteral("Tip.Add device,Ip:")) + QStringLiteral("127.0.9.%1").arg(n);
        // The log lines are waited for one by one, so their order among each other does not
        // matter.
        EXPECT_TRUE(WaitFor([&] { return logLines.contains(line); })) << line.toStdString();
        // Once added, the row is locked like that of a device managed from the start, which keeps
        // it out of a second add.
        EXPECT_EQ(found->item(SearchRowOf(QStringLiteral("127.0.9.%1").arg(n)), 0)->flags(), Qt::NoItemFlags);
    }
    EXPECT_EQ(managed->rowCount(), 2) << "the group's devices";
    EXPECT_TRUE(WaitFor([&] {
        return tips.contains(TestText(QStringLiteral("Tip.The selected devices have been added successfully")));
    }));

    // Checked by hand: one dialog's user, password and group for all.
    page->slot_selOrg(0);
    // The box is still ticked from the step before. It has to be cleared, or the page would take
    // the select-all way, which asks for no account.
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_FALSE(all->isChecked());
    Found({Result(3, 0), Result(4, 0), Result(5, 0)}, {0});
    Check(QStringLiteral("127.0.9.3"), true);
    Check(QStringLiteral("127.0.9.5"), true);
    bool ran = false;
    ui::OnNextModal<CChangeDeviceNetWidget>(ran, [&](CChangeDeviceNetWidget *dialog) {
        PageType(dialog, "m_edUserName", QStringLiteral("shared"));
        PageType(dialog, "m_edPassWord", QStringLiteral("common"));
        auto *groups = Find<QComboBox>(dialog, QStringLiteral("comboBox_group"));
        // The group is found by the id stored with the entry and not by its text, so the choice
        // does not depend on how the name is shown.
        groups->setCurrentIndex(groups->findData(QVariant::fromValue<qlonglong>(yard.id)));
        PageClick(dialog, "m_btnOk");
    });
    PageClick(page, "m_btnadd_all");
    ASSERT_TRUE(ran);
    for (int n : {3, 5}) {
        SCOPED_TRACE(n);
        CDeviceRef dev(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.9.%1:1").arg(n)));
        ASSERT_TRUE(dev);
        EXPECT_EQ(dev->groupId, yard.id);
        EXPECT_STREQ(dev->userName, "shared");
        EXPECT_STREQ(dev->password, "common");
        // User and password come from the dialog, while the name is still the one found in the
        // search.
        EXPECT_STREQ(dev->name, QByteArray("cam" + QByteArray::number(n)).constData());
    }
    EXPECT_FALSE(CDeviceRef(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.9.4:1"))));
    // Two devices from select all and two added by hand make four; with no group chosen the table
    // is no longer narrowed to one group.
    EXPECT_EQ(managed->rowCount(), 4) << "every group's devices";

    // A dialog cancelled adds nothing.
    Found({Result(6, 0), Result(7, 0)}, {0});
    Check(QStringLiteral("127.0.9.6"), true);
    Check(QStringLiteral("127.0.9.7"), true);
    // Cancelling has to drop the selected rows' add as a whole; the lookup below checks it on the
    // first of them.
    ui::OnNextModal<CChangeDeviceNetWidget>(ran, [&](CChangeDeviceNetWidget *dialog) { PageClick(dialog, "m_btnCancel"); });
    PageClick(page, "m_btnadd_all");
    ASSERT_TRUE(ran);
    EXPECT_FALSE(CDeviceRef(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.9.6:1"))));

    // Exactly one row always goes through the add dialog, from-search mode.
    Check(QStringLiteral("127.0.9.7"), false);
    ui::OnNextModal<DeviceInfoPage>(ran, [&](DeviceInfoPage *dialog) {
        EXPECT_EQ(dialog->Mode(), DeviceInfoPage::MODE_FROM_SEARCH);
        EXPECT_EQ(Find<QLineEdit>(dialog, QStringLiteral("m_devIp"))->text(), QStringLiteral("127.0.9.6"));
        PageClick(dialog, "m_btnSave");
    });
    PageClick(page, "m_btnadd_all");
    ASSERT_TRUE(ran);
    EXPECT_TRUE(CDeviceRef(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.9.6:1"))));
    // The locking of an added row holds for the single add as well as for the two ways of adding
    // several.
    EXPECT_EQ(found->item(SearchRowOf(QStringLiteral("127.0.9.6")), 0)->flags(), Qt::NoItemFlags);
}

} // namespace devicepageui

namespace devicepageui {

// The side panel's group tree filters the managed table: a group's own
// devices first, then its sub-groups'.
TEST_F(DevicePageSearch, TheGroupTreeChoosesTheManagedDevices)
{
    // yard.id is set by AddGroupOrg and used in the device table below, so the group has to be
    // added first.
    ORGINFO yard;
    yard.parentId = root;
    FixedText::Copy(yard.name, "yard");
    ASSERT_EQ(window->AddGroupOrg(yard), 0);
    // The device of the sub-group is added first and so gets the lower id. Id order and tree order
    // then differ, and the Root case can tell them apart.
    const struct {
        const char *name, *address;
        int64_t group;
    } devices[] = {{"in yard", "127.0.9.20", yard.id}, {"at top", "127.0.9.21", root}};
    for (const auto &d : devices) {
        _DEVICE_INFO info;
        FixedText::Copy(info.name, d.name);
        FixedText::Copy(info.address, d.address);
        info.port = 1;
        info.groupId = d.group;
        ASSERT_EQ(window->AddDevice(info), 0);
    }
    // A tab made now shows the new group in its tree.
    CDeviceManagePage tab;
    // The tab stands alone, outside the main window, and has to be shown so that its tree and
    // table have a layout to click on.
    ASSERT_TRUE(ui::ShowAt(tab));
    auto *tree = Find<QTreeWidget>(tab.GroupPage(), QStringLiteral("m_groupTree"));
    auto *table = Find<QTableWidget>(tab.AddPage(), QStringLiteral("m_tableWidget"));
    ASSERT_TRUE(tree && table);
    // An item inside a collapsed branch has an empty rectangle, so the tree is opened before
    // visualItemRect is used.
    tree->expandAll();
    // Joins name and group of the rows from top to bottom, so one comparison covers content and
    // order, as in "in yard/yard".
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, CDeviceAddPage::COL_NAME)->text() + '/' +
                    table->item(row, CDeviceAddPage::COL_GROUP)->text();
        return shown;
    };
    EXPECT_EQ(names(), QStringList({"in yard/yard", "at top/Root"})) << "no group chosen: id order";
    // Root lists its own device before that of its sub-group, the reverse of the id order seen
    // with no group chosen.
    const struct {
        const char *item;
        QStringList shown;
    } cases[] = {
        {"yard", {"in yard/yard"}},
        {"Root", {"at top/Root", "in yard/yard"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const QList<QTreeWidgetItem *> items =
            tree->findItems(QString::fromLatin1(c.item), Qt::MatchExactly | Qt::MatchRecursive);
        // Exactly one match is required, so the click cannot land on another item of the same
        // name.
        ASSERT_EQ(items.size(), 1);
        ui::Click(tree->viewport(), tree->visualItemRect(items[0]).center());
        EXPECT_EQ(names(), c.shown);
    }
}

// A catalogue without network plug-ins: a search gives the controls back at
// once and lists nothing.
class DevicePageNoPlugin : public DevicePageWindow {
protected:
    void SetUp() override
    {
        // The plug-ins are staged first because the catalogue edited below is part of what this
        // puts in place.
        ASSERT_TRUE(apptest::StageSdk());
        QFile file(CAppPaths::SdkDir() + QStringLiteral("/SDKInfo.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        const int from = xml.indexOf("<NetSDK>");
        const int to = xml.indexOf("</NetSDK>");
        // Both tags have to be there and in order, or the length to - from would be meaningless.
        ASSERT_TRUE(from >= 0 && to > from);
        // The cut runs from the opening tag up to, but not including, the closing one, so the new
        // text brings its own opening tag and the old closing tag still ends the section.
        xml.replace(from, to - from, "<NetSDK>\n  <Total Number=\"0\">\n  </Total>\n");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(xml), xml.size());
        // Closing writes out the buffered text before the window reads the catalogue.
        file.close();
        // With false OpenWindow does not stage again, so the edited catalogue stays in place.
        OpenWindow(false);
    }
};

TEST_F(DevicePageNoPlugin, ASearchGivesTheControlsBackAtOnce)
{
    auto *search = Find<CPictureButton>(page, QStringLiteral("m_btnsearch"));
    auto *all = Find<QCheckBox>(page, QStringLiteral("m_ckAll"));
    QTest::mouseClick(search, Qt::LeftButton);
    // Even with no family to wait for the button goes off within the click; it comes back once
    // events are processed.
    EXPECT_FALSE(search->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return search->isEnabled(); }));
    EXPECT_TRUE(all->isEnabled());
    EXPECT_EQ(found->rowCount(), 0);
}

// Without the device-management right no action of the page asks, opens,
// sends or changes anything (no operator logged in has it).
TEST(DevicePageRights, WithoutTheRightNothingHappens)
{
    // A store left by an earlier test may still have an operator logged in, so this test starts
    // from a new one.
    CDataCenter::UnInstance();
    CDataCenter *store = CDataCenter::Instance();
    // The precondition of the test: with the right granted, the buttons would be expected to act.
    ASSERT_FALSE(store->GetPower(RIGHT_DEVICE_MANAGE));
    wdtest::StoreGroup(1, 1, "top");
    wdtest::StoredDevice known(5);
    ASSERT_TRUE(known.Group(1).Address("127.0.9.2").Port(1).Store());
    Qon_DevSearchInfo result{};
    FixedText::Copy(result.ip, "127.0.9.1");
    result.port = 1;
    store->AddSearchDevice(result);

    CDeviceAddPage page;
    ASSERT_TRUE(ui::ShowAt(page));
    page.setPageType(0);
    auto *managed = Find<QTableWidget>(&page, QStringLiteral("m_tableWidget"));
    auto *found = Find<QTableWidget>(&page, QStringLiteral("m_searchtableWidget"));
    ASSERT_EQ(managed->rowCount(), 1);
    ASSERT_EQ(found->rowCount(), 1);
    // Both tables get a current row and the result is checked, so the buttons have something to
    // act on. When nothing happens, an empty selection is not the reason.
    managed->selectRow(0);
    found->selectRow(0);
    found->item(0, 0)->setCheckState(Qt::Checked);
    bool ran = false;
    for (const char *button : {"m_btnAdd", "m_btnEdit", "m_btnDel", "m_btnadd_all", "m_btnsearch", "m_btnchgDevNet"}) {
        SCOPED_TRACE(button);
        // Armed for QDialog, the base class, so either of the page's dialogs would set the flag.
        ui::OnNextModal<QDialog>(ran, [](QDialog *) {});
        PageClick(&page, button);
        // An action that was queued rather than done within the click gets its chance to run
        // before the flag is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran) << "a dialog opened";
    }
    // A refusal is silent: not even the box asking for a device may appear.
    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_EQ(managed->rowCount(), 1);
    EXPECT_EQ(found->rowCount(), 1) << "no search started";
    EXPECT_TRUE(Find<CPictureButton>(&page, QStringLiteral("m_btnsearch"))->isEnabled());
    // The lookup goes through the search results, so a device that is stored but was not found by
    // a search gives -1.
    EXPECT_EQ(store->GetSearchDeviceByIP(known.Info()), -1) << "the device's address was never searched";
    Qon_DevSearchInfo kept{};
    // The address alone identifies the result. Finding it shows that the search button did not
    // empty the store's results.
    FixedText::Copy(kept.ip, "127.0.9.1");
    EXPECT_EQ(store->GetSearchDeviceByIP2(kept), 0) << "the results were kept";
}

} // namespace devicepageui
