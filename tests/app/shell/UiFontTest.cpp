#include "LanguageManage.h"
#include "UiFont.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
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

struct FontCase {
    const char *what;
    std::function<QFont()> font;
};

// The fonts the program's text is drawn in.
const FontCase kFontCases[] = {
    {"the application font", [] { return QApplication::font(); }},
    {"the Latin style sheet", [] { return StyledFont(LANGUAGE_OTHER); }},
    {"the Chinese style sheet", [] { return StyledFont(LANGUAGE_CHINESE); }},
    {"the Latin family by name", [] { return QFont(QString::fromLatin1(UiFont::kLatinFamily)); }},
};

// A family as the font database lists it, lower case, without its maker.
std::string Bare(const QString &family)
{
    return family.section(QLatin1String(" ["), 0, 0).toLower().toStdString();
}

// The family Chinese text must fall back to: the style sheet's family where
// it is installed, else the one the set-up installs, wherever other Chinese
// fonts are.
std::string PreferredChinese()
{
    const QString own = QString::fromLatin1(UiFont::kChineseFamily);
    return QFontDatabase::families().contains(own, Qt::CaseInsensitive) ? own.toLower().toStdString()
                                                                        : std::string("wenquanyi micro hei");
}

// Names the file a copy of a test started under C.UTF-8 writes its faces to.
constexpr char kFacesFileVariable[] = "WD_UIFONT_TEST_FACES";

} // namespace

// Run with the machine's fonts and again with only the program's own
// (tests/app/shell/CMakeLists.txt): whatever else is installed, Chinese is
// drawn by the same family, and Latin text by the same face as before.
TEST(UiFont, ChineseTextFallsBackWhileLatinKeepsItsFont)
{
    const auto &cases = kFontCases;
    // Fonts are cached by size, so each size is measured on one side of the
    // installation only.
    constexpr int kBeforePx = 23, kAfterPx = 24;
    std::vector<std::string> latinBefore;
    for (const auto &c : cases) {
        QFont font = c.font();
        font.setPixelSize(kBeforePx);
        latinBefore.push_back(FacesOf(font, kLatin));
    }

    const std::string expected = PreferredChinese();
    const QString chinese = UiFont::InstallChineseFallback();
    ASSERT_FALSE(chinese.isEmpty())
        << "no installed font draws Simplified Chinese (scripts/setup installs one)";
    EXPECT_EQ(Bare(chinese), expected);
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

// Run under each desktop language, with the machine's fonts and with only
// the program's own (tests/app/shell/CMakeLists.txt): once the program has
// set up its faces, each text is drawn by the face it has under C.UTF-8, as
// a copy of this test started under C.UTF-8 reports it.
TEST(UiFont, EveryTextHasTheFaceItHasUnderCUtf8)
{
    UiFont::InstallChineseFallback();
    QStringList faces;
    for (const FontCase &c : kFontCases) {
        for (const bool bold : {false, true}) {
            for (const QString &text : {kLatin, kChinese}) {
                QFont font = c.font();
                font.setPixelSize(15);
                font.setBold(bold);
                faces << QStringLiteral("%1%2, %3: %4")
                             .arg(QLatin1String(c.what), QLatin1String(bold ? " in bold" : ""), text,
                                  QString::fromStdString(FacesOf(font, text)));
            }
        }
    }
    const QString out = qEnvironmentVariable(kFacesFileVariable);
    if (!out.isEmpty()) {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        ASSERT_GT(file.write(faces.join(QLatin1Char('\n')).toUtf8()), 0);
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE") ||
            name == QLatin1String("FC_LANG"))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QString::fromLatin1(kFacesFileVariable), dir.filePath(QStringLiteral("faces")));
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(copy.waitForFinished(-1)) << copy.errorString().toStdString();
    ASSERT_EQ(copy.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(copy.exitCode(), 0);
    QFile file(dir.filePath(QStringLiteral("faces")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
    const QStringList underC = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(faces.size(), underC.size());
    for (qsizetype n = 0; n < faces.size(); ++n)
        EXPECT_EQ(faces[n].toStdString(), underC[n].toStdString());
}

// Where the ranking alone would take another family than the preferred one,
// the preferred one is still chosen. Run again with WenQuanYi Micro Hei and
// Droid Sans Fallback alone under zh_CN.UTF-8 (tests/app/shell/CMakeLists.txt):
// with an application font whose line is as tall as the taller of theirs,
// they rank alike but for the name, and Droid's comes first, in English as in
// Chinese.
TEST(UiFont, ThePreferredFamilyIsChosenWhereTheRankingWouldTakeAnother)
{
    const QFont saved = QApplication::font();
    QFont tall = saved;
    tall.setFamilies({QStringLiteral("Droid Sans Fallback")});
    QApplication::setFont(tall);
    const QStringList ranked = UiFont::RankedChineseFamilies();
    const QString chosen = UiFont::ChineseFamily();
    QApplication::setFont(saved);

    const std::string expected = PreferredChinese();
    if (ranked.isEmpty() || Bare(ranked.first()) == expected)
        GTEST_SKIP() << "with these fonts the ranking alone takes the preferred family ("
                     << ranked.join(QLatin1String(", ")).toStdString() << ")";
    EXPECT_EQ(Bare(chosen), expected) << "ranked: " << ranked.join(QLatin1String(", ")).toStdString();
}
