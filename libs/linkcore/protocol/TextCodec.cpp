/*
 * Converts text between GBK and UTF-8 through iconv. Both public functions settle the input length
 * and leave the work to Convert, which opens and closes a descriptor on each call and so keeps no
 * state.
 */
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
    // A call without input writes out whatever the converter still holds, and it needs room in out
    // as well.
    if (result != static_cast<size_t>(-1))
        result = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    // dst stands behind the last character written, so ending the text there, before the error
    // check, leaves a terminated prefix after a failure.
    iconv_close(cd);
    *dst = '\0';
    if (result == static_cast<size_t>(-1))
        return -1;
    return static_cast<int>(dst - out);
}

} // namespace

int Change_Unicode_UTF8(const char *in, int inLength, char *out, int outCapacity)
{
    // A negative length must be refused before the cast to size_t, which would make it a huge
    // bound.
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
