/*
 * Checks the text conversion functions against outside references: Python's UTF-8 codec, run as a
 * child process, and byte strings worked out by hand. The two codec tests pass a script to the
 * interpreter and compare its output line by line with what the C++ functions return. The
 * multibyte test depends on the process-wide C locale, so it holds a scope object that switches
 * the locale to UTF-8 and puts it back. Output buffers are filled with a marker first, so a test
 * can tell what a call wrote and what it left alone.
 */
#include "ReferenceTool.h"
#include "TextConvert.h"

#include <QList>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The C library's multibyte encoding is UTF-8 for the length of a scope.
class Utf8Locale {
public:
    // With a null name setlocale only reports the current locale. The string it returns may be
    // overwritten by the next setlocale call, so it is copied before the constructor body changes
    // the locale.
    Utf8Locale() : m_old(std::setlocale(LC_CTYPE, nullptr))
    {
        m_ok = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, m_old.c_str()); }
    // False where the system has no C.UTF-8 locale. The failed call leaves the locale as it was,
    // so a test has to check this before relying on UTF-8.
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// The array copies the bytes, so the result does not depend on the buffer afterwards. The digits
// are lower case, as Python's hex() writes them, which lets the two be compared as text.
QByteArray Hex(const unsigned char *bytes, int n)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), n).toHex();
}

} // namespace

// Every code point of the first planes and a stride of the rest, against the
// UTF-8 codec of Python's standard library.
TEST(TextConvert, CharactersAgreeWithPythonsUtf8Codec)
{
    // Each output line is a code point and its encoding in hex, such as "e9 c3a9". Surrogates are
    // skipped because Python refuses to encode them, and an exception would end the script early.
    const char *script =
        "import sys\n"
        "cps = list(range(1, 0x3000)) + list(range(0x3000, 0x110000, 97)) + [0xFFFF, 0x10000, 0x10FFFF]\n"
        "out = sys.stdout\n"
        "for cp in cps:\n"
        "    if 0xD800 <= cp <= 0xDFFF: continue\n"
        "    out.write('%x %s\\n' % (cp, chr(cp).encode('utf-8').hex()))\n";
    const auto reference =
        RunReference(PythonInterpreter(), {QStringLiteral("-c"), QString::fromLatin1(script)});
    ASSERT_TRUE(reference) << "python3 is needed as the reference";
    int checked = 0;
    for (const QByteArray &line : reference->split('\n')) {
        // The output ends with a newline, so the split gives an empty last piece.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_EQ(parts.size(), 2);
        // Code points above 0xFFFF survive this cast only where wchar_t is 32 bits wide, as it is
        // on Linux.
        const wchar_t cp = static_cast<wchar_t>(parts[0].toUInt(nullptr, 16));
        const QByteArray expected = QByteArray::fromHex(parts[1]);

        unsigned char encoded[8] = {};
        const int n = Single_UNICODE_UTF8(encoded, cp);
        ASSERT_EQ(Hex(encoded, n), parts[1]) << std::hex << cp;

        // Zero padding gives the decoder defined bytes to look at behind the sequence, which is at
        // most four bytes long here.
        unsigned char text[8] = {};
        std::memcpy(text, expected.constData(), static_cast<size_t>(expected.size()));
        wchar_t decoded = 0;
        ASSERT_EQ(Utf_Unicode(&decoded, text), expected.size()) << std::hex << cp;
        ASSERT_EQ(decoded, cp);
        ++checked;
    }
    // Guards against a script that prints too little, since the loop would pass with nothing
    // compared. The ranges give roughly 23,600 lines.
    EXPECT_GT(checked, 20000);
}

