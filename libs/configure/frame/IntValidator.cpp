/*
 * Applies the normal integer range check, then turns longer texts that begin with 0 into Invalid.
 */
#include "IntValidator.h"

namespace wdconf {

CIntValidator::CIntValidator(QObject *parent) : QIntValidator(parent) {}

CIntValidator::CIntValidator(int bottom, int top, QObject *parent) : QIntValidator(bottom, top, parent) {}

QValidator::State CIntValidator::validate(QString &text, int &pos) const
{
    const State state = QIntValidator::validate(text, pos);
    if (state == Invalid)
        return Invalid;
    const QByteArray utf8 = text.toUtf8();
    // Invalid, unlike Intermediate, makes a line edit refuse the keystroke at once.
    if (utf8.size() >= 2 && utf8.startsWith('0'))
        return Invalid;
    return state;
}

} // namespace wdconf
