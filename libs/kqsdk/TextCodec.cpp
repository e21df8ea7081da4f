/*
 * Converts text between GBK and UTF-8 with iconv, and IPv4 addresses between dotted text and
 * bytes. Each thread has its own descriptor per direction. The lenient conversions share one loop,
 * Convert, whose callback decides what a bad sequence does: GBK input ends there, UTF-8 input goes
 * on after it. Utf8ToGbkExact calls iconv once instead and gives up at the first obstacle. The
 * field functions convert a copy and write the result back over the full width.
 */
#include "kqsdk/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace kq {

namespace {

// Length of the UTF-8 sequence that starts at p (at most left bytes), 0 when
// the bytes form none.
size_t Utf8SequenceLength(const unsigned char *p, size_t left)
{
    size_t length = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        length = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        length = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        length = 4;
    // An ASCII byte also gives 0. The check against left keeps the loop below from reading past a
    // sequence cut off at the end of the input.
    if (length == 0 || length > left)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// One conversion descriptor per direction and thread, opened on first use.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get()
    {
        // An earlier conversion on this thread may have stopped in the middle of a text.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

Converter &GbkToUtf8()
{
    thread_local Converter converter("UTF-8", "GBK");
    return converter;
}

Converter &Utf8ToGbk()
{
    thread_local Converter converter("GBK", "UTF-8");
    return converter;
}

// Converts with iconv; on a byte sequence the source code page does not
// know, `skip` tells how many input bytes to drop and what to write instead
// (0: stop).
template <typename OnBad>
size_t Convert(Converter &converter, const char *in, size_t inSize, char *out, size_t outSize, OnBad onBad)
{
    if (!out || outSize == 0)
        return 0;
    out[0] = '\0';
    if (!in)
        return 0;
    if (!converter.Valid())
        return 0;
    iconv_t cd = converter.Get();
    char *src = const_cast<char *>(in);
    size_t srcLeft = strnlen(in, inSize);
    char *dst = out;
    size_t dstLeft = outSize - 1;
    while (srcLeft > 0) {
        // iconv moves src and dst past all it converted, also when it fails, so src then points at
        // the bad sequence and the loop can resume after it.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // E2BIG: cut before the character that does not fit
        size_t drop = 0;
        const char *replacement = onBad(reinterpret_cast<const unsigned char *>(src), srcLeft, &drop);
        if (drop == 0)
            break;
        const size_t replacementLength = replacement ? std::strlen(replacement) : 0;
        if (replacementLength > dstLeft)
            break;
        std::memcpy(dst, replacement, replacementLength);
        dst += replacementLength;
        dstLeft -= replacementLength;
        src += drop;
        srcLeft -= drop;
    }
    *dst = '\0';
    return size_t(dst - out);
}

} // namespace

size_t Change_Unicode_UTF8(const char *in, size_t inSize, char *out, size_t outSize)
{
    return Convert(GbkToUtf8(), in, inSize, out, outSize,
                   [](const unsigned char *, size_t, size_t *drop) -> const char * {
                       *drop = 0;
                       return nullptr;
                   });
}

size_t Change_Utf8_Unicode(const char *in, size_t inSize, char *out, size_t outSize)
{
    return Convert(Utf8ToGbk(), in, inSize, out, outSize,
                   [](const unsigned char *p, size_t left, size_t *drop) -> const char * {
                       // Bytes that form a character only lack a GBK form and become one '?': F0
                       // 9F 98 80 drops 4 bytes. Otherwise a single byte is dropped with nothing
                       // written, and conversion resumes at the next one.
                       const size_t length = Utf8SequenceLength(p, left);
                       *drop = length ? length : 1;
                       return length ? "?" : "";
                   });
}

bool EditedTextToGbk(const char *in, size_t inSize, char *field, size_t width)
{
    std::memset(field, 0, width);
    const size_t length = in ? strnlen(in, inSize) : 0;
    bool whole = true;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(in);
    // Stray bytes are looked for separately, since Change_Utf8_Unicode skips them in both runs
    // below and the lengths would still agree.
    for (size_t i = 0; i < length;) {
        const size_t step = p[i] < 0x80 ? 1 : Utf8SequenceLength(p + i, length - i);
        whole = whole && step != 0;
        i += step ? step : 1;
    }
    // GBK never takes more bytes than UTF-8 for the same text.
    std::vector<char> full(length + 1);
    const size_t needed = Change_Utf8_Unicode(in, length, full.data(), full.size());
    // A shorter result in the field means the text was cut: two 3-byte characters need 4 bytes in
    // GBK, but a width of 4 leaves room for 3, so only 2 are written and the answer is false. A
    // '?' written for a character does not count as a loss.
    return Change_Utf8_Unicode(in, length, field, width) == needed && whole;
}

bool Utf8ToGbkExact(const char *in, char *out, size_t outSize)
{
    if (!in || !out || outSize == 0)
        return false;
    out[0] = '\0';
    Converter &converter = Utf8ToGbk();
    if (!converter.Valid())
        return false;
    iconv_t cd = converter.Get();
    char *src = const_cast<char *>(in);
    size_t srcLeft = std::strlen(in);
    char *dst = out;
    size_t dstLeft = outSize - 1;
    // Any stop (a bad sequence, no GBK form, no room) leaves input behind.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
        // Part of the text may already be in out; it is emptied so that it cannot pass for the
        // whole.
        out[0] = '\0';
        return false;
    }
    *dst = '\0';
    return true;
}

void FieldToUtf8(char *field, size_t width)
{
    // One byte more than the field: a text may fill it, its zero left out.
    const std::string copy(field, strnlen(field, width));
    std::vector<char> out(width + 1, '\0');
    // UTF-8 can be longer: two GBK characters that fill a width of 4 need 6 bytes, so only the
    // first, 3 bytes, is kept and the last byte is zero.
    Change_Unicode_UTF8(copy.c_str(), copy.size(), out.data(), out.size());
    std::memcpy(field, out.data(), width);
}

void FieldFromUtf8(char *field, size_t width)
{
    const std::string copy(field, strnlen(field, width));
    std::vector<char> out(width + 1, '\0');
    Change_Utf8_Unicode(copy.c_str(), copy.size(), out.data(), out.size());
    std::memcpy(field, out.data(), width);
}

bool CstoInt_NET(const char *text, uint32_t *address)
{
    if (!text || !address)
        return false;
    unsigned char bytes[4];
    const char *p = text;
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        int digits = 0;
        // Reads up to four digits, so that a part such as 1234 is caught by the check below and
        // value cannot overflow.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + unsigned(*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        bytes[part] = static_cast<unsigned char>(value);
        if (part < 3 && *p++ != '.')
            return false;
    }
    if (*p != '\0')
        return false;
    // Written only once the whole text is accepted; on false the caller's value is unchanged.
    std::memcpy(address, bytes, 4);
    return true;
}

std::string NetToDotted(const unsigned char *address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return text;
}

} // namespace kq
