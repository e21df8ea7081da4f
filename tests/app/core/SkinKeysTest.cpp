// The skin the build generates (tools/skinkit) holds every key the program
// looks up, each reading back whole, and every picture it names loads.

#include "AppPaths.h"
#include "GlobalAppData.h"
#include "SkinFiles.h"

#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The keys the lookups read, by file.
const char *const kStyleKeys[] = {
    "FONT/maincolor",
    "FONT/sideitem_color",
    "FONT/sideitem_selColor",
    "FONT/subsideitem_color",
    "FONT/subsideitem_selcolor",
    "BOLDER/sidewidth",
    "BOLDER/bordercolor",
    "BOLDER/sideborder",
    "BOLDER/sideborder_color",
    "BOLDER/subsideborder",
    "BOLDER/subsideitemborder",
    "MAININTERFACR_SEG/marginleft",
    "MAININTERFACR_SEG/margintop",
    "MAININTERFACR_SEG/marginright",
    "MAININTERFACR_SEG/marginbottom",
    "MAININTERFACR_SEG/space",
    "MAININTERFACR_SEG/leftright",
    "MAININTERFACR_SEG/mainSideWidth",
    "MAININTERFACR_SEG/mainSideContentMargin",
    "MAININTERFACR_SEG/playbackSideWidth",
    "MAININTERFACR_SEG/playbackSideContentMargin",
    "SYS_BUTTON/size",
    "SYS_BUTTON/singlesize",
    "SYS_BUTTON/space",
    "MultiView/MAIN_BKGround",
    "MultiView/MAIN_CTGround",
    "MultiView/SUB_BKGround",
    "MultiView/TAIL_BKGround",
    "MultiView/TITLE_BKGround",
    "MultiView/TITLE_POPBKGround",
    "MultiView/POP_BKGround",
    "MultiView/CALENDER_BKGround",
    "MultiView/ListHead_Split",
    "MultiView/RtMonitor_ToolsBtnGroup",
    "MultiView/download_item",
    "MultiView/mainwidget_topWiget",
    "MultiView/mainwidget_tabWidget",
    "MultiView/mainwidget_statusBar",
};

// These live in PicSetting.Conf beside the pictures, not in OEMStyle.conf like the keys above.
const char *const kPadKeys[] = {"PTZ_DIRECTION/size", "PTZ_DIRECTION/outRadious", "PTZ_DIRECTION/inRadious"};

