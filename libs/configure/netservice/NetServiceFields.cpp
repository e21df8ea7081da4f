#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QLineEdit>
#include <QPushButton>

namespace wdconf {

void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes)
{
    edit->setText(ConfFieldText(field, fieldBytes));
}

void NsFieldStore(void *field, int fieldBytes, const QString &text, ConfTextEnd end)
{
    // Compared as shown, so a field holding bytes that are not UTF-8 goes
    // back as fetched when the operator left it alone.
    if (text != ConfFieldText(field, fieldBytes))
        ConfPutText(field, fieldBytes, text, end);
}

QString NsFieldAddress(const uint8_t address[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

void NsFormButtonTexts(QPushButton *save, QPushButton *cancel)
{
    save->setText(ConfTr("OK"));
    cancel->setText(ConfTr("Cancel"));
}

} // namespace wdconf
