/*
 * Checks CInitLanguage, a singleton that picks a language file and answers text lookups, against
 * small folder trees written for each test. A test writes files under Language/ and names a
 * language in User/Config.ini. It then calls Init(), which takes the program folder, and
 * SetCurInterfaceSolution(), which applies the configured language. After that it reads texts,
 * paths, locale and indexes back. As the instance outlives a test, the fixture drops it before and
 * after each one, and tables of cases drop it between rows. The last test has no fixture and
 * compares the real language files of the build folder with each other.
 */
#include "AppPaths.h"
#include "InitLanguage.h"
#include "TempAppTree.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A run-time tree in a temporary folder: bin/, Language/, User/.
class LanguageTree : public ::testing::Test
{
protected:
    // The reset here comes before the test's first Lang() call, so an instance left by other tests
    // in the same process cannot bring its texts along.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        CInitLanguage::UnInstace();
    }
    void TearDown() override
    {
        CInitLanguage::UnInstace();
    }

    // Init() gets the bin folder, while Language/ and User/ lie beside it, so the class has to
    // step up one level from the path it is given.
    QString AppDir() const { return m_tmp.path() + QStringLiteral("/bin"); }

    // The ASSERTs end this helper and not the calling test: a failed write is reported, but the
    // test runs on with the file missing or short. Truncate lets a test rewrite the same file, as
    // SelectLanguage() does.
    void Write(const QString &relative, const QByteArray &content)
    {
        QFile file(m_tmp.path() + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    // The language is known by the Language entry under [Info] and not by the file name, so a test
    // may give the two different names. The strings go last, so they may hold further lines of any
    // form.
    void WriteLanguage(const QString &file, const QByteArray &name, const QByteArray &strings)
    {
        Write(QStringLiteral("Language/") + file, "[Info]\nLanguage=" + name + "\nAuthor=Tester\n[String]\n" + strings);
    }

    // Changes the file alone. A running instance takes up the new name at its next
    // SetCurInterfaceSolution().
    void SelectLanguage(const QByteArray &name)
    {
        Write(QStringLiteral("User/Config.ini"), "[Basic]\nTitle=Viewer\nLanguage=" + name + "\n");
    }

    // Asks for the instance at every use, so no pointer is kept across UnInstace() in the tests
    // that reset in the middle.
    static CInitLanguage *Lang() { return CInitLanguage::Instance(); }
    static QString Tr(const char *key) { return Lang()->ConvertString(QString::fromUtf8(key)); }

    TempAppTree m_tmp{"Language", "User"};
};

} // namespace

