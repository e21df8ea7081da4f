// The administrator set-up, the login dialog and the lock and password
// dialogs, on a temporary copy of the staged tree.
#include "AppTree.h"
#include "FileCaps.h"
#include "ChangePW.h"
#include "LockDlg.h"
#include "LoginDialog.h"
#include "PictureButton.h"
#include "ReadsByMode.h"
#include "SpoiltPlace.h"
#include "TVWallFile.h"
#include "TreeState.h"
#include "UserPassword.h"
#include "UsersLoggingRules.h"
#include "XMLDeviceInfo.h"
#include "XMLUserList.h"

#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <map>
#include <optional>
#include <QSemaphore>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the set-up program (or its build that can be killed half-way) on
// the test's tree, its passwords given through the environment (env, the
// test's own when not given) and nothing on its standard input.
void StartAdminSetup(QProcess &process, const QStringList &args, const QString &devicePassword,
                     QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                     const char *program = WD_ADMINSETUP)
{
    env.insert(QStringLiteral("WD_ADMIN_PASSWORD"), QStringLiteral("N3w-admin"));
    env.insert(QStringLiteral("WD_DEVICE_PASSWORD"), devicePassword);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromUtf8(program), QStringList{QStringLiteral("--tree"), ui::TreePath()} + args);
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

// Logs in through the dialog with every message box shown as the program
// shows it and audited (boxes keeps their texts and faults); each is kept as
// the picture build/shell/<picture>.png.
void LogInShowingBoxes(LoginDialog &dialog, ui::ShownBoxes &boxes, const QString &picture)
{
    boxes.look = [picture](QDialog &box) { ui::Screenshot(box, QStringLiteral("shell"), picture); };
    CSeams::SetMessageBox(&boxes);
    TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
    CSeams::SetMessageBox(&ui::Seams());
}

// Every file below a folder with its bytes ("/" for a folder).
std::map<QString, QByteArray> FolderBytes(const QString &root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[path] = QFileInfo(path).isDir() ? QByteArray("/") : ReadFile(path);
    }
    return out;
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file's bytes, or "<none>" where no regular file stands.
QByteArray BytesAt(const QString &path)
{
    return QFileInfo(path).isFile() ? ReadFile(path) : QByteArrayLiteral("<none>");
}

// Whether path holds a whole XML document (a root element).
bool WholeXml(const QString &path)
{
    tinyxml2::XMLDocument doc;
    return QFileInfo(path).isFile()
        && doc.LoadFile(QFile::encodeName(path).constData()) == tinyxml2::XML_SUCCESS && doc.RootElement();
}

// Puts the files of a snapshot back in place, after removing the folders it holds.
void PutBack(const std::map<QString, QByteArray> &files, const QStringList &folders)
{
    for (const QString &folder : folders)
        ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const auto &file : files) {
        if (file.second == "/") {
            ASSERT_TRUE(QDir().mkpath(file.first));
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file.first).absolutePath()));
            ASSERT_TRUE(WriteBytes(file.first, file.second));
        }
    }
}

struct AccountDamage
{
    const char *what;
    QByteArray bytes;      // written over userinfo.xml
    bool folder;           // a folder in its place instead
    bool listGarbage;      // userlist.xml is garbage too
};

void DamageAccount(const AccountDamage &damage, const QString &infoPath, const QString &listPath)
{
    if (damage.folder) {
        ASSERT_TRUE(QFile::remove(infoPath));
        ASSERT_TRUE(QDir().mkpath(infoPath + QStringLiteral("/inside")));
    } else {
        ASSERT_TRUE(WriteBytes(infoPath, damage.bytes));
    }
    if (damage.listGarbage) {
        ASSERT_TRUE(WriteBytes(listPath, "garbage"));
    }
}

} // namespace

// A tree whose administrator's account file is damaged: the state is told,
// the restore keeps the damaged file aside, the new password logs in, the
// user list still names every operator, and no other operator's file changes.
TEST(AdminSetup, RestoresTheAdministratorOfADamagedTreeLeavingOthersAlone)
{
    ASSERT_TRUE(InstallAdmin());
    ASSERT_TRUE(AddOperator(QStringLiteral("bob"), 0, QStringLiteral("b0b-pass")));
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QString bob = CAppPaths::UserFolder(QStringLiteral("bob"));
    const QString infoPath = admin + QStringLiteral("/userinfo.xml");
    const QString listPath = admin + QStringLiteral("/userlist.xml");
    const auto sound = FolderBytes(CAppPaths::UserDir());
    const QString password = QStringLiteral("N3w-admin");
    // Made here, not at the program's start: the row over the cap holds 16 MiB.
    const AccountDamage damages[] = {
        {"truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Userinfo UserName=\"admin\" PicturePath=\"\" User",
         false, false},
        {"garbage", QByteArray("\x01\xfe garbage \x00\x7f", 13), false, false},
        {"empty", QByteArray(), false, false},
        {"over the cap", "<?xml version=\"1.0\"?>\n<!--" + QByteArray(kMaxOperatorXmlBytes, 'x') + "-->", false, false},
        {"a folder in its place", QByteArray(), true, false},
        {"garbage, and a garbage user list", "not XML at all", false, true},
    };

    for (const AccountDamage &damage : damages) {
        SCOPED_TRACE(damage.what);
        CDataCenter::UnInstance();
        PutBack(sound, {admin, bob});
        DamageAccount(damage, infoPath, listPath);
        const auto bobBefore = FolderBytes(bob);

        QString why;
        EXPECT_EQ(AdminSetup::AdministratorState(&why), AdminSetup::SETUP_ADMIN_UNREADABLE);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(AdminSetup::InstallAdministrator(password), AdminSetup::SETUP_USERS_EXIST);

        QStringList keptAs;
        ASSERT_EQ(AdminSetup::RestoreAdministrator(password, &keptAs), AdminSetup::SETUP_OK);
        ASSERT_FALSE(keptAs.isEmpty());
        const QString aside = keptAs.filter(QStringLiteral("userinfo.xml.broken-")).value(0);
        ASSERT_FALSE(aside.isEmpty());
        if (damage.folder) {
            EXPECT_TRUE(QFileInfo(aside + QStringLiteral("/inside")).isDir());
        } else {
            EXPECT_EQ(ReadFile(aside), damage.bytes) << "kept byte for byte";
        }
        EXPECT_EQ(AdminSetup::AdministratorState(), AdminSetup::SETUP_OK);
        EXPECT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), password), USER_PASSWORD_OK);
        EXPECT_TRUE(CDataCenter::Instance()->IsManagerUser());

        XMLUserList list;
        ASSERT_EQ(list.loadFile(QFile::encodeName(listPath)), 0);
        EXPECT_TRUE(list.IsUserExist("admin"));
        if (damage.listGarbage) {
            XMLUser entry;
            ASSERT_EQ(list.FindUser(2, entry), 0) << "rebuilt from the operators' folders";
            EXPECT_STREQ(entry.UserName, "bob");
        }
        EXPECT_EQ(FolderBytes(bob), bobBefore) << "another operator's files are left alone";
    }
}

