#include "AppPaths.h"
#include "AtomicFile.h"
#include "DataCenter.h"
#include "FileCaps.h"
#include "FixedText.h"
#include "IniSnapshot.h"
#include "PasswordCodec.h"
#include "PasswordHash.h"
#include "UserPassword.h"
#include "XmlFileTestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include "TempAppTree.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

// "passwd" with a one-round derivation, so that checking it costs nothing.
const char kPasswdHash[] = "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw";
// The empty password, likewise.
const char kEmptyHash[] = "$pbkdf2-sha256$1$c2FsdA$8TXCeZO6+Ydzxc20ClcGzmo0XN5hsACmeFhlDNajJNc";

// The administrator's device file: root group 0 with two levels below it,
// devices 10 to 14 with their accounts (passwords in the clear, as older
// files hold them).
const char kAdminData[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<GlobalID ID=\"30\"/>\n"
    "<OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\">"
    "<Org ID=\"1\" OrgID=\"0\" OrgName=\"A\"><Org ID=\"2\" OrgID=\"1\" OrgName=\"A1\"/></Org>"
    "<Org ID=\"3\" OrgID=\"0\" OrgName=\"B\"/>"
    "</Org></OrgInfo>\n"
    "<DeviceInfo>"
    "<Device ID=\"10\" bIp=\"0\" DevName=\"Gate\" Adress=\"10.0.0.10\" Port=\"34567\" UserName=\"gate\" PassWord=\"g4te\""
    " TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"1\" DevFac=\"1\" DevType=\"1\" OrgID=\"0\"/>"
    "<Device ID=\"11\" bIp=\"0\" DevName=\"Hall\" Adress=\"10.0.0.11\" Port=\"34567\" UserName=\"hall\" PassWord=\"h4ll\""
    " TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"1\"/>"
    "<Device ID=\"12\" bIp=\"1\" DevName=\"Yard\" Adress=\"yard.example.net\" Port=\"80\" UserName=\"yard\" PassWord=\"y4rd\""
    " TotalChannel=\"8\" DigitChannel=\"8\" AlarmChannel=\"0\" DevFac=\"2\" DevType=\"3\" OrgID=\"2\"/>"
    "<Device ID=\"13\" bIp=\"0\" DevName=\"Dock\" Adress=\"10.0.0.13\" Port=\"34567\" UserName=\"dock\" PassWord=\"d0ck\""
    " TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"3\"/>"
    "<Device ID=\"14\" bIp=\"0\" DevName=\"Roof\" Adress=\"10.0.0.14\" Port=\"34567\" UserName=\"roof\" PassWord=\"r00f\""
    " TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"2\"/>"
    "</DeviceInfo>\n";

// A live view kept at quit: one pane.
const char kPreview[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preview>\n"
                        "    <monitor ScreenNumber=\"1\" bProj=\"0\" ProjName=\"\">\n"
                        "        <Wnd WndNo=\"0\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"0\" PlayStatus=\"1\"/>\n"
                        "    </monitor>\n</preview>\n";

// A TV-wall layout: one monitor.
const char kTVWall[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TVWALL WIDTH=\"800\" HEIGHT=\"600\">\n"
                       "    <MONITOR INDEX=\"0\" LEFT=\"40\" TOP=\"60\" WIDTH=\"201\" HEIGHT=\"161\" SCRN=\"1\" DEVID=\"0\"/>\n"
                       "</TVWALL>\n";

// Every entry below a folder: a file's bytes, inode and change times, a
// folder's name. Any write, replacement, creation or renaming shows.
std::map<QString, std::string> Snapshot(const QString &root)
{
    std::map<QString, std::string> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        std::string entry = std::to_string(st.st_ino) + '/' + std::to_string(st.st_mode) + '/'
            + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '/'
            + std::to_string(st.st_ctim.tv_sec) + '.' + std::to_string(st.st_ctim.tv_nsec);
        if (S_ISREG(st.st_mode))
            entry += '/' + ReadAll(path).toStdString();
        out[path.mid(root.size())] = entry;
    }
    return out;
}

std::vector<int64_t> DeviceIds(CDataCenter *store)
{
    std::vector<int64_t> ids;
    for (_DEVICE_INFO *d = store->GetFirstDevInfo(); d; d = store->GetNextDevInfo()) {
        ids.push_back(d->id);
        ReleaseDevInfo(d);
    }
    return ids;
}

// Group ids in order, each with its children: "id>child,child".
std::vector<std::string> Groups(CDataCenter *store)
{
    std::vector<std::string> out;
    ORGINFO org;
    for (int r = store->ReadFirstOrgInfo(org); r == 0; r = store->ReadNextOrgInfo(org)) {
        std::string text = std::to_string(org.id) + '>';
        for (size_t i = 0; i < org.children.size(); ++i)
            text += (i ? "," : "") + std::to_string(org.children[i]);
        out.push_back(text);
    }
    return out;
}

// A run-time tree in a temporary folder with the administrator's account and
// files; nobody logged in.
class Login : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_tmp.CopyIn(QStringLiteral(WD_SOURCE_DIR "/app/core/ServerDefaults.ini"),
                                 "Resources/ServerDefaults.ini"));
        WriteAccount("admin", kPasswdHash, 1, 0);
        WriteUserFile("admin", "data.xml", kAdminData);
        m_store = CDataCenter::Instance();
    }

    void TearDown() override
    {
        CDataCenter::UnInstance();
    }

    QString UserDir() const { return m_tmp.path() + "/User"; }
    QString Folder(const QString &user) const { return UserDir() + '/' + user; }

    void WriteAccount(const QString &user, const QByteArray &stored, int type, int power)
    {
        XMLUserInfo info;
        info.UserID = ++m_ids;
        FixedText::Copy(info.UserName, user.toUtf8());
        FixedText::Copy(info.UserPassword, stored);
        FixedText::Copy(info.UserPhone, "555");
        info.UserType = type;
        info.UserPower = power;
        XMLUserDevice device;
        FixedText::Copy(device.DeviceIP, "10.0.0.10");
        device.ID = 10;
        info.AddDevice(device);
        ASSERT_TRUE(QDir().mkpath(Folder(user)));
        ASSERT_EQ(info.saveFile((Folder(user) + "/userinfo.xml").toUtf8()), 0);
    }

    void WriteUserFile(const QString &user, const QString &name, const QByteArray &data)
    {
        ASSERT_TRUE(QDir().mkpath(Folder(user)));
        WriteAll(Folder(user) + '/' + name, data);
    }

    void CopyGolden(const QString &user, const QString &name)
    {
        ASSERT_TRUE(QFile::copy(GoldenPath(name), Folder(user) + '/' + name));
    }

    // The global Config.ini, read from a fresh copy each time (no cached
    // version of a file the store replaced).
    QVariant Global(const QString &key) const
    {
        CIniSnapshot ini(UserDir() + "/Config.ini");
        return ini.Settings().value(key);
    }
    void SetGlobal(const QString &key, const QVariant &value) const
    {
        CIniSnapshot ini(UserDir() + "/Config.ini");
        if (value.isValid())
            ini.Settings().setValue(key, value);
        else
            ini.Settings().remove(key);
        ASSERT_TRUE(ini.Commit(UserDir() + "/Config.ini", false));
    }
    int GlobalMode() const
    {
        struct stat st = {};
        ::stat(QFile::encodeName(UserDir() + "/Config.ini").constData(), &st);
        return st.st_mode & 0777;
    }

    TempAppTree m_tmp{"User", "Resources"};
    CDataCenter *m_store = nullptr;
    int64_t m_ids = 0;
};

