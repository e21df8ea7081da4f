#pragma once

#include <QValidator>

class QLineEdit;

// Refuses an edit whose text would take more than a given number of UTF-8
// bytes: the record fields the texts go into are counted in bytes, and a
// character count lets multi-byte text overrun them. A refused key press or
// paste leaves the text as it was.
class CUtf8LimitValidator : public QValidator {
    Q_OBJECT
public:
    CUtf8LimitValidator(int maxBytes, QObject *parent);

    State validate(QString &input, int &pos) const override;
    int MaxBytes() const { return m_maxBytes; }

    // Puts a validator of maxBytes on the line edit (owned by it).
    static void Limit(QLineEdit *edit, int maxBytes);

private:
    int m_maxBytes;
};
