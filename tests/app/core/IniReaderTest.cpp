/*
 * Tests the reader of the language files: its line grammar, its answers when there is nothing to
 * read, and its changes in memory. Keys are looked up as "section/key", and whatever is not found
 * reads as an empty text. Each test writes its own file into a temporary directory.
 */
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    QFile file(path);
    // A short write counts as a failure too; callers check for the empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

TEST(Settings, GrammarOfTheLanguageFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir,
        "\xEF\xBB\xBF" "Top=before any header\n"
        "[Basic]\n"
        "Title=Viewer\r\n"
        "Spaced = Viewer\n"
        "a=b=c\n"
        "empty=\n"
        "=starts with equals\n"
        ";comment without equals\n"
        ";key=commented\n"
        "no equals here\n"
        "dup=first\n"
        "dup=second\n"
        "Chinese=\xE7\xA1\xAE\xE5\xAE\x9A\n"
        "Note [1]=x\n"
        "k=in bracket section\n"
        "]reversed[\n"
        "last=no newline");
    ASSERT_FALSE(path.isEmpty());
    // A byte order mark is dropped, and lines before the first header belong to the section with
    // the empty name, hence "/Top".
    const CSettings ini(path);

    // The value lies between the first and second "=", so "a=b=c" gives "b". Spaces on both sides
    // are kept, a carriage return is dropped and the last duplicate wins. A semicolon is no
    // comment sign: with an "=" such a line is an ordinary key.
    const struct { const char *key; const char *value; } cases[] = {
        {"/Top", "before any header"},
        {"Basic/Title", "Viewer"},
        {"Basic/Spaced", ""},
        {"Basic/Spaced ", " Viewer"},
        {"Basic/a", "b"},
        {"Basic/empty", ""},
        {"Basic/", "starts with equals"},
        {"Basic/;comment without equals", ""},
        {"Basic/;key", "commented"},
        {"Basic/dup", "second"},
        {"Basic/Chinese", "\xE7\xA1\xAE\xE5\xAE\x9A"},
        // A line with both brackets is a header even when it holds an "=".
        {"Basic/k", ""},
        {"Note 1=x/k", "in bracket section"},
        {"reversed/last", "no newline"},
        {"Basic/last", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value)) << c.key;
}

TEST(Settings, MissingFileOrEmptyPathGivesEmptyTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No path, a path without a file, and a directory, which cannot be read as a file.
    for (const QString &path : {QString(), dir.filePath(QStringLiteral("absent.ini")), dir.path()}) {
        const CSettings ini(path);
        EXPECT_EQ(ini.value(QStringLiteral("Basic/Title")), QString()) << path.toStdString();
        EXPECT_EQ(ini.value(QStringLiteral("/")), QString()) << path.toStdString();
    }
}

TEST(Settings, SetValueChangesMemoryOnlyAndSaveFileWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray original = "[Basic]\nTitle=Viewer\n";
    const QString path = WriteFile(dir, original);
    ASSERT_FALSE(path.isEmpty());
    CSettings ini(path);
    QString title = QStringLiteral("Monitor");
    QString added = QStringLiteral("one");
    ini.setValue(QStringLiteral("Basic/Title"), title);
    ini.setValue(QStringLiteral("New/Key"), added);
    EXPECT_EQ(ini.value(QStringLiteral("Basic/Title")), QStringLiteral("Monitor"));
    EXPECT_EQ(ini.value(QStringLiteral("New/Key")), QStringLiteral("one"));
    ini.saveFile();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must be unchanged byte for byte, and a new reader must see the old title.
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(CSettings(path).value(QStringLiteral("Basic/Title")), QStringLiteral("Viewer"));
}
