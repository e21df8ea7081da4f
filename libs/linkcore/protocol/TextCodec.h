#pragma once
// Text conversions for what crosses between the application (GBK) and the
// devices (UTF-8), and single-character UTF-8 helpers.

#include <cwchar>

// GBK to UTF-8: converts inLength bytes of in (stopping at a NUL) into out,
// NUL-terminated. Returns the bytes written without the NUL, or -1 when the
// conversion is unavailable, meets an invalid sequence or does not fit (out
// then holds what was converted before).
int Change_Unicode_UTF8(const char *in, int inLength, char *out, int outCapacity);
// UTF-8 to GBK, the same contract; a GBK text is never longer than its UTF-8
// form, so a capacity of the input's length plus one always suffices.
int Change_Utf8_Unicode(const char *in, char *out, int outCapacity);

// Decodes one UTF-8 sequence (lead bytes as RFC 2279, up to 6 bytes).
// Returns its length, -1 for a null pointer, 8 for a byte that cannot begin a
// sequence or a sequence cut short by a NUL (the output is then unchanged).
int Utf_Unicode(wchar_t &out, const unsigned char *in);
// Encodes one code point as UTF-8 (1 to 6 bytes, no NUL). Returns the length,
// -1 for 0 or a negative value.
int Single_UNICODE_UTF8(char *out, wchar_t codePoint);
// The first multibyte character of the current locale as one wide character;
// the C library's result.
int A2W_Mine(const char *in, wchar_t *out);
