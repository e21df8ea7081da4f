#include "LanguageManage.h"
#include "UiFont.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

const QString kLatin = QStringLiteral("dvr1:01");
const QString kChinese = QString::fromUtf8("\xE9\x80\x9A\xE9\x81\x93"); // as the simulator names channels

// The faces that draw text in font, each by its file's own tables and the
// glyphs it draws (the name Qt reports follows the name asked for), joined by
// commas; a missing glyph adds "(none)".
std::string FacesOf(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        QCryptographicHash digest(QCryptographicHash::Md5);
        digest.addData(raw.fontTable("head"));
        digest.addData(raw.fontTable("name"));
        digest.addData(raw.fontTable("cmap"));
        for (const quint32 glyph : run.glyphIndexes())
            digest.addData(QByteArray::number(glyph) + ' ');
        faces << raw.styleName() + QLatin1Char('/') + QString::fromLatin1(digest.result().toHex());
        if (run.glyphIndexes().contains(0))
            faces << QStringLiteral("(none)");
    }
    faces.removeDuplicates();
    return faces.join(QLatin1Char(',')).toStdString();
}

// The families that draw text in font, lower case, without the maker the
// font database adds to a family two makers ship.
std::string FamiliesOf(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families << run.rawFont().familyName().section(QLatin1String(" ["), 0, 0).toLower();
    families.removeDuplicates();
    return families.join(QLatin1Char(',')).toStdString();
}

// A widget's font under one of the language style sheets.
QFont StyledFont(LanguageType type)
{
    CLanguageManage manager;
    manager.translationUI(type);
    QLabel label;
    label.ensurePolished();
    const QFont font = label.font();
    qApp->setStyleSheet(QString());
    return font;
}

} // namespace

// Run with the machine's fonts and again with only the program's own
// (tests/app/shell/CMakeLists.txt): whatever else is installed, Chinese is
// drawn by the same family, and Latin text by the same face as before.
TEST(UiFont, ChineseTextFallsBackWhileLatinKeepsItsFont)
{
    const struct {
        const char *what;
        std::function<QFont()> font;
    } cases[] = {
        {"the application font", [] { return QApplication::font(); }},
        {"the Latin style sheet", [] { return StyledFont(LANGUAGE_OTHER); }},
        {"the Chinese style sheet", [] { return StyledFont(LANGUAGE_CHINESE); }},
        {"the Latin family by name", [] { return QFont(QString::fromLatin1(UiFont::kLatinFamily)); }},
    };
    // Fonts are cached by size, so each size is measured on one side of the
    // installation only.
    constexpr int kBeforePx = 23, kAfterPx = 24;
    std::vector<std::string> latinBefore;
    for (const auto &c : cases) {
        QFont font = c.font();
        font.setPixelSize(kBeforePx);
        latinBefore.push_back(FacesOf(font, kLatin));
    }

    // The style sheet's family where it is installed, else the one the
    // set-up installs, wherever other Chinese fonts are.
    const QString own = QString::fromLatin1(UiFont::kChineseFamily);
    const std::string expected = QFontDatabase::families().contains(own, Qt::CaseInsensitive)
        ? own.toLower().toStdString()
        : std::string("wenquanyi micro hei");
    const QString chinese = UiFont::InstallChineseFallback();
    ASSERT_FALSE(chinese.isEmpty())
        << "no installed font draws Simplified Chinese (scripts/setup installs one)";
    EXPECT_EQ(chinese.section(QLatin1String(" ["), 0, 0).toLower().toStdString(), expected);
    EXPECT_EQ(UiFont::InstallChineseFallback(), chinese);

    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].what);
        QFont font = cases[n].font();
        font.setPixelSize(kAfterPx);
        EXPECT_EQ(FacesOf(font, kLatin), latinBefore[n]);
        EXPECT_EQ(FamiliesOf(font, kChinese), expected);
        EXPECT_EQ(FacesOf(font, kChinese).find("(none)"), std::string::npos);
    }
}
