#include "Utf8LimitValidator.h"

#include <QLineEdit>

CUtf8LimitValidator::CUtf8LimitValidator(int maxBytes, QObject *parent) :
    QValidator(parent), m_maxBytes(maxBytes)
{
}

QValidator::State CUtf8LimitValidator::validate(QString &input, int &) const
{
    return input.toUtf8().size() > m_maxBytes ? Invalid : Acceptable;
}

void CUtf8LimitValidator::Limit(QLineEdit *edit, int maxBytes)
{
    edit->setValidator(new CUtf8LimitValidator(maxBytes, edit));
}
