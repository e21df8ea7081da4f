/*
 * Tests how the settings travel between the store and its two INI files, the global one and the
 * one in the user's folder. The tests write files or change m_sysConfig, save, and log in again,
 * so that a fresh store has to read everything from disk. What was saved is also read by Python's
 * configparser, so a mistake that QSettings makes the same way in writing and reading would still
 * show. Each new login replaces the store, which ends the life of references into the old one.
 */
#include "StoreFixture.h"

#include "StoredSecret.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads an INI file with Python's configparser, independently of QSettings:
// {"section": {"key": "value"}}.
QJsonObject ReadWithConfigParser(const QString &path)
{
    // Setting optionxform to str keeps the case of the keys; configparser would otherwise lower
    // it, and a lookup of PicturePath would miss. With interpolation off, a percent sign in a
    // value is plain text.
    const char *script =
        "import configparser, json, sys\n"
        "p = configparser.ConfigParser(interpolation=None)\n"
        "p.optionxform = str\n"
        "with open(sys.argv[1], encoding='utf-8') as f:\n"
        "    p.read_file(f)\n"
        "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n";
    // The system's interpreter where there is one: version-manager shims start slowly.
    const char *interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3";
    // fork and exec rather than QProcess, whose way of starting a child leaves
    // ThreadSanitizer with a corrupt view of later locks in the same process.
    QTemporaryDir scratch;
    // Both paths are turned into bytes before the fork, so the child builds no Qt objects between
    // fork and exec.
    const QByteArray out = scratch.filePath(QStringLiteral("out.json")).toLocal8Bit();
    const QByteArray file = path.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves without running the exit handlers or flushing the stdio buffers that the
        // child copied from the test process. The parent treats any status other than 0 as a
        // failure.
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(127);
        execlp(interpreter, interpreter, "-c", script, file.constData(), static_cast<char *>(nullptr));
        // Reached only when execlp fails, since on success it does not return.
        _exit(127);
    }
    int status = 0;
    // The order matters: a failed fork is ruled out first because waitpid(-1) would wait for any
    // child, and status is looked at only after waitpid has filled it.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "configparser failed on " << path.toStdString();
        return QJsonObject();
    }
    QFile json(QString::fromLocal8Bit(out));
    json.open(QIODevice::ReadOnly);
    // Output that is not valid JSON gives an empty object, so each later lookup yields
    // "<missing>".
    return QJsonDocument::fromJson(json.readAll()).object();
}

// A missing section, a missing key and a value that is not a string all give "<missing>", which
// keeps them apart from a key with an empty value. configparser yields every value as text, so
// numbers and flags are compared as "1" or "false".
QString Value(const QJsonObject &ini, const char *group, const char *key)
{
    return ini.value(QLatin1String(group)).toObject().value(QLatin1String(key)).toString(QStringLiteral("<missing>"));
}

// Replaces the whole file with these bytes. The folder must exist already, as QFile does not
// create it. A failed ASSERT leaves this helper only, and the calling test goes on.
void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

class SettingsTest : public StoreTest
{
protected:
    QString GlobalIni() const { return CAppPaths::GlobalConfigFile(); }
    QString UserIni() const { return m_store->m_userDir + QStringLiteral("/Config.ini"); }

    // A new login: a fresh store reading the files again.
    SYSTEM_CONFIG Relogin()
    {
        // The old store must go first, or Instance would hand back the one already loaded. m_store
        // is then set anew because the old pointer is dead. The settings are returned by value, so
        // the result outlives the next login.
        CDataCenter::UnInstance();
        m_store = CDataCenter::Instance();
        m_store->SetUser(QStringLiteral("admin"));
        EXPECT_EQ(m_store->initSettings(), 1);
        return m_store->m_sysConfig;
    }
};

} // namespace