// The program itself: a refused tree is explained on the standard error with
// the way out, the restore names where the old file went, and a device added
// over a damaged file fails naming it.
TEST(AdminSetup, TheProgramExplainsADamagedTreeAndRestoresIt)
{
    ASSERT_TRUE(InstallAdmin());
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    ASSERT_TRUE(WriteBytes(admin + QStringLiteral("/userinfo.xml"), "<Userinfo UserName="));
    const auto run = [](const QStringList &args, int &exitCode, QString &out, QString &err,
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        StartAdminSetup(process, args, QStringLiteral("123456"), env);
        ASSERT_TRUE(process.waitForFinished(120000));
        exitCode = process.exitCode();
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
    };
    int exitCode = 0;
    QString out, err;
    run({}, exitCode, out, err);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(err.contains(admin + QStringLiteral("/userinfo.xml"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("--restore-admin"))) << err.toStdString();

    const QStringList addDevice{QStringLiteral("--device"), QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("34567"), QStringLiteral("admin")};
    run(addDevice, exitCode, out, err);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(err.count(QStringLiteral("--restore-admin")), 1)
        << "the way out told once: " << err.toStdString();
    EXPECT_EQ(err.count(admin + QStringLiteral("/userinfo.xml")), 1) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("XML_ERROR")))
        << "in the program's words: " << err.toStdString();
    EXPECT_EQ(ReadFile(admin + QStringLiteral("/userinfo.xml")), QByteArray("<Userinfo UserName="))
        << "left in place for the restore";

    run({QStringLiteral("--restore-admin")}, exitCode, out, err);
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("kept as ") + admin + QStringLiteral("/userinfo.xml.broken-")))
        << out.toStdString();
    EXPECT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), QStringLiteral("N3w-admin")),
              USER_PASSWORD_OK);
    CDataCenter::UnInstance();

    // A failed run leaves each damaged file for the program's login to set
    // aside, and tells it once, in its own words, whatever logging rules its
    // user set (the device file is read twice by the loading).
    const struct {
        const char *file;
        QByteArray bytes;
    } damaged[] = {
        {"alarmlink.xml", "<AlarmLink><Broken"},
        {"data.xml", "<?xml version=\"1.0\"?>\n<Org"},
    };
    const wdtest::UsersLoggingRules rules;
    ASSERT_TRUE(rules.Made());
    for (const auto &rule : rules.Rows()) {
        for (const auto &d : damaged) {
            SCOPED_TRACE(rule.what);
            SCOPED_TRACE(d.file);
            const QString path = admin + QLatin1Char('/') + QLatin1String(d.file);
            const QByteArray sound = BytesAt(path);
            ASSERT_TRUE(WriteBytes(path, d.bytes));
            run(addDevice, exitCode, out, err, rule.env);
            EXPECT_EQ(exitCode, 1);
            EXPECT_EQ(err.count(path + QStringLiteral(" cannot be read")), 1)
                << "told once: " << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("; left in place"))) << err.toStdString();
            EXPECT_FALSE(err.contains(QStringLiteral("XML_ERROR")))
                << "in the program's words: " << err.toStdString();
            EXPECT_EQ(ReadFile(path), d.bytes);
            if (sound == "<none>") {
                ASSERT_TRUE(QFile::remove(path));
            } else {
                ASSERT_TRUE(WriteBytes(path, sound));
            }
        }
    }
}

