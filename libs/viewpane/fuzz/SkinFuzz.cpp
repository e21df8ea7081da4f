// Feeds arbitrary bytes to the video windows' skin settings as OEMStyle.conf
// and PicSetting.Conf: the values read at creation, the colour parser on
// every value, and the layout button style sheet of every group.
#include "GlobalIconData.h"
#include "SkinFile.h"
#include "SkinFuzzTree.h"

#include <QSettings>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const SkinFuzzTree tree(data, size);
    if (!tree.isValid())
        return 0;
    viewpane::SetAppDir(tree.BinDir());
    CGlobalIconData::UnInstance();
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    if (!skin->m_flushColor.isValid())
        __builtin_trap(); // a skin text never makes the fill colour invalid

    const QSettings file(tree.StyleFile(), QSettings::IniFormat);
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
