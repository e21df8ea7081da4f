/*
 * Moves a SYSTEM_CONFIG block between memory and two ini files. Read takes the global file first,
 * then the operator's file, and last fills the gaps with defaults, so a member kept in both files
 * ends with the operator's value. Save writes the same keys back, the global ones by hand and the
 * operator's through the UserKeys table. Both work on a CIniSnapshot, whose changes are written by
 * Commit, and passwords are decoded on the way in and encoded on the way out.
 */
#include "SettingsFiles.h"

#include "AppPaths.h"
#include "IniSnapshot.h"
#include "StoredSecret.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

QString UserConfigFile(const QString &userDir)
{
    return userDir + QStringLiteral("/Config.ini");
}

bool GlobalFolderExists()
{
    // Decides whether the global file takes part at all. Without the folder, Read leaves the
    // global members as the caller set them, and Save skips that file without counting it as a
    // failure.
    return QFileInfo(CAppPaths::UserDir()).isDir();
}

// Read rule of the global server keys: only a non-empty value replaces the
// member, and the port is read only after a non-empty host.
void ReadServer(QSettings &ini, const QString &group, QString &host, int32_t &port, QString &name,
                QString &password)
{
    const QString ip = ini.value(group + QStringLiteral("/ServerIP")).toString();
    if (!ip.isEmpty()) {
        host = ip;
        // A host stored without a port sets the port to 0, because an absent value converts to 0;
        // the earlier port does not survive next to a new host.
        port = ini.value(group + QStringLiteral("/ServerPort")).toInt();
    }
    const QString login = ini.value(group + QStringLiteral("/LoginName")).toString();
    if (!login.isEmpty())
        name = login;
    const QString stored = ini.value(group + QStringLiteral("/LoginPwd")).toString();
    if (!stored.isEmpty())
        password = DecodeStoredSecret(stored);
}

// Touches empty paths only, so a folder the operator chose is kept. For example, an empty
// PicturePath becomes the user folder followed by "/Picture"; the folder itself is not made here.
void RepairPath(QString &path, const QString &userDir, const char *folder)
{
    if (path.isEmpty())
        path = userDir + QLatin1Char('/') + QLatin1String(folder);
}

// One key of the per-user file and the member it holds. Reading takes every
// key as it stands: a missing one gives the type's empty value.
struct UserKey
{
    // Section and name in one text, as QSettings takes them: "Alarm/Sound" is the entry Sound in
    // the section Alarm. The pointer is kept as it is, so it must refer to text that outlives the
    // table, such as a literal.
    const char *key;
    std::function<void(SYSTEM_CONFIG &, const QVariant &)> read;
    std::function<QVariant(const SYSTEM_CONFIG &)> write;
};

// Builds both directions from one accessor, so reading and writing cannot drift to different
// members. T has to be spelled out at each use, since it can't be deduced from a lambda that still
// has to convert to a function pointer.
template <typename T>
UserKey Key(const char *key, T &(*member)(SYSTEM_CONFIG &))
{
    // The accessor wants a block it may change, so the write side casts the const away; it only
    // reads through the reference it gets.
    return {key, [member](SYSTEM_CONFIG &c, const QVariant &v) { member(c) = v.value<T>(); },
            [member](const SYSTEM_CONFIG &c) { return QVariant::fromValue(member(const_cast<SYSTEM_CONFIG &>(c))); }};
}

