// The skin settings of the video windows: folders, OEMStyle.conf values,
// colour texts, icon paths and the layout buttons' style sheets.

#include "GlobalIconData.h"
#include "PaneTestUtil.h"

#include <QFile>
#include <gtest/gtest.h>

// The function changes the colour in place, so each case starts from a fresh copy. The alpha of
// 128 differs from the default 255 and shows that the text leaves alpha alone.
TEST(ColourText, PartsAndFallbacks)
{
    const QColor start(249, 249, 249, 128);
    // A text without a colon, or with nothing before the first one, leaves the colour as it was.
    // Otherwise a part that is no number counts as 0. With two parts blue repeats the second, so
    // 10:20 gives 10, 20, 20; with four, blue becomes 0. Values are held within 0 to 255:
    // 300:-5:256 gives 255, 0, 255.
    const struct {
        const char *text;
        QColor expected;
    } cases[] = {
        {"10:20:30", QColor(10, 20, 30, 128)},
        {"10:20", QColor(10, 20, 20, 128)},
        {"1:2:3:4", QColor(1, 2, 0, 128)},
        {"a:b:c", QColor(0, 0, 0, 128)},
        {"7:", QColor(7, 0, 0, 128)},
        {":20:30", start},
        {"102030", start},
        {"", start},
        // Out of range: QColor would turn invalid and paint black.
        {"300:-5:256", QColor(255, 0, 255, 128)},
    };
    for (const auto &c : cases) {
        QColor colour = start;
        ParaseQStringToColorStr(QString::fromLatin1(c.text), colour);
        EXPECT_EQ(colour, c.expected) << c.text;
        EXPECT_TRUE(colour.isValid()) << c.text;
    }
}

// The folders exist but hold no settings file. Reading must still succeed: paths are filled in,
// numbers are 0, texts are empty and the fill colour has its opaque default.
TEST(SkinSettings, WithoutOEMStyleNumbersAreZeroAndTextsEmpty)
{
    // The tree must exist before the first Instance() call, since its constructor sets the folder
    // the skin is searched from and drops settings read earlier.
    PaneSkinTree tree;
    ASSERT_TRUE(tree.isValid());
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    EXPECT_EQ(skin->m_resourcesPath, tree.path(QStringLiteral("Resources")));
    EXPECT_EQ(skin->m_iconsPath, tree.path(QStringLiteral("Resources/icons")));
    EXPECT_EQ(skin->m_buttonsPath, tree.path(QStringLiteral("Resources/buttons")));
    for (int value : {skin->m_barPlace, skin->m_barHeight, skin->m_contentSpace, skin->m_stopBtnHeight,
                      skin->m_stopBtnMaxWidth, skin->m_stopBtnMinWidth, skin->m_oneScreenBtnHeight,
                      skin->m_oneScreenBtnWidth})
        EXPECT_EQ(value, 0);
    EXPECT_TRUE(skin->m_monitorBarStyle.isEmpty());
    EXPECT_TRUE(skin->m_videoWidgetStyle.isEmpty());
    EXPECT_EQ(skin->m_flushColor, QColor(249, 249, 249, 255));
    EXPECT_TRUE(
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), QStringLiteral("OEMStyle.conf"))
            .isEmpty());
}

TEST(SkinSettings, ReadsNumbersTextsAndTheFillColour)
{
    PaneSkinTree tree;
    ASSERT_TRUE(tree.isValid());
    // Contains a comma on purpose. WriteIni stores it through QSettings, which quotes such a
    // value, so it comes back in one piece.
    const QString style = QStringLiteral("QFrame{border:0px;},QLabel{color:red;}");
    // Two entries test bad input: OneScreenbtnWidth is "24x", which is no whole number and reads
    // as 0 rather than 24, and OneScreenbtnHeight is left out.
    ASSERT_TRUE(tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                              {{"ViewPane_MonitoBar/BarPlace", "1"},
                               {"ViewPane_MonitoBar/BarHeight", "28"},
                               {"ViewPane_MonitoBar/ContentSpace", "4"},
                               {"ViewPane_MonitoBar/stopbtnMinWidth", "20"},
                               {"ViewPane_MonitoBar/stopbtnMaxWidth", "90"},
                               {"ViewPane_MonitoBar/stopbtnHeight", "22"},
                               {"ViewPane_MonitoBar/OneScreenbtnWidth", "24x"},
                               {"ViewPane_MonitoBar/style", style},
                               {"ViewPane_Widget/flushColor", "10:20:30"},
                               {"ViewPane_Widget/style", "QFrame#CVideoWidget{margin:0px;}"},
                               {"MultiView/SUB_BKGround", "background-color:rgb(1,2,3);"}}));
    // Fetched after the file is written, because the values are read at the first call and not
    // refreshed later.
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    EXPECT_EQ(skin->m_barPlace, 1);
    EXPECT_EQ(skin->m_barHeight, 28);
    EXPECT_EQ(skin->m_contentSpace, 4);
    EXPECT_EQ(skin->m_stopBtnMinWidth, 20);
    EXPECT_EQ(skin->m_stopBtnMaxWidth, 90);
    EXPECT_EQ(skin->m_stopBtnHeight, 22);
    EXPECT_EQ(skin->m_oneScreenBtnWidth, 0) << "no number";
    EXPECT_EQ(skin->m_oneScreenBtnHeight, 0) << "absent";
    EXPECT_EQ(skin->m_monitorBarStyle, style) << "commas stay part of the text";
    EXPECT_EQ(skin->m_videoWidgetStyle, QStringLiteral("QFrame#CVideoWidget{margin:0px;}"));
    EXPECT_EQ(skin->m_flushColor, QColor(10, 20, 30));
    EXPECT_EQ(
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), QStringLiteral("OEMStyle.conf")),
        QStringLiteral("background-color:rgb(1,2,3);"));
    // A settings file that does not exist gives an empty text, with no fallback to the same key in
    // OEMStyle.conf.
    EXPECT_TRUE(
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), QStringLiteral("Absent.conf"))
            .isEmpty());
}

