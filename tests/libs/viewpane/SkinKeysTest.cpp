// The skin and language files the build generates hold every key and
// picture the video windows read, and the shared library exports nothing of
// its internals.

#include "GlobalIconData.h"
#include "Settings.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Picture groups of PicSetting.Conf and the keys of their readers.
const char *const kLayoutGroups[] = {"ViewPane_Wnd1_Chk", "ViewPane_Wnd4_Chk", "ViewPane_Wnd6_Chk",
                                     "ViewPane_Wnd8_Chk", "ViewPane_Wnd9_Chk", "ViewPane_Wnd16_Chk",
                                     "ViewPane_WndM_Chk"};
// The layout buttons have one picture for the checked state, under Check. GetBtnPictureStyleSheet
// turns these four keys into the normal, hover, checked and disabled rules.
const char *const kLayoutKeys[] = {"Normal", "Hover", "Check", "Disable"};
// Each of these groups needs the full eight keys below, including those whose name ends in _Btn.
const char *const kButtonGroups[] = {
    "ViewPane_Alarmstop_Btn", "ViewPane_playpause_Chk", "ViewPane_stop2_Btn",
    "ViewPane_fast_Btn",      "ViewPane_slow_Btn",      "ViewPane_open_Btn",
    "ViewPane_playshot_Btn",  "ViewPane_save_Chk",      "ViewPane_Switch_bar"};
const char *const kButtonKeys[] = {"Normal",      "Hover",      "Click",      "Disable",
                                   "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
// Keys of the ViewPane group in IconSetting.Conf; their values are the file names.
const char *const kIcons[] = {"stop", "snapshot", "record", "unrecord", "audio", "unaudio", "configIcon"};
// Named without suffix; the picture loader adds one.
const char *const kCursors[] = {"ptzcenter", "ptzup",       "ptzdown",    "ptzleft",      "ptzright",
                                "ptzleftup", "ptzleftdown", "ptzrightup", "ptzrightdown", "window_Drag"};
const char *const kLanguageKeys[] = {
    "ViewPane.Stop",  "ViewPane.Capture", "ViewPane.AllRecord", "ViewPane.StopAllRecord",
    "ViewPane.Audio", "Wnd.Play",         "Wnd.Pause",          "Wnd.Stop",
    "Wnd.Quick:",     "Wnd.Slow:",        "Wnd.Open",           "Wnd.Snap",
    "Wnd.Record",     "Wnd.Switch Bar"};

// The test program lives in build/tests, so the library finds the generated
// tree of build/ as the program would.
class GeneratedSkin : public ::testing::Test {
protected:
    // The skin is read once and then kept, so whatever an earlier test left is dropped first. An
    // empty buttons path means the folder was not found; stopping here keeps the tests from
    // building paths on nothing.
    void SetUp() override
    {
        CGlobalIconData::UnInstance();
        m_skin = CGlobalIconData::Instance();
        ASSERT_FALSE(m_skin->m_buttonsPath.isEmpty()) << "build the wd_skin target";
    }
    void TearDown() override { CGlobalIconData::UnInstance(); }

    // A missing file and one that cannot be decoded both give a null pixmap. For a name without
    // suffix Qt tries the suffixes of the formats it knows. EXPECT lets the caller go on, so one
    // run lists several bad pictures.
    static void ExpectPicture(const QString &path)
    {
        EXPECT_FALSE(QPixmap(path).isNull()) << qPrintable(path);
    }

    // Borrowed from CGlobalIconData and fetched anew in each SetUp; the fixture does not delete
    // it.
    CGlobalIconData *m_skin = nullptr;
};

} // namespace

TEST_F(GeneratedSkin, StyleValuesAreSet)
{
    // The file is also opened directly because a missing key cannot be told from the values read:
    // an absent BarPlace gives 0, just as a written 0 does.
    const QSettings style(m_skin->m_resourcesPath + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    EXPECT_TRUE(style.contains(QStringLiteral("ViewPane_MonitoBar/BarPlace")));
    for (int value :
         {m_skin->m_barHeight, m_skin->m_contentSpace, m_skin->m_stopBtnHeight, m_skin->m_stopBtnMaxWidth,
          m_skin->m_stopBtnMinWidth, m_skin->m_oneScreenBtnHeight, m_skin->m_oneScreenBtnWidth})
        EXPECT_GT(value, 0);
    EXPECT_LE(m_skin->m_stopBtnMinWidth, m_skin->m_stopBtnMaxWidth);
    EXPECT_FALSE(m_skin->m_monitorBarStyle.isEmpty());
    EXPECT_FALSE(m_skin->m_videoWidgetStyle.isEmpty());
    // Without this key the fill colour falls back to 249, 249, 249, so looking at m_flushColor
    // would not show the gap.
    EXPECT_TRUE(style.contains(QStringLiteral("ViewPane_Widget/flushColor")));
    EXPECT_FALSE(
        m_skin->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), QStringLiteral("OEMStyle.conf"))
            .isEmpty());
}

