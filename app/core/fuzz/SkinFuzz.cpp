// Feeds arbitrary bytes to the skin lookups as OEMStyle.conf and
// PicSetting.Conf: the values read at construction, the style sheets and
// picture states of every group the file holds, and the value parsers on
// every value.
#include "AppPaths.h"
#include "GlobalAppData.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool Write(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
        file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh tree each time: QSettings keeps files it has read by name.
    QTemporaryDir tree;
    QDir root(tree.path());
    if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("Resources/buttons")) ||
        !Write(root.filePath(QStringLiteral("Resources/OEMStyle.conf")), data, size) ||
        !Write(root.filePath(QStringLiteral("Resources/buttons/PicSetting.Conf")), data, size))
        return 0;
    CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
    CGlobalAppData::UnInstance();
    CGlobalAppData *skin = CGlobalAppData::Instance();

    const QSettings file(root.filePath(QStringLiteral("Resources/OEMStyle.conf")), QSettings::IniFormat);
    for (const QString &key : file.allKeys()) {
        const QString value = skin->GetUIStyleSheet(key, QStringLiteral("OEMStyle.conf"));
        QString first, second;
        int a = 0, b = 0, c = 0, d = 0;
        CGlobalAppData::ParaseQString(value, first, second);
        CGlobalAppData::ParaseQStringToMargins(value, a, b, c, d);
        CGlobalAppData::ParaseQStringToQRgb(value);
        CGlobalAppData::ParaseQStringToQString(value);
    }
    for (const QString &group : file.childGroups()) {
        int width = 0, height = 0;
        skin->GetBtnPicStyleSheet(group, width, height, true, true, QStringLiteral("PicSetting.Conf"));
        skin->GetBtnPicState(group, QStringLiteral("PicSetting.Conf"), true);
        QString normal, hover, checked, disable;
        skin->GetPicturePath(group, normal, hover, checked, disable, QStringLiteral("PicSetting.Conf"));
    }
    CGlobalAppData::UnInstance();
    CAppPaths::SetAppDir(QString());
    return 0;
}
