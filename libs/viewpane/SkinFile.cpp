/*
 * Supplies the folder that skin paths start from and reads skin keys as plain text.
 */
#include "SkinFile.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

namespace {

QString g_appDir;

} // namespace

QString viewpane::AppDir()
{
    return g_appDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_appDir;
}

void viewpane::SetAppDir(const QString &dir)
{
    g_appDir = dir;
}

QString viewpane::detail::SkinFilePath(const QString &folder, const QString &fileName)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

QString viewpane::detail::SkinText(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    // QSettings returns an unquoted value with commas as a list, and toString() of a list with
    // several entries is empty, so 1,2,3 would be lost.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}