TEST_F(Login, AdministratorLoadsEveryFileOfHisFolder)
{
    CopyGolden("admin", "alarmlink.xml");
    CopyGolden("admin", "MonitorScheme.xml");
    CopyGolden("admin", "backup.xml");
    CopyGolden("admin", "backupPeriod.xml");
    WriteUserFile("admin", "userlist.xml",
                  R"(<Userinfo><GlobalID ID="3"/><User UserID="1" UserName="admin"/><User UserID="2" UserName="bob"/></Userinfo>)");
    WriteUserFile("admin", "Config.ini", "[Others]\nAlarmLogSaveTime=3\n");

    ASSERT_EQ(m_store->LoginUser("Admin", "passwd"), USER_PASSWORD_OK);
    EXPECT_EQ(m_store->m_userName, "admin");
    EXPECT_EQ(m_store->m_userDir, Folder("admin"));

    EXPECT_EQ(Groups(m_store), (std::vector<std::string>{"0>1,3", "1>2", "2>", "3>"}));
    EXPECT_EQ(DeviceIds(m_store), (std::vector<int64_t>{10, 11, 12, 13, 14}));
    {
        CDeviceRef yard(m_store->GetDevcInfo(12));
        ASSERT_TRUE(yard);
        EXPECT_STREQ(yard->address, "yard.example.net");
        EXPECT_STREQ(yard->password, "y4rd");
        EXPECT_EQ(yard->groupId, 2);
    }
    EXPECT_TRUE(m_store->m_userDevXml.isRunning()) << "the device file's save thread runs";
    EXPECT_TRUE(m_store->ISAlarmSourceExist(12, 3, 0));
    EXPECT_FALSE(m_store->ISAlarmSourceExist(12, 3, 1));
    ASSERT_NE(m_store->m_monitorScheme.getTask("Lobby"), nullptr);
    EXPECT_EQ(m_store->m_backUpManager.m_planName, "Plan & <1>");
    EXPECT_FALSE(m_store->m_backupPeriod.weeks().empty());
    EXPECT_EQ(m_store->m_userList.Count(), 2u);
    EXPECT_STREQ(m_store->m_userInfo.UserName, "admin");
    EXPECT_EQ(m_store->m_sysConfig.AlarmLogSaveTime, 3);
    EXPECT_EQ(m_store->m_sysConfig.SystemLogSaveTime, 10);

    // The log database is open with the administrator's tables, and purges by
    // the retention days of his settings.
    CLogWriteSearch &log = m_store->LogDatabase();
    EXPECT_EQ(log.DatabasePath(), UserDir() + "/ProcessInfo.db");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Prompt_Info alarm;
    alarm.lDeviceID = 10;
    for (qint64 age_s : {5 * 86400, 2 * 86400}) {
        alarm.tTime = now - age_s;
        EXPECT_TRUE(log.InsertAlarmInfo(alarm));
    }
    EXPECT_EQ(log.PurgeIfDue(now), CLogWriteSearch::PurgeResult::Purged);
    __QueryLogParam query;
    query.tEnd = now;
    query.nMaxCount = 4;
    Prompt_Info rows[4];
    EXPECT_EQ(log.QueryAlarmInfo(query, rows), 1);
    EXPECT_EQ(rows[0].tTime, now - 2 * 86400);
}

TEST_F(Login, AnotherUserSeesTheAdministratorsRecordsOfHisDevices)
{
    WriteAccount("bob", kPasswdHash, 0, 1 << RIGHT_PLAYBACK);
    WriteUserFile("bob", "data.xml",
                  R"(<GlobalID ID="20"/><DeviceInfo><Device ID="10"/><Device ID="99"/><Device ID="12"/></DeviceInfo>)");
    const QByteArray adminFile = ReadAll(Folder("admin") + "/data.xml");

    ASSERT_EQ(m_store->LoginUser("bob", "passwd"), USER_PASSWORD_OK);
    EXPECT_FALSE(m_store->IsManagerUser());
    // The rights of bob's own record (see OperatorAccountsTest for the rules).
    EXPECT_TRUE(m_store->GetPower(RIGHT_PLAYBACK));
    EXPECT_FALSE(m_store->GetPower(RIGHT_DEVICE_MANAGE));
    EXPECT_EQ(DeviceIds(m_store), (std::vector<int64_t>{10, 12}));
    {
        CDeviceRef gate(m_store->GetDevcInfo(10));
        ASSERT_TRUE(gate);
        EXPECT_STREQ(gate->name, "Gate");
        EXPECT_STREQ(gate->address, "10.0.0.10");
        EXPECT_EQ(gate->port, 34567);
        EXPECT_STREQ(gate->userName, "gate");
        EXPECT_STREQ(gate->password, "g4te");
        EXPECT_EQ(gate->refCount.load(), 2) << "the map's reference and ours";
    }
    EXPECT_EQ(Groups(m_store), (std::vector<std::string>{"0>1,3", "1>2", "2>", "3>"}));

    // Device 99 is gone from the administrator's file, so it leaves bob's at
    // the next save, which keeps ids only; the administrator's file is not
    // written.
    ASSERT_EQ(m_store->SoonSaveDevInfo(), 0);
    const QByteArray bobFile = ReadAll(Folder("bob") + "/data.xml");
    EXPECT_TRUE(bobFile.contains("<Device ID=\"10\"/>")) << bobFile.constData();
    EXPECT_TRUE(bobFile.contains("<Device ID=\"12\"/>"));
    EXPECT_FALSE(bobFile.contains("99"));
    EXPECT_EQ(ReadAll(Folder("admin") + "/data.xml"), adminFile);
}

