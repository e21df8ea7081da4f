#include "protocol/TextCodec.h"

#include "Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace {

int Convert(const char *to, const char *from, const char *in, size_t inLength, char *out,
            int outCapacity)
{
    if (!in || !out || outCapacity <= 0)
        return -1;
    out[0] = '\0';
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        LcLog("iconv_t fail: %s from %s", to, from);
        return -1;
    }
    char *src = const_cast<char *>(in);
    size_t srcLeft = inLength;
    char *dst = out;
    size_t dstLeft = static_cast<size_t>(outCapacity) - 1; // room for the NUL
    size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (result != static_cast<size_t>(-1))
        result = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    iconv_close(cd);
    *dst = '\0';
    if (result == static_cast<size_t>(-1))
        return -1;
    return static_cast<int>(dst - out);
}

} // namespace

int Change_Unicode_UTF8(const char *in, int inLength, char *out, int outCapacity)
{
    if (!in || inLength < 0)
        return -1;
    return Convert("UTF-8", "GBK", in, strnlen(in, static_cast<size_t>(inLength)), out,
                   outCapacity);
}

int Change_Utf8_Unicode(const char *in, char *out, int outCapacity)
{
    if (!in)
        return -1;
    return Convert("GBK", "UTF-8", in, std::strlen(in), out, outCapacity);
}

int Utf_Unicode(wchar_t &out, const unsigned char *in)
{
    if (!in)
        return -1;
    const unsigned char lead = in[0];
    int length;
    unsigned long value;
    if (lead < 0x80) {
        out = static_cast<wchar_t>(lead);
        return 1;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xF8 && lead <= 0xFB) {
        length = 5;
        value = lead & 0x03;
    } else if (lead >= 0xFC && lead <= 0xFD) {
        length = 6;
        value = lead & 0x01;
    } else {
        return 8;
    }
    for (int i = 1; i < length; ++i) {
        if (in[i] == 0)
            return 8; // never read past the end of the text
        value = (value << 6) | (in[i] & 0x3F);
    }
    out = static_cast<wchar_t>(value);
    return length;
}

int Single_UNICODE_UTF8(char *out, wchar_t codePoint)
{
    if (!out || codePoint <= 0)
        return -1;
    const unsigned long c = static_cast<unsigned long>(codePoint);
    int length;
    unsigned char leadMark;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    } else if (c < 0x800) {
        length = 2;
        leadMark = 0xC0;
    } else if (c < 0x10000) {
        length = 3;
        leadMark = 0xE0;
    } else if (c < 0x200000) {
        length = 4;
        leadMark = 0xF0;
    } else if (c < 0x4000000) {
        length = 5;
        leadMark = 0xF8;
    } else {
        length = 6;
        leadMark = 0xFC;
    }
    unsigned long rest = c;
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    out[0] = static_cast<char>(leadMark | rest);
    return length;
}

int A2W_Mine(const char *in, wchar_t *out)
{
    if (!in || !out)
        return -1;
    return static_cast<int>(std::mbstowcs(out, in, 1));
}
