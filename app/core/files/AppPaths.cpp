/*
 * Derives the application's folders from one base folder and prepares the operators' folders below
 * User. AppDir returns the override from SetAppDir or else the executable's folder, and the other
 * paths are built from it on each call, so a new override takes effect at once. UserFolder turns a
 * user name into a path, adopts a folder that differs only in case, and on request has
 * MakePrivateUserFolder create it and restrict its mode.
 */
#include "AppPaths.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards g_appDir, which is empty while no override is set.
QMutex g_mutex;
QString g_appDir;

QString ExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath needs an application object; before one exists the link under /proc leads
    // to the executable.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString Below(const QString &relative)
{
    // cleanPath resolves the dots in the text alone: /opt/app/bin with ../User becomes
    // /opt/app/User.
    return QDir::cleanPath(CAppPaths::AppDir() + QLatin1Char('/') + relative);
}

} // namespace

QString CAppPaths::AppDir()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_appDir.isEmpty())
            return g_appDir;
    }
    return ExecutableDir();
}

void CAppPaths::SetAppDir(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    // Made absolute now, so a later change of the working directory does not move the folders.
    g_appDir = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

QString CAppPaths::UserDir() { return Below(QStringLiteral("../User")); }
QString CAppPaths::ResourcesDir() { return Below(QStringLiteral("../Resources")); }
QString CAppPaths::LanguageDir() { return Below(QStringLiteral("../Language")); }
QString CAppPaths::LogDir() { return Below(QStringLiteral("../log")); }
QString CAppPaths::SdkDir() { return Below(QStringLiteral("SDK")); }
QString CAppPaths::PluginsDir() { return Below(QStringLiteral("plugins")); }
QString CAppPaths::GlobalConfigFile() { return UserDir() + QStringLiteral("/Config.ini"); }

bool CAppPaths::UserFolderName(const QString &user, QString *out)
{
    // The test for a leading dot also rejects "." and "..", and without separators the name cannot
    // lead out of the User folder.
    if (user.isEmpty() || user.startsWith(QLatin1Char('.')) || user.contains(QLatin1Char('/'))
        || user.contains(QLatin1Char('\\')) || user.contains(QChar(0)))
        return false;
    // out may be null when only the check is wanted.
    if (out)
        *out = user.toLower();
    return true;
}

// The path comes back whether or not the folder exists. The rename below happens even with create
// false.
QString CAppPaths::UserFolder(const QString &user, bool create)
{
    QString name;
    if (!UserFolderName(user, &name))
        return QString();
    QDir base(UserDir());
    const QString path = base.filePath(name);
    if (!QFileInfo(path).isDir()) {
        // Folders made before names were lower-cased: adopt the first one
        // found. (With the lower-cased folder there, others are left alone.)
        const QStringList entries = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &entry : entries) {
            // For the user ANNA the name is anna, so an existing folder Anna is renamed to anna.
            if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) {
                if (base.rename(entry, name))
                    qInfo().noquote() << "User folder" << base.filePath(entry) << "renamed to" << path;
                else
                    qWarning().noquote() << "User folder" << base.filePath(entry) << "could not be renamed to" << path;
                break;
            }
        }
    }
    if (create)
        MakePrivateUserFolder(path);
    return path;
}

bool CAppPaths::MakePrivateUserFolder(const QString &folder)
{
    if (AtomicFile::FilesAreKeptAsFound())
        return QFileInfo(folder).isDir();
    const QString users = UserDir();
    const bool made = QFileInfo(folder).isDir() || QDir().mkpath(folder);
    // UserDir is treated along with the folder, as mkpath may just have created both. A mode of
    // 0755 becomes 0700, and one without group or other bits is left alone.
    for (const QString &dir : {users, folder}) {
        const QByteArray native = QFile::encodeName(dir);
        struct stat st {};
        // Only a real folder of this user: never through a link, never another's.
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ::chmod(native.constData(), S_IRWXU);
    }
    return made && QFileInfo(folder).isDir();
}