// Without the administrator's whole device list, another user's device ids
// are kept: only a list read whole can tell that a device is gone.
TEST_F(Login, AnotherUsersDevicesAgainstTheAdministratorsFile)
{
    const struct {
        const char *what;
        const char *adminData;   // nullptr: no administrator folder
        bool ownFile;
        std::vector<std::string> groups;
        const char *fileAfterSave;   // bob's data.xml holds this after a save; nullptr: not looked at
    } cases[] = {
        {"no file of his own", kAdminData, false, {}, nullptr},
        {"administrator's folder missing", nullptr, true, {}, "<Device ID=\"10\"/>\n    <Device ID=\"99\"/>"},
        {"administrator's file unreadable", "<GlobalID ID=\"30\"/><OrgInfo>", true, {},
         "<Device ID=\"10\"/>\n    <Device ID=\"99\"/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CDataCenter::UnInstance();
        m_store = CDataCenter::Instance();
        ASSERT_TRUE(QDir(Folder("admin")).removeRecursively());
        ASSERT_TRUE(QDir(Folder("bob")).removeRecursively());
        if (c.adminData)
            WriteUserFile("admin", "data.xml", c.adminData);
        WriteAccount("bob", kPasswdHash, 0, 0);
        if (c.ownFile)
            WriteUserFile("bob", "data.xml", R"(<GlobalID ID="20"/><DeviceInfo><Device ID="10"/><Device ID="99"/></DeviceInfo>)");

        ASSERT_EQ(m_store->LoginUser("bob", "passwd"), USER_PASSWORD_OK);
        EXPECT_TRUE(DeviceIds(m_store).empty());
        EXPECT_EQ(Groups(m_store), c.groups);
        if (!c.fileAfterSave)
            continue;
        EXPECT_EQ(m_store->SoonSaveDevInfo(), 0);
        const QByteArray bobFile = ReadAll(Folder("bob") + "/data.xml");
        EXPECT_TRUE(bobFile.contains(c.fileAfterSave)) << bobFile.constData();
    }
}

// Every copy set aside under the tree: path and bytes.
std::map<QString, QByteArray> BrokenCopies(const QString &root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, {QStringLiteral("*.broken-*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[path] = ReadAll(path);
    }
    return out;
}

// The damages of an operator's data file. Each is tried in a test process of
// its own: a damage's rows save some hundred files, each synced to the disk,
// whose pace the tests running beside it set.
enum class DataDamage { Missing, Truncated, NotXml, Empty, CutAfterOrgInfo };
const struct DataDamageRow {
    DataDamage damage;
    const char *name;
    const char *what;
    bool setAside;
} kDataDamages[] = {
    {DataDamage::Missing, "Missing", "missing", false},
    {DataDamage::Truncated, "Truncated", "truncated", true},
    {DataDamage::NotXml, "NotXml", "not XML", true},
    {DataDamage::Empty, "Empty", "0-byte", false},
    {DataDamage::CutAfterOrgInfo, "CutAfterOrgInfo", "cut after </OrgInfo>", false},
};

class LoginOverDamagedData : public Login, public ::testing::WithParamInterface<DataDamageRow>
{
};

// Logging in, closing and logging in again over damaged and unusual files:
// no new broken copy at the second login, no device id lost, every save
// works after the first login, and a damaged file is kept aside byte for byte.
TEST_P(LoginOverDamagedData, TwoLoginsInARow)
{
    const QByteArray bobData = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalID ID=\"30\"/>\n<OrgInfo></OrgInfo>\n"
                               "<DeviceInfo><Device ID=\"10\"/><Device ID=\"12\"/></DeviceInfo>\n";
    const auto cutAfterOrgInfo = [](const QByteArray &data) {
        return data.left(data.indexOf("</OrgInfo>") + int(sizeof "</OrgInfo>") - 1) + '\n';
    };
    const DataDamageRow &d = GetParam();
    // The file of owner is damaged; user logs in.
    const struct { const char *owner, *user; } sessions[] = {{"admin", "admin"}, {"admin", "bob"}, {"bob", "bob"}};

    // Closes a session the way the main window does; every save must work.
    const auto closeSession = [this](const std::string &trace) {
        EXPECT_EQ(m_store->SoonSaveDevInfo(), 0) << trace;
        EXPECT_EQ(m_store->saveSettings(), 1) << trace;
        EXPECT_EQ(m_store->SaveUserInfo2File(false), 0) << trace;
        CDataCenter::UnInstance();
        m_store = CDataCenter::Instance();
    };

    for (const auto &session : sessions) {
        const std::string trace = std::string(d.what) + ", file of " + session.owner + ", login of " + session.user;
        SCOPED_TRACE(trace);
        CDataCenter::UnInstance();
        m_store = CDataCenter::Instance();
        for (const char *user : {"admin", "bob"})
            ASSERT_TRUE(QDir(Folder(user)).removeRecursively());
        WriteAccount("admin", kPasswdHash, 1, 0);
        WriteAccount("bob", kPasswdHash, 0, 0);
        WriteUserFile("admin", "data.xml", kAdminData);
        WriteUserFile("bob", "data.xml", bobData);

        const QString damagedPath = Folder(session.owner) + "/data.xml";
        const QByteArray good = ReadAll(damagedPath);
        const QByteArray damaged = d.damage == DataDamage::Truncated ? good.left(good.size() * 2 / 3)
            : d.damage == DataDamage::NotXml                       ? QByteArray("this is not XML\n")
            : d.damage == DataDamage::CutAfterOrgInfo              ? cutAfterOrgInfo(good)
                                                                   : QByteArray();
        if (d.damage == DataDamage::Missing) {
            ASSERT_TRUE(QFile::remove(damagedPath));
        } else {
            WriteAll(damagedPath, damaged);
        }
        const bool ownFile = QString(session.owner) == session.user;

        ASSERT_EQ(m_store->LoginUser(session.user, "passwd"), USER_PASSWORD_OK);
        closeSession(trace);
        const auto copies = BrokenCopies(UserDir());
        if (d.setAside && ownFile) {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies.begin()->second, damaged) << "kept aside byte for byte";
        } else {
            EXPECT_TRUE(copies.empty());
        }
        if (!ownFile) {
            // Another operator's session neither moves nor writes the file.
            if (d.damage == DataDamage::Missing) {
                EXPECT_FALSE(QFileInfo::exists(damagedPath));
            } else {
                EXPECT_EQ(ReadAll(damagedPath), damaged);
            }
        }

        ASSERT_EQ(m_store->LoginUser(session.user, "passwd"), USER_PASSWORD_OK);
        const std::vector<int64_t> ids = DeviceIds(m_store);
        closeSession(trace);
        EXPECT_EQ(BrokenCopies(UserDir()), copies) << "no new broken copy";

        // No id lost: bob's ids stay unless his own file lost them, and an
        // administrator whose list was readable sees his devices.
        if (QString(session.owner) != "bob") {
            const QByteArray bobFile = ReadAll(Folder("bob") + "/data.xml");
            EXPECT_TRUE(bobFile.contains("<Device ID=\"10\"/>") && bobFile.contains("<Device ID=\"12\"/>"))
                << bobFile.constData();
        }
        if (QString(session.user) == "bob" && QString(session.owner) == "admin") {
            EXPECT_TRUE(ids.empty()) << "no record of the administrator's, so nothing shown";
        }
        EXPECT_TRUE(QFileInfo::exists(Folder(session.owner) + "/data.xml") || !ownFile);
        if (ownFile) {
            XMLDeviceInfo reread;
            EXPECT_EQ(reread.loadFile(Folder(session.owner) + "/data.xml"), 0) << "the file written loads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachDamage, LoginOverDamagedData, ::testing::ValuesIn(kDataDamages),
                         [](const ::testing::TestParamInfo<DataDamageRow> &info) { return std::string(info.param.name); });

// The operator and settings files the loading reads, relative to User/. Each
// is damaged in a test process of its own, as each damage of the data file is
// above: a file's rows sync some seventy files to the disk.
const struct LoadedFile {
    const char *path;
    const char *name;
} kLoadedFiles[] = {
    {"admin/userinfo.xml", "AdminUserinfo"},
    {"admin/userlist.xml", "AdminUserlist"},
    {"admin/data.xml", "AdminData"},
    {"admin/alarmlink.xml", "AdminAlarmlink"},
    {"admin/MonitorScheme.xml", "AdminMonitorScheme"},
    {"admin/backup.xml", "AdminBackup"},
    {"admin/backupPeriod.xml", "AdminBackupPeriod"},
    {"admin/Config.ini", "AdminConfig"},
    {"admin/preview.xml", "AdminPreview"},
    {"admin/TVWall.xml", "AdminTVWall"},
    {"Config.ini", "Config"},
};

class LoginOverADamagedFile : public Login, public ::testing::WithParamInterface<LoadedFile>
{
};

// Damaged operator and settings files as the loading meets them (a login, or
// a tool that sets the user): each is reported with its path, kept aside byte
// for byte (an empty one, holding nothing, stays in place), and the saves of
// the session that follows work without touching the copy.
TEST_P(LoginOverADamagedFile, IsReportedAndKeptAside)
{
    enum Damage { Truncated, Garbage, Empty, OverCap, AFolder, AnotherFile };
    const struct {
        Damage damage;
        const char *what;
        const char *only = nullptr; // the one file the damage is tried on
    } damages[] = {
        {Truncated, "truncated"}, {Garbage, "garbage"}, {Empty, "empty"}, {OverCap, "over the cap"},
        {AFolder, "a folder in its place"},
        // Well-formed, and another of the operator's files.
        {AnotherFile, "another file in its place", "admin/preview.xml"},
    };
    const QByteArray globalIni = "[Basic]\nLanguage=Chinese\n[Login]\nUser=admin\n";
    // The live view kept at quit is read with Basic/RecoverPreview on.
    const QByteArray userIni = "[Others]\nAlarmLogSaveTime=3\n[Alarm]\nSound=true\n[Basic]\nRecoverPreview=true\n";
    // Relative to User/; each file's sound bytes.
    const auto soundFiles = [&]() {
        XMLUserList list;
        XMLUser admin;
        FixedText::Copy(admin.UserName, "admin");
        list.AddUser(admin);
        tinyxml2::XMLDocument doc;
        list.packetXmlInside(doc);
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        return std::vector<std::pair<QString, QByteArray>>{
            {QStringLiteral("admin/userinfo.xml"), ReadAll(Folder("admin") + "/userinfo.xml")},
            {"admin/userlist.xml", QByteArray(printer.CStr())},
            {"admin/data.xml", kAdminData},
            {"admin/alarmlink.xml", ReadAll(GoldenPath("alarmlink.xml"))},
            {"admin/MonitorScheme.xml", ReadAll(GoldenPath("MonitorScheme.xml"))},
            {"admin/backup.xml", ReadAll(GoldenPath("backup.xml"))},
            {"admin/backupPeriod.xml", ReadAll(GoldenPath("backupPeriod.xml"))},
            {"admin/Config.ini", userIni},
            {"admin/preview.xml", kPreview},
            {"admin/TVWall.xml", kTVWall},
            {"Config.ini", globalIni},
        };
    }();
    const QByteArray garbage("\x01\x02\x7f\x00 binary garbage, no settings here\n\x03", 39);
    const QLatin1String damagedFile(GetParam().path);
    const auto isDamaged = [&](const auto &file) { return file.first == damagedFile; };
    ASSERT_EQ(std::count_if(soundFiles.begin(), soundFiles.end(), isDamaged), 1) << "a file the loading reads";

    for (const auto &file : soundFiles) {
        if (!isDamaged(file))
            continue;
        const bool ini = file.first.endsWith(".ini");
        for (const auto &d : damages) {
            if (d.only && file.first != QLatin1String(d.only))
                continue;
            SCOPED_TRACE(file.first.toStdString() + ", " + d.what);
            CDataCenter::UnInstance();
            m_store = CDataCenter::Instance();
            ASSERT_TRUE(QDir(Folder("admin")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(Folder("admin")));
            for (const QString &old : QDir(UserDir()).entryList({"Config.ini*"}, QDir::AllEntries | QDir::Hidden))
                ASSERT_TRUE(QFile::remove(UserDir() + '/' + old) || QDir(UserDir() + '/' + old).removeRecursively());
            for (const auto &sound : soundFiles)
                WriteAll(UserDir() + '/' + sound.first, sound.second);

            const QString path = UserDir() + '/' + file.first;
            const QByteArray damaged = d.damage == Truncated ? file.second.left(file.second.size() * 2 / 3)
                : d.damage == Garbage                         ? garbage
                : d.damage == AnotherFile                     ? ReadAll(GoldenPath("MonitorScheme.xml"))
                : d.damage == OverCap
                ? file.second + (ini ? "Pad=" + QByteArray(kMaxIniFileBytes, 'x') + '\n'
                                     : "<!--" + QByteArray(kMaxOperatorXmlBytes, 'x') + "-->\n")
                : QByteArray();
            if (d.damage == AFolder) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QDir().mkpath(path + "/inside"));
            } else {
                WriteAll(path, damaged);
            }
            const uint64_t before = AtomicFile::LastDamageReport();

            ASSERT_TRUE(m_store->SetUser("admin"));
            EXPECT_TRUE(m_store->ReadAllXmlInfo() & LOGIN_LOAD_FILES_DAMAGED);
            const auto reports = AtomicFile::DamageReportsSince(before);
            const auto report = std::find_if(reports.begin(), reports.end(),
                                             [&](const AtomicFile::DamagedFile &r) { return r.path == path; });
            ASSERT_NE(report, reports.end()) << "reported with its path";
            EXPECT_FALSE(report->reason.IsEmpty());

            // The session's saves, as closing the main window makes them.
            EXPECT_EQ(m_store->SoonSaveDevInfo(), 0);
            EXPECT_EQ(m_store->saveSettings(), 1);
            EXPECT_EQ(m_store->SaveAlarmXmlInfo(), 0);
            EXPECT_EQ(m_store->SaveUserListInfo(), 0);
            CDataCenter::UnInstance();
            m_store = CDataCenter::Instance();

            const auto copies = BrokenCopies(UserDir());
            if (d.damage == Empty) {
                EXPECT_TRUE(report->keptAs.isEmpty());
                EXPECT_TRUE(copies.empty()) << "nothing to keep";
                continue;
            }
            EXPECT_TRUE(report->keptAs.startsWith(path + ".broken-")) << report->keptAs.toStdString();
            if (d.damage == AFolder) {
                EXPECT_TRUE(QFileInfo(report->keptAs + "/inside").isDir()) << "the folder moved whole";
                EXPECT_TRUE(copies.empty());
                continue;
            }
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies.begin()->first, report->keptAs);
            EXPECT_TRUE(copies.begin()->second == damaged) << "kept byte for byte";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFile, LoginOverADamagedFile, ::testing::ValuesIn(kLoadedFiles),
                         [](const ::testing::TestParamInfo<LoadedFile> &info) { return std::string(info.param.name); });

// With Basic/RecoverPreview off the live view kept at quit is not read: a
// damaged preview.xml is neither reported nor moved.
TEST_F(Login, APreviewFileIsLookedAtOnlyWhenTheLiveViewIsRecovered)
{
    const QString path = Folder("admin") + "/preview.xml";
    const QByteArray cut = QByteArray(kPreview).left(40);
    for (const bool recover : {false, true}) {
        SCOPED_TRACE(recover ? "on" : "off");
        CDataCenter::UnInstance();
        m_store = CDataCenter::Instance();
        WriteUserFile("admin", "Config.ini", recover ? "[Basic]\nRecoverPreview=true\n" : "[Basic]\nRecoverPreview=false\n");
        WriteAll(path, cut);
        int load = 0;
        ASSERT_EQ(m_store->LoginUser("admin", "passwd", &load), USER_PASSWORD_OK);
        EXPECT_EQ((load & LOGIN_LOAD_FILES_DAMAGED) != 0, recover);
        EXPECT_EQ(QFileInfo::exists(path), !recover);
        EXPECT_EQ(BrokenCopies(UserDir()).size(), recover ? 1u : 0u);
    }
}

// A malformed Config.ini, global or per-user: reported at login, set aside
// whole, its readable values kept, and every later save works.
TEST_F(Login, MalformedSettingsFilesTwoLoginsInARow)
{
    const struct { const char *what; QByteArray global, user; } damages[] = {
        {"byte-order mark", "\xEF\xBB\xBF[Basic]\nLanguage=Chinese\nTitle=Viewer\n[Login]\nUser=admin\n",
         "\xEF\xBB\xBF[Others]\nAlarmLogSaveTime=3\n[Alarm]\nSound=true\n"},
        {"garbage line", "[Basic]\nLanguage=Chinese\nthis line is no setting\nTitle=Viewer\n[Login]\nUser=admin\n",
         "[Others]\nAlarmLogSaveTime=3\nno setting here\n[Alarm]\nSound=true\n"},
        {"unclosed group", "[Basic]\nLanguage=Chinese\nTitle=Viewer\n[Login\nUser=admin\n",
         "[Others]\nAlarmLogSaveTime=3\n[Alarm\nSound=true\n"},
    };
    for (const auto &d : damages) {
        for (const bool global : {true, false}) {
            SCOPED_TRACE(std::string(d.what) + (global ? ", global file" : ", user's file"));
            CDataCenter::UnInstance();
            m_store = CDataCenter::Instance();
            for (const auto &old : BrokenCopies(UserDir()))
                ASSERT_TRUE(QFile::remove(old.first));
            const QString path = global ? UserDir() + "/Config.ini" : Folder("admin") + "/Config.ini";
            const QByteArray damaged = global ? d.global : d.user;
            QFile::remove(UserDir() + "/Config.ini");
            QFile::remove(Folder("admin") + "/Config.ini");
            WriteAll(path, damaged);

            for (int login = 1; login <= 2; ++login) {
                ASSERT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK) << login;
                if (global) {
                    EXPECT_EQ(m_store->m_sysConfig.basic.Language, "Chinese") << login;
                    EXPECT_EQ(Global("Basic/Title").toString(), "Viewer") << "kept for its owner";
                } else {
                    EXPECT_EQ(m_store->m_sysConfig.AlarmLogSaveTime, 3) << login;
                }
                EXPECT_EQ(m_store->saveSettings(), 1) << login;
                EXPECT_EQ(m_store->SaveUserInfo2File(false), 0) << login;
                EXPECT_EQ(m_store->RememberLogin("admin"), USER_PASSWORD_OK) << login;
                EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK) << login;
                CDataCenter::UnInstance();
                m_store = CDataCenter::Instance();

                const auto copies = BrokenCopies(UserDir());
                ASSERT_EQ(copies.size(), 1u) << "one copy, and none new at the second login";
                EXPECT_EQ(copies.begin()->second, damaged);
                EXPECT_TRUE(copies.begin()->first.startsWith(path + ".broken-"));
            }
            EXPECT_TRUE(IsRememberedLoginToken(Global("Login/PW").toString())) << "no reversible text left";
        }
    }
}

// A stored password form longer than its 256-byte field is never cut: the
// login is refused the same way every time, and the file keeps it whole.
TEST_F(Login, StoredPasswordFormsTooLongForTheirField)
{
    for (const int length : {256, 329, 1 << 20}) {
        SCOPED_TRACE(length);
        const QByteArray form = QByteArray("$pbkdf2-sha256$1$c2FsdA$") + QByteArray(length - 24, 'A');
        ASSERT_EQ(form.size(), length);
        const QString file = Folder("admin") + "/userinfo.xml";
        WriteAll(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Userinfo UserName=\"admin\" PicturePath=\"\""
                       " UserPhone=\"555\" UserPassword=\"" + form + "\" UserID=\"1\" UserType=\"1\" UserPower=\"0\"/>\n");
        const QByteArray before = ReadAll(file);
        for (int login = 1; login <= 2; ++login) {
            CDataCenter::UnInstance();
            m_store = CDataCenter::Instance();
            EXPECT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_WRONG) << login;
            EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG) << login;
            EXPECT_EQ(ReadAll(file), before) << login;
        }
        // A record read from the file writes the form back whole.
        XMLUserInfo record;
        ASSERT_EQ(record.loadFile(file.toUtf8()), 0);
        EXPECT_TRUE(record.PasswordUnusable());
        EXPECT_STREQ(record.UserPassword, "");
        ASSERT_EQ(record.saveFile(file.toUtf8()), 0);
        EXPECT_TRUE(ReadAll(file).contains(form));
        // Setting a new password replaces it.
        EXPECT_EQ(m_store->SetUserPassword("admin", "passwd"), USER_PASSWORD_OK);
        EXPECT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK);
    }
}