// The login dialog names the files its loading found damaged, and tells why
// an operator whose account file is damaged cannot log in.
TEST(Login, DamagedFilesAreNamedToTheOperator)
{
    ASSERT_TRUE(InstallAdmin());
    ASSERT_TRUE(AddOperator(QStringLiteral("bob"), 0, QStringLiteral("b0b-pass")));
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QString bobInfo = CAppPaths::UserFolder(QStringLiteral("bob")) + QStringLiteral("/userinfo.xml");
    ASSERT_TRUE(WriteBytes(bobInfo, "<Userinfo UserName=\"bob\""));
    const QString alarms = admin + QStringLiteral("/alarmlink.xml");
    ASSERT_TRUE(WriteBytes(alarms, "<AlarmLink><Broken"));
    // The live view kept at quit, cut short, with its recovery on.
    QSettings(admin + QStringLiteral("/Config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Basic/RecoverPreview"), true);
    const QString preview = admin + QStringLiteral("/preview.xml");
    ASSERT_TRUE(WriteBytes(preview, "<?xml version=\"1.0\"?>\n<preview><monitor ScreenNumber=\"4\"><Wnd WndNo="));
    // A TV-wall layout of one monitor more than a wall holds.
    const QString wall = admin + QStringLiteral("/TVWall.xml");
    QByteArray wallXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TVWALL WIDTH=\"16384\" HEIGHT=\"16384\">\n";
    for (int i = 0; i <= TVWallFile::kMostMonitors; ++i)
        wallXml += QStringLiteral("<MONITOR LEFT=\"%1\" TOP=\"0\" WIDTH=\"61\" HEIGHT=\"61\" DEVID=\"0\"/>\n")
                       .arg(i * 60)
                       .toUtf8();
    ASSERT_TRUE(WriteBytes(wall, wallXml + "</TVWALL>\n"));

    LoginDialog dialog;
    ui::Seams().boxAnswers = {1, 1};
    TypeLogin(dialog, QStringLiteral("bob"), QStringLiteral("b0b-pass"));
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              ui::TestText(QStringLiteral("Tip.The account file %1 cannot be read, so this user cannot log in. It is "
                                          "left as it is. The administrator can write a new account of his own with "
                                          "adminsetup --restore-admin."))
                  .arg(bobInfo));
    EXPECT_EQ(ReadFile(bobInfo), QByteArray("<Userinfo UserName=\"bob\"")) << "left as it is";
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    const QString text = ui::Seams().boxes[1].text;
    EXPECT_TRUE(text.startsWith(
        ui::TestText(QStringLiteral("System.Some files could not be read and were left out of this session:"))))
        << text.toStdString();
    const QStringList aside = QDir(admin).entryList({QStringLiteral("alarmlink.xml.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(text.contains(alarms + QStringLiteral(": "))) << text.toStdString();
    EXPECT_TRUE(text.contains(admin + '/' + aside[0])) << text.toStdString();
    const QStringList previewAside = QDir(admin).entryList({QStringLiteral("preview.xml.broken-*")}, QDir::Files);
    ASSERT_EQ(previewAside.size(), 1);
    EXPECT_TRUE(text.contains(preview + QStringLiteral(": "))) << text.toStdString();
    EXPECT_TRUE(text.contains(admin + '/' + previewAside[0])) << text.toStdString();
    const QStringList wallAside = QDir(admin).entryList({QStringLiteral("TVWall.xml.broken-*")}, QDir::Files);
    ASSERT_EQ(wallAside.size(), 1);
    EXPECT_TRUE(
        text.contains(wall + QStringLiteral(": ") +
                      ui::TestText(QStringLiteral("Reason.more than %1 monitors, the most a wall holds"))
                          .arg(TVWallFile::kMostMonitors)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(admin + '/' + wallAside[0])) << text.toStdString();
}

// Why each file cannot be read is told in the operator's language: in the
// Chinese interface the message after the login holds no English word once
// the paths it names are taken out, whatever the damage and whichever part of
// the program found it.
TEST(Login, WhyAFileCannotBeReadIsToldInTheOperatorsLanguage)
{
    ASSERT_TRUE(InstallAdmin());
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    QSettings(admin + QStringLiteral("/Config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Basic/RecoverPreview"), true);
    const auto holding = [](const QByteArray &bytes) {
        return [bytes](const QString &path) { return WriteBytes(path, bytes); };
    };
    const struct {
        const char *what;
        QString path;
        std::function<bool(const QString &)> spoil;
    } cases[] = {
        {"not well formed", admin + QStringLiteral("/alarmlink.xml"), holding("<AlarmLink><Broken")},
        {"a folder in its place", admin + QStringLiteral("/MonitorScheme.xml"),
         [](const QString &path) { return QDir().mkpath(path + QStringLiteral("/inside")); }},
        {"empty", admin + QStringLiteral("/backup.xml"), holding(QByteArray())},
        {"blank", admin + QStringLiteral("/backupPeriod.xml"), holding(" \n\n")},
        {"over its cap", admin + QStringLiteral("/TVWall.xml"),
         holding("<TVWALL><!--" + QByteArray(kMaxTVWallFileBytes, 'x') + "--></TVWALL>")},
        {"another file in place of the live view", admin + QStringLiteral("/preview.xml"),
         holding("<?xml version=\"1.0\"?>\n<TVWALL/>\n")},
        {"the device file cut short", admin + QStringLiteral("/data.xml"),
         holding("<?xml version=\"1.0\"?>\n<Org")},
        {"a password key followed by other text", CAppPaths::UserDir() + QStringLiteral("/PasswordKey"),
         holding("0011223344556677 and more\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (QFileInfo(c.path).isFile()) {
            ASSERT_TRUE(QFile::remove(c.path));
        }
        ASSERT_TRUE(c.spoil(c.path));
    }
    ui::UseLanguage(QStringLiteral("Chinese"));

    // The message as the program shows it, audited and kept as a picture.
    ui::ShownBoxes boxes;
    LoginDialog dialog;
    LogInShowingBoxes(dialog, boxes, QStringLiteral("login_damaged_files_chinese"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.faults.isEmpty()) << boxes.faults.join(QLatin1Char('\n')).toStdString();
    const QStringList lines = boxes.texts[0].split(QLatin1Char('\n'));
    // Paths, and element names given as they are written.
    static const QRegularExpression path(QStringLiteral("/[^ ：，；（）]*|<[^>]*>"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList named = lines.filter(c.path + QStringLiteral("："));
        ASSERT_EQ(named.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        const QString words = QString(named[0]).remove(path);
        EXPECT_FALSE(word.match(words).hasMatch()) << named[0].toStdString();
    }
    EXPECT_FALSE(word.match(lines.join(QLatin1Char('\n')).remove(path)).hasMatch())
        << lines.join(QLatin1Char('\n')).toStdString();
}

// The message after the login names every damaged file, the password key
// among them, each on its line, and shows every line whole and clear of its
// button.
TEST(Login, TheDamagedFilesMessageShowsEveryLineClearOfItsButton)
{
    ASSERT_TRUE(InstallAdmin());
    AdminSetup::Device device{QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"), 34567,
                              QStringLiteral("admin"), QStringLiteral("123456")};
    ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
    CDataCenter::UnInstance();
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    QSettings(admin + QStringLiteral("/Config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Basic/RecoverPreview"), true);
    QStringList damaged;
    for (const char *name :
         {"alarmlink.xml", "MonitorScheme.xml", "backup.xml", "backupPeriod.xml", "preview.xml"}) {
        damaged << admin + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(WriteBytes(damaged.last(), "<Broken"));
    }
    damaged << CAppPaths::UserDir() + QStringLiteral("/PasswordKey");
    ASSERT_TRUE(WriteBytes(damaged.last(), "not a key\n"));

    ui::ShownBoxes boxes;
    LoginDialog dialog;
    LogInShowingBoxes(dialog, boxes, QStringLiteral("login_damaged_files"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.texts.size(), 1);
    for (const QString &path : damaged)
        EXPECT_TRUE(boxes.texts[0].contains(path + QStringLiteral(": "))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.faults.isEmpty()) << boxes.faults.join(QLatin1Char('\n')).toStdString();
}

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

namespace {

// The stored password of the administrator's device of that name in data.xml.
QByteArray StoredDevicePassword(const QString &name)
{
    const QByteArray data = ReadFile(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/data.xml"));
    const QRegularExpression device(QStringLiteral("DevName=\"%1\"[^>]* PassWord=\"([^\"]*)\"").arg(name));
    return device.match(QString::fromUtf8(data)).captured(1).toUtf8();
}

// What stands at a path: its kind and mode, and a file's bytes.
QString PlaceOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    const QString mode = QStringLiteral(" mode %1").arg(st.st_mode & 0777, 0, 8);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder") + mode;
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("other") + mode;
    return QStringLiteral("file") + mode + QLatin1Char(' ') + QString::fromLatin1(ReadFile(path).toHex());
}

// The key file and the copies set aside, whatever they are.
void RemoveKeyFiles()
{
    const QDir users(CAppPaths::UserDir());
    for (const QString &name : users.entryList({QStringLiteral("PasswordKey*")}, QDir::AllEntries | QDir::System)) {
        const QString path = users.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            ASSERT_TRUE(QDir(path).removeRecursively());
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
    }
}

} // namespace

// A run of the set-up program that fails writes nothing: no database, log,
// folder or key is made, no damaged file is moved aside, no file changes and
// no folder's mode either (folders open to others, or closed to writing, stay
// so), whatever made it fail, a full disk included. The program then finds
// the tree as it was. An account that may not write in the closed folders
// is told first that the tree cannot be locked.
TEST(AdminSetup, ARunThatFailsLeavesTheTreeAsItWas)
{
    ASSERT_TRUE(InstallAdmin());
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    AdminSetup::Device device{QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"), 34567,
                              QStringLiteral("admin"), QStringLiteral("123456")};
    ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
    CDataCenter::UnInstance();
    // The tree as the set-up program leaves it, before the program's first login.
    const QString users = CAppPaths::UserDir();
    for (const QString &made : QDir(users).entryList({QStringLiteral("*.db")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(users).filePath(made)));
    const auto installed = FolderBytes(users);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        return [path, bytes] { return WriteBytes(path, bytes); };
    };
    enum class Mode { Device, Install, Restore };
    const struct {
        const char *what;
        std::function<bool()> spoil;
        const char *told; // what the standard error says
        Mode mode = Mode::Device;
        // A file whose folder is put on a small disk, full at first; the
        // run is made again with one page more room each time until it fits,
        // so that each of its saves in turn meets the full disk.
        QString smallDisk = {};
        const char *port = "34567"; // the device's
    } cases[] = {
        {"the device is registered already", [] { return true; }, "already registered"},
        {"no administrator", [&] { return QDir(admin).removeRecursively(); }, "no administrator"},
        {"the administrator's account file damaged",
         write(admin + QStringLiteral("/userinfo.xml"), "garbage"), "account file"},
        {"the device file cut short",
         write(admin + QStringLiteral("/data.xml"), "<?xml version=\"1.0\"?>\n<Org"),
         "data.xml cannot be read"},
        {"an alarm linkage file not well formed",
         write(admin + QStringLiteral("/alarmlink.xml"), "<AlarmLink><Broken"),
         "alarmlink.xml cannot be read"},
        {"a folder in place of the tour plans",
         [&] { return QDir().mkpath(admin + QStringLiteral("/MonitorScheme.xml/in")); },
         "MonitorScheme.xml cannot be read"},
        {"the operator's settings malformed",
         write(admin + QStringLiteral("/Config.ini"), "[Basic\nRecoverPreview=1\n"),
         "Config.ini cannot be read"},
        {"a password key that is not one", write(users + QStringLiteral("/PasswordKey"), "not a key\n"),
         "PasswordKey"},
        {"a password key followed by other text",
         write(users + QStringLiteral("/PasswordKey"), "0011223344556677 x\n"), "PasswordKey"},
        {"the password key missing", [&] { return QFile::remove(users + QStringLiteral("/PasswordKey")); },
         "PasswordKey"},
        {"no User folder at all", [&] { return QDir(users).removeRecursively(); }, "no administrator"},
        {"an install on a tree with operators", [] { return true; }, "already has operator accounts",
         Mode::Install},
        {"a device added on a small disk", [] { return true; }, "a file could not be written", Mode::Device,
         admin + QStringLiteral("/data.xml"), "34568"},
        {"an install on a small disk", [&] { return QDir(admin).removeRecursively(); },
         "a file could not be written", Mode::Install, users + QStringLiteral("/Config.ini")},
        // The account file that still logs in, or a damaged one, is not left
        // moved aside with no new one in its place.
        {"the administrator restored on a small disk", [] { return true; }, "a file could not be written",
         Mode::Restore, admin + QStringLiteral("/userinfo.xml")},
        {"a damaged administrator restored on a small disk",
         write(admin + QStringLiteral("/userinfo.xml"), "garbage"), "a file could not be written",
         Mode::Restore, admin + QStringLiteral("/userinfo.xml")},
        // The user list rebuilt and the device file made first, each in turn
        // meeting the full disk; a folder in the account file's place.
        {"a tree with a damaged user list and no device file restored on a small disk",
         [&] {
             return WriteBytes(admin + QStringLiteral("/userlist.xml"), "garbage")
                 && QFile::remove(admin + QStringLiteral("/data.xml"))
                 && QFile::remove(admin + QStringLiteral("/userinfo.xml"))
                 && QDir().mkpath(admin + QStringLiteral("/userinfo.xml/in"));
         },
         "a file could not be written", Mode::Restore, admin + QStringLiteral("/userinfo.xml")},
        // The folder of an older version, which the run names admin, gets
        // its name back; the small disk holds it empty.
        {"an administrator's folder named with capitals restored on a small disk",
         [&] { return QDir(users).rename(QStringLiteral("admin"), QStringLiteral("Admin")); },
         "a file could not be written", Mode::Restore, users + QStringLiteral("/Config.ini")},
    };
    constexpr int kMostPagesOfRoom = 32;
    std::string notMade;
    for (const mode_t mode : {0755, 0555}) {
        for (const auto &c : cases) {
            bool fitted = false;
            bool lockRefused = false;
            for (int room = 0; room <= (c.smallDisk.isEmpty() ? 0 : kMostPagesOfRoom) && !fitted; ++room) {
                SCOPED_TRACE(c.what);
                SCOPED_TRACE("folders of mode " + QString::number(mode, 8).toStdString());
                SCOPED_TRACE("pages of room on the small disk: " + std::to_string(room));
                CDataCenter::UnInstance();
                for (const QString &folder : {users, admin})
                    ::chmod(QFile::encodeName(folder).constData(), 0700);
                ASSERT_TRUE(QDir(ui::TreePath() + QStringLiteral("/log")).removeRecursively());
                PutBack(installed, {users});
                ASSERT_TRUE(c.spoil());
                for (const QString &folder : {users, admin}) {
                    if (QFileInfo(folder).isDir()) {
                        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
                    }
                }
                // An account without root rights may not write in a User
                // folder of mode 555: the set-up program cannot lock the
                // tree, and says that first.
                lockRefused = QFileInfo(users).isDir()
                    && ::faccessat(AT_FDCWD, QFile::encodeName(users).constData(), W_OK, AT_EACCESS) != 0;
                // The small disk in a mount namespace of this thread's own, which
                // the set-up program it starts shares.
                std::optional<wdtest::SpoiltPlace> disk;
                if (!c.smallDisk.isEmpty()) {
                    disk.emplace(wdtest::SaveCause::NoSpaceLeft, c.smallDisk);
                    if (!disk->Problem().empty()) {
                        wdtest::NoteNotMade(notMade, c.what, disk->Problem());
                        break;
                    }
                    QFile filler(QFileInfo(c.smallDisk).absolutePath() + QStringLiteral("/.filler"));
                    ASSERT_TRUE(filler.resize(filler.size() - room * 4096));
                }
                const auto before = TreeState(ui::TreePath());

                QProcess process;
                StartAdminSetup(process,
                                c.mode == Mode::Install   ? QStringList()
                                    : c.mode == Mode::Restore ? QStringList{QStringLiteral("--restore-admin")}
                                                              : QStringList{QStringLiteral("--device"),
                                                                            QStringLiteral("dvr1"),
                                                                            QStringLiteral("127.0.0.1"),
                                                                            QString::fromLatin1(c.port),
                                                                            QStringLiteral("admin")},
                                QStringLiteral("654321"));
                ASSERT_TRUE(process.waitForFinished(120000));
                const QString err = QString::fromUtf8(process.readAllStandardError());
                fitted = room > 0 && process.exitCode() == 0;
                if (fitted)
                    break;
                EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
                const char *told = lockRefused ? "cannot be locked" : c.told;
                EXPECT_TRUE(err.contains(QLatin1String(told))) << err.toStdString();
                EXPECT_EQ(TreeChanges(before, TreeState(ui::TreePath())), "") << err.toStdString();
                if (lockRefused)
                    break;
            }
            if (!c.smallDisk.isEmpty() && notMade.empty() && !lockRefused) {
                EXPECT_TRUE(fitted) << c.what << ": the run never fitted the small disk";
            }
        }
    }
    for (const QString &folder : {users, admin})
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}

// A run of the set-up program killed right after any change it makes to the
// tree, in each mode, never leaves a place it writes without a whole file:
// each of the administrator's files is as found or whole, his account takes
// the former or the new password where it existed, and the next restore
// mends the tree, naming every copy of the account file kept so far.
TEST(AdminSetup, ARunKilledAfterAnyStepLeavesEveryFileWhole)
{
    ASSERT_TRUE(InstallAdmin());
    const QString users = CAppPaths::UserDir();
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const auto installed = FolderBytes(users);
    const QString newPassword = QStringLiteral("N3w-admin"); // StartAdminSetup's
    const QStringList device{QStringLiteral("--device"), QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("34567"), QStringLiteral("admin")};
    const struct {
        const char *what;
        QStringList args;
        std::function<bool()> prepare; // on the installed tree
        bool hadAccount;
    } cases[] = {
        {"an install", {}, [&] { return QDir(users).removeRecursively(); }, false},
        {"a restore that rebuilds the user list and makes the device file",
         {QStringLiteral("--restore-admin")},
         [&] {
             return AddOperator(QStringLiteral("bob"), 0, QStringLiteral("b0b-pass"))
                 && WriteBytes(admin + QStringLiteral("/userlist.xml"), "garbage")
                 && QFile::remove(admin + QStringLiteral("/data.xml"));
         },
         true},
        {"a device added", device, [] { return true; }, true},
    };
    constexpr int kMostSteps = 32;
    for (const auto &c : cases) {
        int killed = 0;
        bool ended = false;
        for (int step = 1; step <= kMostSteps && !ended; ++step) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE("killed after step " + std::to_string(step));
            CDataCenter::UnInstance();
            PutBack(installed, {users});
            ASSERT_TRUE(c.prepare());
            std::map<QString, QByteArray> found;
            for (const char *name : {"userinfo.xml", "userlist.xml", "data.xml"}) {
                const QString file = admin + QLatin1Char('/') + QLatin1String(name);
                found[file] = BytesAt(file);
            }

            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WD_ADMINSETUP_KILL_AFTER_STEP"), QString::number(step));
            QProcess process;
            StartAdminSetup(process, c.args, QStringLiteral("654321"), env, WD_ADMINSETUP_KILLABLE);
            ASSERT_TRUE(process.waitForFinished(120000));
            if (process.exitStatus() == QProcess::NormalExit) {
                EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
                ended = true;
                continue;
            }
            ++killed;
            for (const auto &file : found) {
                EXPECT_TRUE(BytesAt(file.first) == file.second || WholeXml(file.first))
                    << file.first.toStdString() << " is neither as found nor whole";
            }
            CDataCenter *store = CDataCenter::Instance();
            if (c.hadAccount || QFileInfo::exists(admin + QStringLiteral("/userinfo.xml"))) {
                const auto takes = [store](const QString &password) {
                    return store->VerifyUserPassword(QStringLiteral("admin"), password) == USER_PASSWORD_OK;
                };
                EXPECT_TRUE((c.hadAccount && takes(kAdminPassword)) || takes(newPassword))
                    << "the administrator's password logs in";
            }

            const QStringList copies = QDir(admin).entryList({QStringLiteral("userinfo.xml.broken-*")},
                                                             QDir::AllEntries | QDir::Hidden | QDir::System);
            QProcess again;
            StartAdminSetup(again, {QStringLiteral("--restore-admin")}, QStringLiteral("654321"));
            ASSERT_TRUE(again.waitForFinished(120000));
            const QString out = QString::fromUtf8(again.readAllStandardOutput());
            EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
            for (const QString &copy : copies)
                EXPECT_TRUE(out.contains(admin + QLatin1Char('/') + copy))
                    << "an earlier copy told: " << out.toStdString();
            CDataCenter::UnInstance();
            EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("admin"), newPassword),
                      USER_PASSWORD_OK);
        }
        EXPECT_TRUE(ended) << c.what << ": the run did not end within " << kMostSteps << " steps";
        EXPECT_GT(killed, 0) << c.what << ": the run was never killed";
    }
}

namespace {

// What follows prefix on each line of text that begins with it, sorted.
QStringList AfterPrefix(const QString &text, const QString &prefix)
{
    QStringList rest;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            rest << line.mid(prefix.size());
    rest.sort();
    return rest;
}

// The regular files of folder named pattern, as full paths, sorted.
QStringList RegularFiles(const QString &folder, const QString &pattern)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            files << path;
    }
    files.sort();
    return files;
}

} // namespace

// Every copy of the administrator's account file or operator list a run
// kept, a rebuild killed after any step included, is told by the next
// restore as a copy of what it is; a folder or a link under such a name is
// no copy and is not told as one.
TEST(AdminSetup, TheNextRunTellsEveryCopyKeptAndNoOtherThing)
{
    ASSERT_TRUE(InstallAdmin());
    ASSERT_TRUE(AddOperator(QStringLiteral("bob"), 0, QStringLiteral("b0b-pass")));
    const QString users = CAppPaths::UserDir();
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QString info = admin + QStringLiteral("/userinfo.xml");
    const QString list = admin + QStringLiteral("/userlist.xml");
    const auto installed = FolderBytes(users);
    const QString stamp = QStringLiteral(".broken-20240305-093000");
    struct Case
    {
        std::string what;
        std::function<bool()> prepare; // on the installed tree
        int killAfterStep = 0;         // a restore first killed after that step; 0: none
    };
    std::vector<Case> cases = {
        {"folders named like copies of both files",
         [&] { return QDir().mkpath(info + stamp + QStringLiteral("/in")) && QDir().mkpath(list + stamp); }},
        {"links named like copies of both files",
         [&] {
             return QFile::link(QStringLiteral("userinfo.xml"), info + stamp)
                 && QFile::link(QStringLiteral("nowhere"), list + stamp);
         }},
        {"a copy of each file", [&] { return WriteBytes(info + stamp, "old") && WriteBytes(list + stamp, "old"); }},
    };
    // A rebuild of a damaged account file and user list, killed after each
    // of its steps in turn.
    constexpr int kMostSteps = 16;
    for (int step = 1; step <= kMostSteps; ++step)
        cases.push_back({"a rebuild killed after step " + std::to_string(step),
                         [&] { return WriteBytes(info, "garbage") && WriteBytes(list, "garbage"); }, step});

    bool rebuildEnded = false;
    int listCopiesLeft = 0;
    for (const Case &c : cases) {
        if (c.killAfterStep > 0 && rebuildEnded)
            break;
        SCOPED_TRACE(c.what);
        CDataCenter::UnInstance();
        PutBack(installed, {users});
        ASSERT_TRUE(c.prepare());
        if (c.killAfterStep > 0) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WD_ADMINSETUP_KILL_AFTER_STEP"), QString::number(c.killAfterStep));
            QProcess killed;
            StartAdminSetup(killed, {QStringLiteral("--restore-admin")}, QStringLiteral("654321"), env,
                            WD_ADMINSETUP_KILLABLE);
            ASSERT_TRUE(killed.waitForFinished(120000));
            if (killed.exitStatus() == QProcess::NormalExit) {
                rebuildEnded = true;
                continue;
            }
        }
        const QStringList accountCopies = RegularFiles(admin, QStringLiteral("userinfo.xml.broken-*"));
        const QStringList listCopies = RegularFiles(admin, QStringLiteral("userlist.xml.broken-*"));
        if (c.killAfterStep > 0 && !listCopies.isEmpty())
            ++listCopiesLeft;

        QProcess again;
        StartAdminSetup(again, {QStringLiteral("--restore-admin")}, QStringLiteral("654321"));
        ASSERT_TRUE(again.waitForFinished(120000));
        const QString out = QString::fromUtf8(again.readAllStandardOutput());
        EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
        EXPECT_EQ(AfterPrefix(out, QStringLiteral("adminsetup: an earlier copy of the account file was kept as ")),
                  accountCopies)
            << out.toStdString();
        EXPECT_EQ(AfterPrefix(out, QStringLiteral("adminsetup: an earlier copy of the operator list was kept as ")),
                  listCopies)
            << out.toStdString();
    }
    EXPECT_TRUE(rebuildEnded) << "the rebuild did not end within " << kMostSteps << " steps";
    EXPECT_GT(listCopiesLeft, 0) << "no killed rebuild left a copy of the operator list";
}

// An install killed before its last step leaves operator folders but no
// operator account. The next install is refused saying so and what the
// tree holds; the command it gives, run by the shell as printed, makes an
// administrator who logs in, with the language an install names. An install
// killed once its account file is written leaves an account, told as such.
TEST(AdminSetup, AnInstallCutShortIsToldWhatTheTreeHoldsAndTheWayOnWorks)
{
    const QString users = CAppPaths::UserDir();
    const QString admin = users + QStringLiteral("/admin");
    const QString newPassword = QStringLiteral("N3w-admin"); // StartAdminSetup's
    constexpr int kMostSteps = 16;
    bool ended = false;
    int refused = 0;
    for (int step = 1; step <= kMostSteps && !ended; ++step) {
        SCOPED_TRACE("the install killed after step " + std::to_string(step));
        CDataCenter::UnInstance();
        ASSERT_TRUE(QDir(users).removeRecursively());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WD_ADMINSETUP_KILL_AFTER_STEP"), QString::number(step));
        QProcess killed;
        StartAdminSetup(killed, {}, QStringLiteral("654321"), env, WD_ADMINSETUP_KILLABLE);
        ASSERT_TRUE(killed.waitForFinished(120000));
        if (killed.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(killed.exitCode(), 0) << killed.readAllStandardError().toStdString();
            ended = true;
            continue;
        }

        QProcess again;
        StartAdminSetup(again, {}, QStringLiteral("654321"));
        ASSERT_TRUE(again.waitForFinished(120000));
        const QString err = QString::fromUtf8(again.readAllStandardError());
        EXPECT_EQ(again.exitCode(), 1) << err.toStdString();
        if (QFileInfo::exists(admin + QStringLiteral("/userinfo.xml"))) {
            EXPECT_TRUE(err.contains(QStringLiteral("already has operator accounts"))) << err.toStdString();
            continue;
        }
        ++refused;
        EXPECT_FALSE(err.contains(QStringLiteral("already has operator accounts"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("no operator account"))) << err.toStdString();
        const QString holds = QFileInfo::exists(admin + QStringLiteral("/userlist.xml"))
            ? QStringLiteral(" holds an operator list (userlist.xml) but no account file")
            : QStringLiteral(" holds no account file");
        EXPECT_TRUE(err.contains(QStringLiteral("the operator folder ") + admin + holds)) << err.toStdString();

        // The way on, run as the program printed it.
        const QString command =
            QRegularExpression(QStringLiteral("adminsetup: (.*) writes a new administrator account")).match(err).captured(1);
        ASSERT_FALSE(command.isEmpty()) << err.toStdString();
        QProcessEnvironment followEnv = QProcessEnvironment::systemEnvironment();
        followEnv.insert(QStringLiteral("WD_ADMIN_PASSWORD"), newPassword);
        QProcess follow;
        follow.setProcessEnvironment(followEnv);
        follow.setStandardInputFile(QProcess::nullDevice());
        follow.setWorkingDirectory(QDir::rootPath());
        follow.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        ASSERT_TRUE(follow.waitForFinished(120000));
        EXPECT_EQ(follow.exitCode(), 0) << command.toStdString() << ": "
                                         << follow.readAllStandardError().toStdString();
        CDataCenter::UnInstance();
        EXPECT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), newPassword), USER_PASSWORD_OK);
        EXPECT_EQ(ConfigValue(QStringLiteral("Basic/Language")).toString(), QStringLiteral("English"));
    }
    EXPECT_TRUE(ended) << "the install did not end within " << kMostSteps << " steps";
    EXPECT_GT(refused, 0) << "no install was cut short before its account file";
}

