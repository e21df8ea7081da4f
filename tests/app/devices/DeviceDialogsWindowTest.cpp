// The add/edit device dialog and the change-network dialog: their checks,
// family defaults and mode rules on a logged-in store, and adding and editing
// devices through the main window against the device simulator.

#include "AppTree.h"
#include "ChangeDeviceNetWidget.h"
#include "DevSimProcess.h"
#include "DeviceInfoPage.h"
#include "FixedText.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "UiHarness.h"
#include "UserPassword.h"
#include "WindowRecords.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace apptest;

namespace {

using apptest::WaitFor;
using ui::Find;
using ui::TestText;

// Widgets are looked up by their object names, so a name changed in a form is noticed only when a
// test runs, not when it is compiled.
QLineEdit *Edit(QWidget *dialog, const char *name)
{
    return Find<QLineEdit>(dialog, QString::fromLatin1(name));
}
QComboBox *List(QWidget *dialog, const char *name)
{
    return Find<QComboBox>(dialog, QString::fromLatin1(name));
}
// A failed ASSERT leaves only this helper, so after a missing button the calling test runs on to
// its next check.
void Click(QWidget *dialog, const char *name)
{
    QWidget *button = Find(dialog, QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}
// The operator picks an item with the keyboard, which the list reports as
// activated, as a mouse pick is.
void Pick(QComboBox *list, int index)
{
    // The list is first put on a neighbour, so that one key press is a real change that ends on
    // index: 3 starts at 2 and goes down, 0 starts at 1 and goes up. The list therefore needs at
    // least two items.
    list->setCurrentIndex(index > 0 ? index - 1 : 1);
    list->setFocus();
    QTest::keyClick(list, index > 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), index);
}
// Key clicks go through the edit's own input limits, as an operator's typing does, and they reach
// only an enabled edit. The old text is cleared first, since the clicks would add to it.
void Type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Counts by walking the whole store. GetNextDevInfo takes no position, so the place in the walk is
// kept outside this function; do not call it from within another such walk.
int DeviceCount()
{
    int count = 0;
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef dev(store->GetFirstDevInfo()); dev; dev = CDeviceRef(store->GetNextDevInfo()))
        ++count;
    return count;
}

// Gives -1 when the store has no group, which SetUp below rejects before a test can use it as an
// id.
int64_t RootGroup()
{
    ORGINFO root;
    return CDataCenter::Instance()->ReadFirstOrgInfo(root) == 0 ? root.id : -1;
}

// The administrator logged in to the store, no window; the catalogue's
// families given by hand.
class DeviceDialogStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(apptest::InstallAdmin());
        // The store is one shared instance, so the one left by an earlier test is dropped before
        // the login. The account is installed before that, as the login needs it.
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), apptest::kAdminPassword),
                  USER_PASSWORD_OK);
        // Every family gets the same label, so the tests have to find a family by its number with
        // findData and not by its text. Numbers 2 and 8 are not set up here.
        for (int family : {0, 1, 3, 4, 5, 6, 7, 9, 10}) {
            _SDK_ENABEL info;
            info.enabled = true;
            info.vendor = family;
            FixedText::Copy(info.label, "KQ");
            CDataCenter::Instance()->SetSDKFacInfo(family, info);
        }
        root = RootGroup();
        ASSERT_GE(root, 0);
    }
    // Opens the dialog as the device page does and shows it.
    std::unique_ptr<DeviceInfoPage> Open(_DEVICE_INFO *record = nullptr, bool fromSearch = false)
    {
        // Without a record the dialog is for a new device; with one it edits that device, or adds
        // a found one when fromSearch is set. The parameters are set before the dialog is shown,
        // so the tests see the finished state.
        auto dialog = std::make_unique<DeviceInfoPage>();
        dialog->SetCurPar(static_cast<unsigned long>(root), record, fromSearch);
        dialog->show();
        return dialog;
    }
    // The id of the first group, read anew for each test; the dialogs are opened on it and new
    // groups are put under it.
    int64_t root = 0;
};

