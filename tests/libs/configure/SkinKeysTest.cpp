// The skin the build generates holds every key and picture the library's
// frame reads, found from the test program's folder as the program finds it.
#include "GlobalConfData.h"

#include <QPixmap>
#include <QSettings>
#include <gtest/gtest.h>

// Drops the shared CGlobalConfData, has Instance() make it available again, and asks it for
// values, style sheets and pictures the way a frame would. The first assertion stops the test when
// no style was found, since the lookups after it depend on the skin. Plain values come first, then
// style sheets by key, icons by name and group, and button pictures by way of their own settings
// file. The last call drops the instance again, so the state is not handed on to another test.
TEST(ConfGeneratedSkin, HoldsTheFramesKeysAndPictures)
{
    wdconf::CGlobalConfData::UnInstance();
    wdconf::CGlobalConfData *skin = wdconf::CGlobalConfData::Instance();
    ASSERT_FALSE(wdconf::CGlobalConfData::m_UIStyle.isEmpty()) << "build the wd_skin target";
    EXPECT_GT(skin->SideWidth(), 0);
    EXPECT_NE(skin->BorderColorText(), QStringLiteral("rgb(10,10,10);"));
    for (const char *key : {"/MultiView/TITLE_BKGround", "/MultiView/MAIN_CTGround", "RemoteConf/main_toolBtn",
                            "RemoteConf/Conf_OSDBtn", "Config_SEG/SideContentMargin"})
        EXPECT_FALSE(skin->GetUIStyleSheet(QLatin1String(key), QStringLiteral("OEMStyle.conf")).isEmpty()) << key;
    const struct {
        const char *name;
        const char *group;
    } icons[] = {{"subItem", "bus_subitem"}, {"eladtic", "MainWnd"}, {"Warning_tip", "MainWnd"}, {"close_gray", "MainWnd"}};
    // A QPixmap is null both when the path names no file and when the file cannot be decoded, so
    // this covers the lookup and the picture.
    for (const auto &icon : icons)
        EXPECT_FALSE(QPixmap(skin->GetIconPath(QLatin1String(icon.name), QLatin1String(icon.group))).isNull()) << icon.name;

    const QSettings pictures(wdconf::CGlobalConfData::m_BtnPicPath + QStringLiteral("/PicSetting.Conf"), QSettings::IniFormat);
    // A key missing from the settings gives an empty string, which leaves just the folder as the
    // path; that loads as a null pixmap and fails here too.
    for (const char *key : {"Normal", "Hover", "Check", "Disable", "CheckDisable"})
        EXPECT_FALSE(QPixmap(wdconf::CGlobalConfData::m_BtnPicPath + QLatin1Char('/') +
                             pictures.value(QStringLiteral("Cfg_channel_chk/") + QLatin1String(key)).toString())
                         .isNull())
            << key;
    const QString sheet = skin->GetBtnPicStyleSheet(QStringLiteral("Cfg_channel_chk"), true, QStringLiteral("PicSetting.Conf"));
    EXPECT_FALSE(sheet.contains(QStringLiteral("rgb(10,10,10)"))) << "font colours come from the skin";
    wdconf::CGlobalConfData::UnInstance();
}