// A run that fails, whose putting back of a change fails in turn (its folder
// closed to writing once the change was made), names the file, where it now
// lies and what to do; the account file stays whole and takes its password.
// So does a run that succeeds but cannot remove its spare copy.
TEST(AdminSetup, AChangeThatCannotBePutBackIsNamedWithWhereItLies)
{
    ASSERT_TRUE(InstallAdmin());
    const QString users = CAppPaths::UserDir();
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QString info = admin + QStringLiteral("/userinfo.xml");
    const QString list = admin + QStringLiteral("/userlist.xml");
    const QString data = admin + QStringLiteral("/data.xml");
    const auto installed = FolderBytes(users);
    const QString password = QStringLiteral("N3w-admin");
    enum class Mode { Install, Restore };
    const struct {
        const char *what;
        Mode mode;
        std::function<bool()> prepare; // on the installed tree
        int closeAfterStep;            // the folder is closed to writing after this step
        QString closed;                // that folder
        AdminSetup::Result result;
        QString place;                 // named: the file's place
        QString liesAt;                // and where it lies: a pattern of its name, or none
    } cases[] = {
        {"the rebuilt user list cannot be put back by a rename", Mode::Restore,
         [&] { return WriteBytes(list, "garbage"); }, 3, admin, AdminSetup::SETUP_NOT_WRITTEN, list,
         QStringLiteral("userlist.xml.broken-*")},
        {"the copy of the account file cannot be removed", Mode::Restore, [] { return true; }, 2, admin,
         AdminSetup::SETUP_NOT_WRITTEN, info, QStringLiteral("userinfo.xml.broken-*")},
        {"the device file the run made cannot be removed", Mode::Restore, [&] { return QFile::remove(data); },
         2, admin, AdminSetup::SETUP_NOT_WRITTEN, data, QString()},
        {"a folder in the account file's place cannot be moved back", Mode::Restore,
         [&] { return QFile::remove(info) && QDir().mkpath(info + QStringLiteral("/in")); }, 2, admin,
         AdminSetup::SETUP_NOT_WRITTEN, info, QStringLiteral("userinfo.xml.broken-*")},
        {"the folder the run made cannot be removed", Mode::Install,
         [&] { return QDir(admin).removeRecursively(); }, 1, users, AdminSetup::SETUP_NOT_WRITTEN, admin,
         QString()},
        {"the spare copy of a run that succeeded cannot be removed", Mode::Install,
         [&] { return QDir(admin).removeRecursively(); }, 6, admin, AdminSetup::SETUP_OK,
         admin + QStringLiteral("/.Config.ini.as-found"), QString()},
    };
    std::string notMade;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CDataCenter::UnInstance();
        for (const QString &folder : {users, admin})
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        PutBack(installed, {users});
        ASSERT_TRUE(c.prepare());
        const QByteArray found = BytesAt(c.place);

        QStringList leftOver;
        AdminSetup::Result result;
        {
            // Root writes in any folder unless it gives that power up.
            wdtest::ThreadReadsByMode byMode;
            if (!byMode.ok()) {
                wdtest::NoteNotMade(notMade, "a folder closed to writing",
                                    "root kept its power over file modes");
                continue;
            }
            int steps = 0;
            AdminSetup::SetStepHook([&] {
                if (++steps == c.closeAfterStep)
                    ::chmod(QFile::encodeName(c.closed).constData(), 0555);
            });
            result = c.mode == Mode::Install ? AdminSetup::InstallAdministrator(password, &leftOver)
                                             : AdminSetup::RestoreAdministrator(password, nullptr, &leftOver);
            AdminSetup::SetStepHook({});
        }
        ::chmod(QFile::encodeName(c.closed).constData(), 0700);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(leftOver.size(), 1) << leftOver.join(QLatin1Char('\n')).toStdString();
        const QString line = leftOver.value(0);
        EXPECT_TRUE(line.contains(c.place + QLatin1Char(' ')) || line.contains(c.place + QLatin1Char(',')))
            << line.toStdString();
        if (!c.liesAt.isEmpty()) {
            const QStringList lies = QDir(admin).entryList({c.liesAt}, QDir::AllEntries | QDir::Hidden);
            EXPECT_EQ(lies.size(), 1);
            const QString at = admin + QLatin1Char('/') + lies.value(0);
            EXPECT_TRUE(line.contains(at)) << line.toStdString();
            EXPECT_EQ(BytesAt(at), found) << "what was found lies there whole";
        }
        if (QFileInfo(info).isFile()) {
            CDataCenter::UnInstance();
            const QString expected =
                c.result == AdminSetup::SETUP_OK || c.mode == Mode::Install ? password : kAdminPassword;
            EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("admin"), expected),
                      USER_PASSWORD_OK);
        }
    }
    for (const QString &folder : {users, admin})
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}