TEST(SkinSettings, MissingFoldersLeaveEmptyPaths)
{
    // The empty list replaces the default folders, so the tree holds bin/ and nothing beside it.
    PaneSkinTree tree({});
    ASSERT_TRUE(tree.isValid());
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    EXPECT_TRUE(skin->GetUiStylePath().isEmpty());
    EXPECT_TRUE(skin->m_buttonsPath.isEmpty());
    EXPECT_TRUE(skin->GetIconPath(QString()).isEmpty());
    // Folder and name are joined with a slash even when the folder is empty, which gives "/ptzup".
    // An empty name adds no slash and returns the folder path alone.
    EXPECT_EQ(skin->GetIconPath(QStringLiteral("ptzup")), QStringLiteral("/ptzup"));
    EXPECT_EQ(skin->m_flushColor, QColor(249, 249, 249));
}

// Hand-written skins read as the application reads them: a value that the INI
// syntax splits at its unquoted commas comes back joined with ",".
TEST(SkinSettings, UnquotedCommasJoinAsTheApplicationJoinsThem)
{
    PaneSkinTree tree;
    ASSERT_TRUE(tree.isValid());
    QFile file(tree.path(QStringLiteral("Resources/OEMStyle.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written as raw bytes, since WriteIni would quote the value. Unquoted, QSettings splits it at
    // the comma into "QFrame{font-family: a" and "b}" and drops the blank before b. Joined with
    // "," this becomes "a,b}", one blank shorter than in the file.
    ASSERT_GT(file.write("[ViewPane_Widget]\nstyle=QFrame{font-family: a, b}\n"), 0);
    // Closing flushes the text to disk before the skin is read on the next line.
    file.close();
    EXPECT_EQ(CGlobalIconData::Instance()->m_videoWidgetStyle, QStringLiteral("QFrame{font-family: a,b}"));
}

TEST(SkinSettings, IconPathsAndLayoutButtonStyleSheets)
{
    PaneSkinTree tree;
    ASSERT_TRUE(tree.isValid());
    // No picture files are written: the style sheet is put together from the names in the
    // settings, whether or not the files exist.
    ASSERT_TRUE(tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"),
                              {{"ViewPane_Wnd4_Chk/Normal", "n.png"},
                               {"ViewPane_Wnd4_Chk/Hover", "h.png"},
                               {"ViewPane_Wnd4_Chk/Check", "c.png"},
                               {"ViewPane_Wnd4_Chk/Disable", "d.png"}}));
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    const QString icons = tree.path(QStringLiteral("Resources/icons"));
    const QString b = tree.path(QStringLiteral("Resources/buttons")) + QLatin1Char('/');
    EXPECT_EQ(skin->GetIconPath(QString()), icons);
    EXPECT_EQ(skin->GetIconPath(QStringLiteral("ptzup")), icons + QStringLiteral("/ptzup"));

    const QString wnd4 = skin->GetBtnPictureStyleSheet(QStringLiteral("ViewPane_Wnd4_Chk"), false,
                                                       QStringLiteral("PicSetting.Conf"));
    // The order of the rules matters. In a Qt style sheet the later of two equally specific rules
    // wins, so a button that is checked and disabled shows the disabled picture.
    EXPECT_EQ(wnd4,
              QStringLiteral("QToolButton{background-image:url(") + b +
                  QStringLiteral("n.png);}QToolButton:hover{background-image:url(") + b +
                  QStringLiteral("h.png);}QToolButton:checked{background-image:url(") + b +
                  QStringLiteral("c.png);}QToolButton:disabled{background-image:url(") + b +
                  QStringLiteral("d.png);}"));
    // An unknown group still gives the four rules, each naming just the buttons folder with its
    // closing slash. The second argument, true here and false above, adds the menu-indicator rule
    // at the end.
    const QString absent =
        skin->GetBtnPictureStyleSheet(QStringLiteral("NoSuchGroup"), true, QStringLiteral("PicSetting.Conf"));
    EXPECT_EQ(absent,
              QStringLiteral("QToolButton{background-image:url(") + b +
                  QStringLiteral(");}QToolButton:hover{background-image:url(") + b +
                  QStringLiteral(");}QToolButton:checked{background-image:url(") + b +
                  QStringLiteral(");}QToolButton:disabled{background-image:url(") + b +
                  QStringLiteral(");}QToolButton::menu-indicator {image: None;}"));
}

// Writes 10, reads it, then writes 20 to the same file. The skin keeps 10 until UnInstance drops
// it, and the next Instance() reads 20. The test asks for Instance() each time and holds no
// pointer across UnInstance.
TEST(SkinSettings, UnInstanceMakesTheNextLookupReadTheSkinAgain)
{
    PaneSkinTree tree;
    ASSERT_TRUE(tree.isValid());
    const QString file = QStringLiteral("Resources/OEMStyle.conf");
    ASSERT_TRUE(tree.WriteIni(file, {{"ViewPane_MonitoBar/BarHeight", "10"}}));
    EXPECT_EQ(CGlobalIconData::Instance()->m_barHeight, 10);
    ASSERT_TRUE(tree.WriteIni(file, {{"ViewPane_MonitoBar/BarHeight", "20"}}));
    EXPECT_EQ(CGlobalIconData::Instance()->m_barHeight, 10) << "read once";
    CGlobalIconData::UnInstance();
    EXPECT_EQ(CGlobalIconData::Instance()->m_barHeight, 20);
}
