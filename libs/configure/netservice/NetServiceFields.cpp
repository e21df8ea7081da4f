#include "NetServiceFields.h"

#include "MultiLanguage.h"
#include "XType.h"

#include <QLineEdit>

#include <cstring>

namespace wdconf {

QString NsFieldTr(const char *key)
{
    return CMultiLanguage::ConvertString(QLatin1String(key));
}

void NsFieldLimit(QLineEdit *edit, int fieldBytes)
{
    edit->setValidator(new NsFieldByteValidator(fieldBytes - 1, edit));
}

void NsFieldMask(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QString NsFieldText(const void *field, int fieldBytes)
{
    const char *bytes = static_cast<const char *>(field);
    const void *zero = std::memchr(bytes, 0, static_cast<size_t>(fieldBytes));
    const int size = zero ? static_cast<int>(static_cast<const char *>(zero) - bytes) : fieldBytes;
    return QString::fromUtf8(bytes, size);
}

void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes)
{
    edit->setText(NsFieldText(field, fieldBytes));
}

void NsFieldStore(void *field, int fieldBytes, const QString &text)
{
    // Compared as shown, so a field holding bytes that are not UTF-8 goes
    // back as fetched when the operator left it alone.
    if (text != NsFieldText(field, fieldBytes))
        CXType(field, XT_UTF8, fieldBytes, nullptr).SetValue(text);
}

QString NsFieldAddress(const uint8_t address[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

} // namespace wdconf
