#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A small INI text file read once into memory and looked up by "section/key".
//
// The grammar is deliberately plain because the language files are written
// for it: no escapes, quoting, trimming or comments. A line holding both "["
// and "]" anywhere is a section header (the line without its brackets); any
// other line with an "=" is key=value, the key up to the first "=", the value
// up to the next "=" or the end of the line. Lines before the first header
// are stored under "/key". A later line with the same key wins.
//
// The text is UTF-8 unless a byte-order mark selects UTF-16 or UTF-32. After
// construction the object is only read, so lookups from several threads need
// no lock.
class CSettings {
public:
    // Stores the path and loads the file at once; an empty path, a file that
    // cannot be opened or one over kMaxIniFileBytes (FileCaps.h, with a
    // warning) leaves the table empty.
    explicit CSettings(const QString &path);
    ~CSettings();

    CSettings(const CSettings &) = delete;
    CSettings &operator=(const CSettings &) = delete;

    void loadFile();

    // The stored value, or an empty text when the key is absent. Never inserts.
    QString value(const QString &key) const;

    // Sets or replaces the value of "section/key" in memory only; the file is
    // never written. Not to be called while other threads look up.
    void setValue(const QString &key, QString &value);
    // Writes nothing: the reader never changes its file.
    void saveFile();

private:
    QString m_path;
    QMap<QString, QString> m_table;
};

// The translation of a text key from a language file's table: the value of
// "String/<key>", or the key itself when the table is null or has no text
// for it. The lookup every translated text of the program and its libraries
// goes through.
QString LanguageText(const CSettings *table, const QString &key);

namespace IniParser {
// Parses the bytes of an INI file into table, as CSettings reads it.
void ParseIni(const QByteArray &bytes, QMap<QString, QString> &table);
} // namespace IniParser
