/*
 * Reads and writes one record field through an untyped pointer, choosing the width and signedness
 * by the type number. Text and numbers convert into each other: ToInt() parses a text field, and
 * SetValue() with a text parses it for a number field. The two parsers at the top follow C's rules
 * for leading numbers, so trailing characters are ignored and a text without a number gives 0.
 */
#include "XType.h"

#include "PageHelpers.h"

#include <QRegularExpression>

#include <climits>
#include <cstdint>
#include <cstring>

namespace wdconf {

int ConfAtoi(const QByteArray &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value one above INT_MAX keeps the sum from overflowing on long digit runs
        // and still lets INT_MIN through: "-2147483648" gives exactly that, while "99999999999"
        // stops at 2147483648 and is lowered to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

double ConfAtof(const QByteArray &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

CXType::CXType(void *field, int type, int length, void *further)
    : m_field(field), m_type(type), m_length(length), m_further(further)
{
}

QByteArray CXType::TextBytes() const
{
    return ConfFieldBytes(m_field, m_length);
}

bool CXType::WriteText(const QByteArray &utf8, ConfTextEnd end)
{
    if (m_length <= 0)
        return false;
    // Skipping an equal text also keeps the bytes behind the field's first zero, which a write
    // would clear. The result is true either way; false means a field without width.
    if (utf8 != TextBytes())
        ConfPutBytes(m_field, m_length, utf8, end);
    return true;
}

int CXType::ToInt() const
{
    if (!m_field)
        return 0;
    switch (m_type) {
    case XT_INT32:
    case XT_UINT32:
        return ConfLoad<std::int32_t>(m_field);
    case XT_INT8:
        return ConfLoad<std::int8_t>(m_field);
    case XT_UINT8:
        return ConfLoad<std::uint8_t>(m_field);
    case XT_INT16:
        return ConfLoad<std::int16_t>(m_field);
    case XT_UINT16:
        return ConfLoad<std::uint16_t>(m_field);
    case XT_INT64:
    case XT_UINT64:
        // Keeps the low 32 bits: 4294967297 reads as 1. ToString() gives the full value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ConfLoad<std::uint64_t>(m_field)));
    case XT_TEXT:
    case XT_UTF8:
        return ConfAtoi(TextBytes());
    case XT_FLOAT: {
        const float value = ConfLoad<float>(m_field);
        // Converting a float outside the int range is undefined in C++, so such values are held to
        // the limits. The test is written in the negative so that NaN, which fails every
        // comparison, lands here too and gives 0.
        if (!(value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX)))
            return value > 0 ? INT_MAX : (value < 0 ? INT_MIN : 0);
        return static_cast<int>(value);
    }
    default:
        return 0;
    }
}

QString CXType::ToString() const
{
    if (!m_field)
        return QString();
    switch (m_type) {
    case XT_INT32:
    case XT_INT8:
    case XT_UINT8:
    case XT_INT16:
    case XT_UINT16:
        return QString::number(ToInt());
    // Read directly, since ToInt() would turn 4294967295 into -1.
    case XT_UINT32:
        return QString::number(ConfLoad<std::uint32_t>(m_field));
    case XT_INT64:
        return QString::number(ConfLoad<qint64>(m_field));
    case XT_UINT64:
        return QString::number(ConfLoad<quint64>(m_field));
    case XT_TEXT:
    case XT_UTF8:
        return QString::fromUtf8(TextBytes());
    case XT_FLOAT:
        return QStringLiteral("%1").arg(static_cast<double>(ConfLoad<float>(m_field)));
    default:
        return QString();
    }
}

bool CXType::SetValue(int value)
{
    if (!m_field)
        return false;
    switch (m_type) {
    case XT_INT32:
    case XT_UINT32:
        ConfStore<std::int32_t>(m_field, value);
        return true;
    case XT_INT8:
    case XT_UINT8:
        ConfStore<std::uint8_t>(m_field, static_cast<std::uint8_t>(value));
        return true;
    case XT_INT16:
    case XT_UINT16:
        ConfStore<std::uint16_t>(m_field, static_cast<std::uint16_t>(value));
        return true;
    case XT_INT64:
    case XT_UINT64:
        // The int is widened with its sign, so -1 sets all eight bytes to 0xFF.
        ConfStore<std::int64_t>(m_field, value);
        return true;
    case XT_TEXT:
    case XT_UTF8:
        if (m_length < 4)
            return false;
        return WriteText(QByteArray::number(value), ConfTextEnd::KeepsZero);
    case XT_FLOAT:
        ConfStore<float>(m_field, static_cast<float>(value));
        return true;
    default:
        return true;
    }
}

bool CXType::SetValue(const QString &text)
{
    if (!m_field)
        return false;
    // A text may fill the field to its last byte.
    if (IsText())
        return WriteText(text.toUtf8(), ConfTextEnd::MayFill);
    if (m_type == XT_FLOAT) {
        ConfStore<float>(m_field, static_cast<float>(ConfAtof(text.toLatin1())));
        return true;
    }
    // Text and float are dealt with above, so a type number over 7 has no conversion here.
    if (m_type > XT_UINT16)
        return false;
    SetValue(ConfAtoi(text.toLatin1()));
    return true;
}

} // namespace wdconf