// A refused login reads the account only: no file or folder of the tree is
// written, created, replaced or renamed, and the store stays empty.
TEST_F(Login, ARefusedLoginChangesNoFile)
{
    char legacy[64] = {};
    ASSERT_EQ(EncryptStringWithKey(BuiltInCodecKey(), "secret", legacy, sizeof legacy), 1);
    WriteAccount("bob", legacy, 0, 0);
    WriteUserFile("bob", "data.xml", R"(<GlobalID ID="20"/><DeviceInfo><Device ID="10"/><Device ID="99"/></DeviceInfo>)");
    CopyGolden("admin", "alarmlink.xml");
    WriteAccount("Dave", kPasswdHash, 0, 0);   // a folder of an older version, not lower-cased
    SetGlobal("Login/PW", QString::fromLatin1(legacy));
    const auto before = Snapshot(m_tmp.path());

    const struct { const char *user, *password; int result; } attempts[] = {
        {"admin", "wrong", USER_PASSWORD_WRONG},
        {"admin", "", USER_PASSWORD_WRONG},
        {"bob", "Secret", USER_PASSWORD_WRONG},
        {"dave", "passwd ", USER_PASSWORD_WRONG},
        {"carol", "passwd", USER_NOT_FOUND},
        {"../User/admin", "passwd", USER_NOT_FOUND},
        {"", "passwd", USER_NOT_FOUND},
    };
    for (const auto &a : attempts)
        EXPECT_EQ(m_store->LoginUser(a.user, a.password), a.result) << a.user << " / " << a.password;
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG)
        << "the remembered text is bob's password";
    EXPECT_EQ(m_store->SetUserPassword("bob", QString(kMaxUserPasswordBytes + 1, 'x')), USER_PASSWORD_TOO_LONG);

    EXPECT_EQ(Snapshot(m_tmp.path()), before);
    EXPECT_TRUE(m_store->m_userName.isEmpty());
    EXPECT_TRUE(DeviceIds(m_store).empty());
    EXPECT_TRUE(Groups(m_store).empty());
    EXPECT_TRUE(m_store->LogDatabase().DatabasePath().isEmpty());
}

