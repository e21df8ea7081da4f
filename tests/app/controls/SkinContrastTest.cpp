// Every text colour the generated skin sets stands out from the background it
// is drawn on by the WCAG contrast ratio: 4.5 for texts, 3 for large captions.
// The pairs come from the generated files themselves: the rules of the
// application style sheet, the style pieces of OEMStyle.conf, the font keys
// of the picture groups against their pictures, and the font colours of
// OEMStyle.conf against the backgrounds they are shown on.

#include "PageAudit.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The generated skin in the build folder is read, so it has to be built before these tests run.
const QString kResources = QStringLiteral(WD_BUILD_DIR "/Resources");

using pageaudit::Contrast;

// rgb(r,g,b), #rrggbb, a colour name, or r:g:b as the skin's keys write it.
QColor ParseColour(QString text)
{
    text = text.trimmed();
    // The pattern is not tied to the end of the text, so it also matches rgba(), whose fourth
    // number is left out of the colour.
    static const QRegularExpression rgb(QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    static const QRegularExpression triple(QStringLiteral("^(\\d+):(\\d+):(\\d+)$"));
    QRegularExpressionMatch m = rgb.match(text);
    if (!m.hasMatch())
        m = triple.match(text);
    if (m.hasMatch())
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A text that is no colour, an empty one included, gives an invalid QColor. Callers rely on
    // isValid() to notice it.
    return QColor::fromString(text);
}

// One style rule that sets a text colour, with the backgrounds that colour has to stand out from.
struct Rule
{
    QString selector;
    QColor color;
    std::vector<QColor> backgrounds; // one colour, or a gradient's stops; none when the rule sets none
};

// The colours of a background value: itself, or each stop of a gradient.
std::vector<QColor> BackgroundColours(const QString &value)
{
    // Without a gradient the whole value is read as one colour. Something like an image address
    // gives one invalid entry, which the style sheet test treats as no background.
    if (!value.contains(QLatin1String("gradient")))
        return {ParseColour(value)};
    std::vector<QColor> stops;
    // Only stops written as rgb() or rgba() are found: "stop:0 rgb(1,2,3), stop:1 rgb(4,5,6)"
    // gives two colours. A gradient without such stops gives an empty list.
    static const QRegularExpression stop(QStringLiteral("rgba?\\([^)]*\\)"));
    for (auto it = stop.globalMatch(value); it.hasNext();)
        stops.push_back(ParseColour(it.next().captured(0)));
    return stops;
}

// The rules of a style sheet (or of a bare declaration list) that set a text
// colour.
std::vector<Rule> TextRules(const QString &sheet)
{
    std::vector<Rule> out;
    static const QRegularExpression block(QStringLiteral("([^{}]*)\\{([^}]*)\\}"));
    // A bare declaration list has no braces for the pattern to find, so "color:red;" is wrapped as
    // "*{color:red;}" first.
    const QString text = sheet.contains(QLatin1Char('{')) ? sheet : QStringLiteral("*{%1}").arg(sheet);
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Rule rule{m.captured(1).trimmed(), {}, {}};
        for (const QString &declaration : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
            // Takes everything after the first colon, so colons inside the value, as in the stops
            // of a gradient, are kept.
            const QString value = declaration.section(QLatin1Char(':'), 1).trimmed();
            // Names are compared whole, so border-color or selection-color do not count as the
            // text colour. A later declaration replaces an earlier one, as in a style sheet.
            if (name == QLatin1String("color"))
                rule.color = ParseColour(value);
            else if (name == QLatin1String("background-color") || name == QLatin1String("background"))
                rule.backgrounds = BackgroundColours(value);
        }
        // Drops rules that set no text colour, and also those whose colour could not be read.
        if (rule.color.isValid())
            out.push_back(rule);
    }
    return out;
}

