#include "LanguageManage.h"
#include "UiFont.h"

#include <QApplication>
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

// The families whose glyphs draw text in font, joined by commas; a missing
// glyph adds "(none)".
std::string DrawnBy(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        families << run.rawFont().familyName().toLower();
        if (run.glyphIndexes().contains(0))
            families << QStringLiteral("(none)");
    }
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

TEST(UiFont, ChineseTextFallsBackWhileLatinKeepsItsFont)
{
    const struct {
        const char *what;
        std::function<QFont()> font;
    } cases[] = {
        {"the application font", [] { return QApplication::font(); }},
        {"the Latin style sheet", [] { return StyledFont(LANGUAGE_OTHER); }},
        {"the Chinese style sheet", [] { return StyledFont(LANGUAGE_CHINESE); }},
    };
    // Fonts are cached by size, so each size is measured on one side of the
    // installation only.
    constexpr int kBeforePx = 23, kAfterPx = 24;
    std::vector<std::string> latinBefore;
    for (const auto &c : cases) {
        QFont font = c.font();
        font.setPixelSize(kBeforePx);
        latinBefore.push_back(DrawnBy(font, kLatin));
    }

    const QString chinese = UiFont::InstallChineseFallback();
    ASSERT_FALSE(chinese.isEmpty())
        << "no installed font draws Simplified Chinese (scripts/setup installs one)";
    EXPECT_EQ(UiFont::InstallChineseFallback(), chinese);

    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].what);
        QFont font = cases[n].font();
        font.setPixelSize(kAfterPx);
        EXPECT_EQ(DrawnBy(font, kLatin), latinBefore[n]);
        EXPECT_EQ(DrawnBy(font, kChinese), chinese.toLower().toStdString());
    }
}
