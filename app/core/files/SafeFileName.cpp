/*
 * Cleans outside text for use in file names, joins a name to its folder, and tests text against a
 * field's size or the disk's encoding. The functions keep no state and never touch the disk. A
 * refused path comes back as an empty value, which callers must test for.
 */
#include "SafeFileName.h"

#include <QDir>
#include <QFile>

QString SafeFileComponent(const QString &text, int maxBytes)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || control) {
            safe += QLatin1Char('_');
            continue;
        }
        if (c == QLatin1Char('.')) {
            // The whole run is taken at once: "a..b" gives "a__b", while "a.b" keeps its dot.
            qsizetype end = i;
            while (end < text.size() && text.at(end) == QLatin1Char('.'))
                ++end;
            const qsizetype run = end - i;
            safe += run > 1 ? QString(run, QLatin1Char('_')) : QStringLiteral(".");
            i = end - 1;
            continue;
        }
        safe += c;
    }
    if (safe == QLatin1String("."))
        safe = QStringLiteral("_");
    // Cut by whole characters until the UTF-8 form fits.
    while (safe.toUtf8().size() > maxBytes && !safe.isEmpty()) {
        // A pair is two UTF-16 units, so when its low half goes, the high half left behind must go
        // too.
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

QString FilePathInside(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || folder.contains(QChar(0)))
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    // The closing slash keeps "/a/bc" from passing as inside "/a/b"; the root folder already ends
    // in one.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return QString();
    return folder + QLatin1Char('/') + name;
}

bool FitsTextField(const QString &text, int fieldBytes)
{
    // Strictly less leaves room for the zero: 63 bytes fit a field of 64, 64 do not.
    return text.toUtf8().size() < fieldBytes;
}

QByteArray FileNameBytes(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return QFile::decodeName(bytes) == path ? bytes : QByteArray();
}
