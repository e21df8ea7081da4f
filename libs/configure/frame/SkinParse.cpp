/*
 * Reads skin texts made of numbers separated by colons. Both colour functions go through
 * SkinColourParts, so they agree on the fallback and on the 8-bit cut; margins use the same
 * splitting but keep their full range.
 */
#include "SkinParse.h"

#include <QStringList>

namespace wdconf {
namespace {

bool SkinPartsWellFormed(const QString &text)
{
    // The search starts at index 1, so ":5" is refused, while ":5:6" passes with an empty first
    // part that reads 0.
    return !text.isEmpty() && text.indexOf(QLatin1Char(':'), 1) > 0;
}

int SkinPartAt(const QStringList &parts, int index)
{
    // toInt() gives 0 for a part that is no number, the same as for a missing one.
    return index < parts.size() ? parts.at(index).trimmed().toInt() : 0;
}

void SkinColourParts(const QString &text, int &red, int &green, int &blue)
{
    red = green = blue = 10;
    if (!SkinPartsWellFormed(text))
        return;
    const QStringList parts = text.split(QLatin1Char(':'));
    // The mask wraps rather than clamps: 300 becomes 44 and -1 becomes 255.
    red = SkinPartAt(parts, 0) & 0xFF;
    green = SkinPartAt(parts, 1) & 0xFF;
    blue = SkinPartAt(parts, 2) & 0xFF;
}

} // namespace

QRgb ParaseQStringToQRgb(const QString &text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    SkinColourParts(text, red, green, blue);
    return qRgb(red, green, blue);
}

void ParaseQStringToMargins(const QString &text, int &a, int &b, int &c, int &d)
{
    if (!SkinPartsWellFormed(text))
        return;
    const QStringList parts = text.split(QLatin1Char(':'));
    a = SkinPartAt(parts, 0);
    b = SkinPartAt(parts, 1);
    c = SkinPartAt(parts, 2);
    d = SkinPartAt(parts, 3);
}

QString ParaseQStringToQString(const QString &text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    SkinColourParts(text, red, green, blue);
    return QStringLiteral("rgb(%1,%2,%3);").arg(red).arg(green).arg(blue);
}

} // namespace wdconf