// Each row fills the form so that one particular check fails. The first two rows also leave the
// name empty, which shows that the cloud ID or the address is checked before the name. The last
// row passes all the checks and so reaches the save itself.
TEST_F(DeviceDialogStore, ChecksInOrderAndShowsOnlyTheFirstFailure)
{
    // One byte more than is accepted: the last row uses 255 letters and gets past the address
    // check.
    const QString longAddress(256, QLatin1Char('a'));
    struct Case {
        int loginIndex; // 0 IP, 2 cloud ID
        QString name, address, port, cloudId;
        const char *message;
    } cases[] = {
        {2, "", "", "", "", "Tip.Serial Num cann't be null"},
        {0, "", "", "34567", "", "Tip.DomainName or Ip address error"},
        {0, "cam", longAddress, "34567", "", "Tip.DomainName or Ip address error"},
        {0, "cam", "10.1.2.3", "", "", "Tip.Port cann't be null"},
        {0, "", "10.1.2.3", "34567", "", "Tip.Name cann't be null"},
        {2, "", "", "", "WDKQ1", "Tip.Name cann't be null"},
        // Past the checks, the save needs the main window, which is absent.
        {0, "cam", QString(255, QLatin1Char('a')), "34567", "",
         "Tip.The device name or the devIp has already exist!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto dialog = Open();
        List(dialog.get(), "m_cmbLoginType")->setCurrentIndex(c.loginIndex);
        // The form's character limit keeps typed addresses short; the check
        // itself counts bytes.
        Edit(dialog.get(), "m_devIp")->setMaxLength(1000);
        Edit(dialog.get(), "m_devName")->setText(c.name);
        Edit(dialog.get(), "m_devIp")->setText(c.address);
        Edit(dialog.get(), "m_devPort")->setText(c.port);
        Edit(dialog.get(), "m_macAdd")->setText(c.cloudId);
        // Message boxes are recorded in boxes and get their answers from boxAnswers. Clearing the
        // record first makes the count below cover this save alone.
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        Click(dialog.get(), "m_btnSave");
        // Exactly one box means that the save stopped at its first failure and did not go on to
        // report the others.
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, TestText(QString::fromLatin1(c.message)));
        EXPECT_EQ(ui::Seams().boxes[0].title, TestText(QStringLiteral("Dev.Dev manage")));
        EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(DeviceCount(), 0);
    }
}

