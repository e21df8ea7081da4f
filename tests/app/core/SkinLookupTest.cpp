/*
 * Checks how CGlobalAppData splits colon-separated skin texts into pairs, margins and colours, and
 * how it answers questions about styles, pictures, icons and the OEM type from settings files in a
 * temporary tree. The parser tests call static functions and need no tree. The SkinTest cases
 * write their files first and then call Read(), which replaces the singleton, so that the answers
 * come from the files just written. Much of what they check is the value that stands in for an
 * absent or malformed entry.
 */
#include "AppPaths.h"
#include "GlobalAppData.h"
#include "SkinFiles.h"
#include "TempAppTree.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString Latin1(const char *text)
{
    return QString::fromLatin1(text);
}

// A run-time tree with the given skin files, and the application state
// reading them.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        // mkpath creates the missing Resources parent as well, which OEMStyle.conf is written to.
        ASSERT_TRUE(QDir(m_tree.path()).mkpath(QStringLiteral("Resources/buttons")));
        ASSERT_TRUE(QDir(m_tree.path()).mkpath(QStringLiteral("Resources/icons")));
    }
    // The singleton outlives a test body. Dropped here, it cannot carry values of this tree into
    // the next test.
    void TearDown() override { CGlobalAppData::UnInstance(); }

    QString Path(const QString &relative) const { return m_tree.filePath(relative); }

    // Call it after the files are written. Pointers and references from an earlier call must be
    // fetched again, because the instance behind them has been given up.
    CGlobalAppData *Read()
    {
        CGlobalAppData::UnInstance();
        return CGlobalAppData::Instance();
    }

    TempAppTree m_tree{"User"};
};

} // namespace

TEST(SkinParsers, PairsAndQuadruples)
{
    // The split is at the first colon, so "12:34:56" gives "12" and "34:56". A text without a
    // colon, or with one in front, returns -1 and leaves both outputs alone. An empty second part,
    // as in "1:", is accepted.
    const struct {
        const char *text;
        int result;
        const char *first;
        const char *second;
    } pairs[] = {
        {"12:34:56", 0, "12", "34:56"}, {":5", -1, "x", "y"}, {"", -1, "x", "y"},
        {"12", -1, "x", "y"},           {"1:", 0, "1", ""},   {"w:h", 0, "w", "h"},
    };
    for (const auto &row : pairs) {
        // No successful row yields "x" or "y", so these values show whether a failed parse touched
        // its outputs.
        QString first = QStringLiteral("x");
        QString second = QStringLiteral("y");
        EXPECT_EQ(CGlobalAppData::ParaseQString(Latin1(row.text), first, second), row.result) << row.text;
        EXPECT_EQ(first, Latin1(row.first)) << row.text;
        EXPECT_EQ(second, Latin1(row.second)) << row.text;
    }

    // Missing parts at the end repeat the last one given: "1:2" becomes 1, 2, 2, 2. A part that is
    // not a number becomes 0, and so does the fourth of "1:2:3:4:5", which is the whole rest
    // "4:5". When not even a first pair can be split off, the 9s set before the call remain.
    const struct {
        const char *text;
        int a, b, c, d;
    } quads[] = {
        {"5:6:7:8", 5, 6, 7, 8},   {"1:2", 1, 2, 2, 2}, {"1:2:3", 1, 2, 3, 3},  {"x:2:y:4", 0, 2, 0, 4},
        {"1:2:3:4:5", 1, 2, 3, 0}, {"", 9, 9, 9, 9},    {":1:2:3", 9, 9, 9, 9}, {"7", 9, 9, 9, 9},
    };
    for (const auto &row : quads) {
        int a = 9, b = 9, c = 9, d = 9;
        CGlobalAppData::ParaseQStringToMargins(Latin1(row.text), a, b, c, d);
        EXPECT_EQ(a, row.a) << row.text;
        EXPECT_EQ(b, row.b) << row.text;
        EXPECT_EQ(c, row.c) << row.text;
        EXPECT_EQ(d, row.d) << row.text;
    }
}

