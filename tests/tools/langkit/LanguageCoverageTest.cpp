// The language files of the staged run-time tree: every key the sources look
// up (and every key listed as built at run time) has a text in every
// language, found through the program's own lookup, and every line of the
// files keeps to the grammar of its reader.

#include "AppPaths.h"
#include "InitLanguage.h"
#include "LangKitRun.h"
#include "LangScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

const char *const kLanguages[] = {"English", "Chinese"};

QStringList g_misses;

// Every key the program looks up, with where it was found.
QMap<QString, QString> LookedUpKeys()
{
    QMap<QString, QString> keys;
    const QStringList folders = QStringLiteral(WD_LANGUAGE_SOURCE_DIRS).split(QLatin1Char('|'));
    for (const QString &path : langkit::SourceFiles(folders)) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const langkit::FoundKey &found : langkit::ExtractKeys(file.readAll()))
            keys.insert(found.key, QStringLiteral("%1:%2").arg(path).arg(found.line));
    }
    QStringList errors;
    for (const QString &key :
         langkit::ReadKeyList(QStringLiteral(WD_SOURCE_DIR "/resources/Language/RuntimeKeys.txt"), &errors))
        keys.insert(key, QStringLiteral("RuntimeKeys.txt"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    return keys;
}


// Names of the program, a plug-in family and a device model, and the
// abbreviations of the trade: written alike in every language.
const QStringList &ProperNames()
{
    static const QStringList names = {QStringLiteral("WatchDesk"), QStringLiteral("KQ"), QStringLiteral("ZC"),
                                      QStringLiteral("UPnP"), QStringLiteral("PPPoE")};
    return names;
}

const QStringList &Abbreviations()
{
    static const QStringList abbreviations = {
        QStringLiteral("OK"),  QStringLiteral("IP"),  QStringLiteral("PTZ"), QStringLiteral("RTSP"),
        QStringLiteral("ID"),  QStringLiteral("MAC"), QStringLiteral("DVR"), QStringLiteral("NVR"),
        QStringLiteral("HVR"), QStringLiteral("IPC"), QStringLiteral("OSD"), QStringLiteral("SVAC"),
        QStringLiteral("DDNS"), QStringLiteral("FTP"), QStringLiteral("NTP"), QStringLiteral("HTTP"),
        QStringLiteral("TCP"), QStringLiteral("ARSP"), QStringLiteral("GMT"), QStringLiteral("SSL"),
        QStringLiteral("TD"), QStringLiteral("SCDMA"), QStringLiteral("WCDMA"), QStringLiteral("CDMA"),
        QStringLiteral("GPRS"), QStringLiteral("EVDO")};
    return abbreviations;
}

// Why an English text reads like a key rather than English, or empty: a word
// in CamelCase or joined by "_", a letter right after ",", ";", ":", "!" or
// "?", a capital inside a sentence (title case), a word in capitals that is no
// known abbreviation.
QString KeyLikeWording(const QString &text)
{
    const QStringList &properNames = ProperNames();
    const QStringList &abbreviations = Abbreviations();
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z_]*"));
    static const QRegularExpression joined(QStringLiteral("[A-Za-z][,;:!?][A-Za-z]"));
    if (const QRegularExpressionMatch m = joined.match(text); m.hasMatch())
        return QStringLiteral("no blank after the punctuation in \"%1\"").arg(m.captured());
    bool sentenceStart = true;
    qsizetype end = 0;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured();
        const QString between = text.mid(end, m.capturedStart() - end);
        end = m.capturedEnd();
        if (!sentenceStart)
            sentenceStart = QRegularExpression(QStringLiteral("[.!?:]\\s*$")).match(between).hasMatch();
        const bool first = sentenceStart;
        sentenceStart = false;
        if (properNames.contains(w))
            continue;
        if (w.contains(QLatin1Char('_')))
            return QStringLiteral("\"%1\" is joined by \"_\"").arg(w);
        if (w.size() > 1 && w == w.toUpper()) {
            if (!abbreviations.contains(w))
                return QStringLiteral("\"%1\" is in capitals").arg(w);
            continue;
        }
        if (QRegularExpression(QStringLiteral("[a-z][A-Z]")).match(w).hasMatch())
            return QStringLiteral("\"%1\" is in CamelCase").arg(w);
        if (!first && w[0].isUpper() && w != QLatin1String("I"))
            return QStringLiteral("\"%1\" is capitalised inside a sentence").arg(w);
    }
    return QString();
}

} // namespace