// Byte sequences Python refuses that the decoder refuses too, and the ones
// both accept; the sequences of RFC 2279 beyond U+10FFFF are the decoder's own.
TEST(TextConvert, MalformedSequencesAreRefusedLikePythonDoes)
{
    // A length of 8 marks a refused sequence. The refused rows include stray continuation bytes, a
    // wrong second or third byte, and overlong forms: c0af would be 0x2F, which fits in one byte.
    const struct {
        const char *hex;
        int length;     // Utf_Unicode's result
        uint32_t value; // when accepted
    } rows[] = {
        {"e4b8ad", 3, 0x4E2D}, {"41", 1, 0x41},  {"c3a9", 2, 0xE9},  {"f09f9880", 4, 0x1F600},
        {"80", 8, 0},          {"bf", 8, 0},     {"fe", 8, 0},       {"ff", 8, 0},
        {"e4b800", 8, 0},      {"e441ad", 8, 0}, {"c0af", 8, 0},     {"e080af", 8, 0},
        {"f0808080", 8, 0},    {"c2", 8, 0},     {"dfbf", 2, 0x7FF}, {"e0a080", 3, 0x800},
    };
    // The rows go to one Python process in a single input. The script prints a line for refused
    // rows too, so answer i belongs to row i.
    QByteArray input;
    for (const auto &row : rows)
        input += QByteArray(row.hex) + '\n';
    const char *script =
        "import sys\n"
        "for line in sys.stdin.read().split():\n"
        "    try:\n"
        "        s = bytes.fromhex(line).decode('utf-8')\n"
        "        print('%d %x' % (len(s.encode('utf-8')), ord(s[0])) if len(s) == 1 else 'bad')\n"
        "    except UnicodeDecodeError:\n"
        "        print('bad')\n";
    const auto reference =
        RunReference(PythonInterpreter(), {QStringLiteral("-c"), QString::fromLatin1(script)}, input);
    ASSERT_TRUE(reference) << "python3 is needed as the reference";
    const QList<QByteArray> answers = reference->trimmed().split('\n');
    ASSERT_EQ(answers.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const QByteArray bytes = QByteArray::fromHex(row.hex);
        // For the row "c2" the zero padding stands where the continuation byte should be, so the
        // cut sequence is refused without reading past the array.
        unsigned char text[8] = {};
        std::memcpy(text, bytes.constData(), static_cast<size_t>(bytes.size()));
        // The marker shows whether a refused sequence wrote to the output.
        wchar_t ch = L'?';
        EXPECT_EQ(Utf_Unicode(&ch, text), row.length) << row.hex;
        if (row.length == 8) {
            EXPECT_EQ(answers[int(i)], QByteArray("bad")) << row.hex;
            EXPECT_EQ(ch, L'?') << row.hex << " left the output alone";
        } else {
            EXPECT_EQ(answers[int(i)],
                      QByteArray::number(row.length) + ' ' + QByteArray::number(row.value, 16))
                << row.hex;
            EXPECT_EQ(static_cast<uint32_t>(ch), row.value) << row.hex;
        }
    }
    unsigned char wide[8] = {};
    // The six-byte form holds 31 bits: one in the lead byte fd and six in each of the five bf
    // bytes. That makes 0x7FFFFFFF the largest value, with every payload bit set.
    EXPECT_EQ(Single_UNICODE_UTF8(wide, 0x7FFFFFFF), 6);
    EXPECT_EQ(Hex(wide, 6), QByteArray("fdbfbfbfbfbf"));
    // Zero and negative values give -1, so the result has to be checked before it is used as a
    // length.
    EXPECT_EQ(Single_UNICODE_UTF8(wide, 0), -1);
    EXPECT_EQ(Single_UNICODE_UTF8(wide, -5), -1);
    EXPECT_EQ(Utf_Unicode(nullptr, wide), -1);
}

