#include "UiFont.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// Characters of channel and device names that a Chinese family must have.
constexpr char32_t kProbe[] = {U'\u901A', U'\u9053', U'\u8BBE', U'\u5907', U'\u6444', U'\u50CF', U'\u673A'};

// Latin text as device and channel names carry it.
constexpr char kLatinProbe[] = "dvr1:01 Camera";

// The Chinese families taken before any other, in this order: the style
// sheet's own, then the one the set-up installs, so machines with those
// fonts draw Chinese alike whatever else is installed.
constexpr const char *kPreferredChinese[] = {UiFont::kChineseFamily, "WenQuanYi Micro Hei"};

// Trial names handed out so far (GUI thread).
int g_trials = 0;

// The font a family draws with, without fallbacks. Its own style strategy
// keeps this look-up apart from the fonts the windows load.
QFont Alone(const QString &family)
{
    QFont font = QApplication::font();
    font.setFamilies({family});
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// A family name without the " [foundry]" the font database adds when two
// makers ship the same family.
QString Bare(const QString &family)
{
    const int foundry = family.indexOf(QLatin1String(" ["));
    return foundry < 0 ? family : family.left(foundry);
}

bool DrawsChinese(const QString &family)
{
    const QFontMetrics metrics(Alone(family));
    return std::all_of(std::begin(kProbe), std::end(kProbe),
                       [&](char32_t c) { return metrics.inFontUcs4(c); });
}

// The faces that draw text in font, joined by commas.
QString FaceOf(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        // The name Qt gives a face follows the name it was asked for, so the
        // face's own tables and glyphs tell it apart (a Type 1 font has no
        // tables: its glyphs and name do).
        QCryptographicHash digest(QCryptographicHash::Sha1);
        digest.addData(raw.fontTable("head"));
        digest.addData(raw.fontTable("name"));
        for (const quint32 glyph : run.glyphIndexes())
            digest.addData(QByteArrayView(reinterpret_cast<const char *>(&glyph), sizeof glyph));
        const QString face = QStringLiteral("%1/%2/%3/%4")
                                 .arg(Bare(raw.familyName()).toLower(), raw.styleName().toLower())
                                 .arg(raw.weight())
                                 .arg(QString::fromLatin1(digest.result().toHex().left(16)));
        if (!faces.contains(face))
            faces << face;
    }
    return faces.join(QLatin1Char(','));
}

// The first language fontconfig matches fonts for, and names them in.
QByteArray FontLanguage()
{
    QByteArray first;
    FcStrSet *languages = FcGetDefaultLangs();
    if (!languages)
        return first;
    if (FcStrList *list = FcStrListCreate(languages)) {
        if (const FcChar8 *language = FcStrListNext(list))
            first = reinterpret_cast<const char *>(language);
        FcStrListDone(list);
    }
    FcStrSetDestroy(languages);
    return first;
}

} // namespace

bool UiFont::MatchFontsInEnglish()
{
    constexpr char kVariable[] = "FC_LANG";
    const bool wasSet = qEnvironmentVariableIsSet(kVariable);
    const QByteArray was = qgetenv(kVariable);
    qputenv(kVariable, "en");
    const QByteArray read = FontLanguage();
    if (wasSet)
        qputenv(kVariable, was);
    else
        qunsetenv(kVariable);
    // Read again without the variable: kept, unless fontconfig had read the
    // desktop's before.
    const QByteArray kept = FontLanguage();
    if (read == "en" && kept == "en")
        return true;
    qWarning("UiFont: fontconfig matches fonts for \"%s\", not English: it read its languages before; "
             "Latin text may take another face than under C.UTF-8",
             kept.constData());
    return false;
}

QStringList UiFont::RankedChineseFamilies()
{
    QStringList drawing;
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!QFontDatabase::isPrivateFamily(family) && DrawsChinese(family))
            drawing << family;
    }
    // An order of their own, not the database's: first one whose line is no
    // taller than the interface font's, since bars such as a pane's title
    // are as tall as that line; a proportional one before a fixed-pitch one;
    // then by name.
    const int line = QFontMetrics(Alone(QApplication::font().family())).height();
    const auto rank = [&](const QString &family) {
        return std::make_tuple(QFontMetrics(Alone(family)).height() > line,
                               QFontDatabase::isFixedPitch(family), family.toLower());
    };
    std::stable_sort(drawing.begin(), drawing.end(),
                     [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return drawing;
}

QString UiFont::ChineseFamily()
{
    const QStringList drawing = RankedChineseFamilies();
    for (const char *preferred : kPreferredChinese) {
        for (const QString &family : drawing) {
            if (Bare(family).compare(QLatin1String(preferred), Qt::CaseInsensitive) == 0)
                return family;
        }
    }
    return drawing.value(0);
}

QString UiFont::InstallChineseFallback()
{
    const QString chinese = ChineseFamily();
    if (chinese.isEmpty())
        return {};
    const QString latin = QString::fromLatin1(kLatinProbe);
    const QString families[] = {QApplication::font().family(), QString::fromLatin1(kLatinFamily),
                                QString::fromLatin1(kChineseFamily)};
    for (const QString &family : families) {
        if (QFont::substitutes(family).contains(chinese, Qt::CaseInsensitive))
            continue;
        // A family is drawn by the first of itself and its substitutes that
        // the font database matches, before the system's own choice. A name
        // that matches no face ("arial", or "Sans Serif", which the database
        // lists but fontconfig resolves) would fall through to the Chinese
        // family, so the name of the face it draws now goes first. Not every
        // name the database gives a face matches again as a substitute, so
        // each is tried under a name of its own (a fresh name: no cached font
        // stands in) and only one that draws the same face is put in.
        const QFont alone = Alone(family);
        const QString face = FaceOf(alone, latin);
        const QString resolved = QFontInfo(alone).family();
        QStringList candidates{resolved, Bare(resolved)};
        candidates.removeDuplicates();
        bool kept = false;
        for (const QString &candidate : candidates) {
            const QString trial = QStringLiteral("watchdesk-face-trial-%1").arg(++g_trials);
            QFont::insertSubstitutions(trial, {candidate, chinese});
            const bool same = FaceOf(Alone(trial), latin) == face;
            QFont::removeSubstitutions(trial);
            if (same) {
                // A family that is its own face needs only the fallback.
                if (candidate.compare(family, Qt::CaseInsensitive) != 0)
                    QFont::insertSubstitution(family, candidate);
                QFont::insertSubstitution(family, chinese);
                kept = true;
                break;
            }
        }
        if (!kept)
            qWarning("UiFont: no name draws the face of %s again; its Chinese text falls back as the system chooses",
                     qPrintable(family));
    }
    return chinese;
}
