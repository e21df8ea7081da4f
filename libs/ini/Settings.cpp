/*
 * Loads an INI file into one flat map and answers lookups from it. The constructor calls loadFile,
 * which checks the size and hands the bytes to ParseIni; that decodes them and fills the map line
 * by line. LanguageText builds on value() and falls back to the key itself.
 */
#include "Settings.h"

#include "FileCaps.h"

#include <QDebug>

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

CSettings::CSettings(const QString &path) : m_path(path)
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
    // The size is checked before anything is read, so an oversized file costs no memory.
    if (file.size() > kMaxIniFileBytes) {
        qWarning().noquote() << "INI file" << m_path << "refused:" << file.size() << "bytes, over the cap of"
                             << kMaxIniFileBytes;
        return;
    }
    // What the file holds, not the cap: a read of the cap would allocate it.
    IniParser::ParseIni(file.read(file.size()), m_table);
}

void IniParser::ParseIni(const QByteArray &bytes, QMap<QString, QString> &table)
{
    // UTF-8 unless a byte-order mark names another encoding; the mark itself
    // would otherwise join the first section's name.
    const auto marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(marked.value_or(QStringConverter::Utf8));
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Splitting at the line feed leaves the carriage return of a CRLF file, which would
        // otherwise end up in the value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The text from a second "=" on is dropped: under [String], "a=b=c" stores "b" as
        // "String/a".
        const qsizetype next = line.indexOf(QLatin1Char('='), eq + 1);
        const QString value = next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
        table.insert(section + QLatin1Char('/') + line.left(eq), value);
    }
}

QString CSettings::value(const QString &key) const
{
    return m_table.value(key);
}

void CSettings::setValue(const QString &key, QString &value)
{
    m_table.insert(key, value);
}

void CSettings::saveFile() {}

QString LanguageText(const CSettings *table, const QString &key)
{
    if (!table)
        return key;
    const QString text = table->value(QStringLiteral("String/") + key);
    // An entry with an empty value counts as untranslated too, because value() gives the same
    // empty text for an absent key.
    return text.isEmpty() ? key : text;
}