// Picture groups and the picture keys of the lookup that reads them.
const char *const kStatePictures[] = {"Normal",      "Hover",      "Click",      "Disable",
                                      "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
// The lookups name the checked state differently: CheckNormal for buttons, Check for style sheets
// and Checked for items. A group that two lookups read must therefore carry both sets of keys.
const char *const kStyleSheetPictures[] = {"Normal", "Hover", "Click", "Check", "Disable", "CheckDisable"};
const char *const kItemPictures[] = {"Normal", "Hover", "Checked", "Disable"};

// Each group here needs all eight state pictures, and no two of them may look alike.
const char *const kButtonGroups[] = {
    "UIInside_Operate_Chk", "UIInside_Operate_MiniChk", "MainWig_onOFF_Chk",
    "MainWig_Close_Btn",    "MainWig_Min_Btn",          "MainWig_MaxNorm_Chk",
    "MainWig_MenuNorm_Chk", "MainWig_Operate_Btn",      "Login_Operate_Chk"};
// MainWig_Operate_Btn and UIInside_Operate_MiniChk are also button groups, so their sections hold
// nine picture keys: the eight states and Check.
const char *const kStyleSheetGroups[] = {"MainWig_Operate_Btn",
                                         "Weeday_chk",
                                         "PTZ_Camera_operation_ADD",
                                         "PTZ_Camera_operation_DEL",
                                         "MYSLIDER_operation_ADD",
                                         "MYSLIDER_operation_DEL",
                                         "Bus_addCamera",
                                         "Bus_addTourItem",
                                         "UIInside_Operate_MiniChk"};
// PTZ_DIRECTION holds the pad's size and radii as well as these pictures, all in one section.
const char *const kItemGroups[] = {"ItemTitle_type0", "ItemTitle_type1", "PTZ_DIRECTION"};

// The other icon names the program asks for (the tree icons are kDevTreeIconNames).
const char *const kMainWndIcons[] = {
    "IPC",       "Warning_tip", "alarmNotify", "aperture",    "aperture_narrow",
    "block",     "camera_gray", "close_gray",  "close_white", "color_Line",
    "config",    "div1",        "div4",        "focus",       "map",
    "off",       "on",          "power_disabled", "preset_jump", "save",        "save_pressed",
    "search",    "slideBlock",  "snapshot",    "stop",        "storeplanback",
    "titleBack", "zoom",        "zoomin",      "zoomout",     "eladtic",
    "eladticck",
};

// Runs the program's own lookups on the skin in the build's output folder rather than on a made-up
// one, so the skin has to be built before these tests run.
class GeneratedSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before the instance is made anew, so that the new instance finds its
        // resources there and not where an earlier test pointed.
        CAppPaths::SetAppDir(QStringLiteral(WD_BIN_DIR));
        CGlobalAppData::UnInstance();
        m_data = CGlobalAppData::Instance();
        ASSERT_FALSE(m_data->ResourcesDir().isEmpty()) << "build the wd_skin target";
    }
    void TearDown() override
    {
        // The instance is dropped along with the folder it was made for, so a later test does not
        // inherit this skin. m_data dangles from here on.
        CGlobalAppData::UnInstance();
        CAppPaths::SetAppDir(QString());
    }

    // The text of a key: present and read back as one text, not a list.
    static void ExpectText(const QSettings &file, const QString &key)
    {
        // QSettings splits an INI value at commas that are not quoted: a colour written as 1, 2, 3
        // comes back as a string list, whose toString() is empty. Such values must be quoted in
        // the generated file to pass the type check.
        const QVariant value = file.value(key);
        EXPECT_TRUE(value.isValid()) << qPrintable(file.fileName()) << " lacks " << qPrintable(key);
        EXPECT_EQ(value.typeId(), QMetaType::QString) << qPrintable(key) << " does not read back whole";
        EXPECT_FALSE(value.toString().isEmpty()) << qPrintable(key);
    }

    // QImage is null when the file is missing and also when its content cannot be decoded, so this
    // covers both.
    static void ExpectPicture(const QString &path)
    {
        EXPECT_FALSE(QImage(path).isNull()) << qPrintable(path) << " does not load";
    }

    CGlobalAppData *m_data = nullptr;
};

} // namespace

