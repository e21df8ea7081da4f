// Feeds arbitrary bytes to the skin reader as OEMStyle.conf and
// PicSetting.Conf: the values read at construction, the style sheets and
// picture states of every group the file holds, and the value parsers on
// every value.
#include "AppPaths.h"
#include "AppSkin.h"
#include "SkinFuzzTree.h"

#include <QSettings>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SkinFuzzTree tree(data, size);
    if (!tree.isValid())
        return 0;
    CAppPaths::SetAppDir(tree.BinDir());
    {
        const CAppSkin skin;
        const QSettings file(tree.StyleFile(), QSettings::IniFormat);
        for (const QString &key : file.allKeys()) {
            const QString value = skin.StyleSheet(key, QStringLiteral("OEMStyle.conf"));
            QString first, second;
            int a = 0, b = 0, c = 0, d = 0;
            CAppSkin::SplitPair(value, first, second);
            CAppSkin::ParseQuad(value, a, b, c, d);
            CAppSkin::ParseColor(value);
            CAppSkin::ColorStyleText(value);
        }
        for (const QString &group : file.childGroups()) {
            int width = 0, height = 0;
            skin.BtnPicStyleSheet(group, width, height, true, true, QStringLiteral("PicSetting.Conf"));
            skin.BtnPicState(group, QStringLiteral("PicSetting.Conf"), true);
            QString normal, hover, checked, disable;
            skin.PicturePaths(group, normal, hover, checked, disable, QStringLiteral("PicSetting.Conf"));
        }
    }
    CAppPaths::SetAppDir(QString());
    return 0;
}
