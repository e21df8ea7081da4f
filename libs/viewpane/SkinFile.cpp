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

QString viewpane::detail::SkinText(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}
