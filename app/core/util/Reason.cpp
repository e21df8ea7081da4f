/*
 * Composes a reason's text part by part: a lookup turns the key into wording, Filled puts the
 * values in, and the join key links the parts. English and Text share Compose and differ only in
 * the lookup and in whether details are added.
 */
#include "Reason.h"

#include <QtGlobal>

#include <cstring>

namespace {

const char kJoinKey[] = QT_TR_NOOP("Reason.%1; %2");

// Fills %1 … %9 of text with values in one pass, so that a value holding
// "%1" (a path may) is never filled in again.
QString Filled(const QString &text, const QStringList &values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            const qsizetype index = text[i + 1].unicode() - '1';
            // A placeholder with no value stays in the text: "%3" with two values is copied as it
            // stands.
            if (index < values.size()) {
                out += values[index];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The English wording of a key: what follows its group.
QString EnglishOf(const char *key)
{
    // Cuts at the first dot, so kJoinKey gives "%1; %2"; a key with no dot is its own wording.
    const char *dot = std::strchr(key, '.');
    return QString::fromUtf8(dot ? dot + 1 : key);
}

} // namespace

CReason::CReason(const char *key, QStringList values, QString detail)
{
    // Only the key's pointer is kept, so the key must outlive the reason; null becomes "" because
    // strcmp and strchr need a string.
    m_parts.push_back(Part{key ? key : "", std::move(values), std::move(detail)});
}

CReason CReason::Then(const CReason &more) const
{
    CReason joined = *this;
    joined.m_parts.insert(joined.m_parts.end(), more.m_parts.begin(), more.m_parts.end());
    return joined;
}

bool CReason::Is(const char *key) const
{
    return !m_parts.empty() && key && std::strcmp(m_parts.front().key, key) == 0;
}

QString CReason::English() const
{
    return Compose([](const char *key) { return EnglishOf(key); }, true);
}

QString CReason::Text(const std::function<QString(const char *key)> &lookup) const
{
    return Compose(lookup, false);
}

QString CReason::Compose(const std::function<QString(const char *key)> &lookup, bool withDetail) const
{
    QString text;
    for (const Part &part : m_parts) {
        QString one = Filled(lookup(part.key), part.values);
        if (withDetail && !part.detail.isEmpty())
            one += QStringLiteral(": ") + part.detail;
        // Joins from the left: in English, A, B and C become "A; B", then "A; B; C".
        text = text.isEmpty() ? one : Filled(lookup(kJoinKey), {text, one});
    }
    return text;
}

bool CReason::Part::operator==(const Part &other) const
{
    // Compares the characters, since equal literals may have different addresses.
    return std::strcmp(key, other.key) == 0 && values == other.values && detail == other.detail;
}

bool CReason::operator==(const CReason &other) const
{
    return m_parts == other.m_parts;
}