TEST_F(GeneratedSkin, EveryPictureTheWindowsNameLoads)
{
    const QSettings pictures(m_skin->m_buttonsPath + QStringLiteral("/PicSetting.Conf"),
                             QSettings::IniFormat);
    // The ASSERT leaves just this lambda: the remaining keys of the group are skipped, while the
    // other groups are still checked. An absent key would otherwise yield an empty file name and a
    // path to the folder itself.
    auto check = [&](const char *group, const char *const *keys, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const QString key = QLatin1String(group) + QLatin1Char('/') + QLatin1String(keys[i]);
            ASSERT_TRUE(pictures.contains(key)) << qPrintable(key);
            ExpectPicture(m_skin->m_buttonsPath + QLatin1Char('/') + pictures.value(key).toString());
        }
    };
    // Each state of a group has a face of its own.
    auto distinct = [&](const char *group, const char *const *keys, size_t count) {
        // Compares the decoded pixels, not the file names, so one picture saved under two names is
        // caught. Each pair is compared once: 6 pairs for four keys, 28 for eight.
        std::vector<QImage> faces;
        for (size_t i = 0; i < count; ++i)
            faces.emplace_back(
                m_skin->m_buttonsPath + QLatin1Char('/') +
                pictures.value(QLatin1String(group) + QLatin1Char('/') + QLatin1String(keys[i])).toString());
        for (size_t a = 0; a < count; ++a)
            for (size_t b = a + 1; b < count; ++b)
                EXPECT_NE(faces[a], faces[b]) << group << ": " << keys[a] << " and " << keys[b];
    };
    for (const char *group : kLayoutGroups) {
        check(group, kLayoutKeys, std::size(kLayoutKeys));
        distinct(group, kLayoutKeys, std::size(kLayoutKeys));
    }
    for (const char *group : kButtonGroups) {
        check(group, kButtonKeys, std::size(kButtonKeys));
        distinct(group, kButtonKeys, std::size(kButtonKeys));
    }

    const QSettings icons(m_skin->GetIconPath(QStringLiteral("IconSetting.Conf")), QSettings::IniFormat);
    for (const char *name : kIcons) {
        const QString key = QStringLiteral("ViewPane/") + QLatin1String(name);
        // Here the ASSERT stands in the test body, so the first missing icon key ends the test,
        // before the cursors are tried.
        ASSERT_TRUE(icons.contains(key)) << name;
        ExpectPicture(m_skin->GetIconPath(icons.value(key).toString()));
    }
    for (const char *name : kCursors)
        ExpectPicture(m_skin->GetIconPath(QLatin1String(name)));
    // The last two pictures have fixed names and no key in a settings file.
    ExpectPicture(m_skin->GetUiStylePath() + QStringLiteral("/wndBackGround.png"));
    ExpectPicture(m_skin->m_buttonsPath + QStringLiteral("/PlaybackThumb.png"));
}

TEST(ShippedLanguageFiles, EveryTextTheWindowsLookUp)
{
    const QDir dir(QStringLiteral(WD_BIN_DIR "/../Language"));
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.ini")}, QDir::Files);
    // An empty or wrong folder would leave the loop below with nothing to check and the test would
    // pass, so one known file is required first.
    ASSERT_TRUE(files.contains(QStringLiteral("English.ini")));
    for (const QString &name : files) {
        const CSettings table(dir.filePath(name));
        for (const char *key : kLanguageKeys) {
            const QString text = LanguageText(&table, QLatin1String(key));
            // A text equal to its key counts as missing. A language file must therefore not use
            // the key itself as the text.
            EXPECT_NE(text, QLatin1String(key)) << qPrintable(name) << " lacks " << key;
        }
    }
}

// Internal names stay inside the library, so a copy in another library or
// the program never meets them.
TEST(SharedLibrary, ExportsNoInternals)
{
    // RTLD_NOW resolves the library's symbols at once, so an unresolved function makes the load
    // fail here. RTLD_LOCAL keeps its names out of the program's global scope.
    void *library = dlopen(WD_VIEWPANE_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // These are mangled C++ names, tied to the exact class and parameter types. When one of the
    // declarations changes, its entry has to change too, as dlsym also returns null for a name
    // that no longer exists.
    for (const char *symbol :
         {"_ZN15CGlobalIconData8InstanceEv", "_ZN9CSettingsC1ERK7QString",
          "_Z12LanguageTextPK9CSettingsRK7QString", "_ZN14CMultiLanguage13ConvertStringERK7QString",
          "_ZN10QSubWidget16staticMetaObjectE", "_ZN8viewpane6AppDirEv"})
        EXPECT_EQ(dlsym(library, symbol), nullptr) << symbol;
    dlclose(library);
}