// In the order the file lists them.
const std::vector<UserKey> &UserKeys()
{
    using C = SYSTEM_CONFIG;
    // Built on the first call and then shared by Read and Save, so one new row here makes a member
    // both loaded and stored.
    static const std::vector<UserKey> keys = {
        Key<bool>("Basic/StartRecordPlan", [](C &c) -> bool & { return c.basic.StartRecordPlan; }),
        Key<bool>("Basic/RecoverPreview", [](C &c) -> bool & { return c.basic.RecoverPreview; }),
        Key<bool>("Alarm/Sound", [](C &c) -> bool & { return c.alarm.Sound; }),
        Key<QString>("Alarm/SoundFile", [](C &c) -> QString & { return c.alarm.SoundFile; }),
        Key<bool>("Alarm/PopDialog", [](C &c) -> bool & { return c.alarm.PopDialog; }),
        Key<int32_t>("Alarm/WindowsCount", [](C &c) -> int32_t & { return c.alarm.WindowsCount; }),
        Key<bool>("Alarm/AcceptAll", [](C &c) -> bool & { return c.alarm.AcceptAll; }),
        Key<bool>("Alarm/PopEmap", [](C &c) -> bool & { return c.alarm.PopEmap; }),
        Key<uint32_t>("Time/isCheck", [](C &c) -> uint32_t & { return c.isCheck; }),
        // Hours, minutes and seconds as text ("07:30:00"), not a QVariant blob.
        {"Time/CheckTime", [](C &c, const QVariant &v) { c.CheckTime = v.toTime(); },
         [](const C &c) { return QVariant(c.CheckTime.toString(Qt::TextDate)); }},
        Key<QString>("Storage/PicturePath", [](C &c) -> QString & { return c.storage.PicturePath; }),
        Key<int32_t>("Storage/PicBMP", [](C &c) -> int32_t & { return c.storage.PicBMP; }),
        Key<QString>("Storage/HandleRecordPath", [](C &c) -> QString & { return c.storage.HandleRecordPath; }),
        Key<QString>("Storage/RemoteRecordPath", [](C &c) -> QString & { return c.storage.RemoteRecordPath; }),
        Key<QString>("Storage/BackupRecordPath", [](C &c) -> QString & { return c.storage.BackupRecordPath; }),
        Key<int32_t>("Storage/MiniLimitSpace", [](C &c) -> int32_t & { return c.storage.MiniLimitSpace; }),
        Key<int32_t>("Storage/HandlePackInterval", [](C &c) -> int32_t & { return c.storage.HandlePackInterval; }),
        Key<bool>("Storage/isCover", [](C &c) -> bool & { return c.storage.isCover; }),
        Key<bool>("Storage/isTimeCover", [](C &c) -> bool & { return c.storage.isTimeCover; }),
        Key<int32_t>("Storage/TimePackInterval", [](C &c) -> int32_t & { return c.storage.TimePackInterval; }),
        Key<int32_t>("Others/AlarmLogSaveTime", [](C &c) -> int32_t & { return c.AlarmLogSaveTime; }),
        Key<int32_t>("Others/SystemLogSaveTime", [](C &c) -> int32_t & { return c.SystemLogSaveTime; }),
    };
    return keys;
}

} // namespace

void CSettingsFiles::Read(SYSTEM_CONFIG &c, const QString &userDir)
{
    if (GlobalFolderExists()) {
        // The file holds the server passwords and the remembered login.
        CIniSnapshot::RepairDamaged(CAppPaths::GlobalConfigFile(), true);
        // The snapshot is made after the repair, so that it works on the file the repair leaves
        // behind.
        CIniSnapshot global(CAppPaths::GlobalConfigFile());
        if (global.IsValid()) {
            QSettings &ini = global.Settings();
            c.basic.AutoStart = ini.value(QStringLiteral("Login/AutoStart"), false).toBool();
            c.basic.AutoLogin = ini.value(QStringLiteral("Login/AutoLogin")).toBool();
            // Also kept per operator as "Storage/PicBMP", which is read further down and replaces
            // this value when the operator's file is valid. The section is spelled "Storyage" in
            // Save too; changing one side alone would lose the stored values.
            c.storage.PicBMP = ini.value(QStringLiteral("Storyage/Capture")).toInt();
            c.storage.RecordType = ini.value(QStringLiteral("Storyage/RecordType")).toInt();
            // A missing key falls back to the port already in the block. Text that is no number
            // converts to 0 and is refused like any value outside 1 to 65535, so 70000 also leaves
            // the port as it was.
            const int backupPort = ini.value(QStringLiteral("Backup/Port"), c.BackupPort).toInt();
            if (backupPort > 0 && backupPort <= 65535)
                c.BackupPort = backupPort;
            const QString language = ini.value(QStringLiteral("Basic/Language")).toString();
            if (!language.isEmpty())
                c.basic.Language = language;
            ReadServer(ini, QStringLiteral("DDNS"), c.arsp.ServerIP, c.arsp.ServerPort, c.arsp.LoginName,
                       c.arsp.LoginPwd);
            ReadServer(ini, QStringLiteral("vveye"), c.p2p.ServerIP, c.p2p.ServerPort, c.p2p.LoginName,
                       c.p2p.LoginPwd);
            // Passwords an older version kept in the clear or under the
            // built-in key are written again under the installation's key.
            bool rewrite = false;
            for (const QString &key : {QStringLiteral("DDNS/LoginPwd"), QStringLiteral("vveye/LoginPwd")}) {
                const QString stored = ini.value(key).toString();
                // Works on the stored text, not on the decoded password in the block, and compares
                // the two forms so that a file with nothing to change is not written at each
                // start.
                const QString rewritten = RewrittenStoredSecret(stored);
                if (rewritten != stored) {
                    ini.setValue(key, rewritten);
                    rewrite = true;
                }
            }
            // A failed commit is only logged: the block already holds the decoded passwords, so
            // the session can go on, and the next Read tries again.
            CReason error;
            if (rewrite && !global.Commit(CAppPaths::GlobalConfigFile(), true, &error))
                qWarning().noquote() << "Server passwords not rewritten in" << CAppPaths::GlobalConfigFile()
                                     << ":" << error.English();
        } else {
            qWarning() << "Global settings not readable:" << CAppPaths::GlobalConfigFile();
        }
    }

    // Without a logged-in user there is no per-user file to read.
    if (userDir.isEmpty())
        return;

    // The flag is true for the global file, which holds the passwords, and false for this one;
    // Save passes the same values to Commit.
    CIniSnapshot::RepairDamaged(UserConfigFile(userDir), false);
    CIniSnapshot user(UserConfigFile(userDir));
    if (user.IsValid()) {
        // Each row overwrites its member, even when the key is missing. A file without
        // "Storage/MiniLimitSpace" therefore sets 0 here, which the lines after the loop turn into
        // 1.
        for (const UserKey &k : UserKeys())
            k.read(c, user.Settings().value(QLatin1String(k.key)));
    } else {
        qWarning() << "User settings not readable:" << UserConfigFile(userDir);
    }

    // Runs even when the operator's file could not be read, so the paths are filled in that case
    // too. It needs the user folder, which is why it comes after the early return.
    RepairPath(c.storage.PicturePath, userDir, "Picture");
    RepairPath(c.storage.HandleRecordPath, userDir, "ManualRecord");
    RepairPath(c.storage.RemoteRecordPath, userDir, "DeviceRecord");
    RepairPath(c.storage.BackupRecordPath, userDir, "BackRecord");
    // A missing key and a stored 0 look the same here, so 0 cannot be kept as a setting: it comes
    // back as 1, and the two log times come back as 10.
    if (c.storage.MiniLimitSpace == 0)
        c.storage.MiniLimitSpace = 1;
    if (c.AlarmLogSaveTime == 0)
        c.AlarmLogSaveTime = 10;
    if (c.SystemLogSaveTime == 0)
        c.SystemLogSaveTime = 10;
}