TEST(LanguageCoverage, EveryLookedUpKeyHasATextInEveryLanguage)
{
    const QMap<QString, QString> keys = LookedUpKeys();
    ASSERT_TRUE(keys.contains(QStringLiteral("OK"))) << "the sources were not scanned";

    for (const char *language : kLanguages) {
        SCOPED_TRACE(language);
        // The staged files, selected the way the program selects them.
        QTemporaryDir tree;
        ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("bin")) && QDir(tree.path()).mkpath("User") &&
                    QDir(tree.path()).mkpath("Language"));
        for (const char *name : kLanguages)
            ASSERT_TRUE(QFile::copy(QStringLiteral(WD_BUILD_DIR "/Language/%1.ini").arg(QLatin1String(name)),
                                    tree.filePath(QStringLiteral("Language/%1.ini").arg(QLatin1String(name)))));
        QSettings(tree.filePath("User/Config.ini"), QSettings::IniFormat).setValue("Basic/Language", language);
        CAppPaths::SetAppDir(tree.filePath(QStringLiteral("bin")));
        CInitLanguage::UnInstace();
        CInitLanguage *lookup = CInitLanguage::Instance();
        lookup->Init(QString());
        ASSERT_TRUE(lookup->SetCurInterfaceSolution(QString()));

        g_misses.clear();
        CInitLanguage::SetMissHook([](const QString &key) { g_misses << key; });
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            lookup->ConvertString(it.key());
        CInitLanguage::SetMissHook(nullptr);
        QStringList missing;
        for (const QString &key : g_misses)
            missing << QStringLiteral("%1 (%2)").arg(key, keys.value(key));
        EXPECT_TRUE(missing.isEmpty()) << "no text for: " << missing.join(QStringLiteral(", ")).toStdString();
        CInitLanguage::UnInstace();
        CAppPaths::SetAppDir(QString());
    }
}

TEST(LanguageCoverage, EveryLineOfTheStagedFilesKeepsToTheGrammar)
{
    std::vector<QStringList> keySets;
    for (const char *language : kLanguages) {
        const langkit::Table table =
            langkit::ReadTable(QStringLiteral(WD_BUILD_DIR "/Language/%1.ini").arg(QLatin1String(language)));
        EXPECT_TRUE(table.errors.isEmpty()) << table.errors.join('\n').toStdString();
        EXPECT_EQ(table.language, QLatin1String(language));
        keySets.push_back(table.texts.keys());
    }
    // The languages carry the same keys.
    for (const QString &key : keySets[0])
        EXPECT_TRUE(keySets[1].contains(key)) << kLanguages[1] << " lacks " << key.toStdString();
    for (const QString &key : keySets[1])
        EXPECT_TRUE(keySets[0].contains(key)) << kLanguages[0] << " lacks " << key.toStdString();
}

TEST(LanguageCoverage, HandKeptTablesKeepToTheGrammar)
{
    for (const char *file : {"English.ini", "Chinese.ini"}) {
        const langkit::Table table =
            langkit::ReadTable(QStringLiteral(WD_SOURCE_DIR "/resources/Language/") + QLatin1String(file));
        EXPECT_TRUE(table.errors.isEmpty()) << table.errors.join('\n').toStdString();
    }
}

