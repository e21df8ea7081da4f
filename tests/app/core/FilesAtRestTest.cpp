// What a copy of the user tree gives away: secrets under a key of the
// installation's own, folders and files of the operators owner-only, and no
// save that a planted link carries out of the tree.
#include "AppPaths.h"
#include "AtomicFile.h"
#include "FixedText.h"
#include "LogWriteSearch.h"
#include "PasswordCodec.h"
#include "SqlConnections.h"
#include "StoredSecret.h"
#include "TempAppTree.h"
#include "XMLDeviceInfo.h"
#include "XMLUserList.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

bool SetMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The codec text older versions stored, under the built-in key.
QByteArray BuiltInKeyText(const char *plain)
{
    char out[256] = {};
    EXPECT_EQ(EncryptStringWithKey(BuiltInCodecKey(), plain, out, sizeof out), 1);
    return QByteArray("enc:") + out;
}

} // namespace

// Each installation makes its own key at first use, keeps it owner-only beside
// the operators' folders and keeps using it.
TEST(FilesAtRest, EachInstallationMakesAKeyOfItsOwn)
{
    QByteArray keys[2];
    for (QByteArray &key : keys) {
        TempAppTree tree;
        ASSERT_TRUE(tree.isValid());
        EXPECT_EQ(ExistingPasswordCodecKey(), BuiltInCodecKey()) << "reading alone makes no key";
        EXPECT_FALSE(QFile::exists(PasswordKeyFile()));

        key = PasswordCodecKey();
        EXPECT_EQ(key.size(), 8);
        EXPECT_NE(key, BuiltInCodecKey());
        EXPECT_EQ(PasswordKeyFile(), tree.filePath("User/PasswordKey"));
        EXPECT_EQ(ModeOf(PasswordKeyFile()), 0600u);
        EXPECT_EQ(FileBytes(PasswordKeyFile()).trimmed(), key.toHex());
        EXPECT_EQ(PasswordCodecKey(), key);
        EXPECT_EQ(ExistingPasswordCodecKey(), key);

        const QString stored = EncodeStoredSecret("907518");
        EXPECT_TRUE(stored.startsWith("enc3:" + PasswordKeyCheck(key))) << stored.toStdString();
        EXPECT_EQ(DecodeStoredSecret(stored), "907518");
        EXPECT_TRUE(IsStoredSecretInCodecForm(stored));
    }
    EXPECT_NE(keys[0], keys[1]);

    // A key set in the global settings stays the installation's key.
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "0011223344556677");
    EXPECT_EQ(PasswordCodecKey().toHex(), "0011223344556677");
    EXPECT_FALSE(QFile::exists(PasswordKeyFile()));
}

// A tree without a User folder cannot keep a key: it goes on writing what
// older versions wrote, which the next version still reads.
TEST(FilesAtRest, WithoutAPlaceForTheKeyTheOlderFormIsWritten)
{
    TempAppTree tree({});
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(PasswordCodecKey(), BuiltInCodecKey());
    EXPECT_EQ(EncodeStoredSecret("admin"), "enc:68516AF45D160A75");
}

