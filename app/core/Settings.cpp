/*
 * Reads an INI-style text once, at construction, into a map keyed by section and name, and answers
 * lookups from that map.
 */
#include "Settings.h"

#include <QFile>
#include <QStringList>

CSettings::CSettings(const QString &path)
    : m_path(path)
{
    loadFile();
}

CSettings::~CSettings() = default;

void CSettings::loadFile()
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    detail::ParseIni(file.readAll(), m_table);
}

void detail::ParseIni(const QByteArray &bytes, QMap<QString, QString> &table)
{
    QString text = QString::fromUtf8(bytes);
    // A byte-order mark left by an editor would otherwise join the first
    // section's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Any line with both brackets is a section line, with or without an equals sign: [DDNS]
        // gives DDNS.
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The value ends at a second equals sign, so a=b=c stores b.
        const qsizetype next = line.indexOf(QLatin1Char('='), eq + 1);
        const QString value = next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
        // A later duplicate replaces the earlier value, and a key before the first section is
        // stored as /key.
        table.insert(section + QLatin1Char('/') + line.left(eq), value);
    }
}

QString CSettings::value(const QString &key) const
{
    // An unknown key, or a file that could not be opened, gives an empty string.
    return m_table.value(key);
}