TEST_F(DeviceDialogStore, FamilyDefaultsFollowThePickedFamily)
{
    // Family 1 is the only row that locks the type list, with type 2 chosen; family 6 also gets
    // type 2 but leaves the list open.
    struct Case {
        int family;
        int devType;
        bool typeEnabled;
        const char *password, *port;
    } cases[] = {
        {0, 1, true, "", "34567"},     {1, 2, false, "", "34567"}, {3, 1, true, "velor", "37777"},
        {4, 1, true, "60813", "8000"}, {5, 1, true, "", "34567"},  {6, 2, true, "velor", "6666"},
        {7, 1, true, "velor", "554"},  {9, 1, true, "", "80"},     {10, 1, true, "", "34567"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        auto dialog = Open();
        // Both fields are filled with other values first, so that an empty password in the table
        // means it was cleared and not just left as it was.
        Edit(dialog.get(), "m_userName")->setText(QStringLiteral("someone"));
        Edit(dialog.get(), "m_passWord")->setText(QStringLiteral("old"));
        QComboBox *families = List(dialog.get(), "m_cmbDevModel");
        // The family has to be picked by key, because the dialog reacts to the list's activated
        // signal, which setCurrentIndex does not send.
        Pick(families, families->findData(c.family));
        QComboBox *types = List(dialog.get(), "m_cmbDevType");
        EXPECT_EQ(types->currentData().toInt(), c.devType);
        EXPECT_EQ(types->isEnabled(), c.typeEnabled);
        EXPECT_EQ(Edit(dialog.get(), "m_userName")->text(), QStringLiteral("admin"));
        EXPECT_EQ(Edit(dialog.get(), "m_passWord")->text(), QString::fromLatin1(c.password));
        EXPECT_EQ(Edit(dialog.get(), "m_devPort")->text(), QString::fromLatin1(c.port));
    }
    // A programmatic selection applies nothing; another pick after ONVIF
    // gives the type list back.
    auto dialog = Open();
    QComboBox *families = List(dialog.get(), "m_cmbDevModel");
    // Picked by hand, family 3 would bring port 37777; the port staying at 34567 shows that
    // nothing was applied.
    families->setCurrentIndex(families->findData(3));
    EXPECT_EQ(Edit(dialog.get(), "m_devPort")->text(), QStringLiteral("34567"));
    Pick(families, families->findData(1));
    EXPECT_FALSE(List(dialog.get(), "m_cmbDevType")->isEnabled());
    Pick(families, families->findData(4));
    EXPECT_TRUE(List(dialog.get(), "m_cmbDevType")->isEnabled());

    // Under OEM type 2 the default port differs, but not family 5's.
    {
        // The inner block destroys the QSettings object, which writes the value to the file before
        // ReloadSkin is called.
        QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
        config.setValue(QStringLiteral("UIStyle/OEMType"), QStringLiteral("OEM_Tarvo"));
    }
    ui::ReloadSkin();
    // This dialog is opened after the reload, so its defaults come from the changed setting; the
    // dialog opened earlier is of no use here.
    auto oem = Open();
    QComboBox *oemFamilies = List(oem.get(), "m_cmbDevModel");
    EXPECT_EQ(Edit(oem.get(), "m_devPort")->text(), QStringLiteral("3333"));
    // Families 5 and 10 share port 34567 in the table above. Here only family 10 changes to 3333,
    // so the two have to be told apart.
    Pick(oemFamilies, oemFamilies->findData(5));
    EXPECT_EQ(Edit(oem.get(), "m_devPort")->text(), QStringLiteral("34567"));
    Pick(oemFamilies, oemFamilies->findData(10));
    EXPECT_EQ(Edit(oem.get(), "m_devPort")->text(), QStringLiteral("3333"));
}

// Checks which fields each mode shows, fills and locks. An edit locks the login type and the group
// but leaves the family open; a device taken from the search is the other way round. The rest
// covers a login type that the list does not offer, and the defaults of a new device.
TEST_F(DeviceDialogStore, ModesSetWhatTheOperatorMayChange)
{
    ORGINFO sub;
    sub.parentId = root;
    FixedText::Copy(sub.name, "yard");
    // The rows below use sub.id, so the group has to be added before the table is built.
    ASSERT_GT(CDataCenter::Instance()->AddOrgInfo(sub), 0);

    // The store holds no device 77, so what the dialog shows comes from this record alone. The
    // device name stays empty to bring out the fallback to the address, and the user name to show
    // that no default replaces it.
    auto record = [&](int loginType, const char *address, const char *mac, int64_t groupId) {
        _DEVICE_INFO info;
        info.id = 77;
        info.loginType = loginType;
        FixedText::Copy(info.address, address);
        FixedText::Copy(info.mac, mac);
        FixedText::Copy(info.userName, "");
        info.port = 6000;
        info.groupId = groupId;
        info.vendor = 0;
        info.devType = 4;
        return info;
    };
    // A loginIndex of -1 stands for a login type without an entry in the list: type 3 is entry 2
    // and type 0 is entry 0, but types 2 and 4 have none. In the same way group 999 does not exist
    // and gives a groupIndex of -1. In both cloud ID rows the record's address goes to m_macAdd
    // and m_devIp stays empty, while the search row shows the record's mac in m_macAdd.
    struct Case {
        const char *what;
        _DEVICE_INFO info;
        bool fromSearch;
        int loginIndex;
        const char *addressLabel;
        bool addressShown;
        QString cloudId, address;
        bool cloudIdEnabled, loginTypeEnabled, groupEnabled, familyEnabled;
        int groupIndex;
    } cases[] = {
        {"edit cloud ID", record(3, "WDKQ7", "", root), false, 2, nullptr, false, "WDKQ7", "", true, false,
         false, true, 0},
        {"edit serial", record(2, "SER-1", "SER-1", sub.id), false, -1, "Dev.Device Serial Num:", true,
         "SER-1", "SER-1", false, false, false, true, 1},
        {"edit other cloud ID", record(4, "WDKQ8", "", 999), false, -1, "Dev.Device Cloud ID:", true, "WDKQ8",
         "", false, false, false, true, -1},
        {"from search", record(0, "10.0.0.5", "00:11", root), true, 0, "Dev.Device Domain/IP:", true, "00:11",
         "10.0.0.5", false, true, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog takes a pointer that is not const, so it gets a copy of the row, declared
        // before the dialog so that it also outlives it.
        _DEVICE_INFO info = c.info;
        auto dialog = Open(&info, c.fromSearch);
        QWidget *d = dialog.get();
        EXPECT_EQ(dialog->Mode(),
                  c.fromSearch ? DeviceInfoPage::MODE_FROM_SEARCH : DeviceInfoPage::MODE_EDIT);
        EXPECT_EQ(List(d, "m_cmbLoginType")->currentIndex(), c.loginIndex);
        // A null label means that the row does not check the text, as the address field is hidden
        // there.
        if (c.addressLabel) {
            EXPECT_EQ(Find<QLabel>(d, "labeldevip")->text(), TestText(QString::fromLatin1(c.addressLabel)));
        }
        EXPECT_EQ(Edit(d, "m_devIp")->isVisible(), c.addressShown);
        EXPECT_EQ(Edit(d, "m_devPort")->isVisible(), c.addressShown);
        EXPECT_EQ(Edit(d, "m_macAdd")->text(), c.cloudId);
        EXPECT_EQ(Edit(d, "m_devIp")->text(), c.address);
        EXPECT_EQ(Edit(d, "m_macAdd")->isEnabled(), c.cloudIdEnabled);
        EXPECT_EQ(List(d, "m_cmbLoginType")->isEnabled(), c.loginTypeEnabled);
        EXPECT_EQ(List(d, "m_cmbGroupName")->isEnabled(), c.groupEnabled);
        EXPECT_EQ(List(d, "m_cmbDevModel")->isEnabled(), c.familyEnabled);
        EXPECT_EQ(List(d, "m_cmbGroupName")->currentIndex(), c.groupIndex);
        EXPECT_TRUE(Edit(d, "m_devName")->isEnabled());
        EXPECT_EQ(Edit(d, "m_devName")->text(), QString::fromLatin1(c.info.address))
            << "an empty name shows the address";
        EXPECT_TRUE(Edit(d, "m_userName")->text().isEmpty()) << "no default user for a given record";
    }
    // A record of a login model the list lacks is checked as an address.
    _DEVICE_INFO other = record(4, "WDKQ8", "", root);
    other.id = 0;
    auto dialog = Open(&other);
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    // With type 4 nothing is selected in the login list and m_devIp is empty, so the save ends at
    // the address check although the record does carry a cloud ID.
    Click(dialog.get(), "m_btnSave");
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, TestText(QStringLiteral("Tip.DomainName or Ip address error")));

    // A new device: every field open, the defaults shown, the groups listed
    // parent first.
    auto fresh = Open();
    EXPECT_EQ(fresh->Mode(), DeviceInfoPage::MODE_NEW);
    EXPECT_EQ(Edit(fresh.get(), "m_userName")->text(), QStringLiteral("admin"));
    EXPECT_EQ(Edit(fresh.get(), "m_devPort")->text(), QStringLiteral("34567"));
    QComboBox *groups = List(fresh.get(), "m_cmbGroupName");
    ASSERT_EQ(groups->count(), 2);
    // The root group takes entry 0, so the group added above has to be entry 1.
    EXPECT_EQ(groups->itemData(1).toLongLong(), sub.id);
    // Unlike the family list, the login type list takes effect when its index is set from code, so
    // no key press is needed.
    List(fresh.get(), "m_cmbLoginType")->setCurrentIndex(2);
    EXPECT_FALSE(Edit(fresh.get(), "m_devIp")->isVisible());
    EXPECT_TRUE(Edit(fresh.get(), "m_macAdd")->isEnabled());
    // The port was 34567 a moment ago; switching to a cloud ID empties it, and a device saved that
    // way is stored with port 0.
    EXPECT_TRUE(Edit(fresh.get(), "m_devPort")->text().isEmpty());
}

TEST_F(DeviceDialogStore, LineEditsRefuseTextPastTheirFieldAndHidePasswords)
{
    auto dialog = Open();
    // Two network dialogs are needed: the user name can be edited only after SetforAddPage, which
    // net gets below, while the IP field is shown only without it, as in netChange.
    CChangeDeviceNetWidget net;
    CChangeDeviceNetWidget netChange;
    const struct {
        QWidget *dialog;
        const char *edit;
        int maxBytes;
    } cases[] = {
        {dialog.get(), "m_devName", 63}, {dialog.get(), "m_userName", 63}, {dialog.get(), "m_passWord", 63},
        {dialog.get(), "m_macAdd", 39},  {&net, "m_edUserName", 63},       {&net, "m_edPassWord", 63},
        {&netChange, "m_edIp", 19},
    };
    net.SetforAddPage(0);
    // m_macAdd accepts input only while the cloud ID login is chosen.
    List(dialog.get(), "m_cmbLoginType")->setCurrentIndex(2);
    // One character but two bytes in UTF-8, so a limit that counted characters would let it in.
    const QString twoByte = QString::fromUtf8("\xC3\xA9");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        QLineEdit *edit = Edit(c.dialog, c.edit);
        ASSERT_NE(edit, nullptr);
        edit->setMaxLength(1000); // the byte limit alone is under test
        // One byte short of the limit, then a two-byte character that would
        // pass it, typed and pasted.
        const QString start(c.maxBytes - 1, QLatin1Char('a'));
        edit->setText(start);
        edit->end(false);
        // The event is built by hand so that it carries the character as its text, without a real
        // key code.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, twoByte);
        QApplication::sendEvent(edit, &typed);
        EXPECT_EQ(edit->text(), start);
        QGuiApplication::clipboard()->setText(twoByte);
        // Pasting reaches the edit by another way than key events do, so the limit has to hold
        // there too.
        edit->paste();
        EXPECT_EQ(edit->text(), start);
        // A one-byte letter must still get in, which shows that the edit refused the character for
        // its size and had not stopped taking input.
        QTest::keyClicks(edit, QStringLiteral("b"));
        EXPECT_EQ(edit->text().toUtf8().size(), c.maxBytes);
    }
    EXPECT_EQ(Edit(dialog.get(), "m_passWord")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(&net, "m_edPassWord")->echoMode(), QLineEdit::Password);
}