// A file that cannot be opened reads as empty text, so the caller has to check for that.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QColor OemColour(const QString &key)
{
    const QSettings oem(kResources + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    // A missing key becomes an empty text and so an invalid colour, which ExpectReadable() reports
    // as a failure.
    return ParseColour(oem.value(key).toString());
}

// The background colour a style piece of OEMStyle.conf sets.
QColor OemBackground(const QString &key)
{
    const QSettings oem(kResources + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    // Takes the first background or background-color up to the next semicolon or brace:
    // "color:red;background:#102030;" gives #102030. Without a match the colour is invalid.
    static const QRegularExpression background(QStringLiteral("background(?:-color)?:\\s*([^;}]+)"));
    const QRegularExpressionMatch m = background.match(oem.value(key).toString());
    return m.hasMatch() ? ParseColour(m.captured(1)) : QColor();
}

// The colour of a picture's middle, laid over the surface behind it.
QColor PictureColour(const QString &relative, const QColor &behind)
{
    const QImage image(kResources + QLatin1Char('/') + relative);
    // A picture that cannot be loaded gives an invalid colour, so the pair fails instead of being
    // passed over.
    if (image.isNull())
        return {};
    // The point lies three quarters across and half way down: 30,10 in a picture of 40 by 20.
    const QColor top = image.pixelColor(image.width() / 2 + image.width() / 4, image.height() / 2);
    const double a = top.alphaF();
    // Mixes picture and surface by the picture's alpha. A white point with alpha 0.5 over black
    // gives a middle grey, and a fully transparent one gives the surface itself. The result is
    // opaque, as the contrast ratio needs.
    return QColor::fromRgbF(top.redF() * a + behind.redF() * (1 - a), top.greenF() * a + behind.greenF() * (1 - a),
                            top.blueF() * a + behind.blueF() * (1 - a));
}

// One text colour on one background, with the least ratio it must reach; the description names the
// pair in a failure message.
struct Pair
{
    QString what;
    QColor text;
    QColor background;
    double minimum;
};

void ExpectReadable(const std::vector<Pair> &pairs)
{
    // With no pairs the loop would check nothing and the test would pass, so an empty list counts
    // as a failure.
    ASSERT_FALSE(pairs.empty());
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.what.toStdString());
        // An invalid colour ends the check at that pair and leaves the later ones untested. A
        // ratio that is too low does not, so one run lists all the weak pairs up to there.
        ASSERT_TRUE(p.text.isValid()) << "no text colour";
        ASSERT_TRUE(p.background.isValid()) << "no background";
        EXPECT_GE(Contrast(p.text, p.background), p.minimum)
            << p.text.name().toStdString() << " on " << p.background.name().toStdString();
    }
}

// The surfaces a text without a background of its own may stand on.
std::vector<std::pair<QString, QColor>> Surfaces()
{
    std::vector<std::pair<QString, QColor>> out;
    // A key without a readable background still enters the list, as an invalid colour, and fails
    // in ExpectReadable().
    for (const char *key : {"/MultiView/MAIN_BKGround", "/MultiView/MAIN_CTGround", "/MultiView/TITLE_BKGround",
                            "/MultiView/POP_BKGround", "/MultiView/mainwidget_tabWidget",
                            "/MultiView/mainwidget_topWiget"})
        out.emplace_back(QString::fromLatin1(key), OemBackground(QString::fromLatin1(key)));
    return out;
}