// The installation's password key as it may be found. The set-up program
// tells of a key that cannot be used, or does not decrypt the stored device
// passwords, and fails having written nothing: no device, no key, none set
// aside. The login then names it and the devices it leaves out, never
// encrypts a stored password again under another key, sets aside a key file
// read whole that holds none, and leaves one that cannot be opened in place,
// making none: passwords typed meanwhile are kept readable and go under the
// key once it is back. A tree with no stored password makes its key without
// a word.
TEST(AdminSetup, ABadPasswordKeyIsToldAndNothingIsStoredUnderAnother)
{
    ASSERT_TRUE(InstallAdmin());
    const QString admin = CAppPaths::UserFolder(QStringLiteral("admin"));
    const QString deviceFile = admin + QStringLiteral("/data.xml");
    const auto fresh = FolderBytes(CAppPaths::UserDir());
    AdminSetup::Device device{QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"), 34567, QStringLiteral("admin"),
                              QStringLiteral("123456")};
    ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
    CDataCenter::UnInstance();
    const auto withDevice = FolderBytes(CAppPaths::UserDir());
    const QString keyFile = CAppPaths::UserDir() + QStringLiteral("/PasswordKey");
    ASSERT_TRUE(withDevice.count(keyFile));

    const auto write = [&](const QByteArray &bytes) { return WriteBytes(keyFile, bytes); };
    enum Outcome { Used, Made, SetAside, LeftInPlace };
    const struct {
        const char *what;
        bool noPasswords;                 // the tree holds no stored password yet
        std::function<bool()> place;      // what is put in the key's place
        bool setting;                     // another key in the global settings
        bool bad;                         // told, and the set-up program fails
        Outcome atLogin;
    } cases[] = {
        {"good", false, [] { return true; }, false, false, Used},
        {"missing", false, [&] { return QFile::remove(keyFile); }, false, true, Made},
        {"missing on a tree without stored passwords", true, [] { return true; }, false, false, Made},
        {"not a key", false, [&] { return write("not a key\n"); }, false, true, SetAside},
        {"empty, on a tree without stored passwords", true, [&] { return write(QByteArray()); }, false, true,
         SetAside},
        {"replaced by another valid key", false, [&] { return write("0123456789abcdef\n"); }, false, true, Used},
        {"another key in the settings", false, [] { return true; }, true, true, Used},
        {"unreadable to its owner (mode 000)", false,
         [&] { return ::chmod(QFile::encodeName(keyFile).constData(), 0) == 0; }, false, true, LeftInPlace},
        {"a folder in its place, on a tree without stored passwords", true,
         [&] { return QDir().mkpath(keyFile + QStringLiteral("/inside")); }, false, true, LeftInPlace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CDataCenter::UnInstance();
        RemoveKeyFiles();
        PutBack(c.noPasswords ? fresh : withDevice, {admin});
        ASSERT_TRUE(c.place());
        if (c.setting) {
            QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat)
                .setValue(QStringLiteral("Security/PasswordKey"), QStringLiteral("0123456789ABCDEF"));
        }
        // Where the key was looked for.
        const QString keyPlace = c.setting ? CAppPaths::GlobalConfigFile() : keyFile;
        const QString found = PlaceOf(keyFile);
        const QByteArray stored = StoredDevicePassword(QStringLiteral("dvr1"));
        EXPECT_EQ(stored.isEmpty(), c.noPasswords);
        const QByteArray devicesBefore = ReadFile(deviceFile);

        // The set-up program adds a device, as the operator running it,
        // whom a file of mode 000 stops.
        int exitCode = -1;
        QString err;
        ASSERT_TRUE(wdtest::RunProgramReadingByMode([&](QProcess &process) {
            StartAdminSetup(process,
                            {QStringLiteral("--device"), QStringLiteral("dvr2"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("34568"), QStringLiteral("admin")},
                            QStringLiteral("654321"));
            if (process.waitForFinished(120000))
                exitCode = process.exitCode();
            err = QString::fromUtf8(process.readAllStandardError());
        })) << "root kept its power to read any file";
        EXPECT_EQ(exitCode, c.bad ? 1 : 0) << err.toStdString();
        EXPECT_EQ(err.contains(keyPlace), c.bad) << err.toStdString();
        EXPECT_EQ(StoredDevicePassword(QStringLiteral("dvr1")), stored) << "encrypted again";
        if (c.bad) {
            EXPECT_EQ(ReadFile(deviceFile), devicesBefore) << "a failed run registers nothing";
            EXPECT_EQ(PlaceOf(keyFile), found) << "a failed run makes no key and moves none aside";
            EXPECT_TRUE(
                QDir(CAppPaths::UserDir()).entryList({QStringLiteral("PasswordKey.*")}, QDir::AllEntries).isEmpty());
        } else if (found == QLatin1String("nothing")) {
            EXPECT_TRUE(PlaceOf(keyFile).startsWith(QStringLiteral("file mode 600 "))) << "a key to store under";
        } else {
            EXPECT_EQ(PlaceOf(keyFile), found);
        }
        const QString beforeLogin = PlaceOf(keyFile);

        // The login tells it after the loading, naming the device; the
        // operator reads files by their modes.
        LoginDialog dialog;
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1, 1};
        {
            wdtest::ThreadReadsByMode byMode;
            ASSERT_TRUE(byMode.ok());
            TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
        }
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const QStringList aside =
            QDir(CAppPaths::UserDir()).entryList({QStringLiteral("PasswordKey.broken-*")}, QDir::AllEntries);
        switch (c.atLogin) {
        case Used:
        case LeftInPlace:
            EXPECT_EQ(PlaceOf(keyFile), beforeLogin);
            EXPECT_TRUE(aside.isEmpty());
            break;
        case Made:
            EXPECT_TRUE(PlaceOf(keyFile).startsWith(QStringLiteral("file mode 600 "))) << "a key for what is stored";
            EXPECT_TRUE(aside.isEmpty());
            break;
        case SetAside:
            EXPECT_EQ(aside.size(), 1);
            EXPECT_EQ(PlaceOf(CAppPaths::UserDir() + QLatin1Char('/') + aside.value(0)), found) << "kept aside whole";
            EXPECT_NE(PlaceOf(keyFile), found);
            break;
        }
        const bool unreadable = c.bad && !c.noPasswords;
        if (c.bad) {
            EXPECT_EQ(ui::Seams().boxes.size(), 1u);
            const QString text = ui::Seams().boxes.empty() ? QString() : ui::Seams().boxes[0].text;
            EXPECT_TRUE(text.contains(keyPlace + QStringLiteral(": "))) << text.toStdString();
            if (c.atLogin == SetAside) {
                EXPECT_TRUE(text.contains(CAppPaths::UserDir() + QLatin1Char('/') + aside.value(0)))
                    << text.toStdString();
            }
            const QString devicesLine = ui::TestText(
                QStringLiteral("System.These devices are not logged in, as their stored passwords cannot be read: "
                               "%1. Type each password again in the device's settings, or put the right password "
                               "key back."));
            EXPECT_EQ(text.contains(devicesLine.arg(QStringLiteral("dvr1"))), unreadable) << text.toStdString();
        } else {
            EXPECT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes[0].text.toStdString();
        }
        CDataCenter *store = CDataCenter::Instance();
        CDeviceRef added(store->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:34568")));
        if (c.bad) {
            EXPECT_FALSE(added);
        } else {
            ASSERT_TRUE(added);
            EXPECT_STREQ(added->password, "654321");
            EXPECT_FALSE(added->passwordUnreadable);
        }
        if (!c.noPasswords) {
            CDeviceRef first(store->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:34567")));
            ASSERT_TRUE(first);
            EXPECT_STREQ(first->password, unreadable ? "" : "123456") << "no stored text taken for a password";
            EXPECT_EQ(first->passwordUnreadable, unreadable);
            EXPECT_EQ(store->DevicesWithUnreadablePasswords(),
                      unreadable ? QStringList{QStringLiteral("dvr1")} : QStringList());
            // The device's record written back, as a login that reports new
            // channel counts does.
            store->OnUpdateDevXml(first->id);
            EXPECT_EQ(StoredDevicePassword(QStringLiteral("dvr1")), stored) << "encrypted again";
        }
        if (c.atLogin != LeftInPlace)
            continue;

        // A password typed while the key cannot be opened: kept, under no key
        // made for the moment, and read once the key is back.
        ORGINFO root;
        ASSERT_EQ(store->ReadFirstOrgInfo(root), 0);
        _DEVICE_INFO typed;
        FixedText::Copy(typed.name, QByteArray("dvr3"));
        FixedText::Copy(typed.address, QByteArray("127.0.0.1"));
        FixedText::Copy(typed.userName, QByteArray("admin"));
        FixedText::Copy(typed.password, QByteArray("777777"));
        typed.port = 34569;
        typed.groupId = root.id;
        {
            wdtest::ThreadReadsByMode byMode;
            ASSERT_TRUE(byMode.ok());
            ASSERT_GT(store->AddDevInfo(&typed), 0);
            ASSERT_EQ(store->SoonSaveDevInfo(), 0);
        }
        EXPECT_EQ(PlaceOf(keyFile), beforeLogin) << "no key made in its place";
        CDataCenter::UnInstance();
        // The key back as it was.
        if (c.noPasswords) {
            ASSERT_TRUE(QDir(keyFile).removeRecursively());
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(keyFile).constData(), 0600), 0);
        }
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
        CDeviceRef kept(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:34569")));
        ASSERT_TRUE(kept);
        EXPECT_STREQ(kept->password, "777777");
        EXPECT_FALSE(kept->passwordUnreadable);
        if (!c.noPasswords) {
            CDeviceRef first(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:34567")));
            ASSERT_TRUE(first);
            EXPECT_STREQ(first->password, "123456") << "read with the key back";
        }
        ASSERT_EQ(CDataCenter::Instance()->SoonSaveDevInfo(), 0);
        EXPECT_TRUE(StoredDevicePassword(QStringLiteral("dvr3")).startsWith("enc3:")) << "now under the key";
    }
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

// The password check runs away from the GUI thread: while it runs, timers
// fire and the dialog paints, showing that it is checking, and does not
// close. The check is held until the dialog has painted so and a timer has
// fired, then lets the real check go on.
TEST(Login, TheDialogPaintsWhileThePasswordIsChecked)
{
    ASSERT_TRUE(InstallAdmin());
    LoginDialog dialog;
    ASSERT_TRUE(ui::ShowAt(dialog));
    auto *ok = ui::Find<CPictureButton>(&dialog, QStringLiteral("m_OKBtn"));
    const QString okText = ok->text();

    QSemaphore painted;
    bool checking = false;
    int busyPaints = 0;
    int busyTicks = 0;
    struct PaintCounter : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } counter;
    bool released = false;
    const auto releaseOnceSeen = [&] {
        if (busyPaints >= 1 && busyTicks >= 1 && !released) {
            released = true;
            painted.release();
        }
    };
    counter.onPaint = [&] {
        if (checking && !ok->isEnabled() && ok->text() == ui::TestText(QStringLiteral("Login.Checking..."))) {
            ++busyPaints;
            releaseOnceSeen();
        }
    };
    ok->installEventFilter(&counter);
    dialog.SetPasswordCheck([&](const QString &name, const QString &password) {
        painted.acquire();
        return CDataCenter::Instance()->VerifyUserPassword(name, password);
    });
    QTimer ticks;
    bool closedWhileChecking = false;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!checking)
            return;
        // The first tick also tries to close the dialog: refused while the
        // check runs, as its answer would log in a dismissed dialog.
        if (++busyTicks == 1)
            closedWhileChecking = dialog.close();
        releaseOnceSeen();
    });
    ticks.start(0);

    checking = true;
    TypeLogin(dialog, QStringLiteral("admin"), kAdminPassword);
    checking = false;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GE(busyPaints, 1) << "the dialog painted its checking state while the check ran";
    EXPECT_GE(busyTicks, 1) << "timers fired while the check ran";
    EXPECT_FALSE(closedWhileChecking);
    EXPECT_EQ(ok->text(), okText);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(CDataCenter::Instance()->m_userName, QStringLiteral("admin"));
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