TEST_F(LanguageTree, LooksUpTextsOfTheSelectedFile)
{
    // Each line tries one parsing rule: a blank inside a key, blanks around "=", a second "=", an
    // empty text, punctuation in a key, and brackets in a key. The key with brackets also hides
    // the line that follows it.
    WriteLanguage(QStringLiteral("English.ini"), "English",
                  "Tip.Login System=Login\n"
                  "Tip.Spaced = Spaced\n"
                  "Tip.Two=first=second\n"
                  "Tip.Empty=\n"
                  "Tip.Can't find the user!=No such user\n"
                  "Tip.Bracket [x]=y\n"
                  "Tip.After=hidden by the line above\n");
    SelectLanguage("English");

    // The folders come from the path resolver when none is given.
    EXPECT_TRUE(Lang()->Init(QString()));
    EXPECT_TRUE(Lang()->SetCurInterfaceSolution(QString()));

    // A key that is not found comes back unchanged, so equal key and text in a row mean a miss.
    // "Tip.Spaced" misses because of the blank before "=", "Tip.Two" stops at the second "=" and
    // gives "first", and an empty text counts as a miss too.
    const struct { const char *key; const char *text; } cases[] = {
        {"Tip.Login System", "Login"},
        {"Tip.Can't find the user!", "No such user"},
        {"Tip.Spaced", "Tip.Spaced"},
        {"Tip.Two", "first"},
        {"Tip.Empty", "Tip.Empty"},
        {"Tip.Missing", "Tip.Missing"},
        {"Tip.Bracket [x]", "Tip.Bracket [x]"},
        {"Tip.After", "Tip.After"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tr(c.key), QString::fromUtf8(c.text)) << c.key;

    const QString path = m_tmp.path() + QStringLiteral("/Language/English.ini");
    // Both getters give the full path of the language file, not the name of the language.
    EXPECT_EQ(Lang()->GetCurrentLanguageFilePath(), path);
    EXPECT_EQ(Lang()->GetCurrenLanguage(), path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(LanguageTree, WithoutAMatchingFileEveryKeyShowsItself)
{
    WriteLanguage(QStringLiteral("English.ini"), "English", "OK=Okay\n");
    // The rows differ in Config.ini alone; English.ini is present for all of them. The match is
    // exact, so "english" does not select the file named "English".
    const struct {
        const char *what;
        const char *config; // null: no Config.ini
        QLocale::Language language;
        QLocale::Territory territory;
    } cases[] = {
        {"no Config.ini", nullptr, QLocale::English, QLocale::UnitedStates},
        {"no Basic/Language", "[Basic]\nTitle=Viewer\n", QLocale::English, QLocale::UnitedStates},
        {"name differs in case", "[Basic]\nLanguage=english\n", QLocale::English, QLocale::UnitedStates},
        {"name no file carries", "[Basic]\nLanguage=Polan\n", QLocale::Polish, QLocale::Poland},
    };
    for (const auto &c : cases) {
        CInitLanguage::UnInstace();
        // The file of the row before must go, or the row without a Config.ini would read it. On
        // the first row there is nothing to remove, which does no harm.
        QFile::remove(m_tmp.path() + QStringLiteral("/User/Config.ini"));
        if (c.config)
            Write(QStringLiteral("User/Config.ini"), c.config);
        Lang()->Init(AppDir());
        EXPECT_FALSE(Lang()->SetCurInterfaceSolution(QString())) << c.what;
        EXPECT_EQ(Tr("OK"), QStringLiteral("OK")) << c.what;
        EXPECT_EQ(Lang()->GetCurrentLanguageFilePath(), QString()) << c.what;
        EXPECT_EQ(Lang()->GetCurrenLanguage(), QString()) << c.what;
        // Starts from a locale that no row expects, so a call that leaves its argument untouched
        // fails the checks below.
        QLocale locale(QLocale::German, QLocale::Germany);
        // The locale follows the configured name and not a loaded file: "Polan" has no file here
        // and still gives Polish and Poland. The other rows give English and United States.
        Lang()->GetCurrentLocal(locale);
        EXPECT_EQ(locale.language(), c.language) << c.what;
        EXPECT_EQ(locale.territory(), c.territory) << c.what;
    }
}

TEST_F(LanguageTree, WithoutALanguageFolderNothingIsListed)
{
    // SetUp() made the folder, so it is removed again here. Init() still succeeds without it; the
    // missing language shows only in the result of SetCurInterfaceSolution().
    ASSERT_TRUE(QDir(m_tmp.path() + QStringLiteral("/Language")).removeRecursively());
    SelectLanguage("English");
    EXPECT_TRUE(Lang()->Init(AppDir()));
    EXPECT_FALSE(Lang()->SetCurInterfaceSolution(QString()));
    EXPECT_EQ(Tr("OK"), QStringLiteral("OK"));
}

TEST_F(LanguageTree, ListsOnlyNamedPlainIniFiles)
{
    // b.ini is written before a.ini, so a listing in order of creation would pick the wrong one of
    // the two "Dup" files.
    WriteLanguage(QStringLiteral("b.ini"), "Dup", "OK=from b\n");
    WriteLanguage(QStringLiteral("a.ini"), "Dup", "OK=from a\n");
    // The name ends in "ini" without a dot and is listed all the same, whereas c.txt is not.
    WriteLanguage(QStringLiteral("plainini"), "Plain", "OK=plain\n");
    WriteLanguage(QStringLiteral("c.txt"), "Text", "OK=text\n");
    WriteLanguage(QStringLiteral("empty.ini"), "", "OK=empty\n");
    Write(QStringLiteral("Language/noinfo.ini"), "[String]\nOK=no info\n");
    ASSERT_TRUE(QDir(m_tmp.path()).mkpath(QStringLiteral("Language/folder.ini")));
    // The link leads to a file that is listed itself. If links counted, "link.ini" would sort
    // before "plainini" and the path check for "Plain" would see the link's name.
    ASSERT_TRUE(QFile::link(m_tmp.path() + QStringLiteral("/Language/plainini"),
                            m_tmp.path() + QStringLiteral("/Language/link.ini")));

    // Of two files for one language the first by name wins, at every start; a
    // symbolic link (link.ini, before plainini) is not listed.
    const struct { const char *language; const char *file; const char *ok; } cases[] = {
        {"Dup", "a.ini", "from a"},
        {"Plain", "plainini", "plain"},
        {"Text", nullptr, "OK"},
        {"", nullptr, "OK"},
    };
    for (const auto &c : cases) {
        CInitLanguage::UnInstace();
        SelectLanguage(c.language);
        Lang()->Init(AppDir());
        EXPECT_EQ(Lang()->SetCurInterfaceSolution(QString()), c.file != nullptr) << c.language;
        EXPECT_EQ(Tr("OK"), QString::fromUtf8(c.ok)) << c.language;
        if (c.file) {
            EXPECT_EQ(Lang()->GetCurrentLanguageFilePath(), m_tmp.path() + QStringLiteral("/Language/") + c.file);
        }
    }
}

TEST_F(LanguageTree, SwitchingLanguageReplacesTheTexts)
{
    WriteLanguage(QStringLiteral("Chinese.ini"), "Chinese", "OK=\xE7\xA1\xAE\xE5\xAE\x9A\nCancel=\xE5\x8F\x96\xE6\xB6\x88\n");
    WriteLanguage(QStringLiteral("English.ini"), "English", "OK=Okay\n");
    // Init() runs once, before any language is chosen. Both later switches work without another
    // Init(), so the configuration must be read again by each SetCurInterfaceSolution().
    Lang()->Init(AppDir());

    SelectLanguage("Chinese");
    ASSERT_TRUE(Lang()->SetCurInterfaceSolution(QString()));
    EXPECT_EQ(Tr("OK"), QString::fromUtf8("\xE7\xA1\xAE\xE5\xAE\x9A"));
    QLocale locale;
    Lang()->GetCurrentLocal(locale);
    EXPECT_EQ(locale.territory(), QLocale::China);

    SelectLanguage("English");
    ASSERT_TRUE(Lang()->SetCurInterfaceSolution(QString()));
    EXPECT_EQ(Tr("OK"), QStringLiteral("Okay"));
    // The English file has no Cancel. Getting the key back shows that the Chinese table was
    // replaced and not merged with the new one.
    EXPECT_EQ(Tr("Cancel"), QStringLiteral("Cancel"));
    EXPECT_TRUE(Lang()->GetCurrentLanguageFilePath().endsWith(QLatin1String("/English.ini")));

    // A name no file carries keeps the language selected before.
    SelectLanguage("Klingon");
    // The result tells whether a language is in force, not whether the name was matched: a fresh
    // instance returns false for an unknown name, this one true because English stays loaded.
    EXPECT_TRUE(Lang()->SetCurInterfaceSolution(QString()));
    EXPECT_EQ(Tr("OK"), QStringLiteral("Okay"));
}

TEST_F(LanguageTree, SkinSolutionsAreTheSkinFoldersSubfolders)
{
    // Plain sub-folders of <app dir>/skin, by name; files and links are not
    // solutions. None is ever made current.
    const QDir root(m_tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin/skin/Dark")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin/skin/Blue")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin/theme/Night")));
    Write(QStringLiteral("bin/skin/readme.txt"), "not a solution");
    ASSERT_TRUE(QFile::link(m_tmp.path() + QStringLiteral("/bin/skin/Blue"),
                            m_tmp.path() + QStringLiteral("/bin/skin/Alias")));

    EXPECT_TRUE(Lang()->Init(AppDir()));
    const QList<_INTERFACE_TYPE> solutions = Lang()->GetSolutionList();
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(solutions.size(), 2);
    EXPECT_EQ(solutions[0].name, QStringLiteral("Blue"));
    EXPECT_EQ(solutions[0].path, QStringLiteral("skin/Blue"));
    EXPECT_EQ(solutions[1].name, QStringLiteral("Dark"));
    EXPECT_EQ(solutions[1].path, QStringLiteral("skin/Dark"));
    EXPECT_EQ(Lang()->GetSolutionName(), QString());
    EXPECT_EQ(Lang()->GetInterfacePath(), QString());

    // Another skin folder name lists its own sub-folders after those.
    Lang()->SetInterfaceName(QStringLiteral("theme"));
    // A second call appends and does not start afresh: Blue and Dark stay at 0 and 1, and Night
    // follows at 2.
    Lang()->InitInterfaceList();
    const QList<_INTERFACE_TYPE> more = Lang()->GetSolutionList();
    ASSERT_EQ(more.size(), 3);
    EXPECT_EQ(more[2].name, QStringLiteral("Night"));
    EXPECT_EQ(more[2].path, QStringLiteral("theme/Night"));

    // A missing skin folder gives an empty list.
    CInitLanguage::UnInstace();
    ASSERT_TRUE(QDir(m_tmp.path() + QStringLiteral("/bin/skin")).removeRecursively());
    EXPECT_TRUE(Lang()->Init(AppDir()));
    EXPECT_TRUE(Lang()->GetSolutionList().isEmpty());
}

TEST_F(LanguageTree, LanguageNamesByIndexAndTheCurrentIndex)
{
    // The index follows the order of the file names, so a.ini gives English index 0 and b.ini
    // gives Polan index 1.
    WriteLanguage(QStringLiteral("a.ini"), "English", "OK=Okay\n");
    WriteLanguage(QStringLiteral("b.ini"), "Polan", "OK=Dobrze\n");
    const struct {
        const char *selected;
        // 0 stands both for the first language and for no match, as the rows for "Klingon" and the
        // empty name show.
        int type;
    } cases[] = {{"Polan", 1}, {"English", 0}, {"Klingon", 0}, {"", 0}};
    for (const auto &c : cases) {
        CInitLanguage::UnInstace();
        SelectLanguage(c.selected);
        Lang()->Init(AppDir());
        Lang()->SetCurInterfaceSolution(QString());
        EXPECT_EQ(Lang()->GetLanguageType(), c.type) << c.selected;
    }
    EXPECT_EQ(Lang()->GetCurrentDir(), AppDir());
    const struct {
        int index;
        const char *name;
    } names[] = {{0, "English"}, {1, "Polan"}, {2, ""}, {-1, ""}};
    for (const auto &n : names) {
        // An index outside the list, here 2 or -1, must clear the string; the old content makes an
        // untouched argument visible.
        QString name = QStringLiteral("stale");
        Lang()->GetLanguageName(name, n.index);
        EXPECT_EQ(name, QString::fromUtf8(n.name)) << n.index;
    }
}

TEST_F(LanguageTree, LookupsFromTwoThreadsAtOnce)
{
    QByteArray strings;
    for (int i = 0; i < 200; ++i)
        strings += "Key." + QByteArray::number(i) + "=Text " + QByteArray::number(i) + "\n";
    WriteLanguage(QStringLiteral("English.ini"), "English", strings);
    SelectLanguage("English");
    Lang()->Init(AppDir());
    ASSERT_TRUE(Lang()->SetCurInterfaceSolution(QString()));

    // Misses must not insert into the table while another thread reads it.
    auto lookups = [](int offset, int *wrong) {
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 400; ++i) {
                // Both threads sweep all 400 keys, from different starting points: with offset
                // 123, i = 0 gives key 123 and i = 277 wraps to key 0. Keys 0 to 199 exist and 200
                // to 399 miss, so hits and misses overlap in time.
                const int n = (i + offset) % 400;
                const QString key = QStringLiteral("Key.%1").arg(n);
                const QString expected = n < 200 ? QStringLiteral("Text %1").arg(n) : key;
                if (CInitLanguage::Instance()->ConvertString(key) != expected)
                    ++*wrong;
            }
        }
    };
    int wrongA = 0;
    int wrongB = 0;
    std::thread a(lookups, 0, &wrongA);
    std::thread b(lookups, 123, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

// The language files shipped with the program: every text must be reachable
// through the lookup (no blank around "=", no "=" or brackets in a text), and
// every language must carry the same keys.
TEST(ShippedLanguageFiles, EveryTextIsFoundInEveryLanguage)
{
    const QDir dir(QStringLiteral(WD_BUILD_DIR "/Language"));
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(files.contains(QStringLiteral("English.ini")));

    QMap<QString, QStringList> keysByFile;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The same file is read a second time through CSettings, so the plain split into lines
        // below can be held against what the lookup gives.
        const CSettings table(dir.filePath(name));
        EXPECT_FALSE(table.value(QStringLiteral("Info/Language")).isEmpty());

        QStringList keys;
        bool inStrings = false;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('['))) {
                // The comparison is exact. With a carriage return at the line's end the section
                // would not be recognised, no key would be gathered, and the check of the used
                // keys would fail.
                inStrings = line == QLatin1String("[String]");
                continue;
            }
            if (!inStrings || line.isEmpty())
                continue;
            const QString key = line.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first "=", further ones included. For "a=b=c" this is
            // "b=c", while the lookup stops at "b", so such a text fails the comparison.
            const QString text = line.section(QLatin1Char('='), 1);
            EXPECT_EQ(table.value(QStringLiteral("String/") + key), text) << line.toStdString();
            EXPECT_FALSE(text.isEmpty()) << line.toStdString();
            EXPECT_FALSE(key.endsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char(' '))) << line.toStdString();
            keys << key;
        }
        // Sorting makes the lists comparable between files whatever the order of their lines.
        // removeDuplicates() returns how many entries it dropped, so 0 means that no key stands
        // twice.
        keys.sort();
        EXPECT_EQ(keys.removeDuplicates(), 0);
        for (const char *used : {"OK", "Cancel", "System.Prompt", "Tip.Waite for backup process to quit!"})
            EXPECT_TRUE(keys.contains(QLatin1String(used))) << used;
        keysByFile.insert(name, keys);
    }
    // value() gives an empty list for a name that is not there, but English.ini was asserted above
    // and is in the map.
    for (auto it = keysByFile.cbegin(); it != keysByFile.cend(); ++it)
        EXPECT_EQ(it.value(), keysByFile.value(QStringLiteral("English.ini"))) << it.key().toStdString();
}
