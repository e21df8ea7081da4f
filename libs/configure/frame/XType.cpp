#include "XType.h"

#include <QRegularExpression>

#include <climits>
#include <cstdint>
#include <cstring>

namespace wdconf {
namespace {

template <typename T>
T XLoad(const void *field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

template <typename T>
void XStore(void *field, T value)
{
    std::memcpy(field, &value, sizeof value);
}

} // namespace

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

QByteArray ConfCutUtf8(const QByteArray &utf8, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (utf8.size() <= maxBytes)
        return utf8;
    int end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

CXType::CXType(void *field, int type, int length, void *further)
    : m_field(field), m_type(type), m_length(length), m_further(further)
{
}

QByteArray CXType::TextBytes() const
{
    if (m_length <= 0)
        return QByteArray();
    const char *bytes = static_cast<const char *>(m_field);
    const void *zero = std::memchr(bytes, 0, static_cast<size_t>(m_length));
    const int size = zero ? static_cast<int>(static_cast<const char *>(zero) - bytes) : m_length;
    return QByteArray(bytes, size);
}

bool CXType::WriteText(const QByteArray &utf8)
{
    if (m_length <= 0)
        return false;
    if (utf8 == TextBytes())
        return true;
    const QByteArray cut = ConfCutUtf8(utf8, m_length - 1);
    std::memset(m_field, 0, static_cast<size_t>(m_length));
    std::memcpy(m_field, cut.constData(), static_cast<size_t>(cut.size()));
    return true;
}

int CXType::ToInt() const
{
    if (!m_field)
        return 0;
    switch (m_type) {
    case XT_INT32:
    case XT_UINT32:
        return XLoad<std::int32_t>(m_field);
    case XT_INT8:
        return XLoad<std::int8_t>(m_field);
    case XT_UINT8:
        return XLoad<std::uint8_t>(m_field);
    case XT_INT16:
        return XLoad<std::int16_t>(m_field);
    case XT_UINT16:
        return XLoad<std::uint16_t>(m_field);
    case XT_INT64:
    case XT_UINT64:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(XLoad<std::uint64_t>(m_field)));
    case XT_TEXT:
    case XT_UTF8:
        return ConfAtoi(TextBytes());
    case XT_FLOAT: {
        const float value = XLoad<float>(m_field);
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
    case XT_UINT32:
        return QString::number(XLoad<std::uint32_t>(m_field));
    case XT_INT64:
        return QString::number(XLoad<qint64>(m_field));
    case XT_UINT64:
        return QString::number(XLoad<quint64>(m_field));
    case XT_TEXT:
    case XT_UTF8:
        return QString::fromUtf8(TextBytes());
    case XT_FLOAT:
        return QStringLiteral("%1").arg(static_cast<double>(XLoad<float>(m_field)));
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
        XStore<std::int32_t>(m_field, value);
        return true;
    case XT_INT8:
    case XT_UINT8:
        XStore<std::uint8_t>(m_field, static_cast<std::uint8_t>(value));
        return true;
    case XT_INT16:
    case XT_UINT16:
        XStore<std::uint16_t>(m_field, static_cast<std::uint16_t>(value));
        return true;
    case XT_INT64:
    case XT_UINT64:
        XStore<std::int64_t>(m_field, value);
        return true;
    case XT_TEXT:
    case XT_UTF8:
        if (m_length < 4)
            return false;
        return WriteText(QByteArray::number(value));
    case XT_FLOAT:
        XStore<float>(m_field, static_cast<float>(value));
        return true;
    default:
        return true;
    }
}

bool CXType::SetValue(const QString &text)
{
    if (!m_field)
        return false;
    if (IsText())
        return WriteText(text.toUtf8());
    if (m_type == XT_FLOAT) {
        XStore<float>(m_field, static_cast<float>(ConfAtof(text.toLatin1())));
        return true;
    }
    if (m_type > XT_UINT16)
        return false;
    SetValue(ConfAtoi(text.toLatin1()));
    return true;
}

} // namespace wdconf
