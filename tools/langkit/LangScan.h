#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// The pieces of the language file generator: finding the keys the sources
// look up, the default English text of a key, the language file grammar of
// the program's INI reader (CSettings), and the hand-kept tables.
namespace langkit {

// A key found in a source text, with the line it was found on (from 1).
struct FoundKey
{
    QString key;
    int line = 0;
};

// The keys a C++ source text looks up, in order of appearance:
// - the key argument of a lookup when it is one string literal (adjacent
//   literals joined), bare or wrapped in QStringLiteral, QString,
//   QLatin1String, QString::fromUtf8, tr and the like, or a conditional whose
//   branches are such literals: the argument of ConvertString, of the
//   program's Tr, of libConfigure's ConfTr and ConfAsk, both of ConfNotice,
//   the title of ConfMessage (its third), the argument of libViewPane's
//   PaneTr;
// - the literal elements of the table handed to ConfTrList by its name,
//   defined in the same text as name[] = {...};
// - the literal of QT_TR_NOOP("..."), and the second one of
//   QT_TRANSLATE_NOOP("context", "..."), which mark keys kept in tables.
// Comments are skipped. A key built at run time (a literal with .arg, a
// variable) is not found: such keys are listed by hand.
std::vector<FoundKey> ExtractKeys(const QByteArray &source);

// Every *.cpp and *.h file under the folders, sorted by path; a folder that
// does not exist is skipped.
QStringList SourceFiles(const QStringList &folders);

// The English text of a key no person has worded: the key without its group
// ("Tip.The device is removed!" gives "The device is removed!"), first letter
// in upper case. A key without a group, a group that is not one word, or
// nothing after the dot: the whole key.
QString DerivedText(const QString &key);

// Why the line key=text would not read back as that text through the
// program's INI reader; empty when it would.
QString GrammarError(const QString &key, const QString &text);

// A hand-kept table: a language file whose [String] lines are the texts a
// person wrote. errors names every line that breaks the grammar.
struct Table
{
    QString language; // [Info] Language
    QString author;   // [Info] Author
    QMap<QString, QString> texts;
    QStringList errors;
};
Table ReadTable(const QString &path);

// One key per line; blank lines and lines starting with "#" are skipped.
QStringList ReadKeyList(const QString &path, QStringList *errors);

// The text of a language file: [Info] then [String] with one line per key,
// ordered by key.
QByteArray LanguageFile(const QString &language, const QString &author, const QMap<QString, QString> &texts);

// What is wrong when the text of a language file, read as the program reads
// it, does not give exactly these texts (and that language name); empty when
// it does.
QStringList CheckReadBack(const QByteArray &file, const QString &language, const QMap<QString, QString> &texts);

} // namespace langkit
