#pragma once

// Helpers the service dialogs share for record text fields, passwords and
// obtained addresses.
#include <QString>
#include <QValidator>

#include <cstdint>

class QLineEdit;

namespace wdconf {

// Refuses input beyond a number of UTF-8 bytes, so what is shown is what is
// stored (whole characters only: a longer text is never cut on save).
class NsFieldByteValidator : public QValidator {
public:
    NsFieldByteValidator(int maxBytes, QObject *parent) : QValidator(parent), m_maxBytes(maxBytes) { }
    State validate(QString &input, int &) const override
    {
        return input.toUtf8().size() <= m_maxBytes ? Acceptable : Invalid;
    }
    int MaxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};

// The translation of a key.
QString NsFieldTr(const char *key);
// Lets the edit take at most the field's width less its terminating zero.
void NsFieldLimit(QLineEdit *edit, int fieldBytes);
// Password echo with the mask style.
void NsFieldMask(QLineEdit *edit);
// The field's text, read up to its first zero or its width.
QString NsFieldText(const void *field, int fieldBytes);
// Shows the field's text in the edit.
void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes);
// Stores the edit's text in the field: at most width - 1 bytes of whole
// characters, then zeros; a text equal to what the field shows leaves the
// field's bytes as fetched, whatever they are.
void NsFieldStore(void *field, int fieldBytes, const QString &text);
// An obtained IPv4 address as dotted decimal, the first byte first.
QString NsFieldAddress(const uint8_t address[4]);

} // namespace wdconf
