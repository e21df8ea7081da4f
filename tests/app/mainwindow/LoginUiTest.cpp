// The administrator set-up, the login dialog and the lock and password
// dialogs, on a temporary copy of the staged tree.
#include "AppTree.h"
#include "ChangePW.h"
#include "LockDlg.h"
#include "LoginDialog.h"
#include "PictureButton.h"
#include "UserPassword.h"
#include "XMLDeviceInfo.h"
#include "XMLUserList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types a login into the dialog and presses OK.
void TypeLogin(LoginDialog &dialog, const QString &name, const QString &password)
{
    ui::Find<QComboBox>(&dialog, QStringLiteral("m_usrCombo"))->setEditText(name);
    auto *field = ui::Find<QLineEdit>(&dialog, QStringLiteral("m_PswEdit"));
    field->clear();
    QTest::keyClicks(field, password);
    ui::Find<CPictureButton>(&dialog, QStringLiteral("m_OKBtn"))->click();
}

} // namespace

TEST(AdminSetup, InstallsTheAdministratorOnceAndItsPasswordLogsIn)
{
    ASSERT_EQ(AdminSetup::InstallAdministrator(QString()), AdminSetup::SETUP_BAD_PASSWORD);
    ASSERT_FALSE(AdminSetup::HasUserFolders()) << "a refused password leaves nothing behind";
    ASSERT_EQ(AdminSetup::InstallAdministrator(kAdminPassword), AdminSetup::SETUP_OK);

    const QString folder = CAppPaths::UserFolder(QStringLiteral("admin"));
    XMLUserInfo info;
    ASSERT_EQ(info.loadFile(QFile::encodeName(folder + QStringLiteral("/userinfo.xml"))), 0);
    EXPECT_EQ(info.UserID, 1);
    EXPECT_STREQ(info.UserName, "admin");
    EXPECT_EQ(info.UserType, 1);
    for (int right = RIGHT_MONITOR_PLAN; right <= RIGHT_EMAP; ++right)
        EXPECT_TRUE(info.UserPower & (1 << right)) << "right " << right;
    EXPECT_EQ(QByteArray(info.UserPassword).indexOf(kAdminPassword.toUtf8()), -1) << "no password in the clear";
    XMLUserList list;
    ASSERT_EQ(list.loadFile(QFile::encodeName(folder + QStringLiteral("/userlist.xml"))), 0);
    XMLUser entry;
    ASSERT_EQ(list.FindUser(1, entry), 0);
    EXPECT_STREQ(entry.UserName, "admin");
    XMLDeviceInfo devices;
    ASSERT_EQ(devices.loadFile(folder + QStringLiteral("/data.xml")), 0);
    ORGINFO root;
    ASSERT_EQ(devices.ReadFirstOrgInfo(root), 0);
    EXPECT_EQ(root.parentId, root.id);
    EXPECT_EQ(ConfigValue(QStringLiteral("Basic/Language")).toString(), QStringLiteral("English"));

    const QByteArray before = ReadFile(folder + QStringLiteral("/userinfo.xml"));
    EXPECT_EQ(AdminSetup::InstallAdministrator(QStringLiteral("other")), AdminSetup::SETUP_USERS_EXIST);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/userinfo.xml")), before);

    EXPECT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
}