bool CSettingsFiles::Save(const SYSTEM_CONFIG &c, const QString &userDir, bool globalKeys)
{
    // The two files are independent: a failure with the global one is remembered in result, and
    // the operator's file is still attempted.
    bool result = true;
    CReason error;

    // Language, start and login options, record type, backup port and server accounts have no row
    // in UserKeys, so a change to them is not stored when globalKeys is false.
    if (globalKeys && GlobalFolderExists()) {
        const QString path = CAppPaths::GlobalConfigFile();
        CIniSnapshot global(path);
        if (global.IsValid()) {
            QSettings &ini = global.Settings();
            ini.setValue(QStringLiteral("Login/AutoStart"), c.basic.AutoStart);
            ini.setValue(QStringLiteral("Login/AutoLogin"), c.basic.AutoLogin);
            ini.setValue(QStringLiteral("Basic/Language"), c.basic.Language);
            ini.setValue(QStringLiteral("Storyage/Capture"), c.storage.PicBMP);
            ini.setValue(QStringLiteral("Storyage/RecordType"), c.storage.RecordType);
            ini.setValue(QStringLiteral("Backup/Port"), c.BackupPort);
            // An empty host or login name is written as it stands, but ReadServer ignores empty
            // values, so the next Read keeps whatever its block already holds for them.
            ini.setValue(QStringLiteral("DDNS/ServerIP"), c.arsp.ServerIP);
            ini.setValue(QStringLiteral("DDNS/LoginName"), c.arsp.LoginName);
            ini.setValue(QStringLiteral("DDNS/LoginPwd"), EncodeStoredSecret(c.arsp.LoginPwd));
            ini.setValue(QStringLiteral("DDNS/ServerPort"), c.arsp.ServerPort);
            ini.setValue(QStringLiteral("vveye/ServerIP"), c.p2p.ServerIP);
            ini.setValue(QStringLiteral("vveye/LoginName"), c.p2p.LoginName);
            ini.setValue(QStringLiteral("vveye/LoginPwd"), EncodeStoredSecret(c.p2p.LoginPwd));
            ini.setValue(QStringLiteral("vveye/ServerPort"), c.p2p.ServerPort);
        }
        // The file holds the server passwords and the remembered login.
        if (!global.Commit(path, true, &error)) {
            qWarning().noquote() << "Global settings not saved to" << path << ":" << error.English();
            result = false;
        }
    }

    if (userDir.isEmpty())
        return result;

    CAppPaths::MakePrivateUserFolder(userDir);
    const QString path = UserConfigFile(userDir);
    CIniSnapshot user(path);
    if (user.IsValid()) {
        for (const UserKey &k : UserKeys())
            user.Settings().setValue(QLatin1String(k.key), k.write(c));
    }
    if (!user.Commit(path, false, &error)) {
        qWarning().noquote() << "User settings not saved to" << path << ":" << error.English();
        result = false;
    }
    return result;
}
