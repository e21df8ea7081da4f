/*
 * Loads the settings into m_sysConfig from two INI files and writes them back. initSettings reads
 * the shared file first, then the one under m_userDir, and last fills in defaults for empty paths
 * and zero limits; saveSettings writes the same members in the same order of files. Both work on a
 * CIniSnapshot, a private copy that reaches the real file only through Commit. With m_userDir
 * empty just the shared file takes part, so it has to be set before an operator's settings are
 * loaded or saved. GetStorageConfig hands out part of the loaded block.
 */
#include "DataCenter.h"

#include "AppPaths.h"
#include "IniSnapshot.h"
#include "StoredSecret.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

// The settings block and the two Config.ini files: the global one under
// <app dir>/../User, shared by every operator, and the operator's own.

namespace {

// Load and save both test userDir for empty before calling this, since an empty one would give
// /Config.ini in the root folder.
QString UserConfigFile(const QString &userDir)
{
    return userDir + QStringLiteral("/Config.ini");
}

// Decides whether the shared file takes part at all: without the folder initSettings keeps the
// members as they are, and saveSettings skips the write without counting it as a failure.
bool GlobalFolderExists()
{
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
        // toInt gives 0 for a missing or non-numeric port, so a file with a host but no port sets
        // the port to 0 rather than keeping the old one.
        port = ini.value(group + QStringLiteral("/ServerPort")).toInt();
    }
    const QString login = ini.value(group + QStringLiteral("/LoginName")).toString();
    // Login and password do not depend on the host: a file with only a LoginName changes just the
    // name.
    if (!login.isEmpty())
        name = login;
    const QString stored = ini.value(group + QStringLiteral("/LoginPwd")).toString();
    if (!stored.isEmpty())
        password = DecodeStoredSecret(stored);
}

// Fills in a default only when the path is empty: with a userDir of /data/anna and the folder
// Picture the result is /data/anna/Picture. The folder itself is not created here.
void RepairPath(QString &path, const QString &userDir, const char *folder)
{
    if (path.isEmpty())
        path = userDir + QLatin1Char('/') + QLatin1String(folder);
}

} // namespace