// A device file of an older version (passwords under the built-in key, or in
// the clear) is read, and written again under the installation's key.
TEST(FilesAtRest, AnOlderDeviceFileIsReadAndRewrittenUnderTheNewKey)
{
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    const QString folder = CAppPaths::UserFolder("admin", true);
    const QString path = folder + "/data.xml";
    const QByteArray old = BuiltInKeyText("907518");
    ASSERT_TRUE(WriteBytes(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="3"/>
<DeviceInfo>
    <Device ID="1" bIp="1" MAC="" DevName="gate" Adress="10.0.0.1" Port="34567" UserName="admin" PassWord=")"
                                 + old + R"(" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="1"/>
    <Device ID="2" bIp="1" MAC="" DevName="yard" Adress="10.0.0.2" Port="34567" UserName="admin" PassWord="clear pw" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="1"/>
</DeviceInfo>
<OrgInfo/>
)"));

    const char *expected[] = {"907518", "clear pw"};
    {
        XMLDeviceInfo file;
        file.SetFullRecordMode(true);
        ASSERT_EQ(file.loadFile(path), 0);
        _DEVICE_INFO info;
        ASSERT_EQ(file.ReadFirstDeviceInfo(info), 0);
        EXPECT_STREQ(FixedText::Get(info.password), expected[0]);
        ASSERT_EQ(file.ReadNextDeviceInfo(info), 0);
        EXPECT_STREQ(FixedText::Get(info.password), expected[1]);
        EXPECT_TRUE(file.IsChanged()) << "the older forms are to be written again";
        ASSERT_EQ(file.saveFile(), 0);
    }

    const QByteArray saved = FileBytes(path);
    EXPECT_FALSE(saved.contains(old)) << saved.constData();
    EXPECT_FALSE(saved.contains("clear pw")) << saved.constData();
    EXPECT_EQ(saved.count("PassWord=\"enc3:"), 2) << saved.constData();
    EXPECT_EQ(ModeOf(path), 0600u);

    XMLDeviceInfo again;
    again.SetFullRecordMode(true);
    ASSERT_EQ(again.loadFile(path), 0);
    EXPECT_FALSE(again.IsChanged()) << "a file under the installation's key needs no rewrite";
    _DEVICE_INFO info;
    ASSERT_EQ(again.ReadFirstDeviceInfo(info), 0);
    EXPECT_STREQ(FixedText::Get(info.password), expected[0]);

    // Under the built-in key the new file is no help to whoever copies it.
    const int begin = saved.indexOf("enc3:") + 5 + 2 * kKeyCheckBytes;
    const QByteArray text = saved.mid(begin, saved.indexOf('"', begin) - begin);
    char clear[128] = {};
    ASSERT_EQ(DecryptStringWithKey(BuiltInCodecKey(), text.constData(), clear, sizeof clear), 1);
    EXPECT_STRNE(clear, expected[0]);
}

// The operators' folders and the files that hold their accounts and logs are
// owner-only, also where an older version left them open to others.
TEST(FilesAtRest, FoldersFilesAndDatabasesAreOwnerOnly)
{
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(SetMode(CAppPaths::UserDir(), 0755));
    ASSERT_TRUE(QDir().mkpath(tree.filePath("User/bob")));
    ASSERT_TRUE(SetMode(tree.filePath("User/bob"), 0755));

    const QString admin = CAppPaths::UserFolder("admin", true);
    EXPECT_EQ(ModeOf(CAppPaths::UserDir()), 0700u);
    EXPECT_EQ(ModeOf(admin), 0700u);
    EXPECT_TRUE(CAppPaths::MakePrivateUserFolder(tree.filePath("User/bob")));
    EXPECT_EQ(ModeOf(tree.filePath("User/bob")), 0700u);

    XMLUserList users;
    ASSERT_EQ(users.saveFile((admin + "/userlist.xml").toUtf8().constData()), 0);
    EXPECT_EQ(ModeOf(admin + "/userlist.xml"), 0600u);

    // The log database, a new one.
    {
        CLogWriteSearch log;
        log.SetUserName("admin");
        log.SetPurgeCheckInterval(std::chrono::hours(24));
        ASSERT_TRUE(log.InitSqlDataBase());
        EXPECT_TRUE(log.CreateAllTable());
        const QString db = log.DatabasePath();
        ASSERT_FALSE(db.isEmpty());
        EXPECT_EQ(ModeOf(db), 0600u);
        ASSERT_TRUE(QFile::exists(db + "-wal"));
        EXPECT_EQ(ModeOf(db + "-wal"), 0600u);
        EXPECT_EQ(ModeOf(db + "-shm"), 0600u);
        log.UninitSqlDataBase();
    }

    // The storage database, left open to others with its write-ahead log.
    const QString storage = tree.filePath("User/StoryageInfo.db");
    {
        CScopedSqlConnection connection("rest", storage, true, "storage database");
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(SqlConnections::Run(connection.db(), "CREATE TABLE t(x INTEGER)", {}, "storage database"));
        ASSERT_TRUE(SetMode(storage, 0644));
        if (QFile::exists(storage + "-wal")) {
            ASSERT_TRUE(SetMode(storage + "-wal", 0644));
        }
    }
    {
        CScopedSqlConnection connection("rest", storage, true, "storage database");
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(SqlConnections::Run(connection.db(), "INSERT INTO t VALUES(1)", {}, "storage database"));
        EXPECT_EQ(ModeOf(storage), 0600u);
        ASSERT_TRUE(QFile::exists(storage + "-wal"));
        EXPECT_EQ(ModeOf(storage + "-wal"), 0600u);
    }
}

// A link planted in the tree (the file itself, or a folder on the way) does
// not carry a save out of the tree; links within it and paths the operator
// chose outside it are followed as before.
TEST(FilesAtRest, SavesRefuseLinksOutOfTheTree)
{
    TempAppTree tree;
    ASSERT_TRUE(tree.isValid());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString victim = outside.filePath("victim");
    ASSERT_TRUE(WriteBytes(victim, "keep"));
    ASSERT_TRUE(QDir().mkpath(tree.filePath("User/admin")));
    ASSERT_TRUE(WriteBytes(tree.filePath("User/admin/inside.xml"), "old"));

    const struct
    {
        const char *name;
        QString link, target, save;
        bool saved;
    } cases[] = {
        {"file linked out", tree.filePath("User/admin/data.xml"), victim, tree.filePath("User/admin/data.xml"), false},
        {"file linked to nothing yet outside", tree.filePath("User/admin/alarmlink.xml"), outside.filePath("new"),
         tree.filePath("User/admin/alarmlink.xml"), false},
        {"folder linked out", tree.filePath("User/carol"), outside.path(), tree.filePath("User/carol/victim"), false},
        {"file linked within", tree.filePath("User/admin/MonitorScheme.xml"), tree.filePath("User/admin/inside.xml"),
         tree.filePath("User/admin/MonitorScheme.xml"), true},
        {"outside the tree", QString(), QString(), outside.filePath("export.xml"), true},
    };
    for (const auto &c : cases) {
        if (!c.link.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.target, c.link)) << c.name;
        }
        CReason error;
        EXPECT_EQ(AtomicFile::Write(c.save, "new", true, &error), c.saved) << c.name;
        if (!c.saved) {
            EXPECT_TRUE(error.English().contains("symbolic link"))
                << c.name << ": " << error.English().toStdString();
            EXPECT_TRUE(QFileInfo(c.link).isSymLink()) << c.name;
        }
    }
    EXPECT_EQ(FileBytes(victim), "keep");
    EXPECT_FALSE(QFile::exists(outside.filePath("new")));
    EXPECT_EQ(FileBytes(tree.filePath("User/admin/inside.xml")), "new");
    EXPECT_EQ(FileBytes(outside.filePath("export.xml")), "new");
}
