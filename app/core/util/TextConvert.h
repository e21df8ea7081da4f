#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Character and byte-text conversions shared by the application: UTF-8 one
// character at a time, UTF-8 to and from the C library's multibyte encoding
// (its current LC_CTYPE locale, which may be "C" where the desktop's language
// is not installed: never for a file name, which reaches the disk as Qt names
// it, FileNameBytes), hexadecimal text and a bounded copy into a byte field.
// None keeps state; all run on any thread.

// Decodes the UTF-8 sequence at utf8 into *ch. Returns its length in bytes
// (1 to 6; 5- and 6-byte forms of values above U+10FFFF are accepted). Returns
// 8 and leaves *ch untouched when the bytes do not form a sequence: a byte
// that cannot start one, a following byte that is not a continuation (the
// terminating NUL included, so a text is never read past its end) or a form
// longer than the value needs. -1 for a null argument.
int Utf_Unicode(wchar_t *ch, const unsigned char *utf8);

// Writes the UTF-8 form of ch (1 to 6 bytes; out holds at least 6) and
// returns its length; -1 and nothing written for 0 or a negative value.
int Single_UNICODE_UTF8(unsigned char *out, wchar_t ch);

// Converts the NUL-terminated UTF-8 text to the multibyte encoding into out,
// which holds outSize bytes, and terminates it. Bytes that form no character
// are skipped; a character the encoding cannot express becomes '?'; the
// conversion stops before a character that would not fit. Returns the bytes
// written without the NUL, or -1 for a null argument or outSize 0.
int Change_Utf8_Unicode(const unsigned char *utf8, char *out, std::size_t outSize);

// The NUL-terminated multibyte text as a QString; a byte that starts no
// character becomes U+FFFD. Empty for null.
QString Change_Unicode_UTF8(const char *text);

// The C library's wcstombs / mbstowcs into a buffer of outSize bytes /
// outCount wide characters: the count converted, (size_t)-1 as -1. Like
// them, the output is terminated only when the terminator fits.
int W2A_mine(const wchar_t *text, char *out, std::size_t outSize);
int A2W_Mine(const char *text, wchar_t *out, std::size_t outCount);

// Writes the bytes the upper-case hexadecimal text spells (two digits a byte,
// most significant first, no terminator). 1 on success; 0 with out untouched
// for an odd length, a character other than 0-9 and A-F, more bytes than
// outSize, or a null argument.
int DC_TO_SC(const char *hex, unsigned char *out, std::size_t outSize);

// Writes two upper-case hexadecimal digits for each of count bytes (2 *
// count characters, no terminator). Returns 1.
int SC_TO_DC(const unsigned char *bytes, char *out, std::size_t count);

// Copies the UTF-8 form of text into a field of size bytes, always
// terminated: a text that does not fit is cut at the last character that
// does. Returns the bytes copied without the NUL; 0 and nothing written for a
// null field or a size below 1.
int StrCopy(const QString &text, char *out, int size);

// Swallows a debug line that callers keep for reference. Returns 0.
inline int PrintfString(const char *, ...)
{
    return 0;
}