TEST(SkinContrast, TheApplicationStyleSheetAndTheStylePieces)
{
    const QString sheet = ReadText(kResources + QStringLiteral("/Style.conf"));
    ASSERT_FALSE(sheet.isEmpty()) << "build the wd_skin target";
    std::vector<std::pair<QString, QString>> sheets{{QStringLiteral("Style.conf"), sheet}};
    const QSettings oem(kResources + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
    for (const QString &key : oem.allKeys())
        if (oem.value(key).toString().contains(QLatin1String("color")))
            sheets.emplace_back(QStringLiteral("OEMStyle.conf ") + key, oem.value(key).toString());

    std::vector<Pair> pairs;
    for (const auto &[name, text] : sheets)
        for (const Rule &rule : TextRules(text)) {
            const QString what = name + QLatin1Char(' ') + rule.selector;
            // The check for an empty list is needed because all_of() is true for one. A background
            // that is unreadable or partly transparent makes the rule count as having none of its
            // own.
            const bool opaque = !rule.backgrounds.empty()
                && std::all_of(rule.backgrounds.begin(), rule.backgrounds.end(),
                               [](const QColor &c) { return c.isValid() && c.alpha() == 255; });
            if (opaque) {
                // Every stop of a gradient has to pass, as the text may run across all of them.
                for (const QColor &background : rule.backgrounds)
                    pairs.push_back({what + QStringLiteral(" on ") + background.name(), rule.color, background, 4.5});
                continue;
            }
            // What lies behind the text is not known here, so the colour must be readable on each
            // of the surfaces; one rule adds one pair for each.
            for (const auto &[surface, colour] : Surfaces())
                pairs.push_back({what + QStringLiteral(" on ") + surface, rule.color, colour, 4.5});
        }
    ExpectReadable(pairs);
}

TEST(SkinContrast, PictureButtonsAndSectionTitles)
{
    const QSettings pictures(kResources + QStringLiteral("/buttons/PicSetting.Conf"), QSettings::IniFormat);
    // Translucent parts of the button pictures are laid over this surface before the contrast is
    // taken.
    const QColor behind = OemBackground(QStringLiteral("/MultiView/MAIN_CTGround"));
    // Font key -> the state pictures it is drawn on, and the least ratio: a
    // disabled button's text is a state, read at 3:1.
    struct StateFont
    {
        const char *key;
        std::vector<const char *> states;
        // Rows that give no ratio get 4.5; only FontDisable lowers it, to 3.
        double minimum = 4.5;
    };
    const StateFont fonts[] = {
        {"FontNormal", {"Normal"}},
        {"FontHover", {"Hover"}},
        {"FontPress", {"Click", "CheckNormal", "CheckHover", "CheckClick"}},
        {"FontDisable", {"Disable", "CheckDisable"}, 3.0},
        {"fontNormal", {"Normal", "Hover"}},
        {"fontChecked", {"CheckNormal", "CheckHover"}},
    };
    std::vector<Pair> pairs;
    for (const QString &group : pictures.childGroups())
        for (const StateFont &font : fonts) {
            const QString key = group + QLatin1Char('/') + QLatin1String(font.key);
            // A group need not set every font key, and those it leaves out are not tested.
            if (!pictures.contains(key))
                continue;
            for (const char *state : font.states) {
                // A group with a font key needs a picture for each state listed with it. If one is
                // missing, its name is empty, no image loads, and the pair fails for want of a
                // background.
                const QString picture = pictures.value(group + QLatin1Char('/') + QLatin1String(state)).toString();
                pairs.push_back({key + QStringLiteral(" on ") + picture,
                                 ParseColour(pictures.value(key).toString()),
                                 PictureColour(QStringLiteral("buttons/") + picture, behind), font.minimum});
            }
        }
    ExpectReadable(pairs);
}

TEST(SkinContrast, FontColoursOnTheirBackgrounds)
{
    const QColor title = OemBackground(QStringLiteral("/MultiView/mainwidget_topWiget"));
    const QColor panel = OemBackground(QStringLiteral("/MultiView/MAIN_CTGround"));
    const QColor page = OemBackground(QStringLiteral("/MultiView/MAIN_BKGround"));
    const QColor popup = OemBackground(QStringLiteral("/MultiView/POP_BKGround"));
    // The same text colour returns once for each surface it is shown on, since passing on one says
    // nothing about the others. Pictures of list rows are blended over the panel colour first.
    const std::vector<Pair> pairs = {
        {QStringLiteral("maincolor on the title bar (window title)"), OemColour(QStringLiteral("FONT/maincolor")), title, 4.5},
        {QStringLiteral("maincolor on the panels"), OemColour(QStringLiteral("FONT/maincolor")), panel, 4.5},
        {QStringLiteral("maincolor on the pages"), OemColour(QStringLiteral("FONT/maincolor")), page, 4.5},
        {QStringLiteral("maincolor in pop-ups"), OemColour(QStringLiteral("FONT/maincolor")), popup, 4.5},
        {QStringLiteral("side item"), OemColour(QStringLiteral("FONT/sideitem_color")), panel, 4.5},
        {QStringLiteral("selected side item"), OemColour(QStringLiteral("FONT/sideitem_selColor")), panel, 4.5},
        {QStringLiteral("selected side item on a checked list row"), OemColour(QStringLiteral("FONT/sideitem_selColor")),
         PictureColour(QStringLiteral("icons/bus_subitem_subItem.png"), panel), 4.5},
        {QStringLiteral("white on a checked list row"), Qt::white,
         PictureColour(QStringLiteral("icons/bus_subitem_subItem.png"), panel), 4.5},
        {QStringLiteral("link of the tip message in pop-ups"), OemColour(QStringLiteral("FONT/sideitem_selColor")), popup, 4.5},
        {QStringLiteral("sub side item"), OemColour(QStringLiteral("FONT/subsideitem_color")), page, 4.5},
        {QStringLiteral("selected sub side item"), OemColour(QStringLiteral("FONT/subsideitem_selcolor")), page, 4.5},
    };
    ExpectReadable(pairs);
}

// The application palette colours what no style rule reaches.
TEST(SkinContrast, ApplicationPalette)
{
    // The pairs below give only the last part of the key, so "link" is read from APP_PALETTE/link.
    const auto colour = [](const char *key) { return OemColour(QStringLiteral("APP_PALETTE/") + QLatin1String(key)); };
    // Text first, then its background. The disabled and placeholder colours are held to 4.5 here
    // as well, unlike the disabled text of the picture buttons.
    const char *const pairs[][2] = {
        {"windowText", "window"},   {"text", "base"},           {"text", "alternateBase"},
        {"buttonText", "button"},   {"highlightedText", "highlight"}, {"link", "window"},
        {"link", "base"},           {"linkVisited", "base"},    {"toolTipText", "toolTipBase"},
        {"disabledText", "window"}, {"disabledText", "button"}, {"placeholderText", "base"},
        {"brightText", "button"},
    };
    std::vector<Pair> rows;
    for (const auto &pair : pairs)
        rows.push_back({QStringLiteral("%1 on %2").arg(QLatin1String(pair[0]), QLatin1String(pair[1])),
                        colour(pair[0]), colour(pair[1]), 4.5});
    ExpectReadable(rows);
}

// The ratio itself, against the figures WCAG gives.
TEST(SkinContrast, RatioOfKnownPairs)
{
    // The largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 0.01);
    // This grey falls just short of 4.5, so a small error in the formula would push it over the
    // limit the other tests use.
    EXPECT_NEAR(Contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // Two dark greys lie close to the lowest ratio, 1. As in the rows above, the darker colour
    // comes first and the result is still above 1.
    EXPECT_NEAR(Contrast(QColor(0x27, 0x29, 0x2E), QColor(0x30, 0x33, 0x3A)), 1.16, 0.02);
}

} // namespace
