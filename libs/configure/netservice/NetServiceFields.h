#pragma once

// Helpers the service dialogs share for record text fields, passwords and
// obtained addresses, and for their forms' texts.
#include "PageHelpers.h"

#include <QString>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace wdconf {

// Shows the field's text in the edit.
void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes);
// Stores the edit's text in the field: whole characters, as many bytes as
// the field's end allows (ConfTextEnd), then zeros; a text equal to what the
// field shows leaves the field's bytes as fetched, whatever they are.
void NsFieldStore(void *field, int fieldBytes, const QString &text, ConfTextEnd end = ConfTextEnd::KeepsZero);
// An obtained IPv4 address as dotted decimal, the first byte first.
QString NsFieldAddress(const uint8_t address[4]);

// The buttons' texts in the operator's language.
void NsFormButtonTexts(QPushButton *save, QPushButton *cancel);

} // namespace wdconf
