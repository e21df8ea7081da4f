#include "UiFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <iterator>

namespace {

// Characters of channel and device names that a Chinese family must have.
constexpr char32_t kProbe[] = {U'\u901A', U'\u9053', U'\u8BBE', U'\u5907', U'\u6444', U'\u50CF', U'\u673A'};

// The font a family draws with, without fallbacks. Its own style strategy
// keeps this look-up apart from the fonts the windows load.
QFont Alone(const QString &family)
{
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool DrawsChinese(const QString &family)
{
    const QFontMetrics metrics(Alone(family));
    return std::all_of(std::begin(kProbe), std::end(kProbe),
                       [&](char32_t c) { return metrics.inFontUcs4(c); });
}

} // namespace

QString UiFont::ChineseFamily()
{
    QString fixedPitch;
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (QFontDatabase::isPrivateFamily(family) || !DrawsChinese(family))
            continue;
        if (!QFontDatabase::isFixedPitch(family))
            return family;
        if (fixedPitch.isEmpty())
            fixedPitch = family;
    }
    return fixedPitch;
}

QString UiFont::InstallChineseFallback()
{
    const QString chinese = ChineseFamily();
    if (chinese.isEmpty())
        return {};
    const QString families[] = {QApplication::font().family(), QString::fromLatin1(kLatinFamily),
                                QString::fromLatin1(kChineseFamily)};
    for (const QString &family : families) {
        // A family name that is not installed ("Sans Serif", "arial") is
        // matched through its substitutes before the system's own choice, so
        // the font it resolves to now goes first.
        const QString resolved = QFontInfo(Alone(family)).family();
        QStringList substitutes;
        if (resolved.compare(family, Qt::CaseInsensitive) != 0)
            substitutes << resolved;
        if (resolved.compare(chinese, Qt::CaseInsensitive) != 0)
            substitutes << chinese;
        if (!substitutes.isEmpty())
            QFont::insertSubstitutions(family, substitutes);
    }
    return chinese;
}