// Runs the network dialog as a change of address and as the adding of a found device, and checks
// what it hands to its caller after OK. When adding, the address and port come from the found
// device, since their fields are hidden, and a group is chosen; when changing, the group stays 0.
TEST_F(DeviceDialogStore, NetworkDialogModes)
{
    ORGINFO sub;
    sub.parentId = root;
    FixedText::Copy(sub.name, "yard");
    ASSERT_GT(CDataCenter::Instance()->AddOrgInfo(sub), 0);
    _DEVICE_INFO found;
    FixedText::Copy(found.address, "192.168.1.20");
    FixedText::Copy(found.userName, "admin");
    FixedText::Copy(found.password, "123456");
    FixedText::Copy(found.mac, "00:11:22:33:44:55");
    found.port = 6000;
    found.vendor = 42; // no family record

    // A null text or a groupIndex of -1 leaves that field as the dialog filled it, so the expected
    // result is then the value from found or, for the group when adding, the root.
    struct Case {
        const char *what;
        bool adding;
        bool clearAll;
        const char *user, *password, *ip, *port;
        int groupIndex;
        // expected
        const char *resultUser, *resultPassword, *resultIp;
        int resultPort;
        int64_t resultGroup;
    } cases[] = {
        {"change", false, false, nullptr, "pw2", "192.168.1.30", "7000", -1, "admin", "pw2", "192.168.1.30",
         7000, 0},
        {"port 8a", false, false, nullptr, nullptr, nullptr, "8a", -1, "admin", "123456", "192.168.1.20", 0,
         0},
        {"all empty", false, true, nullptr, nullptr, nullptr, nullptr, -1, "", "", "", 0, 0},
        {"adding", true, false, "op", "secret", nullptr, nullptr, 1, "op", "secret", "192.168.1.20", 6000,
         sub.id},
        {"adding, root", true, false, nullptr, nullptr, nullptr, nullptr, -1, "admin", "123456",
         "192.168.1.20", 6000, root},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CChangeDeviceNetWidget net;
        // The found device is given first and the dialog is then switched to adding, which keeps
        // the values already filled in.
        net.SetInfo(&found);
        if (c.adding)
            net.SetforAddPage(static_cast<long>(root));
        net.show();
        EXPECT_EQ(Find(&net, "groupBox_3")->isVisible(), !c.adding);
        EXPECT_EQ(Edit(&net, "m_edIp")->isVisible(), !c.adding);
        EXPECT_EQ(Edit(&net, "m_edTCP")->isVisible(), !c.adding);
        EXPECT_EQ(List(&net, "comboBox_group")->isVisible(), c.adding);
        EXPECT_EQ(Edit(&net, "m_edUserName")->isEnabled(), c.adding);
        EXPECT_EQ(Find<QGroupBox>(&net, "groupBox_2")->title(),
                  TestText(c.adding ? QStringLiteral("Dev.Device Group") : QStringLiteral("Dev.Net Info")));
        // Family 42 is not among those given to the store in SetUp, so this text appears instead
        // of a family name.
        EXPECT_EQ(Find<QLabel>(&net, "m_lbFACinfo")->text(), QStringLiteral("FACinfo"));
        EXPECT_EQ(Find<QLabel>(&net, "m_lbMACinfo")->text(), QStringLiteral("00:11:22:33:44:55"));
        // clear() also works on a disabled edit, so in this row the user name comes out empty
        // although an operator could not change it here.
        if (c.clearAll)
            for (const char *edit : {"m_edUserName", "m_edPassWord", "m_edIp", "m_edTCP"})
                Edit(&net, edit)->clear();
        // Only an adding row gives a user name, as key clicks have no effect on the disabled edit
        // of the other mode.
        if (c.user)
            Type(Edit(&net, "m_edUserName"), QString::fromLatin1(c.user));
        if (c.password)
            Type(Edit(&net, "m_edPassWord"), QString::fromLatin1(c.password));
        if (c.ip)
            Type(Edit(&net, "m_edIp"), QString::fromLatin1(c.ip));
        if (c.port)
            Type(Edit(&net, "m_edTCP"), QString::fromLatin1(c.port));
        if (c.groupIndex >= 0)
            List(&net, "comboBox_group")->setCurrentIndex(c.groupIndex);
        Click(&net, "m_btnOk");
        // OK accepts every row, even with all the fields empty. A port that is not a number, such
        // as 8a, becomes 0 without any message, so the caller has to expect that value.
        EXPECT_EQ(net.result(), QDialog::Accepted);
        EXPECT_STREQ(net.m_loginUser, c.resultUser);
        EXPECT_STREQ(net.m_loginPassword, c.resultPassword);
        EXPECT_STREQ(net.m_netConfig.ip, c.resultIp);
        EXPECT_EQ(net.m_netConfig.tcpPort, c.resultPort);
        EXPECT_EQ(net.m_groupId, c.resultGroup);
        EXPECT_EQ(net.m_netConfig.httpPort, 0);
    }
    // An address that does not fit the IP field is left out.
    FixedText::Copy(found.address, "camera.example.internal");
    // The name is 23 bytes long and the IP edit takes 19. The field stays empty instead of holding
    // a cut name, which would be a different address.
    CChangeDeviceNetWidget net;
    net.SetInfo(&found);
    EXPECT_STREQ(net.m_netConfig.ip, "");
    EXPECT_TRUE(Edit(&net, "m_edIp")->text().isEmpty());
}