TEST_F(Login, AnOlderReversiblePasswordIsTakenOnceAndReplacedByAHash)
{
    char legacy[64] = {};
    ASSERT_EQ(EncryptStringWithKey(BuiltInCodecKey(), "s3cret pw", legacy, sizeof legacy), 1);
    WriteAccount("bob", legacy, 0, 0x81);
    const QString file = Folder("bob") + "/userinfo.xml";

    ASSERT_EQ(m_store->LoginUser("bob", "s3cret pw"), USER_PASSWORD_OK);
    XMLUserInfo stored;
    ASSERT_EQ(stored.loadFile(file.toUtf8()), 0);
    EXPECT_TRUE(IsPasswordHash(stored.UserPassword)) << stored.UserPassword;
    EXPECT_TRUE(CheckPasswordHash("s3cret pw", stored.UserPassword));
    EXPECT_FALSE(ReadAll(file).contains(legacy));
    EXPECT_STREQ(m_store->m_userInfo.UserPassword, stored.UserPassword);
    // The rest of the record is as it was.
    EXPECT_STREQ(stored.UserName, "bob");
    EXPECT_STREQ(stored.UserPhone, "555");
    EXPECT_EQ(stored.UserPower, 0x81);
    ASSERT_EQ(stored.Devices().size(), 1u);
    EXPECT_EQ(stored.Devices()[0].ID, 10);

    // Reversible texts that do not decode match no password, not even the
    // empty one they would decode to.
    for (const char *refused : {"ZZ", "68516af45d160a75", "ABC", "68516AF45D160A7"}) {
        WriteAccount("eve", refused, 0, 0);
        EXPECT_EQ(m_store->VerifyUserPassword("eve", ""), USER_PASSWORD_WRONG) << refused;
    }
}

