#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstring>
#include <string>

// Fixed-size text fields of the shared records: NUL-terminated UTF-8 that
// must never run past its array.
namespace FixedText {

// Length of the longest prefix of text[0..len) that fits max bytes without
// splitting a UTF-8 sequence.
inline size_t CutLength(const char *text, size_t len, size_t max)
{
    if (len <= max)
        return len;
    size_t cut = max;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The longest prefix of text that fits max bytes, not splitting a character.
inline QByteArray Cut(const QByteArray &text, size_t max)
{
    return text.left(static_cast<qsizetype>(CutLength(text.constData(), static_cast<size_t>(text.size()), max)));
}

inline std::string Cut(const std::string &text, size_t max)
{
    return text.substr(0, CutLength(text.data(), text.size(), max));
}

// The same of a NUL-terminated text, read no further than it needs; a null
// text gives an empty one.
inline std::string Cut(const char *text, size_t max)
{
    if (!text)
        return std::string();
    const std::string head(text, strnlen(text, max + 1));
    return Cut(head, max);
}

// Copies text into a field of size bytes, cut to fit with its terminator; the
// rest of the field is zeroed. Gives the bytes of text kept.
inline size_t CopyTo(char *field, size_t size, const char *text, size_t len)
{
    if (!field || size == 0)
        return 0;
    const size_t n = text ? CutLength(text, len, size - 1) : 0;
    if (n)
        std::memmove(field, text, n);
    std::memset(field + n, 0, size - n);
    return n;
}

// The same into a field of a record.
template <size_t N>
void Copy(char (&field)[N], const char *text, size_t len)
{
    CopyTo(field, N, text, len);
}

template <size_t N>
void Copy(char (&field)[N], const QByteArray &text)
{
    Copy(field, text.constData(), static_cast<size_t>(text.size()));
}

template <size_t N>
void Copy(char (&field)[N], const char *text)
{
    Copy(field, text, text ? std::strlen(text) : 0);
}

// The field's text up to its terminator, never past the array.
template <size_t N>
QByteArray Get(const char (&field)[N])
{
    return QByteArray(field, static_cast<int>(strnlen(field, N)));
}

// The field's UTF-8 text up to its terminator, never past the array.
template <size_t N>
QString Text(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, N)));
}

// The text of field, or of fallback when field's is empty (a device's name,
// else its address).
template <size_t N, size_t M>
QString TextOr(const char (&field)[N], const char (&fallback)[M])
{
    const QString text = Text(field);
    return text.isEmpty() ? Text(fallback) : text;
}

// Makes sure the field ends with a terminator (a record filled by a caller
// may use every byte).
template <size_t N>
void Terminate(char (&field)[N])
{
    const size_t len = strnlen(field, N);
    if (len == N)
        Copy(field, field, N);
}

} // namespace FixedText
