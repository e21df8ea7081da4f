// The Device tab's LAN search with simulated devices in network namespaces
// (root only; skipped otherwise): rows per plug-in family, a managed device
// in red and skipped by select all, and the three ways of adding results,
// each seen as logins at the simulators.

#include "AppTree.h"
#include "ChangeDeviceNetWidget.h"
#include "DeviceAddPage.h"
#include "DeviceInfoPage.h"
#include "DeviceManagePage.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "PictureButton.h"
#include "SimulatedLan.h"
#include "UiHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace apptest;

namespace devicepagelan {

using apptest::WaitFor;
using ui::Find;
using ui::TestText;

// The plug-in as staged answers to this family; StageSecondFamily registers its copy under
// fac="5", which has to stay equal to kSecondFamily.
constexpr int kOwnFamily = 0;
// Searched after the own family: two copies of one plug-in cannot search at once.
constexpr int kSecondFamily = 5;

// The staged catalogue with a copy of the plug-in as a second family.
bool StageSecondFamily()
{
    // QFile::copy does not overwrite, so a copy already lying in the folder makes the staging fail
    // here and not later in the search.
    const QString dir = CAppPaths::SdkDir();
    if (!QFile::copy(dir + QStringLiteral("/libKQSDK.so"), dir + QStringLiteral("/libKQSDK_family5.so")))
        return false;
    QFile file(dir + QStringLiteral("/SDKInfo.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = file.readAll();
    file.close();
    const QByteArray end("</NetSDKName>");
    const int at = xml.indexOf(end);
    const int total = xml.indexOf("<Total Number=\"1\">");
    // Both places have to exist, with the count before the entry. That order lets the insertion
    // below leave the offset in total valid.
    if (at < 0 || total < 0 || total > at)
        return false;
    // The later position is changed first. Inserting behind the first closing tag moves just the
    // text after it, so the count can still be replaced at its old offset.
    xml.insert(at + end.size(), "\n    <NetSDKName path=\"libKQSDK_family5.so\" fac=\"5\" Dirpath=\".\" Info=\"KQ\" "
                                "decode=\"0\">\n      <Filepath path=\"libLinkCore.so\"/>\n    </NetSDKName>");
    // 18 is the length of <Total Number="1">, so the whole opening tag is swapped and the text
    // after it stays in place.
    xml.replace(total, 18, "<Total Number=\"2\">");
    // The file is reopened with truncation because the new text replaces the old. The local QFile
    // closes on return, which writes out what it still buffers.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml) == xml.size();
}

// Counts the trace lines of one simulator that start with LOGIN and carry this user. The result of
// the login is not looked at, so a refused one counts too.
int LanLogins(wdtest::SimulatedLan &lan, size_t device, const std::string &user)
{
    int count = 0;
    for (const std::string &line : lan.Sim(device).TraceLines())
        if (line.rfind("LOGIN", 0) == 0 && DevSimProcess::TraceField(line, "user") == user)
            ++count;
    return count;
}

TEST(DevicePageLan, RowsByFamilyAManagedOneInRedAndAddingResults)
{
    wdtest::SimulatedLan lan;
    const std::string failed = lan.Start({{"lan0", 2, "00:11:22:33:55:60"},
                                          {"lan1", 2, "00:11:22:33:55:61"},
                                          {"lan2", 0, "00:11:22:33:55:62"},
                                          {"lan3", 2, "00:11:22:33:55:63"},
                                          {"lan4", 1, "00:11:22:33:55:64"}});
    if (!failed.empty())
        GTEST_SKIP() << "LAN search over network namespaces needs root and 'ip' (" << failed << ")";
    ASSERT_TRUE(apptest::StageSdk());
    ASSERT_TRUE(StageSecondFamily());
    ASSERT_TRUE(apptest::InstallAdmin());
    // The store is dropped after the account is installed, so that the login below runs on a new
    // instance.
    CDataCenter::UnInstance();
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), apptest::kAdminPassword),
              USER_PASSWORD_OK);
    auto window = std::make_unique<CMainWidget>(CLanguageManage::Instance());
    window->resize(1280, 800);
    window->show();
    window->intPageDevManage();
    CDeviceAddPage *page = window->DeviceManagePage()->AddPage();
    auto *found = Find<QTableWidget>(page, QStringLiteral("m_searchtableWidget"));
    auto *search = Find<CPictureButton>(page, QStringLiteral("m_btnsearch"));
    auto *all = Find<QCheckBox>(page, QStringLiteral("m_ckAll"));
    ASSERT_TRUE(found && search && all);
    // Row numbers hold until the table is filled again, so callers ask anew after a search.
    const auto rowsOf = [&](const std::string &address) {
        std::vector<int> rows;
        for (int row = 0; row < found->rowCount(); ++row)
            if (found->item(row, CDeviceAddPage::COL_ADDRESS)->text() == QString::fromStdString(address))
                rows.push_back(row);
        return rows;
    };
    const auto runSearch = [&] {
        QTest::mouseClick(search, Qt::LeftButton);
        // The button goes off within the click itself and comes back when the search has ended,
        // which is the sign the wait uses.
        EXPECT_FALSE(search->isEnabled());
        return WaitFor([&] { return search->isEnabled(); }, 60000);
    };