TEST_F(Login, PasswordsAreSetThroughTheStoreAndCapped)
{
    ASSERT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK);
    const QString file = Folder("admin") + "/userinfo.xml";

    const QByteArray before = ReadAll(file);
    EXPECT_EQ(m_store->SetUserPassword("admin", QString(kMaxUserPasswordBytes + 1, 'x')), USER_PASSWORD_TOO_LONG);
    EXPECT_EQ(m_store->SetUserPassword("admin", QString(kMaxUserPasswordChars + 1, QChar(0x4E2D))),
              USER_PASSWORD_TOO_LONG);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(m_store->SetUserPassword("carol", "x"), USER_NOT_FOUND);
    XMLUserInfo fresh;
    EXPECT_EQ(CDataCenter::SetUserPassword(fresh, QString(kMaxUserPasswordBytes + 1, 'x')), USER_PASSWORD_TOO_LONG);
    EXPECT_STREQ(fresh.UserPassword, "");

    // An entry field capped at kMaxUserPasswordChars never holds too much.
    EXPECT_TRUE(IsUserPasswordLengthOk(QString(kMaxUserPasswordChars, QChar(0x4E2D))));
    EXPECT_TRUE(IsUserPasswordLengthOk(QString(kMaxUserPasswordBytes, 'x')));

    const QString changed = QString::fromUtf8("nëw pässwörd");
    ASSERT_EQ(m_store->SetUserPassword("ADMIN", changed), USER_PASSWORD_OK);
    EXPECT_FALSE(ReadAll(file).contains("nëw"));
    EXPECT_EQ(m_store->VerifyUserPassword("admin", changed), USER_PASSWORD_OK);
    EXPECT_EQ(m_store->VerifyUserPassword("admin", "passwd"), USER_PASSWORD_WRONG);
    XMLUserInfo stored;
    ASSERT_EQ(stored.loadFile(file.toUtf8()), 0);
    EXPECT_STREQ(m_store->m_userInfo.UserPassword, stored.UserPassword) << "the logged-in record follows";
}

