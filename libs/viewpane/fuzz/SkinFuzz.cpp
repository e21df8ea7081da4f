// Feeds arbitrary bytes to the video windows' skin settings as OEMStyle.conf
// and PicSetting.Conf: the values read at creation, the colour parser on
// every value, and the layout button style sheet of every group.
#include "GlobalIconData.h"
#include "SkinFile.h"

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
    if (size > 1 << 16)
        return 0;
    // A fresh tree each time: QSettings keeps files it has read by name.
    QTemporaryDir tree;
    QDir root(tree.path());
    if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("Resources/buttons")) ||
        !Write(root.filePath(QStringLiteral("Resources/OEMStyle.conf")), data, size) ||
        !Write(root.filePath(QStringLiteral("Resources/buttons/PicSetting.Conf")), data, size))
        return 0;
    viewpane::SetAppDir(root.filePath(QStringLiteral("bin")));
    CGlobalIconData::UnInstance();
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    if (!skin->m_flushColor.isValid())
        __builtin_trap(); // a skin text never makes the fill colour invalid

    const QSettings file(root.filePath(QStringLiteral("Resources/OEMStyle.conf")), QSettings::IniFormat);
    for (const QString &key : file.allKeys()) {
        QColor colour(1, 2, 3);
        ParaseQStringToColorStr(skin->GetUIStyleSheet(key, QStringLiteral("OEMStyle.conf")), colour);
        if (!colour.isValid())
            __builtin_trap();
    }
    for (const QString &group : file.childGroups())
        skin->GetBtnPictureStyleSheet(group, true, QStringLiteral("PicSetting.Conf"));
    CGlobalIconData::UnInstance();
    viewpane::SetAppDir(QString());
    return 0;
}
