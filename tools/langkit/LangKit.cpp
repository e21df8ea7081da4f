// langkit: writes the language files of the run-time tree from the keys the
// sources look up (README.md).

#include "LangScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// Values from the command line. Only outDir and base are required; an empty testOut or runtimeKeys
// turns that step off.
struct Options
{
    QString outDir;
    QString testOut;
    QString base;
    QStringList translations;
    QString runtimeKeys;
    QStringList sources;
};

void Usage()
{
    std::fprintf(stderr, "usage: langkit --out <Language folder> --base <English table> "
                         "[--translation <table>]... [--runtime-keys <list>] [--test-out <file>] "
                         "[--sources <folder>]...\n");
}

bool ParseArguments(const QStringList &args, Options *options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Options come in pairs of name and value, so a name at the end of the line fails even
        // when it is a known one. A repeated --translation or --sources adds to its list; for the
        // others the last value wins.
        if (i + 1 >= args.size())
            return false;
        const QString value = args[++i];
        if (arg == QLatin1String("--out"))
            options->outDir = value;
        else if (arg == QLatin1String("--test-out"))
            options->testOut = value;
        else if (arg == QLatin1String("--base"))
            options->base = value;
        else if (arg == QLatin1String("--translation"))
            options->translations << value;
        else if (arg == QLatin1String("--runtime-keys"))
            options->runtimeKeys = value;
        else if (arg == QLatin1String("--sources"))
            options->sources << value;
        else
            return false;
    }
    return !options->outDir.isEmpty() && !options->base.isEmpty();
}

// Writes the file unless it already holds exactly these bytes.
bool WriteIfChanged(const QString &path, const QByteArray &bytes)
{
    // An unchanged file is not touched and keeps its modification time, so build steps that go by
    // it see nothing new.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Gathers keys from the sources, the run-time list and the tables, gives each an English text, and
// builds one file per table plus the optional test file. Problems collect in errors while the run
// goes on, so one run can report many. The exit code is 2 for bad arguments, 1 after an error and
// 0 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!ParseArguments(app.arguments(), &options)) {
        Usage();
        return 2;
    }

    QStringList errors;
    // Every key with the place it was first found.
    QMap<QString, QString> keys;
    for (const QString &path : langkit::SourceFiles(options.sources)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            errors << QStringLiteral("%1: cannot be read").arg(path);
            continue;
        }
        for (const langkit::FoundKey &found : langkit::ExtractKeys(file.readAll())) {
            // SourceFiles is sorted, so the place kept for a key found twice is the same from run
            // to run.
            if (!keys.contains(found.key))
                keys.insert(found.key, QStringLiteral("%1:%2").arg(path).arg(found.line));
        }
    }
    if (!options.runtimeKeys.isEmpty()) {
        // Inserting replaces the place found in the sources, so an error about such a key points
        // at the list.
        for (const QString &key : langkit::ReadKeyList(options.runtimeKeys, &errors))
            keys.insert(key, options.runtimeKeys);
    }

    const langkit::Table base = langkit::ReadTable(options.base);
    errors << base.errors;
    std::vector<langkit::Table> translations;
    for (const QString &path : options.translations) {
        translations.push_back(langkit::ReadTable(path));
        errors << translations.back().errors;
    }
    // A worded text keeps its key even where no literal in the sources
    // names it (keys held in variables, texts of screens still to come).
    auto keepTableKeys = [&keys](const langkit::Table &table, const QString &path) {
        for (auto it = table.texts.cbegin(); it != table.texts.cend(); ++it)
            if (!keys.contains(it.key()))
                keys.insert(it.key(), path);
    };
    keepTableKeys(base, options.base);
    for (size_t i = 0; i < translations.size(); ++i)
        keepTableKeys(translations[i], options.translations[static_cast<int>(i)]);

    QMap<QString, QString> english;
    QMap<QString, QString> test;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // The wording of the base table wins. A key without one gets a text made from itself, as
        // "group.open file" gives "Open file".
        const QString text = base.texts.value(it.key(), langkit::DerivedText(it.key()));
        const QString why = langkit::GrammarError(it.key(), text);
        if (!why.isEmpty()) {
            errors << QStringLiteral("%1: the key \"%2\" cannot be written: %3").arg(it.value(), it.key(), why);
            continue;
        }
        english.insert(it.key(), text);
        // Texts that differ from their keys, so a test sees a text was translated.
        test.insert(it.key(), QStringLiteral("\u00AB%1\u00BB").arg(it.key()));
    }

    struct Output
    {
        QString path;
        QString language;
        QString author;
        QMap<QString, QString> texts;
    };
    std::vector<Output> outputs;
    outputs.push_back({options.outDir + QLatin1Char('/') + QFileInfo(options.base).fileName(), base.language,
                       base.author, english});
    for (size_t i = 0; i < translations.size(); ++i) {
        // Starting from the English texts gives every language file the same keys; one the table
        // does not translate shows its English text.
        QMap<QString, QString> texts = english;
        for (auto it = texts.begin(); it != texts.end(); ++it)
            it.value() = translations[i].texts.value(it.key(), it.value());
        outputs.push_back({options.outDir + QLatin1Char('/') +
                               QFileInfo(options.translations[static_cast<int>(i)]).fileName(),
                           translations[i].language, translations[i].author, texts});
    }
    if (!options.testOut.isEmpty())
        outputs.push_back({options.testOut, QStringLiteral("Test"), QStringLiteral("WatchDesk tests"), test});

    // Nothing is written after an earlier error, since a source or table that could not be read
    // would silently drop its keys from the files.
    if (errors.isEmpty()) {
        for (const Output &output : outputs) {
            const QByteArray bytes = langkit::LanguageFile(output.language, output.author, output.texts);
            // Each file is parsed back before it is written. One that fails is skipped, while the
            // other outputs are still tried.
            const QStringList problems = langkit::CheckReadBack(bytes, output.language, output.texts);
            for (const QString &problem : problems)
                errors << QStringLiteral("%1: %2").arg(output.path, problem);
            if (problems.isEmpty() && !WriteIfChanged(output.path, bytes))
                errors << QStringLiteral("%1: cannot be written").arg(output.path);
        }
    }
    for (const QString &error : errors)
        std::fprintf(stderr, "langkit: %s\n", qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}
