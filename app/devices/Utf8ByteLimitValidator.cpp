/*
 * Counts UTF-8 bytes, not characters: with a limit of 4, two two-byte letters pass and three are
 * refused.
 */
#include "Utf8ByteLimitValidator.h"

CUtf8ByteLimitValidator::CUtf8ByteLimitValidator(int maxBytes, QObject *parent) :
    QValidator(parent), m_maxBytes(maxBytes)
{
}

QValidator::State CUtf8ByteLimitValidator::validate(QString &input, int &) const
{
    return input.toUtf8().size() <= m_maxBytes ? Acceptable : Invalid;
}