TEST_F(Login, TheRememberedLoginIsAPrivateSecretNotThePassword)
{
    WriteAccount("bob", kPasswdHash, 0, 0);

    // An older version kept the reversible text: it still logs in once and
    // gives way to a token in a file only the owner reads.
    char legacy[64] = {};
    ASSERT_EQ(EncryptStringWithKey(BuiltInCodecKey(), "passwd", legacy, sizeof legacy), 1);
    SetGlobal("Login/PW", QString::fromLatin1(legacy));
    EXPECT_EQ(m_store->VerifyRememberedLogin("carol"), USER_NOT_FOUND);
    ASSERT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);
    QString token = Global("Login/PW").toString();
    EXPECT_TRUE(IsRememberedLoginToken(token)) << token.toStdString();
    EXPECT_FALSE(token.contains("passwd"));
    EXPECT_EQ(GlobalMode(), 0600);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);
    EXPECT_EQ(m_store->VerifyRememberedLogin("bob"), USER_PASSWORD_WRONG) << "the token is the administrator's";

    // Saving the record of a system manager who asked for it remembers him
    // with a new token; otherwise only the box is cleared.
    ASSERT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK);
    SetGlobal("Login/PW", QVariant());
    ASSERT_EQ(m_store->SaveUserInfo2File(true), 0);
    const QString saved = Global("Login/PW").toString();
    EXPECT_TRUE(IsRememberedLoginToken(saved));
    EXPECT_NE(saved, token);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);
    SetGlobal("Login/RemeberPW", true);
    ASSERT_EQ(m_store->SaveUserInfo2File(false), 0);
    EXPECT_FALSE(Global("Login/RemeberPW").toBool());
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK) << "the record kept the token's hash";
    m_store->m_userInfo.UserType = 0;
    SetGlobal("Login/RemeberPW", true);
    ASSERT_EQ(m_store->SaveUserInfo2File(true), 0);
    EXPECT_FALSE(Global("Login/RemeberPW").toBool());
}

