#pragma once

#include <QValidator>

// Refuses a line edit's text whose UTF-8 form is longer than a fixed record
// field can hold, so that the edit keeps what was there before a key or a
// paste that would make it too long.
class CUtf8ByteLimitValidator : public QValidator {
    Q_OBJECT
public:
    CUtf8ByteLimitValidator(int maxBytes, QObject *parent);

    State validate(QString &input, int &pos) const override;
    int MaxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};