TEST_F(SettingsTest, AFreshUserGetsTheDefaultsAndRepairs)
{
    const SYSTEM_CONFIG c = Relogin();
    const QString dir = m_store->m_userDir;
    EXPECT_EQ(c.storage.PicturePath, dir + "/Picture");
    EXPECT_EQ(c.storage.HandleRecordPath, dir + "/ManualRecord");
    EXPECT_EQ(c.storage.RemoteRecordPath, dir + "/DeviceRecord");
    EXPECT_EQ(c.storage.BackupRecordPath, dir + "/BackRecord");
    EXPECT_EQ(c.storage.MiniLimitSpace, 1);
    EXPECT_EQ(c.AlarmLogSaveTime, 10);
    EXPECT_EQ(c.SystemLogSaveTime, 10);
    EXPECT_EQ(c.storage.TimePackInterval, 0); // a missing key is not repaired
    EXPECT_EQ(c.basic.Language, "English");
    EXPECT_FALSE(c.CheckTime.isValid());
    // The DDNS account comes from the shipped defaults, unchanged.
    EXPECT_EQ(c.arsp.LoginName, "admin");
    EXPECT_EQ(c.arsp.LoginPwd, "907518");
    EXPECT_EQ(c.arsp.ServerPort, 15000);
    EXPECT_FALSE(c.arsp.ServerIP.isEmpty());
    EXPECT_EQ(c.p2p.ServerPort, 8000);

    // The defaults were held in memory; saving puts them in the files, where the split shows: the
    // storage paths and log times go to the user's file, the language and DDNS account to the
    // global one.
    ASSERT_EQ(m_store->saveSettings(), 1);
    const QJsonObject user = ReadWithConfigParser(UserIni());
    EXPECT_EQ(Value(user, "Storage", "PicturePath"), dir + "/Picture");
    EXPECT_EQ(Value(user, "Storage", "MiniLimitSpace"), "1");
    EXPECT_EQ(Value(user, "Storage", "TimePackInterval"), "0");
    EXPECT_EQ(Value(user, "Others", "AlarmLogSaveTime"), "10");
    EXPECT_EQ(Value(user, "Alarm", "AcceptAll"), "false");
    const QJsonObject global = ReadWithConfigParser(GlobalIni());
    EXPECT_EQ(Value(global, "Basic", "Language"), "English");
    EXPECT_EQ(Value(global, "DDNS", "ServerPort"), "15000");
    EXPECT_EQ(Value(global, "DDNS", "LoginName"), "admin");
    // The DDNS password is not kept in the clear, and the file is owner-only.
    const QString stored = Value(global, "DDNS", "LoginPwd");
    EXPECT_NE(stored, "907518");
    EXPECT_EQ(DecodeStoredSecret(stored), "907518");
    // The mask keeps the read bits of group and others, and both must be off.
    EXPECT_EQ(QFileInfo(GlobalIni()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(SettingsTest, GlobalKeysFollowTheirReadRules)
{
    // Taken before the first case rewrites the global file, so the cases that expect the default
    // host compare with what the store really starts from.
    const QString defaultHost = m_store->m_sysConfig.arsp.ServerIP;
    // One pair of file contents and the settings a login must make of them. Both files are
    // replaced for every case, so nothing carries over from the case before.
    struct Case
    {
        const char *what;
        QByteArray global;
        QByteArray user;
        QString host;
        int port;
        QString language;
        int picBmp;
        QString password;
    };
    // Host and port are read as a pair ruled by the host: with an empty ServerIP the port 999 is
    // ignored and 15000 stays, while my.ddns without a port gives 0, not 15000. The capture format
    // goes the other way: a global Capture=1 still ends as 0 when the user's file has no PicBMP.
    // The global section is spelled Storyage and the user's Storage, and the lookups depend on
    // both spellings.
    const Case cases[] = {
        {"empty host keeps the default host and port", "[DDNS]\nServerIP=\nServerPort=999\n", "", defaultHost,
         15000, "English", 0, "907518"},
        {"missing host keeps them too", "[DDNS]\nServerPort=999\n", "", defaultHost, 15000, "English", 0, "907518"},
        {"a host without a port gives port 0", "[DDNS]\nServerIP=my.ddns\n", "", "my.ddns", 0, "English", 0,
         "907518"},
        {"empty language keeps English", "[Basic]\nLanguage=\n", "", defaultHost, 15000, "English", 0, "907518"},
        {"a language replaces it", "[Basic]\nLanguage=Deutsch\n", "", defaultHost, 15000, "Deutsch", 0, "907518"},
        {"the per-user capture format overrides the global one, even when missing",
         "[Storyage]\nCapture=1\n", "", defaultHost, 15000, "English", 0, "907518"},
        {"a per-user capture format", "[Storyage]\nCapture=0\n", "[Storage]\nPicBMP=1\n", defaultHost, 15000,
         "English", 1, "907518"},
        {"a plain password of an older file", "[DDNS]\nLoginPwd=old-plain\n", "", defaultHost, 15000, "English", 0,
         "old-plain"},
        {"a password under the built-in key", "[DDNS]\nLoginPwd=enc:68516AF45D160A75\n", "", defaultHost, 15000,
         "English", 0, "admin"},
    };
    for (const Case &c : cases) {
        WriteText(GlobalIni(), c.global);
        // The user's folder may not exist yet, and WriteText cannot create it.
        QDir().mkpath(m_store->m_userDir);
        WriteText(UserIni(), c.user);
        const SYSTEM_CONFIG config = Relogin();
        EXPECT_EQ(config.arsp.ServerIP, c.host) << c.what;
        EXPECT_EQ(config.arsp.ServerPort, c.port) << c.what;
        EXPECT_EQ(config.basic.Language, c.language) << c.what;
        EXPECT_EQ(config.storage.PicBMP, c.picBmp) << c.what;
        EXPECT_EQ(config.arsp.LoginPwd, c.password) << c.what;
        // An older form in the file is written again under the installation's key.
        if (c.global.contains("LoginPwd")) {
            // Nothing in this loop calls saveSettings, so the login itself must have rewritten the
            // password.
            const QString stored = Value(ReadWithConfigParser(GlobalIni()), "DDNS", "LoginPwd");
            EXPECT_TRUE(stored.startsWith("enc3:")) << c.what << ": " << stored.toStdString();
            EXPECT_EQ(DecodeStoredSecret(stored), c.password) << c.what;
        }
    }
}

TEST_F(SettingsTest, EverySavedValueComesBackAndOtherKeysStay)
{
    // These keys are not set through the settings below and must survive the save. Title shares
    // the Basic section with Language, so a save that replaced whole sections would lose it.
    WriteText(GlobalIni(), "[Login]\nUser=Bob\nRemeberPW=true\n[Basic]\nTitle=Desk\n[UIStyle]\nOEMType=2\n");
    Relogin();
    // A reference into the live store, so the assignments below are what saveSettings writes. It
    // dangles after the next Relogin.
    SYSTEM_CONFIG &c = m_store->m_sysConfig;
    // The ç, and the = and ; in the password below, would expose a slip in encoding or escaping
    // when the values are read back. These braces fill the members in declaration order.
    c.basic = {QStringLiteral("Français"), true, true, true, true};
    c.arsp = {QStringLiteral("ddns.local"), 15001, QStringLiteral("op"), QStringLiteral("p=w;d")};
    c.p2p = {QStringLiteral("p2p.local"), 8001, QStringLiteral("p2pop"), QStringLiteral("p2ppw"), 9};
    c.alarm = {true, QStringLiteral("/sounds/alarm.wav"), true, true, 4, true};
    // 0x81 sets the highest and the lowest bit of a byte. The file must show it as 129, not as the
    // negative number a signed byte would give.
    c.isCheck = 0x81;
    c.CheckTime = QTime(7, 30);
    c.storage.PicturePath = QStringLiteral("/data/pictures");
    c.storage.HandleRecordPath = QStringLiteral("/data/manual");
    c.storage.RemoteRecordPath = QStringLiteral("/data/remote");
    c.storage.BackupRecordPath = QStringLiteral("/data/backup");
    c.storage.MiniLimitSpace = 2048;
    c.storage.HandlePackInterval = 45;
    c.storage.PicBMP = 1;
    c.storage.RecordType = 1;
    c.storage.isCover = true;
    c.storage.TimePackInterval = 20;
    c.storage.isTimeCover = true;
    c.AlarmLogSaveTime = 30;
    c.SystemLogSaveTime = 60;
    // A copy, because the login further down destroys the store that c refers to.
    const SYSTEM_CONFIG saved = c;
    ASSERT_EQ(m_store->saveSettings(), 1);

    const QJsonObject user = ReadWithConfigParser(UserIni());
    EXPECT_EQ(Value(user, "Time", "CheckTime"), "07:30:00");
    EXPECT_EQ(Value(user, "Time", "isCheck"), "129");
    EXPECT_EQ(Value(user, "Storage", "HandleRecordPath"), "/data/manual");
    EXPECT_EQ(Value(user, "Basic", "RecoverPreview"), "true");
    const QJsonObject global = ReadWithConfigParser(GlobalIni());
    EXPECT_EQ(Value(global, "Login", "User"), "Bob");
    EXPECT_EQ(Value(global, "Basic", "Title"), "Desk");
    EXPECT_EQ(Value(global, "UIStyle", "OEMType"), "2");
    EXPECT_EQ(Value(global, "Storyage", "RecordType"), "1");
    // The section names belong to the file format and do not follow the struct names: the p2p
    // settings are stored under vveye.
    EXPECT_EQ(Value(global, "vveye", "ServerIP"), "p2p.local");
    // These two search the raw bytes, so the password or the unsaved field would be found under
    // whatever section or key it had been written.
    EXPECT_FALSE(ReadAll(GlobalIni()).contains("p2ppw"));
    EXPECT_FALSE(ReadAll(GlobalIni()).contains("Reserved"));

    const SYSTEM_CONFIG b = Relogin();
    EXPECT_EQ(b.basic.Language, saved.basic.Language);
    EXPECT_EQ(b.basic.AutoStart, saved.basic.AutoStart);
    EXPECT_EQ(b.basic.AutoLogin, saved.basic.AutoLogin);
    EXPECT_EQ(b.basic.StartRecordPlan, saved.basic.StartRecordPlan);
    EXPECT_EQ(b.basic.RecoverPreview, saved.basic.RecoverPreview);
    EXPECT_EQ(b.arsp.ServerIP, saved.arsp.ServerIP);
    EXPECT_EQ(b.arsp.ServerPort, saved.arsp.ServerPort);
    EXPECT_EQ(b.arsp.LoginName, saved.arsp.LoginName);
    EXPECT_EQ(b.arsp.LoginPwd, saved.arsp.LoginPwd);
    EXPECT_EQ(b.p2p.ServerIP, saved.p2p.ServerIP);
    EXPECT_EQ(b.p2p.ServerPort, saved.p2p.ServerPort);
    EXPECT_EQ(b.p2p.LoginName, saved.p2p.LoginName);
    EXPECT_EQ(b.p2p.LoginPwd, saved.p2p.LoginPwd);
    // 9 was set before the save, so getting 3 shows that the value was neither written nor carried
    // over from the old store.
    EXPECT_EQ(b.p2p.Reserved, 3); // not stored
    EXPECT_EQ(b.alarm.Sound, saved.alarm.Sound);
    EXPECT_EQ(b.alarm.SoundFile, saved.alarm.SoundFile);
    EXPECT_EQ(b.alarm.PopDialog, saved.alarm.PopDialog);
    EXPECT_EQ(b.alarm.PopEmap, saved.alarm.PopEmap);
    EXPECT_EQ(b.alarm.WindowsCount, saved.alarm.WindowsCount);
    EXPECT_EQ(b.alarm.AcceptAll, saved.alarm.AcceptAll);
    EXPECT_EQ(b.isCheck, saved.isCheck);
    EXPECT_EQ(b.CheckTime, saved.CheckTime);
    EXPECT_EQ(b.storage.PicturePath, saved.storage.PicturePath);
    EXPECT_EQ(b.storage.HandleRecordPath, saved.storage.HandleRecordPath);
    EXPECT_EQ(b.storage.RemoteRecordPath, saved.storage.RemoteRecordPath);
    EXPECT_EQ(b.storage.BackupRecordPath, saved.storage.BackupRecordPath);
    EXPECT_EQ(b.storage.MiniLimitSpace, saved.storage.MiniLimitSpace);
    EXPECT_EQ(b.storage.HandlePackInterval, saved.storage.HandlePackInterval);
    EXPECT_EQ(b.storage.PicBMP, saved.storage.PicBMP);
    EXPECT_EQ(b.storage.RecordType, saved.storage.RecordType);
    EXPECT_EQ(b.storage.isCover, saved.storage.isCover);
    EXPECT_EQ(b.storage.TimePackInterval, saved.storage.TimePackInterval);
    EXPECT_EQ(b.storage.isTimeCover, saved.storage.isTimeCover);
    EXPECT_EQ(b.AlarmLogSaveTime, saved.AlarmLogSaveTime);
    EXPECT_EQ(b.SystemLogSaveTime, saved.SystemLogSaveTime);

    storage_config_t copy;
    // 5 differs from the 1 held by the store, so finding it afterwards proves that
    // GetStorageConfig did not touch the field.
    copy.PicBMP = 5;
    EXPECT_EQ(m_store->GetStorageConfig(copy), 0);
    EXPECT_EQ(copy.PicturePath, "/data/pictures");
    EXPECT_EQ(copy.MiniLimitSpace, 2048);
    EXPECT_EQ(copy.PicBMP, 5); // left to the caller
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndKeepsThePreviousFile)
{
    Relogin();
    // A first complete save makes the user's folder and gives the global file the content that the
    // later one is compared with.
    ASSERT_EQ(m_store->saveSettings(), 1);
    const QByteArray before = ReadAll(GlobalIni());
    // The changed language makes the new global file differ from the old, which is how the test
    // can tell that it was written.
    m_store->m_sysConfig.basic.Language = QStringLiteral("Deutsch");
    // A plain file in place of the user folder: the per-user file cannot be written.
    const QString dir = m_store->m_userDir;
    // With a file where the folder was, no path below it can be opened. Unlike permission bits,
    // this also stops a test that runs as root.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    WriteText(dir, "x");
    // The result is 0 although one of the two files was saved: success needs both, and the failure
    // of one does not keep the other from being written.
    EXPECT_EQ(m_store->saveSettings(), 0);
    EXPECT_NE(ReadAll(GlobalIni()), before); // the global file was still written
    EXPECT_EQ(ReadAll(dir), "x");
}