// The remembered login is a random token whose hash only the operator's file
// holds, replaced at every login and password change: neither a token made
// from what the files hold nor one that logs in elsewhere logs in here.
TEST_F(Login, ARememberedLoginTokenCannotBeForgedCopiedOrReused)
{
    WriteAccount("bob", kPasswdHash, 0, 0);
    const QString adminFile = Folder("admin") + "/userinfo.xml";
    const QByteArray adminBefore = ReadAll(adminFile);
    ASSERT_EQ(m_store->RememberLogin("bob"), USER_PASSWORD_OK);
    const QString bobsToken = Global("Login/PW").toString();
    ASSERT_EQ(m_store->RememberLogin("admin"), USER_PASSWORD_OK);
    const QString first = Global("Login/PW").toString();
    ASSERT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);

    // What a reader of the files has: the stored password form, and the
    // token's hash in the administrator's file.
    XMLUserInfo record;
    ASSERT_EQ(record.loadFile(adminFile.toUtf8()), 0);
    const QString stored = QString::fromUtf8(record.UserPassword);
    const QString hash = QString::fromStdString(record.RememberedLoginHash());
    ASSERT_FALSE(hash.isEmpty());
    EXPECT_FALSE(ReadAll(adminFile).contains(first.toUtf8())) << "the token itself is not in the operator's file";
    // The former secret: a keyed hash of the stored password form.
    const QString keyed = "$remember$"
        + QString::fromLatin1(QMessageAuthenticationCode::hash("remember-login\nadmin", stored.toUtf8(),
                                                               QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));

    // A fresh copy of the administrator's file as another tree has it: the
    // token that logs in there.
    const QByteArray adminNow = ReadAll(adminFile);
    WriteAll(adminFile, adminBefore);
    ASSERT_EQ(m_store->RememberLogin("admin"), USER_PASSWORD_OK);
    const QString otherTrees = Global("Login/PW").toString();
    WriteAll(adminFile, adminNow);

    const struct { const char *what; QString text; } forged[] = {
        {"the former keyed secret of the stored form", keyed},
        {"the stored form", stored},
        {"the hash in the operator's file", hash},
        {"a token made of that hash", "$token$" + hash},
        {"a token made of the stored form", "$token$" + stored},
        {"another operator's token", bobsToken},
        {"the token of another tree", otherTrees},
        {"no token", QString()},
    };
    for (const auto &f : forged) {
        SetGlobal("Login/PW", f.text.isEmpty() ? QVariant() : QVariant(f.text));
        EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG) << f.what;
    }
    SetGlobal("Login/PW", first);
    ASSERT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);

    // The next login replaces it.
    ASSERT_EQ(m_store->RememberLogin("admin"), USER_PASSWORD_OK);
    const QString second = Global("Login/PW").toString();
    EXPECT_NE(second, first);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_OK);
    SetGlobal("Login/PW", first);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG) << "an earlier login's token";

    // So does a new password, and a login without the box.
    SetGlobal("Login/PW", second);
    ASSERT_EQ(m_store->SetUserPassword("admin", "passwd"), USER_PASSWORD_OK);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG) << "a token of the former password";
    ASSERT_EQ(m_store->RememberLogin("admin"), USER_PASSWORD_OK);
    const QString third = Global("Login/PW").toString();
    ASSERT_EQ(m_store->ForgetRememberedLogin("admin"), USER_PASSWORD_OK);
    EXPECT_FALSE(Global("Login/PW").isValid());
    SetGlobal("Login/PW", third);
    EXPECT_EQ(m_store->VerifyRememberedLogin("admin"), USER_PASSWORD_WRONG) << "a forgotten token";
    // The typed password still logs in after any of it.
    EXPECT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK);
}

// A log file that is not a database: the loading reports it for the one
// message box, which the caller shows, and goes on.
TEST_F(Login, AnUnusableLogDatabaseIsReportedByTheLoading)
{
    WriteAll(UserDir() + "/ProcessInfo.db", QByteArray(4096, 'x'));
    int status = -1;
    ASSERT_EQ(m_store->LoginUser("admin", "passwd", &status), USER_PASSWORD_OK);
    EXPECT_EQ(status, LOGIN_LOAD_DATABASE_ERROR);
    EXPECT_EQ(DeviceIds(m_store).size(), 5u) << "the loading went on";
    EXPECT_EQ(ReadAll(UserDir() + "/ProcessInfo.db"), QByteArray(4096, 'x'));

    CDataCenter::UnInstance();
    m_store = CDataCenter::Instance();
    ASSERT_TRUE(QFile::remove(UserDir() + "/ProcessInfo.db"));
    ASSERT_EQ(m_store->LoginUser("admin", "passwd", &status), USER_PASSWORD_OK);
    EXPECT_EQ(status, LOGIN_LOAD_OK);
}

TEST_F(Login, SavesReportTheirRealResult)
{
    CopyGolden("admin", "alarmlink.xml");
    WriteUserFile("admin", "userlist.xml",
                  R"(<Userinfo><GlobalID ID="3"/><User UserID="1" UserName="admin"/><User UserID="2" UserName="bob"/></Userinfo>)");
    ASSERT_EQ(m_store->LoginUser("admin", "passwd"), USER_PASSWORD_OK);

    // Each file replaced by a folder cannot be written.
    const struct { const char *file; int (*save)(CDataCenter *); } saves[] = {
        {"alarmlink.xml", [](CDataCenter *s) { return s->SaveAlarmXmlInfo(); }},
        {"userlist.xml", [](CDataCenter *s) { return s->SaveUserListInfo(); }},
        {"userinfo.xml", [](CDataCenter *s) { return s->SaveUserInfo2File(false); }},
    };
    for (const auto &s : saves) {
        const QString path = Folder("admin") + '/' + s.file;
        EXPECT_EQ(s.save(m_store), 0) << s.file;
        const QByteArray content = ReadAll(path);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(s.save(m_store), -102) << s.file;
        ASSERT_TRUE(QDir(path).removeRecursively());
        EXPECT_EQ(s.save(m_store), 0) << s.file;
        EXPECT_TRUE(XmllintAccepts(path)) << s.file;
        EXPECT_EQ(ReadAll(path), content) << s.file;
    }

    // The alarm-link mutex is recursive: a holder may use the wrappers.
    {
        std::lock_guard<std::recursive_mutex> lock(m_store->m_alarmLinkMutex);
        m_store->m_alarmLink.addSource(7, 1, 1);
        EXPECT_TRUE(m_store->ISAlarmSourceExist(7, 1, 1));
        EXPECT_EQ(m_store->SaveAlarmXmlInfo(), 0);
    }
    EXPECT_TRUE(ReadAll(Folder("admin") + "/alarmlink.xml").contains("DevID=\"7\""));

    // Removing a user drops his log tables, not the others'.
    CLogWriteSearch &log = m_store->LogDatabase();
    log.SetUserName("bob");
    ASSERT_TRUE(log.CreateAllTable());
    log.SetUserName("admin");
    m_store->DelUserInfo(2);
    m_store->DelUserInfo(77);
    XMLUser gone;
    EXPECT_EQ(m_store->m_userList.FindUser(2, gone), -1);
    QSqlQuery tables(QSqlDatabase::database("ProcessInfo"));
    ASSERT_TRUE(tables.exec("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    EXPECT_EQ(names, (QStringList{"adminalarm", "adminoperater"}));
}

} // namespace