// Returns 1 on every path; a file that cannot be read is only logged, and its members keep the
// values they had. A missing file is different: it gives a valid empty snapshot, so keys read
// without an emptiness test become false, 0 or empty.
int CDataCenter::initSettings()
{
    SYSTEM_CONFIG &c = m_sysConfig;
    if (GlobalFolderExists()) {
        CIniSnapshot global(CAppPaths::GlobalConfigFile());
        if (global.IsValid()) {
            QSettings &ini = global.Settings();
            c.basic.AutoStart = ini.value(QStringLiteral("Login/AutoStart"), false).toBool();
            c.basic.AutoLogin = ini.value(QStringLiteral("Login/AutoLogin")).toBool();
            // PicBMP is read from both files: this value stands only until the per-user read
            // below, which replaces it whenever that snapshot is valid, even with 0 for a missing
            // key. RecordType comes from the shared file alone.
            c.storage.PicBMP = ini.value(QStringLiteral("Storyage/Capture")).toInt();
            c.storage.RecordType = ini.value(QStringLiteral("Storyage/RecordType")).toInt();
            const QString language = ini.value(QStringLiteral("Basic/Language")).toString();
            // An empty or missing language leaves the current one in place, unlike the four values
            // above.
            if (!language.isEmpty())
                c.basic.Language = language;
            ReadServer(ini, QStringLiteral("DDNS"), c.arsp.ServerIP, c.arsp.ServerPort, c.arsp.LoginName,
                       c.arsp.LoginPwd);
            ReadServer(ini, QStringLiteral("vveye"), c.p2p.ServerIP, c.p2p.ServerPort, c.p2p.LoginName,
                       c.p2p.LoginPwd);
        } else {
            qWarning() << "Global settings not readable:" << CAppPaths::GlobalConfigFile();
        }
    }

    // Without a logged-in user there is no per-user file to read.
    if (m_userDir.isEmpty())
        return 1;

    CIniSnapshot user(UserConfigFile(m_userDir));
    if (user.IsValid()) {
        // Every key replaces its member; a missing one reads empty.
        QSettings &ini = user.Settings();
        // A missing key gives an invalid QVariant, which these helpers turn into false, 0 or an
        // empty string.
        const auto flag = [&](const char *key) { return ini.value(QLatin1String(key)).toBool(); };
        const auto number = [&](const char *key) { return ini.value(QLatin1String(key)).toInt(); };
        const auto text = [&](const char *key) { return ini.value(QLatin1String(key)).toString(); };
        c.basic.StartRecordPlan = flag("Basic/StartRecordPlan");
        c.basic.RecoverPreview = flag("Basic/RecoverPreview");
        c.alarm.Sound = flag("Alarm/Sound");
        c.alarm.SoundFile = text("Alarm/SoundFile");
        c.alarm.PopDialog = flag("Alarm/PopDialog");
        c.alarm.WindowsCount = number("Alarm/WindowsCount");
        c.alarm.AcceptAll = flag("Alarm/AcceptAll");
        c.alarm.PopEmap = flag("Alarm/PopEmap");
        c.isCheck = static_cast<uint32_t>(number("Time/isCheck"));
        c.CheckTime = ini.value(QStringLiteral("Time/CheckTime")).toTime();
        c.storage.PicturePath = text("Storage/PicturePath");
        c.storage.PicBMP = number("Storage/PicBMP");
        c.storage.HandleRecordPath = text("Storage/HandleRecordPath");
        c.storage.RemoteRecordPath = text("Storage/RemoteRecordPath");
        c.storage.BackupRecordPath = text("Storage/BackupRecordPath");
        c.storage.MiniLimitSpace = number("Storage/MiniLimitSpace");
        c.storage.HandlePackInterval = number("Storage/HandlePackInterval");
        c.storage.isCover = flag("Storage/isCover");
        c.storage.isTimeCover = flag("Storage/isTimeCover");
        c.storage.TimePackInterval = number("Storage/TimePackInterval");
        c.AlarmLogSaveTime = number("Others/AlarmLogSaveTime");
        c.SystemLogSaveTime = number("Others/SystemLogSaveTime");
    } else {
        qWarning() << "User settings not readable:" << UserConfigFile(m_userDir);
    }

    // The repairs stand outside the branch above, so they also apply when the file was missing or
    // unreadable. They rely on m_userDir being non-empty, which the early return ensures.
    RepairPath(c.storage.PicturePath, m_userDir, "Picture");
    RepairPath(c.storage.HandleRecordPath, m_userDir, "ManualRecord");
    RepairPath(c.storage.RemoteRecordPath, m_userDir, "DeviceRecord");
    RepairPath(c.storage.BackupRecordPath, m_userDir, "BackRecord");
    // Zero counts as not set, which covers a missing key as well as a stored 0; the same holds for
    // the two log times below.
    if (c.storage.MiniLimitSpace == 0)
        c.storage.MiniLimitSpace = 1;
    if (c.AlarmLogSaveTime == 0)
        c.AlarmLogSaveTime = 10;
    if (c.SystemLogSaveTime == 0)
        c.SystemLogSaveTime = 10;
    return 1;
}

