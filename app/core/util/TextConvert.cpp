/*
 * Codes single UTF-8 characters by hand and leaves the locale's multibyte encoding to the C
 * library. Change_Utf8_Unicode joins the two: Utf_Unicode decodes a character and wcrtomb encodes
 * it. Multibyte results depend on the LC_CTYPE locale in force at the call. The hexadecimal pair
 * and the single-character functions do not consult the locale.
 */
#include "TextConvert.h"

#include "FixedText.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The least value each sequence length may carry: a shorter form exists below it.
const uint32_t kLeastValue[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Takes the length from the lead byte and puts its payload bits in *bits; 0 for 0x80-0xBF, which
// only continue a sequence, and for 0xFE and 0xFF.
int SequenceLength(unsigned char lead, uint32_t *bits)
{
    if (lead < 0x80) {
        *bits = lead;
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        *bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        *bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        *bits = lead & 0x07;
        return 4;
    }
    if (lead >= 0xF8 && lead <= 0xFB) {
        *bits = lead & 0x03;
        return 5;
    }
    if (lead >= 0xFC && lead <= 0xFD) {
        *bits = lead & 0x01;
        return 6;
    }
    return 0;
}

const int kNoSequence = 8;

} // namespace

int Utf_Unicode(wchar_t *ch, const unsigned char *utf8)
{
    if (!ch || !utf8)
        return -1;
    uint32_t value = 0;
    const int length = SequenceLength(utf8[0], &value);
    if (length == 0)
        return kNoSequence;
    for (int i = 1; i < length; ++i) {
        if ((utf8[i] & 0xC0) != 0x80)
            return kNoSequence;
        // For E2 82 AC the lead gives 0x2, then value becomes 0x82, then 0x20AC.
        value = value << 6 | (utf8[i] & 0x3F);
    }
    // Refuses overlong forms: C0 80 would give 0, below the 0x80 that two bytes must reach.
    if (value < kLeastValue[length])
        return kNoSequence;
    *ch = static_cast<wchar_t>(value);
    return length;
}

int Single_UNICODE_UTF8(unsigned char *out, wchar_t ch)
{
    if (!out || ch <= 0)
        return -1;
    const uint32_t value = static_cast<uint32_t>(ch);
    if (value < 0x80) {
        out[0] = static_cast<unsigned char>(value);
        return 1;
    }
    int length = 6;
    unsigned char lead = 0xFC;
    if (value < 0x800) {
        length = 2;
        lead = 0xC0;
    } else if (value < 0x10000) {
        length = 3;
        lead = 0xE0;
    } else if (value < 0x200000) {
        length = 4;
        lead = 0xF0;
    } else if (value < 0x4000000) {
        length = 5;
        lead = 0xF8;
    }
    uint32_t rest = value;
    // Fills from the last byte, six bits at a time: 0x20AC gives AC, then 82, and the remaining
    // 0x2 joins the lead 0xE0 as E2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<unsigned char>(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    out[0] = static_cast<unsigned char>(lead | rest);
    return length;
}

int Change_Utf8_Unicode(const unsigned char *utf8, char *out, std::size_t outSize)
{
    if (!utf8 || !out || outSize == 0)
        return -1;
    std::size_t written = 0;
    std::mbstate_t state{};
    char converted[MB_LEN_MAX];
    for (const unsigned char *p = utf8; *p;) {
        wchar_t ch = 0;
        const int length = Utf_Unicode(&ch, p);
        if (length == kNoSequence) {
            // Skips one byte only, so a valid character right after a bad byte is still found.
            ++p;
            continue;
        }
        std::size_t n = std::wcrtomb(converted, ch, &state);
        if (n == static_cast<std::size_t>(-1)) {
            // The state is unspecified after a failure, so it starts afresh for the next
            // character.
            state = std::mbstate_t{};
            converted[0] = '?';
            n = 1;
        }
        // One byte stays reserved for the NUL, and a character goes in whole or not at all.
        // written never passes outSize - 1, so the subtraction cannot wrap.
        if (n > outSize - 1 - written)
            break;
        std::memcpy(out + written, converted, n);
        written += n;
        p += length;
    }
    out[written] = '\0';
    return static_cast<int>(written);
}

QString Change_Unicode_UTF8(const char *text)
{
    QString result;
    if (!text)
        return result;
    std::size_t left = std::strlen(text);
    std::mbstate_t state{};
    const char *p = text;
    // left excludes the NUL, so mbrtowc does not return 0 here and each pass moves on by at least
    // one byte.
    while (left > 0) {
        wchar_t ch = 0;
        const std::size_t n = std::mbrtowc(&ch, p, left, &state);
        // -2 means the text ends inside a character; it is treated like a bad byte, one byte at a
        // time.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            result.append(QChar::ReplacementCharacter);
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        const char32_t value = static_cast<char32_t>(ch);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            result.append(QChar::ReplacementCharacter);
        else
            result.append(QString::fromUcs4(&value, 1));
        p += n;
        left -= n;
    }
    return result;
}

int W2A_mine(const wchar_t *text, char *out, std::size_t outSize)
{
    if (!text || !out)
        return -1;
    return static_cast<int>(std::wcstombs(out, text, outSize));
}

int A2W_Mine(const char *text, wchar_t *out, std::size_t outCount)
{
    if (!text || !out)
        return -1;
    return static_cast<int>(std::mbstowcs(out, text, outCount));
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int DC_TO_SC(const char *hex, unsigned char *out, std::size_t outSize)
{
    if (!hex || !out)
        return 0;
    const std::size_t length = std::strlen(hex);
    if (length % 2 != 0 || length / 2 > outSize)
        return 0;
    // Checks the whole text before the first write, so a bad digit near the end leaves no partial
    // output.
    for (std::size_t i = 0; i < length; ++i)
        if (HexDigit(hex[i]) < 0)
            return 0;
    // "1F" gives 1 << 4 | 15 = 31.
    for (std::size_t i = 0; i < length / 2; ++i)
        out[i] = static_cast<unsigned char>(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
    return 1;
}

int SC_TO_DC(const unsigned char *bytes, char *out, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    // out must hold 2 * count characters; byte 0x1F becomes '1', 'F'.
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return 1;
}

int StrCopy(const QString &text, char *out, int size)
{
    if (!out || size < 1)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    return static_cast<int>(
        FixedText::CopyTo(out, static_cast<std::size_t>(size), utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
