// The language file generator: which keys it finds, the texts it derives, the
// grammar it holds every line to, and the tool's run on a small source tree.

#include "LangKitRun.h"
#include "LangScan.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using langkit_test::WriteFile;

// Keeps the order and the repeats of what ExtractKeys returns, so the lists below check both:
// Tip.Dup looked up twice has to come out twice.
QStringList Keys(const char *source)
{
    QStringList keys;
    for (const langkit::FoundKey &found : langkit::ExtractKeys(QByteArray(source)))
        keys << found.key;
    return keys;
}

} // namespace

// A literal counts when it is the whole argument of a lookup. ConfTr("Config.tip.%1 left").arg(n)
// yields its key because arg works on the looked-up text, while in
// ConfTr(QStringLiteral("Config.week.%1").arg(d)) it changes the key before the lookup, so nothing
// is found.
TEST(LangKit, FindsWholeLiteralArgumentsAndMarkedTableKeys)
{
    const struct {
        // Mostly raw strings, so that escapes reach the extractor as a source file spells them: it
        // has to turn \x41\101 into AA itself.
        const char *source;
        // In the order of finding, which need not be that of the source. In kLevels the marked
        // Config.High comes before Config.Low, which counts only because ConfTrList names its
        // table; kOther is never handed over and yields nothing.
        QStringList keys;
    } cases[] = {
        {R"(lang->ConvertString(QStringLiteral("Tip.A"));)", {"Tip.A"}},
        {R"(CInitLanguage::Instance()->ConvertString("OK");)", {"OK"}},
        {R"(CMultiLanguage::ConvertString(QString("Wnd.Open"));)", {"Wnd.Open"}},
        {R"(x.ConvertString(QString::fromUtf8("Tip.B")); y.ConvertString(tr("Tip.C"));)", {"Tip.B", "Tip.C"}},
        {R"(ConvertString(QLatin1String("Tip.D" " joined")))", {"Tip.D joined"}},
        {R"(ConvertString ( QStringLiteral ( "Tip.Spaced" ) ))", {"Tip.Spaced"}},
        {R"(ConvertString(u8"Tip.\"quoted\" \\ back\x41\101"))", {"Tip.\"quoted\" \\ backAA"}},
        {R"(ConvertString(QStringLiteral("Tip.Can't find the user!")))", {"Tip.Can't find the user!"}},
        {"ConvertString(R\"x(Tip.Raw \"text\")x\")", {"Tip.Raw \"text\""}},
        // The program's short lookup, also around a marked key.
        {R"(a = Tr("Oper.Device"); b = Tr(QT_TR_NOOP("Tip.Marked"));)", {"Oper.Device", "Tip.Marked"}},
        {R"(static const Row rows[] = {{1, QT_TR_NOOP("Tip.Table")}, {2, QT_TRANSLATE_NOOP("ctx", "Tip.Ctx")}};)",
         {"Tip.Table", "Tip.Ctx"}},
        // Each library's short call and the helpers that take a key.
        {R"(ConfTr("Config.Save"); wdconf::ConfTr(QStringLiteral("Config.Q")); PaneTr("Wnd.Open");)",
         {"Config.Save", "Config.Q", "Wnd.Open"}},
        {R"(ConfNotice("Tip.N"); ConfNotice("Tip.N2", "Tip.Title"); ConfAsk("Tip.Ask");)",
         {"Tip.N", "Tip.N2", "Tip.Title", "Tip.Ask"}},
        // ConfMessage shows a text under a title key (found first, with its call).
        {R"(ConfMessage(ConfTr("Tip.M"), false, "Tip.MTitle"); ConfMessage(QStringLiteral("not a key"));)",
         {"Tip.MTitle", "Tip.M"}},
        {R"(ConfTr("Config.tip.%1 left").arg(n); ConfTr(QStringLiteral("Config.week.%1").arg(d));)",
         {"Config.tip.%1 left"}},
        // Every branch of a conditional that is a literal; never its condition.
        {R"(PaneTr(on ? "Wnd.Pause" : "Wnd.Play"); ConfTr(t == "LogIn" ? "Log.In" : "Log.Out");)",
         {"Wnd.Pause", "Wnd.Play", "Log.In", "Log.Out"}},
        {R"(ConfTr(a ? "A.1" : b ? QStringLiteral("A.2") : (c ? "A.3" : "A.4"));)",
         {"A.1", "A.2", "A.3", "A.4"}},
        {R"(Tr(x ? key : "Tip.Else"); ConfTr(y ? Keys::kOn : "Tip.Off"); ConfTr(z ? f(1, "no") : "Tip.Z");)",
         {"Tip.Else", "Tip.Off", "Tip.Z"}},
        // A table handed to ConfTrList by its name: its literal elements.
        {"const char *const kLevels[2] = {\"Config.Low\", QT_TR_NOOP(\"Config.High\")};\n"
         "const char *const kOther[] = {\"Config.Other\"};\nf(ConfTrList(kLevels, 2));",
         {"Config.High", "Config.Low"}},
        // Built at run time or passed in a variable: listed by hand instead.
        {R"(ConvertString(QStringLiteral("Config.week.%1").arg(day)); ConvertString(key);)", {}},
        {R"(ConvertString(prefix + QStringLiteral("Tip.E"));)", {}},
        {R"(ConvertString(Translate("Tip.F"));)", {}},
        // Comments, character literals and numbers do not confuse it.
        {"// ConvertString(\"Tip.Line\")\n/* ConvertString(\"Tip.Block\") */ ConvertString(\"Tip.G\");", {"Tip.G"}},
        {R"(char q = '"'; int n = 1'000; ConvertString("Tip.H");)", {"Tip.H"}},
        {R"x(const char *s = "ConvertString(\"Tip.InString\")"; ConvertString("Tip.I");)x", {"Tip.I"}},
        {R"(ConvertString("Tip.Dup"); ConvertString("Tip.Dup");)", {"Tip.Dup", "Tip.Dup"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Keys(c.source), c.keys) << c.source;

    // Lines count from 1, including those inside a comment: the empty line is 1, the comment
    // covers 2 and 3, and the first call is on 4. The second call opens on 5 with its literal on
    // 6, and the line of the call is the one expected.
    const std::vector<langkit::FoundKey> found =
        langkit::ExtractKeys("\n/* a\n b */\nConvertString(\"Tip.Line4\");\nConvertString(\n\"Tip.Line6\");");
    // Asserted rather than expected, since indexing a shorter vector below would be undefined.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 4);
    EXPECT_EQ(found[1].line, 5);
    // A table's key is found where the table names it.
    const std::vector<langkit::FoundKey> table =
        langkit::ExtractKeys("const char *const k[] = {\n\"A.1\"};\nConfTrList(k, 1);");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].line, 2);
}