TEST(Login, EnterLogsInFromEitherFieldAndARefusedPasswordIsTypedAgain)
{
    ASSERT_TRUE(InstallAdmin());
    for (const bool fromName : {false, true}) {
        SCOPED_TRACE(fromName ? "Enter in the user name" : "Enter in the password");
        LoginDialog dialog;
        ASSERT_TRUE(ui::ShowAt(dialog));
        auto *combo = ui::Find<QComboBox>(&dialog, QStringLiteral("m_usrCombo"));
        auto *field = ui::Find<QLineEdit>(&dialog, QStringLiteral("m_PswEdit"));
        combo->setEditText(QStringLiteral("admin"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("wrong"));
        QWidget *where = fromName ? static_cast<QWidget *>(combo) : field;
        where->setFocus();
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        QTest::keyClick(where, Qt::Key_Return);
        ASSERT_EQ(ui::Seams().boxes.size(), 1u) << "Enter tries the login once";
        EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The password error!")));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(field->text().isEmpty()) << "the refused password is cleared";
        EXPECT_EQ(combo->currentText(), QStringLiteral("admin")) << "the user name stays";

        QTest::keyClicks(field, kAdminPassword);
        where->setFocus();
        QTest::keyClick(where, Qt::Key_Return);
        EXPECT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        CDataCenter::UnInstance();
    }
}
