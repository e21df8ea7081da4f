/*
 * Limits what a line edit accepts by encoded size. The edit calls validate on each change,
 * validate asks Fits, and the Limit functions install or swap the validator.
 */
#include "Utf8LimitValidator.h"

#include <QLineEdit>

namespace wdkit {

CUtf8LimitValidator::CUtf8LimitValidator(int maxBytes, QObject *parent, Encoding encoding) :
    QValidator(parent), m_maxBytes(maxBytes), m_encoding(encoding)
{
}

QValidator::State CUtf8LimitValidator::validate(QString &input, int &) const
{
    // There is no Intermediate state, so a text over the limit is refused at once.
    return Fits(input, m_maxBytes, m_encoding) ? Acceptable : Invalid;
}

bool CUtf8LimitValidator::Fits(const QString &text, int maxBytes, Encoding encoding)
{
    // With 4 bytes, "€a" fits (3 + 1) and "€€" does not (6).
    if (encoding == Encoding::Utf8)
        return text.toUtf8().size() <= maxBytes;
    if (text.size() > maxBytes)
        return false;
    // Latin-1 takes one byte per character, so the size test above suffices once no code unit
    // exceeds 0xFF.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

namespace {

// A limit put again (a page binding its edit to another entry) replaces the
// one put before instead of piling up beside it.
void PutLimit(QLineEdit *edit, int maxBytes, CUtf8LimitValidator::Encoding encoding)
{
    const auto *before = qobject_cast<const CUtf8LimitValidator *>(edit->validator());
    if (before && before->MaxBytes() == maxBytes && before->TextEncoding() == encoding)
        return;
    edit->setValidator(new CUtf8LimitValidator(maxBytes, edit, encoding));
    // Deleted only after the edit has its new validator, and only if the edit owns it; one with
    // another parent may serve elsewhere.
    if (before && before->parent() == edit)
        delete before;
}

} // namespace

void CUtf8LimitValidator::Limit(QLineEdit *edit, int maxBytes)
{
    PutLimit(edit, maxBytes, Encoding::Utf8);
}

void CUtf8LimitValidator::LimitLatin1(QLineEdit *edit, int maxBytes)
{
    PutLimit(edit, maxBytes, Encoding::Latin1);
}

} // namespace wdkit
