// The skin reader's answers to bad skin files: a missing file, a missing key
// and a value that does not parse each leave the documented fallback, never
// a failure. The files are written as text, as an operator edits them.

#include "AppSkin.h"
#include "TempAppTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A default QSize is invalid and prints as -1x-1, so the rows can tell a size that was not set
// from a real 0x0.
QString Size(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString Margins(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// What a lookup gives, as text, with the skin folders cut off its paths.
using Probe = QString (*)(const CAppSkin &);

// Joins both forms of the one colour, the style text with its semicolon and the value in hex with
// the alpha byte first, so a row fails when the two disagree.
QString MainColor(const CAppSkin &skin)
{
    return skin.Values().mainColorText + QString::number(skin.Values().mainColor, 16);
}
QString SideWidth(const CAppSkin &skin)
{
    return QString::number(skin.Values().sideWidth);
}
QString SideBorder(const CAppSkin &skin)
{
    return skin.Values().sideBorderStyle;
}
QString SideMargins(const CAppSkin &skin)
{
    return Margins(skin.Values().mainSideMargins);
}
QString SysButton(const CAppSkin &skin)
{
    return Size(skin.Values().sysBtnSize);
}
QString PtzPad(const CAppSkin &skin)
{
    return Size(skin.Values().ptzPadSize);
}
QString PopStyle(const CAppSkin &skin)
{
    return skin.StyleSheet(QStringLiteral("/MultiView/POP_BKGround"), QStringLiteral("OEMStyle.conf"));
}
QString MapIcon(const CAppSkin &skin)
{
    // Cuts the icon folder off by its length. With no icon name found, what is left is the
    // separator, "/".
    return skin.IconPath(QStringLiteral("map"), QStringLiteral("MainWnd")).mid(skin.IconsDir().size());
}
// Puts the whole state of a button on one line: pictures, fonts and size, parted by '|'. Four
// missing pictures read "/ / / /", missing fonts leave nothing between the bars, and an unset size
// reads -1x-1.
QString ButtonPictures(const CAppSkin &skin)
{
    const CBtnPicState state =
        skin.BtnPicState(QStringLiteral("Btn"), QStringLiteral("PicSetting.Conf"), false);
    // The paths are joined first, so one remove takes the folder out of all of them.
    return state.pictures.join(QLatin1Char(' ')).remove(skin.ButtonsDir()) + QLatin1Char('|') +
        state.fonts.join(QLatin1Char(' ')) + QLatin1Char('|') + Size(state.size);
}
QString OemType(const CAppSkin &skin)
{
    return QString::number(skin.OemType());
}

const char kStyle[] = "Resources/OEMStyle.conf";
const char kPictures[] = "Resources/buttons/PicSetting.Conf";
const char kIcons[] = "Resources/icons/IconSetting.Conf";
const char kConfig[] = "User/Config.ini";

// Each probe answers in text, so colours, sizes, margins and paths share one expected column and
// one loop.
struct Case {
    const char *what;
    const char *file;     // relative to the tree; null: no file is written
    const char *contents; // the file's text
    Probe probe;
    const char *expected;
};

// Not every bad value gives the whole fallback. In 300:1:2 the 300 keeps its low 8 bits, 300 - 256
// = 44 or hex 2c, and in 1:x:3 the x counts as 0, while a first part that is empty or a word drops
// the colour to 10,10,10. QSettings reads unquoted commas as a list, and joining it again loses
// the space: "a, b" becomes "a,b".
const Case kCases[] = {
    // A missing file reads as one without keys.
    {"no style file: colour", nullptr, "", MainColor, "rgb(10,10,10);ff0a0a0a"},
    {"no style file: number", nullptr, "", SideWidth, "0"},
    {"no style file: pair", nullptr, "", SysButton, "0x0"},
    {"no style file: style sheet", nullptr, "", PopStyle, ""},
    {"no picture file: pad keeps its size", nullptr, "", PtzPad, "127x127"},
    {"no picture file: paths end in the folder", nullptr, "", ButtonPictures, "/ / / /||-1x-1"},
    {"no icon file: path ends in the folder", nullptr, "", MapIcon, "/"},
    {"no Config.ini: default OEM type", nullptr, "", OemType, "0"},
    // A missing key, the file being there.
    {"no key: colour", kStyle, "[FONT]\nother=1:2:3\n", MainColor, "rgb(10,10,10);ff0a0a0a"},
    {"no key: border flags", kStyle, "[BOLDER]\nsidewidth=2\n", SideBorder, ""},
    {"no key: margins", kStyle, "[MAININTERFACR_SEG]\nspace=3\n", SideMargins, "0,0,0,0"},
    {"no key: style sheet", kStyle, "[MultiView]\nMAIN_BKGround=x\n", PopStyle, ""},
    {"no key: picture", kPictures, "[Btn]\nNormal=n.png\n", ButtonPictures, "/n.png / / /||-1x-1"},
    {"no key: icon", kIcons, "[MainWnd]\nzoom=z.png\n", MapIcon, "/"},
    {"no key: OEM type", kConfig, "[UIStyle]\nother=OEM_Tarvo\n", OemType, "0"},
    // A value that does not parse.
    {"colour word", kStyle, "[FONT]\nmaincolor=red\n", MainColor, "rgb(10,10,10);ff0a0a0a"},
    {"colour from ':'", kStyle, "[FONT]\nmaincolor=:1:2\n", MainColor, "rgb(10,10,10);ff0a0a0a"},
    {"colour part cut to 8 bits", kStyle, "[FONT]\nmaincolor=300:1:2\n", MainColor, "rgb(44,1,2);ff2c0102"},
    {"colour part no number", kStyle, "[FONT]\nmaincolor=1:x:3\n", MainColor, "rgb(1,0,3);ff010003"},
    {"number with a unit", kStyle, "[BOLDER]\nsidewidth=2px\n", SideWidth, "0"},
    {"margins from ':'", kStyle, "[MAININTERFACR_SEG]\nmainSideContentMargin=:1:2:3\n", SideMargins,
     "0,0,0,0"},
    {"pair without ':'", kStyle, "[SYS_BUTTON]\nsize=30\n", SysButton, "0x0"},
    {"pad size word", kPictures, "[PTZ_DIRECTION]\nsize=bad\n", PtzPad, "127x127"},
    {"button size with a 0", kPictures, "[Btn]\nNormal=n.png\nsize=0:30\n", ButtonPictures,
     "/n.png / / /||-1x-1"},
    {"button font word", kPictures, "[Btn]\nFontNormal=red\n", ButtonPictures,
     "/ / / /|rgb(10,10,10); rgb(10,10,10); rgb(10,10,10); rgb(10,10,10);|-1x-1"},
    {"style with unquoted commas", kStyle, "[MultiView]\nPOP_BKGround=font-family: a, b\n", PopStyle,
     "font-family: a,b"},
    {"OEM type in other case", kConfig, "[UIStyle]\nOEMType=oem_tarvo\n", OemType, "0"},
};

} // namespace

TEST(AppSkin, BadInputLeavesTheFallback)
{
    for (const Case &row : kCases) {
        SCOPED_TRACE(row.what);
        // A fresh tree per row: QSettings keeps files it has read by name.
        TempAppTree tree({"User", "Resources/buttons", "Resources/icons"});
        ASSERT_TRUE(tree.isValid());
        if (row.file) {
            // The file lives in this block only: its destructor closes it and writes out the
            // buffered text before the skin is made.
            QFile file(tree.filePath(QLatin1String(row.file)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // QFile::write answers -1 on failure and 0 for an empty text, so a row that names a
            // file must also have contents.
            ASSERT_GT(file.write(row.contents), 0);
        }
        // The skin is given no path, so the tree has to stand before it is made and stay until the
        // probe has run.
        const CAppSkin skin;
        // EXPECT and not ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_EQ(row.probe(skin), QLatin1String(row.expected));
    }
}

// Here the folders themselves are missing, not just the files in them. The folder names are then
// empty, and an icon path shrinks to empty folder, separator and empty name: "/".
TEST(AppSkin, MissingFoldersReadAsMissingFiles)
{
    TempAppTree tree(std::initializer_list<const char *>{});
    ASSERT_TRUE(tree.isValid());
    const CAppSkin skin;
    EXPECT_TRUE(skin.ResourcesDir().isEmpty());
    EXPECT_TRUE(skin.ButtonsDir().isEmpty());
    EXPECT_EQ(skin.IconPath(QStringLiteral("map"), QStringLiteral("MainWnd")), QStringLiteral("/"));
    EXPECT_EQ(OemType(skin), QStringLiteral("0"));
    EXPECT_TRUE(skin.DevTreeImage(0, 0).isNull());
}