// Returns 1 when each write that was due succeeded and 0 when one failed. A failed shared write
// does not stop the operator's file from being written.
int CDataCenter::saveSettings()
{
    const SYSTEM_CONFIG &c = m_sysConfig;
    int result = 1;
    QString error;

    if (GlobalFolderExists()) {
        const QString path = CAppPaths::GlobalConfigFile();
        // The snapshot is taken afresh just before the write, so keys not set below keep what the
        // file holds now.
        CIniSnapshot global(path);
        // With an invalid snapshot nothing is set, and Commit below then fails with an error text,
        // so an unreadable file is reported and not overwritten.
        if (global.IsValid()) {
            QSettings &ini = global.Settings();
            ini.setValue(QStringLiteral("Login/AutoStart"), c.basic.AutoStart);
            ini.setValue(QStringLiteral("Login/AutoLogin"), c.basic.AutoLogin);
            ini.setValue(QStringLiteral("Basic/Language"), c.basic.Language);
            // PicBMP goes into both files, here as Storyage/Capture and below as Storage/PicBMP.
            // The group's spelling has to match the one initSettings reads.
            ini.setValue(QStringLiteral("Storyage/Capture"), c.storage.PicBMP);
            ini.setValue(QStringLiteral("Storyage/RecordType"), c.storage.RecordType);
            ini.setValue(QStringLiteral("DDNS/ServerIP"), c.arsp.ServerIP);
            ini.setValue(QStringLiteral("DDNS/LoginName"), c.arsp.LoginName);
            // An empty password is stored as an empty text, which ReadServer skips on the next
            // load.
            ini.setValue(QStringLiteral("DDNS/LoginPwd"), EncodeStoredSecret(c.arsp.LoginPwd));
            ini.setValue(QStringLiteral("DDNS/ServerPort"), c.arsp.ServerPort);
            ini.setValue(QStringLiteral("vveye/ServerIP"), c.p2p.ServerIP);
            ini.setValue(QStringLiteral("vveye/LoginName"), c.p2p.LoginName);
            ini.setValue(QStringLiteral("vveye/LoginPwd"), EncodeStoredSecret(c.p2p.LoginPwd));
            ini.setValue(QStringLiteral("vveye/ServerPort"), c.p2p.ServerPort);
        }
        // The file holds the server passwords and the remembered login.
        if (!global.Commit(path, true, &error)) {
            qWarning().noquote() << "Global settings not saved to" << path << ":" << error;
            result = 0;
        }
    }

    if (m_userDir.isEmpty())
        return result;

    QDir().mkpath(m_userDir);
    const QString path = UserConfigFile(m_userDir);
    CIniSnapshot user(path);
    if (user.IsValid()) {
        QSettings &ini = user.Settings();
        // The key names must match those in initSettings, or a saved value would read back as
        // missing.
        const auto set = [&](const char *key, const QVariant &value) { ini.setValue(QLatin1String(key), value); };
        set("Basic/StartRecordPlan", c.basic.StartRecordPlan);
        set("Basic/RecoverPreview", c.basic.RecoverPreview);
        set("Alarm/Sound", c.alarm.Sound);
        set("Alarm/SoundFile", c.alarm.SoundFile);
        set("Alarm/PopDialog", c.alarm.PopDialog);
        set("Alarm/WindowsCount", c.alarm.WindowsCount);
        set("Alarm/AcceptAll", c.alarm.AcceptAll);
        set("Alarm/PopEmap", c.alarm.PopEmap);
        set("Time/isCheck", c.isCheck);
        set("Time/CheckTime", c.CheckTime.toString(Qt::TextDate));
        set("Storage/PicturePath", c.storage.PicturePath);
        set("Storage/PicBMP", c.storage.PicBMP);
        set("Storage/HandleRecordPath", c.storage.HandleRecordPath);
        set("Storage/RemoteRecordPath", c.storage.RemoteRecordPath);
        set("Storage/BackupRecordPath", c.storage.BackupRecordPath);
        set("Storage/MiniLimitSpace", c.storage.MiniLimitSpace);
        set("Storage/HandlePackInterval", c.storage.HandlePackInterval);
        set("Storage/isCover", c.storage.isCover);
        set("Storage/isTimeCover", c.storage.isTimeCover);
        set("Storage/TimePackInterval", c.storage.TimePackInterval);
        set("Others/AlarmLogSaveTime", c.AlarmLogSaveTime);
        set("Others/SystemLogSaveTime", c.SystemLogSaveTime);
    }
    if (!user.Commit(path, false, &error)) {
        qWarning().noquote() << "User settings not saved to" << path << ":" << error;
        result = 0;
    }
    return result;
}

// Copies storage settings one by one and returns 0, where the two methods above return 1 for
// success. PicBMP and RecordType are not copied, so config keeps whatever the caller had in them.
long CDataCenter::GetStorageConfig(storage_config_t &config)
{
    const storage_config_t &s = m_sysConfig.storage;
    config.PicturePath = s.PicturePath;
    config.HandleRecordPath = s.HandleRecordPath;
    config.RemoteRecordPath = s.RemoteRecordPath;
    config.BackupRecordPath = s.BackupRecordPath;
    config.MiniLimitSpace = s.MiniLimitSpace;
    config.HandlePackInterval = s.HandlePackInterval;
    config.isCover = s.isCover;
    config.TimePackInterval = s.TimePackInterval;
    config.isTimeCover = s.isTimeCover;
    return 0;
}