TEST_F(GeneratedSkin, EveryStyleKeyReadsBackWhole)
{
    // Opening a file that does not exist is no error for QSettings. A wrong path shows up as every
    // key being reported as lacking.
    const QSettings style(m_data->ResourcesDir() + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    for (const char *key : kStyleKeys)
        ExpectText(style, QLatin1String(key));
    const QSettings pictures(m_data->ButtonsDir() + QStringLiteral("/PicSetting.Conf"), QSettings::IniFormat);
    for (const char *key : kPadKeys)
        ExpectText(pictures, QLatin1String(key));
    // The first pass read the file directly. This one asks for the MultiView keys the way the
    // program does, with a leading slash, so a fault in the lookup shows even when the file is
    // right.
    for (const char *key : kStyleKeys) {
        if (QLatin1String(key).startsWith(QLatin1String("MultiView/"))) {
            EXPECT_FALSE(
                m_data->GetUIStyleSheet(QLatin1Char('/') + QLatin1String(key), "OEMStyle.conf").isEmpty());
        }
    }

    // Values the skin sets read through the lookups, not the defaults.
    EXPECT_NE(m_data->Skin().borderColorText, CSkinValues::kAbsentColorText);
    // This compares with the value that stands for an absent key, so a skin that chose exactly
    // that colour would fail too.
    EXPECT_NE(m_data->Skin().mainColor, CSkinValues::kAbsentColor);
    EXPECT_FALSE(m_data->Skin().sideBorderStyle.isEmpty());
    EXPECT_GT(m_data->Skin().playbackSideWidth, 0);
    // The strict comparison also fails when both radii are equal, as they would be if neither had
    // been read and both stayed 0.
    EXPECT_GT(m_data->Skin().ptzOutRadius, m_data->Skin().ptzInRadius);
    EXPECT_FALSE(m_data->Skin().sysBtnSize.isEmpty());
}

TEST_F(GeneratedSkin, EveryPictureGroupNamesPicturesThatLoad)
{
    const QSettings pictures(m_data->ButtonsDir() + QStringLiteral("/PicSetting.Conf"), QSettings::IniFormat);
    const QString dir = m_data->ButtonsDir() + QLatin1Char('/');
    // Checks count keys of one group. The key lists have different lengths (8, 6 and 4), so each
    // call passes the size with the pointer. The names in the file are relative to the buttons
    // folder, hence the dir in front.
    auto check = [&](const char *group, const char *const *keys, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const QString key = QLatin1String(group) + QLatin1Char('/') + QLatin1String(keys[i]);
            ExpectText(pictures, key);
            ExpectPicture(dir + pictures.value(key).toString());
        }
    };
    for (const char *group : kButtonGroups) {
        check(group, kStatePictures, std::size(kStatePictures));
        // Each state has a face of its own.
        std::vector<QImage> faces;
        // The faces are gathered in the order of kStatePictures, so the indexes a and b below can
        // also name the states in the message.
        for (const char *state : kStatePictures)
            faces.emplace_back(
                dir +
                pictures.value(QLatin1String(group) + QLatin1Char('/') + QLatin1String(state)).toString());
        // Compares each pair once: b starts after a, so eight faces give 28 comparisons. QImage
        // compares contents, so the same picture saved under two file names is caught.
        for (size_t a = 0; a < faces.size(); ++a)
            for (size_t b = a + 1; b < faces.size(); ++b)
                EXPECT_NE(faces[a], faces[b])
                    << group << ": " << kStatePictures[a] << " and " << kStatePictures[b];
    }
    for (const char *group : kStyleSheetGroups)
        check(group, kStyleSheetPictures, std::size(kStyleSheetPictures));
    for (const char *group : kItemGroups)
        check(group, kItemPictures, std::size(kItemPictures));

    // The groups a button is sized by and the item headers' text settings.
    for (const char *group : kButtonGroups) {
        // An empty QSize has a width or height of 0 or less, which is also what a default QSize
        // gives, so a group without a usable size fails here.
        EXPECT_FALSE(m_data->GetBtnPicState(QLatin1String(group), "PicSetting.Conf", true).size.isEmpty())
            << group;
    }
    for (const char *group : {"ItemTitle_type0", "ItemTitle_type1"}) {
        for (const char *key : {"fontStart", "fontNormal", "fontChecked"})
            ExpectText(pictures, QLatin1String(group) + QLatin1Char('/') + QLatin1String(key));
    }
}

TEST_F(GeneratedSkin, EveryIconNameHasAPicture)
{
    // The tree's names come from the program's own table, so a name added there is tested without
    // a change here. kMainWndIcons has to be kept up to date by hand.
    std::vector<const char *> names(std::begin(kDevTreeIconNames), std::end(kDevTreeIconNames));
    names.insert(names.end(), std::begin(kMainWndIcons), std::end(kMainWndIcons));
    for (const char *name : names) {
        const QString path = m_data->GetIconPath(QLatin1String(name), QStringLiteral("MainWnd"));
        // A path that ends in a slash is a folder with no file name after it, the sign of a name
        // that is not listed. Testing it first tells that apart from a listed picture that does
        // not load.
        EXPECT_FALSE(path.endsWith(QLatin1Char('/'))) << name << " is not in IconSetting.Conf";
        ExpectPicture(path);
    }
    ExpectPicture(m_data->GetIconPath(QStringLiteral("subItem"), QStringLiteral("bus_subitem")));
    // Covers types 0 to 5. Type 4 is asked for with 1 as its second argument and the others with
    // 0. A null pixmap means that the icon has no picture to draw.
    for (int type = 0; type < 6; ++type)
        EXPECT_FALSE(m_data->GetDevTreeImage(type, type == 4 ? 1 : 0).pixmap(16).isNull()) << type;
}
