/*
 * Finds the folder this library was loaded from and reads the P2P values from the settings file
 * there. The file is read anew on each call and nothing is cached.
 */
#include "kqsdk/P2PSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <dlfcn.h>

namespace kq {

namespace {

QString LibraryFolder()
{
    Dl_info info{};
    // Looking up a function of this library yields the library's own path, not that of the running
    // program.
    if (!dladdr(reinterpret_cast<void *>(&ReadP2PSettings), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

bool ReadP2PSettings(P2PSettings *settings)
{
    const QString folder = LibraryFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QStringLiteral("/KQSDK.ini");
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("P2P"));
    // The values are stored before they are checked, so settings may be partly filled when the
    // result is false.
    settings->appName = ini.value(QStringLiteral("AppName")).toString().toStdString();
    settings->text = ini.value(QStringLiteral("Text")).toString().toStdString();
    settings->accessKey = ini.value(QStringLiteral("AccessKey")).toString().toStdString();
    return !settings->appName.empty() && !settings->text.empty() && !settings->accessKey.empty();
}

} // namespace kq