TEST(LanguageCoverage, KeyLikeWordingIsFlagged)
{
    const struct {
        const char *text;
        bool keyLike;
    } cases[] = {
        {"Snapshot failed: the disk is full.", false},
        {"The alarm linkage settings have changed. Restart the backup program?", false},
        {"PTZ control", false},
        {"IP address:", false},
        {"WatchDesk version information", false},
        {"Faster, now:", false},
        {"%1: %2, kept as %3", false},
        {"1/2x", false},
        {"UserManage", true},
        {"ExitFullScreen", true},
        {"OriginPW:", true},
        {"ChangePassWord", true},
        {"Close All Channel", true},
        {"Point_No", true},
        {"Tour NO.", true},
        {"Error,You can only delete the last point!", true},
        {"Capture error:No power!", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!KeyLikeWording(QString::fromUtf8(c.text)).isEmpty(), c.keyLike)
            << c.text << ": " << KeyLikeWording(QString::fromUtf8(c.text)).toStdString();
}

TEST(LanguageCoverage, EveryEnglishTextIsPlainEnglish)
{
    const langkit::Table table = langkit::ReadTable(QStringLiteral(WD_BUILD_DIR "/Language/English.ini"));
    ASSERT_TRUE(table.texts.contains(QStringLiteral("OK")));
    QStringList faults;
    for (auto it = table.texts.cbegin(); it != table.texts.cend(); ++it) {
        const QString why = KeyLikeWording(it.value());
        if (!why.isEmpty())
            faults << QStringLiteral("%1=%2 (%3)").arg(it.key(), it.value(), why);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The keys a language file gives texts for, sorted.
QStringList LanguageFileKeys(const char *language)
{
    QFile file(QStringLiteral(WD_SOURCE_DIR "/resources/Language/%1.ini").arg(QLatin1String(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    QStringList keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('[') && !line.startsWith(';'))
            keys << QString::fromUtf8(line.left(equals));
    }
    keys.sort();
    return keys;
}

} // namespace

// A key only one language file has shows raw in the other language.
TEST(LanguageCoverage, BothLanguagesGiveTextsForTheSameKeys)
{
    EXPECT_EQ(LanguageFileKeys("English"), LanguageFileKeys("Chinese"));
}

namespace {

// A text that reads the same in Chinese as in English: numbers, units of one
// letter, names and abbreviations, and no English word.
bool WrittenAlike(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!Abbreviations().contains(w) && !ProperNames().contains(w))
            return false;
    }
    return true;
}

// The lines of the Chinese file whose text is the English one and not
// written alike: English words in the Chinese interface, and what the tool
// writes for a key that no hand-kept table words.
QStringList EnglishInChinese(const langkit::Table &english, const langkit::Table &chinese)
{
    QStringList lines;
    for (auto it = chinese.texts.cbegin(); it != chinese.texts.cend(); ++it) {
        if (it.value() == english.texts.value(it.key()) && !WrittenAlike(it.value()))
            lines << QStringLiteral("%1=%2").arg(it.key(), it.value());
    }
    return lines;
}

} // namespace

// A Chinese text that is the English one shows English words in the Chinese
// interface.
TEST(LanguageCoverage, EveryChineseTextIsChinese)
{
    const struct {
        const char *text;
        bool alike;
    } cases[] = {
        {"IP", true}, {"GMT+08:00", true}, {"1/100s", true}, {"CDMA 1x", true}, {"H.264", true},
        {"16~235", true}, {"Device", false}, {"RTSP profile 2", false}, {"No log info!", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WrittenAlike(QString::fromUtf8(c.text)), c.alike) << c.text;

    const langkit::Table english = langkit::ReadTable(QStringLiteral(WD_BUILD_DIR "/Language/English.ini"));
    const langkit::Table chinese = langkit::ReadTable(QStringLiteral(WD_BUILD_DIR "/Language/Chinese.ini"));
    ASSERT_TRUE(chinese.texts.contains(QStringLiteral("OK")));
    const QStringList englishTexts = EnglishInChinese(english, chinese);
    EXPECT_TRUE(englishTexts.isEmpty()) << "English in Chinese.ini:\n"
                                         << englishTexts.join(QLatin1Char('\n')).toStdString();
}

// A key that a library's sources look up and no hand-kept table words, in
// each library's own way of looking texts up: the build writes it with its
// English as the Chinese text, which the check above names. Worded in both
// tables, it passes.
TEST(LanguageCoverage, AKeyNoTableWordsFailsTheCheckInEveryLibrary)
{
    const struct {
        const char *file;
        const char *source;
        const char *key;
    } cases[] = {
        {"app/monitor/Page.cpp",
         "void Page::Translate() { m_ui.m_btn->setText(Tr(\"Monitor.Planted text\")); }\n",
         "Monitor.Planted text"},
        {"libs/configure/alarm-system/Page.cpp",
         "void CPage::Init() { m_lb->setText(ConfTr(\"Config.Planted text\")); }\n", "Config.Planted text"},
        {"libs/configure/netservice/Page.cpp",
         "void CPage::Save() { ConfNotice(QT_TR_NOOP(\"Error.SaveSuccess\"), \"Config.Planted title\"); }\n",
         "Config.Planted title"},
        {"libs/viewpane/Bar.cpp",
         "void CBar::Translate() { m_stop->setToolTip(PaneTr(\"ViewPane.Planted text\")); }\n",
         "ViewPane.Planted text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString root = dir.path();
        ASSERT_TRUE(langkit_test::WriteFile(root + "/" + c.file, c.source));
        ASSERT_TRUE(langkit_test::WriteFile(root + "/tables/Runtime.txt", ""));
        // The tables word their texts, then the tool writes the language files.
        auto check = [&](const QByteArray &english, const QByteArray &chinese) {
            EXPECT_TRUE(langkit_test::WriteFile(root + "/tables/English.ini",
                                                "[Info]\nLanguage=English\n\n[String]\n" + english));
            EXPECT_TRUE(langkit_test::WriteFile(root + "/tables/Chinese.ini",
                                                "[Info]\nLanguage=Chinese\n\n[String]\n" + chinese));
            QString errors;
            EXPECT_EQ(langkit_test::RunLangKit(root, {root + "/app", root + "/libs"}, &errors), 0)
                << errors.toStdString();
            return EnglishInChinese(langkit::ReadTable(root + "/out/English.ini"),
                                    langkit::ReadTable(root + "/out/Chinese.ini"));
        };
        const QByteArray key(c.key);
        EXPECT_EQ(check("Error.SaveSuccess=Saved.\n", "Error.SaveSuccess=已保存\n"),
                  QStringList{QString::fromUtf8(key) + '=' + langkit::DerivedText(QString::fromUtf8(key))});
        EXPECT_EQ(check("Error.SaveSuccess=Saved.\n" + key + "=Planted.\n",
                        "Error.SaveSuccess=已保存\n" + key + "=植入\n"),
                  QStringList());
    }
}