    // Rows by family: every device once per plug-in.
    ASSERT_TRUE(runSearch());
    // Five devices found by two families give 5 x 2 = 10 rows.
    ASSERT_EQ(found->rowCount(), 10);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(rowsOf(lan.Address(i)).size(), 2u) << lan.Address(i);

    // A managed device: red and left out by select all.
    _DEVICE_INFO managed;
    // Just the address is set by hand; the lookup completes the record from the search results, so
    // the device is stored with the port that was found.
    FixedText::Copy(managed.address, lan.Address(0).c_str());
    ASSERT_EQ(CDataCenter::Instance()->GetSearchDeviceByIP(managed), 0);
    ORGINFO root;
    ASSERT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(root), 0);
    managed.groupId = root.id;
    ASSERT_EQ(window->AddDevice(managed), 0);
    // The device was stored after the first search, so a second one builds the rows with it
    // already managed.
    ASSERT_TRUE(runSearch());
    for (int row : rowsOf(lan.Address(0))) {
        EXPECT_EQ(found->item(row, 0)->flags(), Qt::NoItemFlags);
        EXPECT_EQ(found->item(row, 0)->foreground().color(),
                  QColor(CGlobalAppData::Instance()->Skin().alertColor));
    }
    QTest::mouseClick(all, Qt::LeftButton);
    // Both rows of device 0 have to stay unchecked, which leaves 8 of the 10 checked.
    for (int row = 0; row < found->rowCount(); ++row)
        EXPECT_EQ(found->item(row, 0)->checkState() == Qt::Checked,
                  found->item(row, CDeviceAddPage::COL_ADDRESS)->text() != QString::fromStdString(lan.Address(0)))
            << row;
    // The second click clears the selection, so that the next step starts with no row checked.
    QTest::mouseClick(all, Qt::LeftButton);

    // One row: the add dialog.
    found->item(rowsOf(lan.Address(1))[0], 0)->setCheckState(Qt::Checked);
    // The handler is armed before the click, since a modal dialog keeps the click from returning
    // until it is closed.
    bool ran = false;
    ui::OnNextModal<DeviceInfoPage>(ran, [](DeviceInfoPage *dialog) {
        auto *password = Find<QLineEdit>(dialog, QStringLiteral("m_passWord"));
        password->clear();
        QTest::keyClicks(password, QStringLiteral("123456"));
        QTest::mouseClick(Find(dialog, QStringLiteral("m_btnSave")), Qt::LeftButton);
    });
    QTest::mouseClick(Find(page, QStringLiteral("m_btnadd_all")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(lan.Sim(1).WaitForTrace("LOGIN", 1, 60000));

    // Several checked by hand: one dialog's account for all.
    for (size_t i : {2, 3})
        found->item(rowsOf(lan.Address(i))[0], 0)->setCheckState(Qt::Checked);
    // Two checked rows lead to the shared account dialog, where the single row above led to the
    // device dialog.
    ui::OnNextModal<CChangeDeviceNetWidget>(ran, [](CChangeDeviceNetWidget *dialog) {
        auto *user = Find<QLineEdit>(dialog, QStringLiteral("m_edUserName"));
        auto *password = Find<QLineEdit>(dialog, QStringLiteral("m_edPassWord"));
        user->clear();
        QTest::keyClicks(user, QStringLiteral("admin"));
        password->clear();
        QTest::keyClicks(password, QStringLiteral("123456"));
        QTest::mouseClick(Find(dialog, QStringLiteral("m_btnOk")), Qt::LeftButton);
    });
    QTest::mouseClick(Find(page, QStringLiteral("m_btnadd_all")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    for (size_t i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(WaitFor([&] { return LanLogins(lan, i, "admin") >= 1; }, 60000));
        EXPECT_EQ(found->item(rowsOf(lan.Address(i))[0], 0)->flags(), Qt::NoItemFlags) << "marked as added";
    }

    // Every family with select all: the rest, each with its search account,
    // without a dialog; a device found by both plug-ins is added once.
    const int before = window->DeviceManagePage()->AddPage()->findChild<QTableWidget *>(
                                 QStringLiteral("m_tableWidget"))->rowCount();
    QTest::mouseClick(all, Qt::LeftButton);
    QTest::mouseClick(Find(page, QStringLiteral("m_btnadd_all")), Qt::LeftButton);
    EXPECT_TRUE(lan.Sim(4).WaitForTrace("LOGIN", 1, 60000));
    // Filled from the search results like the managed record above: its port completes the
    // address:port key of the store, and its user name is what the stored device should carry.
    _DEVICE_INFO last;
    FixedText::Copy(last.address, lan.Address(4).c_str());
    ASSERT_EQ(CDataCenter::Instance()->GetSearchDeviceByIP(last), 0);
    CDeviceRef stored(CDataCenter::Instance()->GetDevcInfobyIPPort(
        QStringLiteral("%1:%2").arg(QString::fromStdString(lan.Address(4))).arg(last.port)));
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->userName, last.userName);
    EXPECT_EQ(stored->groupId, root.id);
    EXPECT_EQ(window->DeviceManagePage()->AddPage()->findChild<QTableWidget *>(QStringLiteral("m_tableWidget"))
                  ->rowCount(),
              before + 1);

    // The window goes while the simulators are still up, as lan is destroyed at the end of the
    // test.
    window->close();
    window.reset();
}

} // namespace devicepagelan