TEST(TextConvert, MultibyteTextUnderAUtf8Locale)
{
    // Has to live until the end of the test, because the conversions below are expected to give
    // UTF-8 as the locale's encoding.
    Utf8Locale locale;
    ASSERT_TRUE(locale.ok());
    const QByteArray text = QStringLiteral("Kamera Süd 东门 \U0001F4F7 ok").toUtf8();
    const auto *utf8 = reinterpret_cast<const unsigned char *>(text.constData());

    char out[64];
    std::memset(out, 'x', sizeof(out));
    ASSERT_EQ(Change_Utf8_Unicode(utf8, out, sizeof(out)), text.size());
    EXPECT_EQ(QByteArray(out), text)
        << "UTF-8 is the locale's encoding: the text is unchanged and terminated";
    EXPECT_EQ(Change_Unicode_UTF8(out), QString::fromUtf8(text));

    // A buffer too small ends the text at a whole character.
    char small[16];
    // One of the 16 bytes is for the terminator. "Kamera Süd " takes 12 bytes and the next
    // character 3, which makes exactly 15. With a size of 15 only 14 are usable, so the text ends
    // after 12.
    const int written = Change_Utf8_Unicode(utf8, small, sizeof(small));
    EXPECT_EQ(written, 15);
    EXPECT_EQ(QByteArray(small), text.left(15));
    EXPECT_EQ(Change_Utf8_Unicode(utf8, small, 15), 12) << "the next character needs 3 bytes";
    EXPECT_EQ(Change_Utf8_Unicode(utf8, small, 0), -1);

    // Bytes that start nothing are skipped one at a time.
    const unsigned char broken[] = {'a', 0x80, 0xFF, 'b', 0xE4, 0xB8, 0};
    // 0x80 and 0xFF are dropped, and so is the unfinished E4 B8 at the end, which leaves the two
    // letters.
    EXPECT_EQ(Change_Utf8_Unicode(broken, out, sizeof(out)), 2);
    EXPECT_STREQ(out, "ab");
    // In this direction a bad byte becomes U+FFFD and is not dropped. The literal is split because
    // "\xffb" would be read as one long hex escape.
    EXPECT_EQ(Change_Unicode_UTF8("a\xff"
                                  "b"),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(Change_Unicode_UTF8(nullptr), QString());

    wchar_t wide[8] = {};
    // The count is in wide characters without the terminator, while W2A_mine below counts bytes:
    // three for the first character and one for the exclamation mark.
    EXPECT_EQ(A2W_Mine("\xe4\xb8\xad!", wide, 8), 2);
    EXPECT_EQ(wide[0], L'\x4E2D');
    char back[8] = {};
    EXPECT_EQ(W2A_mine(wide, back, sizeof(back)), 4);
    EXPECT_STREQ(back, "\xe4\xb8\xad!");
}

TEST(TextConvert, HexTextAndBoundedCopies)
{
    unsigned char bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(DC_TO_SC("0A1F", bytes, sizeof(bytes)), 1);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x1F);
    EXPECT_EQ(bytes[2], 9) << "no terminator";
    const struct {
        const char *hex;
        size_t room;
    } refused[] = {{"0a1f", 4}, {"0A1", 4}, {"0G", 4}, {"0A1F2B3C4D", 4}, {"0A", 0}};
    // The rows stand for lower-case digits, an odd number of digits, a letter that is no hex
    // digit, five bytes for a room of four, and no room. The output's first byte has to stay as it
    // was.
    for (const auto &row : refused) {
        unsigned char out[4] = {7, 7, 7, 7};
        EXPECT_EQ(DC_TO_SC(row.hex, out, row.room), 0) << row.hex;
        EXPECT_EQ(out[0], 7) << row.hex;
    }
    const unsigned char raw[] = {0x00, 0xFF, 0x5A};
    char hex[7] = {'-', '-', '-', '-', '-', '-', '\0'};
    // The last argument counts input bytes, so two bytes give four digits and the third byte is
    // not converted. No terminator is written: the dashes survive and the array's own zero ends
    // the string.
    EXPECT_EQ(SC_TO_DC(raw, hex, 2), 1);
    EXPECT_STREQ(hex, "00FF--");

    // The size includes the terminator, and a character is not split. With size 5 four bytes are
    // usable, but "ab" plus a three-byte character needs five, so only "ab" is copied.
    const struct {
        const char *text;
        int size;
        int copied;
        const char *result;
    } copies[] = {
        {"0123456789", 10, 9, "012345678"}, {"0123456789", 11, 10, "0123456789"},       {"", 4, 0, ""},
        {"ab\xe4\xb8\xad", 5, 2, "ab"},     {"ab\xe4\xb8\xad", 6, 5, "ab\xe4\xb8\xad"}, {"abc", 1, 0, ""},
    };
    for (const auto &row : copies) {
        char field[16];
        std::memset(field, 'x', sizeof(field));
        EXPECT_EQ(StrCopy(QString::fromUtf8(row.text), field, row.size), row.copied) << row.text << row.size;
        EXPECT_STREQ(field, row.result) << row.text << row.size;
    }
    char untouched = 'x';
    // With no room not even a terminator may be written.
    EXPECT_EQ(StrCopy(QStringLiteral("abc"), &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}