TEST(AdminSetup, RegistersADeviceOfTheAdministratorThroughTheStore)
{
    ASSERT_TRUE(InstallAdmin());
    AdminSetup::Device device{QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"), 34567, QStringLiteral("admin"),
                              QStringLiteral("123456")};
    ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
    EXPECT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_DEVICE_EXISTS);
    CDataCenter::UnInstance();

    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    CDeviceRef stored(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:34567")));
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->name, "dvr1");
    EXPECT_STREQ(stored->password, "123456");
    EXPECT_EQ(ReadFile(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/data.xml")).indexOf("123456"), -1)
        << "the device password is not kept in the clear";
}

TEST(Login, RightPasswordAcceptsAndAWrongOneShowsTheMessageAndWritesNothing)
{
    ASSERT_TRUE(InstallAdmin());
    const QByteArray configBefore = ReadFile(CAppPaths::GlobalConfigFile());
    LoginDialog dialog;
    ui::Seams().boxAnswers = {1};
    TypeLogin(dialog, QStringLiteral("admin"), QStringLiteral("wrong"));
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The password error!")));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadFile(CAppPaths::GlobalConfigFile()), configBefore);
    EXPECT_TRUE(CDataCenter::Instance()->m_userName.isEmpty()) << "a refused login loads nobody";

    TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CDataCenter::Instance()->m_userName, QStringLiteral("admin"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/User")).toString(), QStringLiteral("admin"));
    EXPECT_FALSE(ConfigValue(QStringLiteral("Login/RemeberPW")).toBool());
    EXPECT_FALSE(ConfigValue(QStringLiteral("Login/AutoLogin")).toBool());
}

TEST(Login, RememberAndAutoLoginWriteTheKeysAndTheNextStartLogsInAlone)
{
    ASSERT_TRUE(InstallAdmin());
    {
        LoginDialog dialog;
        ui::Find<CPictureButton>(&dialog, QStringLiteral("m_Autobtn"))->click();
        EXPECT_TRUE(ui::Find<CPictureButton>(&dialog, QStringLiteral("m_SaveBtn"))->isChecked())
            << "automatic login checks the remember box";
        TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(ConfigValue(QStringLiteral("Login/RemeberPW")).toBool());
    EXPECT_TRUE(ConfigValue(QStringLiteral("Login/AutoLogin")).toBool());
    const QString remembered = ConfigValue(QStringLiteral("Login/PW")).toString();
    EXPECT_FALSE(remembered.isEmpty());
    EXPECT_FALSE(remembered.contains(kAdminPassword));

    CDataCenter::UnInstance();
    LoginDialog again;
    EXPECT_NE(ui::Find<QLineEdit>(&again, QStringLiteral("m_PswEdit"))->text(), kAdminPassword)
        << "the field shows a placeholder, never the secret";
    EXPECT_EQ(again.exec(), QDialog::Accepted);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(CDataCenter::Instance()->m_userName, QStringLiteral("admin"));
}

TEST(Login, AFailedAutoLoginShowsTheDialog)
{
    ASSERT_TRUE(InstallAdmin());
    {
        LoginDialog dialog;
        ui::Find<CPictureButton>(&dialog, QStringLiteral("m_Autobtn"))->click();
        TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A new password makes the remembered login stale.
    ASSERT_EQ(CDataCenter::Instance()->SetUserPassword(QStringLiteral("admin"), QStringLiteral("N3w-one")), 0);
    CDataCenter::UnInstance();

    LoginDialog dialog;
    ui::Seams().boxAnswers = {1};
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(shown);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The password error!")));
}

TEST(LockScreen, EndsOnlyWithTheRightPassword)
{
    ASSERT_TRUE(InstallAdmin());
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    LockDlg lock;
    lock.setModal(true);
    ASSERT_TRUE(ui::ShowAt(lock));
    auto *field = ui::Find<QLineEdit>(&lock, QStringLiteral("Edit_Input"));
    QTest::keyClick(field, Qt::Key_Escape);
    lock.close();
    lock.reject();
    EXPECT_TRUE(lock.isVisible()) << "Escape, closing and rejecting leave it locked";

    ui::Seams().boxAnswers = {1};
    QTest::keyClicks(field, QStringLiteral("wrong"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(lock.isVisible());
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The password error!")));

    field->clear();
    QTest::keyClicks(field, kAdminPassword);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST(ChangePassword, ChecksInOrderAndStoresTheNewPassword)
{
    ASSERT_TRUE(InstallAdmin());
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue(QStringLiteral("Login/RemeberPW"), true);

    struct Case
    {
        const char *old;
        const char *first;
        const char *second;
        const char *message; // null: accepted
    };
    const std::string right = kAdminPassword.toStdString();
    const Case cases[] = {
        {"wrong", "a1", "b2", "Tip.The password error!"},
        {right.c_str(), "a1", "b2", "Tip.Please make sure the input password is right!"},
        {right.c_str(), "", "", "Tip.The new password must not be empty!"},
        {right.c_str(), "N3w-pass", "N3w-pass", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        ChangePW dialog;
        ASSERT_TRUE(ui::ShowAt(dialog));
        QTest::keyClicks(ui::Find<QLineEdit>(&dialog, QStringLiteral("m_originPW")), QString::fromUtf8(c.old));
        QTest::keyClicks(ui::Find<QLineEdit>(&dialog, QStringLiteral("m_newPW")), QString::fromUtf8(c.first));
        QTest::keyClicks(ui::Find<QLineEdit>(&dialog, QStringLiteral("m_newPW2")), QString::fromUtf8(c.second));
        ui::Find<QToolButton>(&dialog, QStringLiteral("m_OKBtn"))->click();
        if (c.message) {
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QString::fromUtf8(c.message)));
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    CDataCenter::UnInstance();
    CDataCenter *store = CDataCenter::Instance();
    EXPECT_EQ(store->VerifyUserPassword(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_WRONG);
    EXPECT_EQ(store->VerifyUserPassword(QStringLiteral("admin"), QStringLiteral("N3w-pass")), USER_PASSWORD_OK);
    EXPECT_FALSE(ConfigValue(QStringLiteral("Login/RemeberPW")).toBool());
}