// The main window over the simulator: three devices, one reached by cloud ID.
class DeviceDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one table.
        table = QString::fromStdString(std::string(::testing::TempDir()) + "/devdlg-glnk-" +
                                       std::to_string(::getpid()));
        ASSERT_EQ(setenv("WD_GLNK_TABLE", table.toLocal8Bit().constData(), 1), 0);
        // The device ipdev has two accounts, so that the edit test can change from one to the
        // other. A p2p port of 0 leaves the choice to the simulator, so the real port is known
        // only after the start.
        ASSERT_TRUE(sim.Start({"--device", "ipdev", "--user", "admin:123456", "--user", "op:opsecret",
                               "--device", "dnsdev", "--device", "p2pdev", "--p2p-port", "0"}))
            << sim.LastError();
        {
            // Each line maps a cloud ID to an address and a port. It needs the running simulator's
            // port, and the inner block closes the file before the window is created.
            std::ofstream out(table.toStdString());
            out << kCloudId << " 127.0.0.1 " << sim.P2PPort("p2pdev") << "\n";
        }
        ASSERT_TRUE(apptest::StageSdk());
        ASSERT_TRUE(apptest::InstallAdmin());
        // Drops the store of an earlier test, so that the window starts with a new one for the
        // account just installed.
        CDataCenter::UnInstance();
        window = apptest::AdminWindow(logLines);
        ASSERT_NE(window, nullptr);
    }
    // This also runs when SetUp stopped early, so window may still be null. The window is
    // destroyed before the table is removed.
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        QFile::remove(table);
    }

    // Fills a new-device dialog and saves it.
    std::unique_ptr<DeviceInfoPage> Add(int loginIndex, const QString &name, const QString &address,
                                        uint16_t port, const QString &cloudId)
    {
        // The save goes through the parent window; the store tests above have none and get a
        // refusal instead. The dialog belongs to the caller and is also the window's child, so it
        // must be gone before the window is, or it would be deleted twice.
        auto dialog = std::make_unique<DeviceInfoPage>(window.get());
        dialog->SetCurPar(static_cast<unsigned long>(RootGroup()), nullptr, false);
        dialog->show();
        QWidget *d = dialog.get();
        List(d, "m_cmbLoginType")->setCurrentIndex(loginIndex);
        Type(Edit(d, "m_devName"), name);
        // The port is not typed for a cloud ID; its field is empty then and the device is stored
        // with port 0.
        if (loginIndex == 2) {
            Type(Edit(d, "m_macAdd"), cloudId);
        } else {
            Type(Edit(d, "m_devIp"), address);
            Type(Edit(d, "m_devPort"), QString::number(port));
        }
        Type(Edit(d, "m_userName"), QStringLiteral("admin"));
        Type(Edit(d, "m_passWord"), QStringLiteral("123456"));
        // The outcome is left to the caller: result() is Accepted after a save, and a refused
        // dialog stays open, so it can be corrected and saved again.
        Click(d, "m_btnSave");
        return dialog;
    }
    // Gives empty bytes while the file cannot be opened, so a wait can keep calling this until the
    // store has written it.
    static QByteArray DeviceFile()
    {
        QFile file(QDir(CAppPaths::UserFolder(QStringLiteral("admin"))).filePath(QStringLiteral("data.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Counts the simulator's trace lines that begin with LOGIN and match the device, the user and
    // the result. The trace belongs to the simulator's side, so it proves that the login really
    // arrived there.
    int Logins(const std::string &device, const std::string &user = "admin",
               const std::string &result = "100") const
    {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("LOGIN", 0) == 0 && DevSimProcess::TraceField(line, "dev") == device &&
                DevSimProcess::TraceField(line, "user") == user &&
                DevSimProcess::TraceField(line, "result") == result)
                ++count;
        return count;
    }

    static constexpr const char *kCloudId = "WDKQ00000077";
    QString table;
    DevSimProcess sim;
    std::unique_ptr<CMainWidget> window;
    // Filled by the window with its log lines. As the last member it is destroyed first, which is
    // why TearDown resets the window before the members go.
    QStringList logLines;
};

TEST_F(DeviceDialogWindow, AddsByAddressDomainAndCloudIdAndRefusesADuplicate)
{
    // The spy is connected before the first device is added, as it records only signals sent after
    // that.
    QSignalSpy added(window.get(), &CMainWidget::sig_AddDevice);
    struct Case {
        int loginIndex;
        const char *name, *address, *device;
        const char *logKey;
        QString logged;
    } cases[] = {
        {0, "by address", "127.0.0.1", "ipdev", "Tip.Add device,Ip:", "127.0.0.1"},
        {1, "by domain", "localhost", "dnsdev", "Tip.Add device,Ip:", "localhost"},
        {2, "by cloud ID", "", "p2pdev", "Tip.Add device,CloudID:", kCloudId},
    };
    // The devices stay in the store from row to row, so this is the total expected so far.
    int devices = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t port = c.loginIndex == 2 ? 0 : sim.Port(c.device);
        auto dialog = Add(c.loginIndex, QString::fromUtf8(c.name), QString::fromUtf8(c.address), port,
                          QString::fromLatin1(kCloudId));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        ++devices;
        EXPECT_EQ(DeviceCount(), devices);
        // A device with an address is found by the text "address:port", a cloud device by its ID,
        // as it has no port of its own.
        CDeviceRef stored(c.loginIndex == 2
                              ? CDataCenter::Instance()->GetDevcInfobyLTP2PID(QString::fromLatin1(kCloudId))
                              : CDataCenter::Instance()->GetDevcInfobyIPPort(
                                    QStringLiteral("%1:%2").arg(QString::fromUtf8(c.address)).arg(port)));
        ASSERT_TRUE(stored);
        EXPECT_STREQ(stored->name, c.name);
        // The list entry is not the stored number in every case: entries 0 and 1 are stored as
        // they are, entry 2 as login type 3.
        EXPECT_EQ(stored->loginType, c.loginIndex == 2 ? 3 : c.loginIndex);
        EXPECT_EQ(stored->port, port);
        // The cloud ID was typed into m_macAdd, yet it must not end up in the record's mac.
        EXPECT_STREQ(stored->mac, "");
        EXPECT_EQ(stored->groupId, RootGroup());
        // The store writes its file on its own thread, soon after the change.
        EXPECT_TRUE(WaitFor([&] { return DeviceFile().contains(c.name); })) << "not in data.xml";
        EXPECT_FALSE(DeviceFile().contains("123456")) << "the password is kept encrypted";
        ASSERT_EQ(added.count(), devices) << "the models hear of every device";
        EXPECT_EQ(added.last().at(0).toLongLong(), stored->id);
        const QString line = TestText(QString::fromLatin1(c.logKey)) + c.logged;
        EXPECT_TRUE(WaitFor([&] { return logLines.contains(line); })) << line.toStdString();
        // The login is made in the background after the dialog has closed, so the trace is polled,
        // with a limit of its own.
        EXPECT_TRUE(WaitFor([&] { return Logins(c.device) >= 1; }, 60000)) << "no login at the simulator";
    }

    // The same address and port again: refused, nothing stored or logged.
    const int lines = logLines.size();
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    // The name is a new one, so only the address and port can be the reason for the refusal.
    auto again = Add(0, QStringLiteral("copy"), QStringLiteral("127.0.0.1"), sim.Port("ipdev"), QString());
    EXPECT_NE(again->result(), QDialog::Accepted);
    EXPECT_TRUE(again->isVisible());
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              TestText(QStringLiteral("Tip.The device name or the devIp has already exist!")));
    EXPECT_EQ(DeviceCount(), devices);
    EXPECT_EQ(added.count(), devices);
    EXPECT_FALSE(DeviceFile().contains("copy"));
    // Log lines still waiting in the event queue are delivered first; otherwise the count below
    // could be right only because it was taken too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(logLines.size(), lines);

    // Corrected and saved again: a port that is not a number is stored as 0.
    Type(Edit(again.get(), "m_devPort"), QStringLiteral("abc"));
    Click(again.get(), "m_btnSave");
    ASSERT_EQ(again->result(), QDialog::Accepted);
    CDeviceRef zero(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:0")));
    ASSERT_TRUE(zero);
    EXPECT_STREQ(zero->name, "copy");
    EXPECT_EQ(zero->port, 0);
}

// Adds a device, waits until it is online, then changes its name, user and password through the
// edit dialog. The simulator must see a login with the new account, while the record keeps its id.
TEST_F(DeviceDialogWindow, AnEditOfUserOrPasswordLogsTheDeviceInAgain)
{
    auto added = Add(0, QStringLiteral("cam"), QStringLiteral("127.0.0.1"), sim.Port("ipdev"), QString());
    ASSERT_EQ(added->result(), QDialog::Accepted);
    ASSERT_TRUE(WaitFor([&] { return Logins("ipdev") >= 1; }, 60000));
    // It is the only device in the store, so the first record is the one just added.
    CDeviceRef stored(CDataCenter::Instance()->GetFirstDevInfo());
    ASSERT_TRUE(stored);
    const int64_t id = stored->id;
    // Waiting for the online state makes sure that the first login is finished, so the later one
    // can only come from the edit.
    ASSERT_TRUE(
        WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(id) == DEV_STATUS_ONLINE; }, 60000));

    // The dialog works on a copy, so its pointer does not lead into the record held by stored.
    _DEVICE_INFO record = *stored.get();
    DeviceInfoPage dialog(window.get());
    dialog.SetCurPar(static_cast<unsigned long>(RootGroup()), &record, false);
    dialog.show();
    // The address is locked during an edit, so the text logged below still has the original one.
    EXPECT_FALSE(Edit(&dialog, "m_devIp")->isEnabled());
    Type(Edit(&dialog, "m_devName"), QStringLiteral("cam renamed"));
    Type(Edit(&dialog, "m_userName"), QStringLiteral("op"));
    Type(Edit(&dialog, "m_passWord"), QStringLiteral("opsecret"));
    Click(&dialog, "m_btnSave");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The same id shows that the existing record was changed and no second one was added.
    EXPECT_EQ(dialog.DeviceInfo().id, id);
    CDeviceRef edited(CDataCenter::Instance()->GetDevcInfo(id));
    ASSERT_TRUE(edited);
    EXPECT_STREQ(edited->name, "cam renamed");
    EXPECT_STREQ(edited->userName, "op");
    EXPECT_TRUE(DeviceFile().contains("cam renamed"));
    // The first login used another account, so counting only op leaves it out.
    EXPECT_TRUE(WaitFor([&] { return Logins("ipdev", "op") >= 1; }, 60000))
        << "no new login with the new account";
    const QString line = TestText(QStringLiteral("Tip.Edit device,Ip:")) + QStringLiteral("127.0.0.1");
    EXPECT_TRUE(WaitFor([&] { return logLines.contains(line); }));
}

} // namespace
