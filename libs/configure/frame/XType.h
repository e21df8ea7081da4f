#pragma once

#include "PageHelpers.h"

#include <QByteArray>
#include <QString>

namespace wdconf {

// Value types of a record field.
enum XValueType {
    XT_INT32 = 0,
    XT_INT8 = 1,
    XT_UINT8 = 2,
    XT_INT16 = 3,
    XT_INT64 = 4,
    XT_UINT64 = 5,
    XT_UINT32 = 6,
    XT_UINT16 = 7,
    XT_TEXT = 8,
    XT_UTF8 = 9,
    XT_FLOAT = 12,
};

// A typed pointer into a record buffer. Text fields (types 8 and 9) are
// `length` bytes wide: a text written keeps at most length bytes, cut at a
// UTF-8 character boundary, and zero-fills the rest (a text of the field's
// width fills it with no zero; a number's text keeps a zero); a read stops
// at the first zero byte or at the width. A text equal to what the field
// reads as is not written, so bytes fetched from a device go back as they
// came. A null field pointer or an unsupported type reads 0 or empty and
// writes nothing.
class CXType {
public:
    CXType() = default;
    CXType(void *field, int type, int length, void *further);

    int ToInt() const;
    QString ToString() const;
    bool SetValue(int value);
    bool SetValue(const QString &text);

    void *Field() const { return m_field; }
    int Type() const { return m_type; }
    int Length() const { return m_length; }
    bool IsText() const { return m_type == XT_TEXT || m_type == XT_UTF8; }

private:
    QByteArray TextBytes() const;
    bool WriteText(const QByteArray &utf8, ConfTextEnd end);

    void *m_field = nullptr;
    int m_type = 0;
    int m_length = 0;
    // Kept with the binding as given; no value kind reads it yet.
    [[maybe_unused]] void *m_further = nullptr;
};

// Control kinds of a binding.
enum XControlKind {
    XC_LINEEDIT = 0,
    XC_CHECKBOX = 1,
    XC_COMBO_DATA = 2,
    XC_SPINBOX = 3,
    XC_COMBO_TEXT = 4,
    XC_BUTTON = 5,
    XC_NONE = 6,
    XC_BUTTONGROUP = 7,
};

// One control bound to one record field.
struct _SAutoSetValue {
    int nCtrlType = XC_NONE;
    int nReserved = 0;
    QByteArray defaultBytes;
    CXType value;
};

// The text's leading decimal integer as C's atoi reads it, held to the int
// range.
int ConfAtoi(const QByteArray &text);
// The text's leading floating-point number as C's atof reads it (C locale).
double ConfAtof(const QByteArray &text);

} // namespace wdconf