// The group is what stands before the first dot, so Config.Net.MacAddr keeps Net.MacAddr. The key
// stays whole when that part holds a blank or is a number, as in 1.5X, or when nothing follows the
// dot. The first letter left over becomes a capital: List.new Item gives New Item.
TEST(LangKit, DerivedTextDropsTheGroup)
{
    const struct {
        const char *key;
        const char *text;
    } cases[] = {
        {"Tip.The device is removed!", "The device is removed!"},
        {"List.new Item", "New Item"},
        {"Monitor.IP:", "IP:"},
        {"OK", "OK"},
        {"ZEB3 Version Information", "ZEB3 Version Information"},
        {"Two words.rest", "Two words.rest"},
        {"Tip.", "Tip."},
        {"1.5X", "1.5X"},
        {"Config.Net.MacAddr", "Net.MacAddr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(langkit::DerivedText(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.key;
}

// Key and text are judged together as the line key=text. One bracket alone is allowed on either
// side, but "Tip.A[" with "]" fails because the joined line holds an opening and a closing one, as
// a section header does. A second equals sign, an empty side or a line break fails too.
TEST(LangKit, GrammarOfALine)
{
    const struct {
        const char *key;
        const char *text;
        bool ok;
    } cases[] = {
        {"Tip.Login System", "Login", true},
        {"Tip.A[b", "text", true},
        {"Tip.A", "text]", true},
        {"Tip.A[1]", "text", false},
        {"Tip.A[", "]", false},
        {"Tip.A", "a=b", false},
        {"Tip.A=B", "text", false},
        {"Tip.A", "", false},
        {"", "text", false},
        {"Tip.A", "two\nlines", false},
    };
    // GrammarError returns the reason as text, so an empty result means that the pair is accepted.
    for (const auto &c : cases)
        EXPECT_EQ(langkit::GrammarError(QString::fromUtf8(c.key), QString::fromUtf8(c.text)).isEmpty(), c.ok)
            << c.key << " = " << c.text;
}

TEST(LangKit, HandKeptTableReportsEveryLineThatBreaksTheGrammar)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Table.ini"));
    ASSERT_TRUE(WriteFile(path, "[Info]\nLanguage=Test\n\n[String]\n"
                                "Tip.Good=Good\n"          // 5
                                "Tip.Blank = Text\n"       // 6
                                "Tip.Two=a=b\n"            // 7
                                "Tip.Empty=\n"             // 8
                                "no equals sign\n"         // 9
                                "; a comment\n"            // 10
                                "Tip.Good=Again\n"         // 11
                                "Tip.[Bracketed]=Text\n"   // 12
                                "Tip.After=Lost\n"         // 13
                                "[String]\r\n"             // 14
                                "Tip.Windows=Line\r\n"));  // 15
    const langkit::Table table = langkit::ReadTable(path);
    EXPECT_EQ(table.language, QStringLiteral("Test"));
    QStringList lines;
    // An error starts with the path, a colon and the line, so field 1 is the line. This relies on
    // a path without a colon.
    for (const QString &error : table.errors)
        lines << error.section(QLatin1Char(':'), 1, 1);
    EXPECT_EQ(lines, (QStringList{"6", "7", "8", "9", "11", "12", "13"})) << table.errors.join('\n').toStdString();
    // QMap returns its keys sorted. Tip.Windows being among them shows that CRLF line ends are
    // accepted, both on the header and on the entry.
    EXPECT_EQ(table.texts.keys(), (QStringList{"Tip.Good", "Tip.Windows"}));
    EXPECT_EQ(table.texts.value(QStringLiteral("Tip.Good")), QStringLiteral("Good"));
}

TEST(LangKit, WrittenFileReadsBackThroughTheProgramsReader)
{
    // Legal but awkward entries: a key with an apostrophe and blanks, a text outside ASCII, and an
    // opening bracket that is never closed.
    const QMap<QString, QString> texts{{QStringLiteral("OK"), QStringLiteral("OK")},
                                       {QStringLiteral("Tip.Can't find the user!"), QStringLiteral("无此用户")},
                                       {QStringLiteral("Tip.A[b"), QStringLiteral("c")}};
    const QByteArray file = langkit::LanguageFile(QStringLiteral("Chinese"), QStringLiteral("WatchDesk"), texts);
    EXPECT_TRUE(langkit::CheckReadBack(file, QStringLiteral("Chinese"), texts).isEmpty());
    // The same bytes held against another language name have to be reported, which shows that the
    // check covers the [Info] section and not just the texts.
    EXPECT_FALSE(langkit::CheckReadBack(file, QStringLiteral("English"), texts).isEmpty());
    // A line that the reader takes as a section header loses its text and
    // every later one.
    const QMap<QString, QString> broken{{QStringLiteral("Tip.A[b"), QStringLiteral("c]d")},
                                        {QStringLiteral("Tip.B"), QStringLiteral("B")}};
    // LanguageFile writes such a line without refusing it, so the fault shows up only on reading
    // back. Tip.A[b sorts before Tip.B, so the false header comes first and takes Tip.B with it.
    const QByteArray bad = langkit::LanguageFile(QStringLiteral("Chinese"), QStringLiteral("WatchDesk"), broken);
    EXPECT_EQ(langkit::CheckReadBack(bad, QStringLiteral("Chinese"), broken).size(), 3);
}

// The tool on a small tree: every key found, the English default or override,
// the Chinese text or English, the test language; a key that cannot be
// written stops it with the place it was found.
TEST(LangKit, ToolWritesEveryLanguageAndStopsOnABadKey)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(WriteFile(root + "/src/a/Page.cpp",
                          "void f() { l->ConvertString(QStringLiteral(\"Tip.Found\"));\n"
                          " l->ConvertString(\"Monitor.IP:\"); }\n"));
    // A header directly in src, next to a source file one folder deeper, so the tool has to search
    // subfolders and take both kinds of file.
    ASSERT_TRUE(WriteFile(root + "/src/b.h", "const char *k = QT_TR_NOOP(\"Tip.Marked\");\n"));
    // No source looks up Tip.Worded. It is here to show that a key known only from the table still
    // reaches every language file.
    ASSERT_TRUE(WriteFile(root + "/tables/English.ini", "[Info]\nLanguage=English\nAuthor=A\n\n[String]\n"
                                                         "Tip.Found=Found it.\nTip.Worded=Worded.\n"));
    ASSERT_TRUE(WriteFile(root + "/tables/Chinese.ini", "[Info]\nLanguage=Chinese\nAuthor=A\n\n[String]\n"
                                                         "Tip.Found=找到\n"));
    // The comment and the empty line must not turn into keys.
    ASSERT_TRUE(WriteFile(root + "/tables/Runtime.txt", "# built at run time\nConfig.week.1\n\n"));

    // The folder root/missing does not exist, and the run has to succeed all the same.
    auto run = [&](QString *errors) {
        return langkit_test::RunLangKit(root, {root + "/src", root + "/missing"}, errors);
    };
    QString errors;
    // The checks below read the files this run writes, so there is no point in going on after a
    // failure.
    ASSERT_EQ(run(&errors), 0) << errors.toStdString();

    auto table = [&](const char *file) { return langkit::ReadTable(root + "/out/" + file); };
    const langkit::Table english = table("English.ini");
    const langkit::Table chinese = table("Chinese.ini");
    const langkit::Table test = table("test/Test.ini");
    for (const langkit::Table *t : {&english, &chinese, &test})
        EXPECT_TRUE(t->errors.isEmpty()) << t->errors.join('\n').toStdString();
    // The texts come from two places: Tip.Found and Tip.Worded have theirs from English.ini, and
    // the other three are derived from their keys, such as Week.1 from Config.week.1.
    const QMap<QString, QString> expectEnglish{{"Config.week.1", "Week.1"},
                                              {"Monitor.IP:", "IP:"},
                                              {"Tip.Found", "Found it."},
                                              {"Tip.Marked", "Marked"},
                                              {"Tip.Worded", "Worded."}};
    EXPECT_EQ(english.texts, expectEnglish);
    EXPECT_EQ(english.language, QStringLiteral("English"));
    // Starts from the English texts because a key without a Chinese one falls back to them; only
    // Tip.Found is translated.
    QMap<QString, QString> expectChinese = expectEnglish;
    expectChinese["Tip.Found"] = QStringLiteral("找到");
    EXPECT_EQ(chinese.texts, expectChinese);
    EXPECT_EQ(chinese.language, QStringLiteral("Chinese"));
    EXPECT_EQ(test.language, QStringLiteral("Test"));
    EXPECT_EQ(test.texts.keys(), expectEnglish.keys());
    // In the test language no text may equal its key, or a key shown raw could not be told from
    // one that was looked up.
    for (auto it = test.texts.cbegin(); it != test.texts.cend(); ++it)
        EXPECT_NE(it.value(), it.key());

    ASSERT_TRUE(WriteFile(root + "/src/c.cpp", "\n\nx->ConvertString(\"Tip.Bad[1]\");\n"));
    EXPECT_EQ(run(&errors), 1);
    EXPECT_TRUE(errors.contains("c.cpp:3")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Tip.Bad[1]")) << errors.toStdString();

    // The bad source goes first, so that the next failure can come only from the table.
    ASSERT_TRUE(QFile::remove(root + "/src/c.cpp"));
    ASSERT_TRUE(WriteFile(root + "/tables/Chinese.ini", "[Info]\nLanguage=Chinese\n\n[String]\nTip.Found = 找到\n"));
    // RunLangKit overwrites errors on each run, so the message checked next belongs to this run
    // alone.
    EXPECT_EQ(run(&errors), 1);
    EXPECT_TRUE(errors.contains("Chinese.ini:5")) << errors.toStdString();
}
