// Feeds arbitrary bytes to the text helpers as UTF-8, multibyte and
// hexadecimal text, into buffers of several sizes.
#include "TextConvert.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)utf8;
    std::vector<unsigned char> text(data, data + size);
    // The zero ends the walk below and the text of the helpers given only a pointer; a zero byte
    // within the input ends both earlier.
    text.push_back(0);

    for (size_t i = 0; text[i];) {
        wchar_t ch = 0;
        const int length = Utf_Unicode(&ch, text.data() + i);
        // A result of 8 advances one byte, not eight, as eight could step past the terminating
        // zero.
        i += length == 8 ? 1 : static_cast<size_t>(length);
        unsigned char encoded[6];
        Single_UNICODE_UTF8(encoded, ch);
    }
    // For an input of 3 bytes the rooms are 1, 7 and 4, the last being the text with its zero.
    for (size_t room : {size_t(1), size_t(7), size + 1}) {
        std::vector<char> out(room);
        Change_Utf8_Unicode(text.data(), out.data(), out.size());
    }
    Change_Unicode_UTF8(reinterpret_cast<const char *>(text.data()));

    unsigned char bytes[16];
    DC_TO_SC(reinterpret_cast<const char *>(text.data()), bytes, sizeof(bytes));
    char field[12];
    StrCopy(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), field,
            sizeof(field));
    return 0;
}