TEST(SkinParsers, Colours)
{
    // Components keep only their low eight bits, so 300 becomes 44 (0x2C). A missing third part
    // repeats the second, and a text without a usable first pair gives 10, 10, 10. The style text
    // carries its own closing semicolon.
    const struct {
        const char *text;
        QRgb rgb;
        const char *style;
    } rows[] = {
        {"255:0:0", 0xFFFF0000, "rgb(255,0,0);"}, {"", 0xFF0A0A0A, "rgb(10,10,10);"},
        {"300:1:2", 0xFF2C0102, "rgb(44,1,2);"},  {"1:2", 0xFF010202, "rgb(1,2,2);"},
        {"red", 0xFF0A0A0A, "rgb(10,10,10);"},    {":1:2", 0xFF0A0A0A, "rgb(10,10,10);"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(CGlobalAppData::ParaseQStringToQRgb(Latin1(row.text)), row.rgb) << row.text;
        EXPECT_EQ(CGlobalAppData::ParaseQStringToQString(Latin1(row.text)), Latin1(row.style)) << row.text;
    }
}

TEST_F(SkinTest, FixedValuesFromTheFilesAndTheirDefaults)
{
    // Some entries are left out on purpose, among them the top and right margins, so that the
    // checks below meet defaults beside values read.
    ASSERT_TRUE(WriteSkinFile(Path("Resources/OEMStyle.conf"),
                              {{"FONT/maincolor", "255:0:0"},
                               {"FONT/sideitem_color", "1:2:3"},
                               {"BOLDER/sidewidth", "2"},
                               {"BOLDER/bordercolor", "4:5:6"},
                               {"BOLDER/sideborder", "0:0:1:1"},
                               {"BOLDER/subsideborder", "1:1:0:0"},
                               {"BOLDER/sideborder_color", "7:8:9"},
                               {"BOLDER/subsideitemborder", "3"},
                               {"MAININTERFACR_SEG/marginleft", "1"},
                               {"MAININTERFACR_SEG/marginbottom", "4"},
                               {"MAININTERFACR_SEG/space", "6"},
                               {"MAININTERFACR_SEG/playbackSideWidth", "200"},
                               {"MAININTERFACR_SEG/playbackSideContentMargin", "5:6:7:8"},
                               {"SYS_BUTTON/size", "30:20"},
                               {"SYS_BUTTON/singlesize", "20"},
                               {"SYS_BUTTON/space", "3"}}));
    // "bad" has no colon and cannot be split, so the pad size keeps its default of 127 by 127,
    // while outRadious of the same group is still read.
    ASSERT_TRUE(WriteSkinFile(Path("Resources/buttons/PicSetting.Conf"),
                              {{"PTZ_DIRECTION/size", "bad"}, {"PTZ_DIRECTION/outRadious", "60"}}));
    const CSkinValues &skin = Read()->Skin();

    EXPECT_EQ(skin.mainColor, 0xFFFF0000);
    EXPECT_EQ(skin.mainColorText, QStringLiteral("rgb(255,0,0);"));
    EXPECT_EQ(skin.sideItemColor, qRgb(1, 2, 3));
    EXPECT_EQ(skin.sideItemSelColor, 0xFF0A0A0A);
    EXPECT_EQ(skin.borderColorText, QStringLiteral("rgb(4,5,6);"));
    // The first two flags of a border stand for left and top, the last two for right and bottom:
    // 0:0:1:1 draws right and bottom. Each side drawn takes the width 2 from sidewidth and the one
    // shared colour.
    EXPECT_EQ(skin.sideBorderStyle,
              QStringLiteral("border-right:2px solid rgb(7,8,9);border-bottom:2px solid rgb(7,8,9);"));
    EXPECT_EQ(skin.subSideBorderStyle,
              QStringLiteral("border-left:2px solid rgb(7,8,9);border-top:2px solid rgb(7,8,9);"));
    EXPECT_EQ(CGlobalAppData::Instance()->GetBorderStyle(0), skin.sideBorderStyle);
    EXPECT_EQ(CGlobalAppData::Instance()->GetBorderStyle(1), skin.subSideBorderStyle);
    // Only 0 and 1 choose a border here; 2 gives an empty text.
    EXPECT_TRUE(CGlobalAppData::Instance()->GetBorderStyle(2).isEmpty());
    EXPECT_EQ(skin.subSideItemBorder, 3);
    EXPECT_EQ(skin.subSideItemBorderColor, 0u);
    // Starting at -1 shows that the getters write even the outputs without an entry: top and right
    // come back as 0.
    int left = -1, top = -1, right = -1, bottom = -1, space = -1;
    CGlobalAppData::Instance()->GetMainInterfaceMargins(left, top, right, bottom);
    CGlobalAppData::Instance()->GetMainInterfaceSpace(space);
    EXPECT_EQ(QMargins(left, top, right, bottom), QMargins(1, 0, 0, 4));
    EXPECT_EQ(space, 6);
    EXPECT_EQ(skin.playbackSideMargins, QMargins(5, 6, 7, 8));
    // 200 less the left margin 5 and the right margin 7 leaves 188.
    EXPECT_EQ(skin.playbackSideWidth - skin.playbackSideMargins.left() - skin.playbackSideMargins.right(),
              188);
    EXPECT_EQ(skin.mainSideMargins, QMargins());
    EXPECT_EQ(skin.sysBtnSize, QSize(30, 20));
    EXPECT_EQ(skin.sysBtnSingleSize, QSize(0, 0)) << "a malformed pair leaves the size";
    EXPECT_EQ(skin.sysBtnSpace, 3);
    EXPECT_EQ(skin.ptzPadSize, QSize(127, 127));
    EXPECT_EQ(skin.ptzOutRadius, 60);
    EXPECT_EQ(skin.ptzInRadius, 0);
}

TEST_F(SkinTest, OemTypeIsAnExactWord)
{
    // Case and trailing blanks count, so "oem_tarvo" and "OEM_Tarvo " give 0 just like a missing
    // entry. A null value means that the row is read with no Config.ini at all.
    const struct {
        const char *value;
        int type;
    } rows[] = {{"OEM_Tarvo", 2}, {"OEM_Mirenu", 1}, {"oem_tarvo", 0}, {"OEM_Tarvo ", 0}, {nullptr, 0}};
    for (const auto &row : rows) {
        // Without this the null row would still find the word written for the row before it.
        QFile::remove(Path("User/Config.ini"));
        if (row.value) {
            ASSERT_TRUE(WriteSkinFile(Path("User/Config.ini"), {{"UIStyle/OEMType", row.value}}));
        }
        EXPECT_EQ(Read()->GetOEMType(), row.type) << (row.value ? row.value : "(none)");
    }
    ASSERT_TRUE(WriteSkinFile(Path("User/Config.ini"), {{"UIStyle/OEMType", "OEM_Tarvo"}}));
    ASSERT_TRUE(QDir(Path("User")).removeRecursively());
    EXPECT_EQ(Read()->GetOEMType(), 0) << "no User folder";
}

TEST_F(SkinTest, StyleSheetsAndPicturePaths)
{
    ASSERT_TRUE(WriteSkinFile(Path("Resources/OEMStyle.conf"),
                              {{"FONT/maincolor", "9:9:9"},
                               {"BOLDER/bordercolor", "4:5:6"},
                               {"MultiView/POP_BKGround", "background-color:rgb(1,2,3);"}}));
    // Btn has a different picture for each state, so the results show which entry a query reads.
    // Item has only Normal, so its other states show what an absent entry gives.
    ASSERT_TRUE(WriteSkinFile(Path("Resources/buttons/PicSetting.Conf"),
                              {{"Btn/Normal", "n.png"},
                               {"Btn/Hover", "h.png"},
                               {"Btn/Click", "c.png"},
                               {"Btn/Check", "k.png"},
                               {"Btn/Checked", "kd.png"},
                               {"Btn/Disable", "d.png"},
                               {"Btn/FontHover", "1:2:3"},
                               {"Btn/size", "40:20"},
                               {"Item/Normal", "item.png"},
                               {"Item/fontChecked", "0:255:0"}}));
    // This has to be a real picture, because GetItemBtnStyleSheet takes min-width 120 and the
    // heights of 26 from its size.
    ASSERT_TRUE(WriteSkinPicture(Path("Resources/buttons/item.png"), Qt::blue, QSize(120, 26)));
    ASSERT_TRUE(WriteSkinFile(Path("Resources/icons/IconSetting.Conf"), {{"MainWnd/map", "map.png"}}));
    CGlobalAppData *data = Read();
    const QString buttons = Path("Resources/buttons");
    const QString icons = Path("Resources/icons");
    EXPECT_EQ(data->ButtonsDir(), buttons);

    // A slash in front of the key makes no difference to the lookup.
    EXPECT_EQ(data->GetUIStyleSheet("/MultiView/POP_BKGround", "OEMStyle.conf"),
              "background-color:rgb(1,2,3);");
    EXPECT_EQ(data->GetUIStyleSheet("MultiView/Missing", "OEMStyle.conf"), QString());
    EXPECT_EQ(data->GetIconPath("map", "MainWnd"), icons + "/map.png");
    // An unknown icon gives the folder and a slash, not an empty text, so isEmpty() does not
    // reveal a missing icon.
    EXPECT_EQ(data->GetIconPath("zoom", "MainWnd"), icons + "/");

    QString normal, hover, checked, disable;
    // The checked output comes from Checked (kd.png), whereas the style sheet below takes Check
    // (k.png) for its checked rule.
    data->GetPicturePath("Btn", normal, hover, checked, disable, "PicSetting.Conf");
    EXPECT_EQ(QStringList({normal, hover, checked, disable}),
              QStringList({buttons + "/n.png", buttons + "/h.png", buttons + "/kd.png", buttons + "/d.png"}));

    int width = -1, height = -1;
    // The pressed and checked rules use k.png with the FontHover colour 1, 2, 3; the other rules
    // keep the main colour 9, 9, 9. Semicolons are doubled where a colour text that already ends
    // in one is followed by another. The comparison is exact, so any change of spacing or order in
    // the sheet fails here.
    EXPECT_EQ(
        data->GetBtnPicStyleSheet("Btn", width, height, true, true, "PicSetting.Conf"),
        QString(" QToolButton{background-image:url(%1/n.png);color:rgb(9,9,9);;border:1px solid rgb(4,5,6);;"
                "border-radius:4px;}QToolButton:hover{background-image:url(%1/h.png);color:rgb(9,9,9);;}"
                "QToolButton:pressed{background-image:url(%1/k.png);color:rgb(1,2,3);;}"
                "QToolButton:disabled{background-image:url(%1/d.png);color:rgb(9,9,9);;}"
                "QToolButton:checked{background-image:url(%1/k.png);color:rgb(1,2,3);;}"
                "QToolButton:checked:disabled{background-image:url(%1/d.png);color:rgb(9,9,9);;}")
            .arg(buttons));
    EXPECT_EQ(QSize(width, height), QSize(40, 20));
    width = height = -1;
    // Item has no picture for this state, so the url ends after the folder's slash.
    EXPECT_TRUE(data->GetBtnPicStyleSheet("Item", width, height, false, false, "PicSetting.Conf")
                    .contains(QString("QToolButton:pressed{background-image:url(%1/);").arg(buttons)));
    EXPECT_EQ(QSize(width, height), QSize(-1, -1)) << "no size: the outputs stay";

    int start = -1;
    QRgb normalColor = 0, checkedColor = 0;
    EXPECT_EQ(
        data->GetItemBtnStyleSheet("Item", start, normalColor, checkedColor, "PicSetting.Conf"),
        QString(" QToolButton{background-image:url(%1/item.png);min-width:120;max-height:26;min-height:26;}"
                "QToolButton:hover{background-image:url(%1/);}"
                "QToolButton:checked{background-image:url(%1/);}"
                "QToolButton:disabled{background-image:url(%1/);}")
            .arg(buttons));
    // Neither of the two Item entries gives a start, so 10 is the default.
    EXPECT_EQ(start, 10);
    // Without an entry for the normal font colour the main colour is used; the checked colour
    // comes from fontChecked.
    EXPECT_EQ(normalColor, qRgb(9, 9, 9));
    EXPECT_EQ(checkedColor, qRgb(0, 255, 0));
}

TEST_F(SkinTest, DeviceTreeIconsByNodeTypeAndState)
{
    std::vector<std::pair<QString, QString>> keys;
    int shade = 0;
    // The red value rises by 10 with each name, so one pixel tells which file an icon was loaded
    // from. Red ends at 255, which leaves room for 25 names.
    for (const char *name : kDevTreeIconNames) {
        keys.emplace_back(QStringLiteral("MainWnd/%1").arg(QLatin1String(name)),
                          QStringLiteral("%1.png").arg(name));
        ASSERT_TRUE(WriteSkinPicture(Path(QStringLiteral("Resources/icons/%1.png").arg(name)),
                                     QColor(10 * ++shade, 0, 0), QSize(16, 16)));
    }
    ASSERT_TRUE(WriteSkinFile(Path("Resources/icons/IconSetting.Conf"), keys));
    CGlobalAppData *data = Read();
    // Returns the place of the icon's name in kDevTreeIconNames, counted from 1, or -1 for a null
    // icon. A middle pixel with red 130 means the 13th name.
    auto shadeOf = [&](int type, int state) {
        const QIcon icon = data->GetDevTreeImage(type, state);
        return icon.isNull() ? -1 : QColor(icon.pixmap(16).toImage().pixel(8, 8)).red() / 10;
    };
    // Type 2 shows the same picture for states 0 and 2, and type 5 for states 0 and 1. For type 4
    // the order is turned round: state 1 has the 11th name and state 0 the 12th. A pair without an
    // icon, such as type 6 or state 4 of type 2, must give a null icon and not a neighbour's.
    const struct {
        int type, state, shade;
    } cells[] = {
        {0, 0, 1},  {1, 0, 2},  {1, 1, 3},  {2, 0, 4},  {2, 1, 5},  {2, 2, 4},   {2, 3, 6},
        {3, 0, 7},  {3, 1, 8},  {3, 2, 9},  {3, 3, 10}, {4, 1, 11}, {4, 0, 12},  {5, 0, 13},
        {5, 1, 13}, {0, 1, -1}, {1, 2, -1}, {4, 3, -1}, {6, 0, -1}, {-1, 0, -1}, {2, 4, -1},
    };
    for (const auto &cell : cells)
        EXPECT_EQ(shadeOf(cell.type, cell.state), cell.shade) << cell.type << "," << cell.state;
    // cacheKey() tells icon objects apart even when their pixels are equal, which shadeOf cannot
    // do.
    EXPECT_NE(data->GetDevTreeImage(2, 0).cacheKey(), data->GetDevTreeImage(2, 2).cacheKey())
        << "the playing channel has an icon of its own, loaded from the same file";
}

TEST_F(SkinTest, MissingSkinLeavesEveryDefault)
{
    // Removed before Read(), so that the instance is built with no skin folder to find.
    ASSERT_TRUE(QDir(Path("Resources")).removeRecursively());
    CGlobalAppData *data = Read();
    EXPECT_TRUE(data->ResourcesDir().isEmpty());
    EXPECT_EQ(data->Skin().borderColorText, QStringLiteral("rgb(10,10,10);"));
    EXPECT_EQ(data->Skin().ptzPadSize, QSize(127, 127));
    // The folder is empty here, so only the slash that joins it to the file name is left.
    EXPECT_EQ(data->GetIconPath("Warning_tip", "MainWnd"), QStringLiteral("/"));
    EXPECT_TRUE(data->GetUIStyleSheet("MultiView/POP_BKGround", "OEMStyle.conf").isEmpty());
    // The pixmap is asked for, because an icon object need not be null when its picture could not
    // be loaded.
    EXPECT_TRUE(data->GetDevTreeImage(0, 0).pixmap(16).isNull());
}
