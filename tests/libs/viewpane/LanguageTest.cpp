// The library's language file: one per process, looked up under String/.

#include "viewpane/MultiLanguage.h"
#include "Settings.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the path once all the bytes are accepted, or an empty string when the open or the write
// fails, which callers assert on so that a broken fixture does not pass for a failed lookup.
// Without QIODevice::Text the bytes go out unchanged, so a "\r\n" or an encoded text reaches the
// reader exactly as given. An existing file of that name is truncated.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Every test starts as the program does: no language file.
class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The chosen file belongs to the process and outlives a test, so without this reset the
        // file of an earlier test would still answer here.
        ResetLanguageFileForTest();
    }
    void TearDown() override { ResetLanguageFileForTest(); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LanguageFile, LooksUpTheStringSection)
{
    // One file holds all the edge cases. Only the Wnd.Open line ends in "\r\n", and its expected
    // value has no "\r".
    const QString path = WriteFile(m_dir, QStringLiteral("English.ini"),
                                   "Title=Video\n"
                                   "[String]\n"
                                   "Wnd.Open=Open\r\n"
                                   "Wnd.Quick:=Fast:\n"
                                   "A=B=C\n"
                                   "Wnd.Stop=\n"
                                   "Spaced =x\n"
                                   "Lead= y\n"
                                   "Note=[x]\n"
                                   "Inner=after\n");
    ASSERT_FALSE(path.isEmpty());
    CMultiLanguage::SetIniFileName(path);

    // A key that is not found comes back as itself, so rows with equal key and text expect a miss.
    // "A=B=C" yields only "B", an empty value counts as missing, and blanks around "=" belong to
    // the key or the value: "Spaced " is found, "Spaced" is not.
    const struct {
        const char *key;
        const char *text;
    } cases[] = {
        {"Wnd.Open", "Open"},
        {"Wnd.Close", "Wnd.Close"},
        {"Wnd.Quick:", "Fast:"},
        {"A", "B"},
        {"Wnd.Stop", "Wnd.Stop"},
        {"Spaced", "Spaced"},
        {"Spaced ", "x"},
        {"Lead", " y"},
        // "Note=[x]" opened the section "Note=x".
        {"Inner", "Inner"},
        // Lines before any section are "/Title", not String/.
        {"Title", "Title"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMultiLanguage::ConvertString(QString::fromUtf8(c.key)), QString::fromUtf8(c.text))
            << c.key;
}

TEST_F(LanguageFile, TheFirstFileStaysTheFileOfTheProcess)
{
    const QString first = WriteFile(m_dir, QStringLiteral("a.ini"), "[String]\nWnd.Open=First\n");
    const QString second = WriteFile(m_dir, QStringLiteral("b.ini"), "[String]\nWnd.Open=Second\n");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const QString key = QStringLiteral("Wnd.Open");

    // A lookup before any file is set must not settle the choice, or the first real file below
    // would come too late.
    EXPECT_EQ(CMultiLanguage::ConvertString(key), key) << "no file yet";
    CMultiLanguage::SetIniFileName(QString());
    EXPECT_EQ(CMultiLanguage::ConvertString(key), key) << "an empty path sets no file";
    CMultiLanguage::SetIniFileName(first);
    EXPECT_EQ(CMultiLanguage::ConvertString(key), QStringLiteral("First"));
    CMultiLanguage::SetIniFileName(second);
    EXPECT_EQ(CMultiLanguage::ConvertString(key), QStringLiteral("First"));
}

TEST_F(LanguageFile, AMissingFileShowsTheKeysForGood)
{
    const QString existing = WriteFile(m_dir, QStringLiteral("a.ini"), "[String]\nWnd.Open=Open\n");
    // Unlike an empty path, a path to an absent file does count as the first file, so the good one
    // set afterwards is ignored.
    CMultiLanguage::SetIniFileName(m_dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_EQ(CMultiLanguage::ConvertString(QStringLiteral("Wnd.Open")), QStringLiteral("Wnd.Open"));
    CMultiLanguage::SetIniFileName(existing);
    EXPECT_EQ(CMultiLanguage::ConvertString(QStringLiteral("Wnd.Open")), QStringLiteral("Wnd.Open"));
}

// The shared reader decodes UTF-8, or what a byte-order mark names.
TEST(IniEncoding, ByteOrderMarksSelectTheEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The mark is the first character of the text itself, so the encoder writes it in the byte
    // order of each encoding.
    const QString text = QStringLiteral("\uFEFF[String]\nWnd.Open=\u6253\u5F00\n");
    const struct {
        QStringConverter::Encoding encoding;
        bool mark;
    } cases[] = {
        {QStringConverter::Utf8, false},   {QStringConverter::Utf8, true},
        {QStringConverter::Utf16LE, true}, {QStringConverter::Utf16BE, true},
        {QStringConverter::Utf32LE, true}, {QStringConverter::Utf32BE, true},
    };
    for (const auto &c : cases) {
        QStringEncoder encode(c.encoding);
        // mid(1) drops the mark. UTF-32LE starts with FF FE 00 00, whose first two bytes are also
        // the UTF-16LE mark, so these rows fail if the shorter mark is matched first.
        const QByteArray bytes = encode(c.mark ? text : text.mid(1));
        const QString path = WriteFile(dir, QStringLiteral("lang.ini"), bytes);
        ASSERT_FALSE(path.isEmpty());
        const CSettings table(path);
        // A mark left in the decoded text would stand before "[String]" on the first line.
        EXPECT_EQ(table.value(QStringLiteral("String/Wnd.Open")), QStringLiteral("\u6253\u5F00"))
            << QStringConverter::nameForEncoding(c.encoding) << " mark " << c.mark;
    }
}
