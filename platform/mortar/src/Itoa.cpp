/*
 * Produces the digits from the lowest up, then reverses the text in place. For example, -120 in
 * radix 10 is built as "021-" and turned into "-120".
 */
#include <mortar/Itoa.h>

#include <algorithm>

namespace KQ_LIB {

char *itoa(int value, char *text, int radix)
{
    if (!text)
        return text;
    if (radix < 2 || radix > 36) {
        text[0] = '\0';
        return text;
    }
    // Subtracting in unsigned arithmetic also works for the smallest int, whose positive value
    // does not fit an int.
    const bool negative = radix == 10 && value < 0;
    // Other radixes show the two's-complement bits, as the C library's itoa does.
    unsigned int magnitude = negative ? 0u - static_cast<unsigned int>(value)
                                      : static_cast<unsigned int>(value);
    char *out = text;
    // The body runs at least once, so 0 gives "0".
    do {
        const unsigned int digit = magnitude % static_cast<unsigned int>(radix);
        *out++ = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<unsigned int>(radix);
    } while (magnitude);
    if (negative)
        *out++ = '-';
    *out = '\0';
    std::reverse(text, out);
    return text;
}

} // namespace KQ_LIB
