/*
 * Gathers the small jobs the pages share: looking texts up, showing message boxes, and moving text
 * between edits and fixed-width record fields. Lookups go through ConfTr and boxes through
 * ConfMessage. ConfTextBytes alone turns a field width into a text limit, so the limit put on an
 * edit and the cut made on writing agree.
 */
#include "PageHelpers.h"

#include "frame/MultiLanguage.h"
#include "frame/TipsDlg.h"
#include "Utf8LimitValidator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace wdconf {

QString ConfTr(const char *key)
{
    return CMultiLanguage::ConvertString(QLatin1String(key));
}

QString ConfTr(const QString &key)
{
    return CMultiLanguage::ConvertString(key);
}

QStringList ConfTrList(const char *const *keys, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << ConfTr(keys[i]);
    return texts;
}

// A null control, or a widget of another kind, matches neither cast and ends in the assert.
void ConfSetTexts(std::initializer_list<std::pair<QWidget *, const char *>> texts)
{
    for (const auto &[control, key] : texts) {
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(ConfTr(key));
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(ConfTr(key));
        else
            Q_ASSERT_X(false, "ConfSetTexts", "neither a label nor a button");
    }
}

// Expects text already translated and translates only the title; ConfNotice and ConfAsk translate
// their key first.
int ConfMessage(const QString &text, bool okOnly, const char *titleKey)
{
    TipsDlg box;
    return box.ExecWithStyle(text, ConfTr(titleKey), okOnly, wdkit::TIPS_WARNING);
}

void ConfNotice(const char *key, const char *titleKey)
{
    ConfMessage(ConfTr(key), true, titleKey);
}

bool ConfAsk(const char *key)
{
    return ConfMessage(ConfTr(key), false) == 1;
}

// A 32-byte field gives 32 with MayFill, else 31.
int ConfTextBytes(int fieldBytes, ConfTextEnd end)
{
    return end == ConfTextEnd::MayFill ? fieldBytes : fieldBytes - 1;
}

void ConfLimitToField(QLineEdit *edit, int fieldBytes, ConfTextEnd end)
{
    wdkit::CUtf8LimitValidator::Limit(edit, ConfTextBytes(fieldBytes, end));
}

void ConfMaskEdit(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QByteArray ConfCutUtf8(const QByteArray &utf8, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (utf8.size() <= maxBytes)
        return utf8;
    // utf8[end] is the first byte left out; it exists because the text is longer than maxBytes.
    // For 61 C3 A9 cut to 2, it is A9, so end steps back to 1 and only 61 stays.
    int end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

QByteArray ConfFieldBytes(const void *field, int width)
{
    if (width <= 0)
        return QByteArray();
    // The search stops at width, so a full field without a zero is read whole and no further.
    const char *bytes = static_cast<const char *>(field);
    const void *zero = std::memchr(bytes, 0, static_cast<size_t>(width));
    return QByteArray(bytes, zero ? static_cast<int>(static_cast<const char *>(zero) - bytes) : width);
}

QString ConfFieldText(const void *field, int width)
{
    return QString::fromUtf8(ConfFieldBytes(field, width));
}

void ConfPutBytes(void *field, int width, const QByteArray &utf8, ConfTextEnd end)
{
    if (width <= 0)
        return;
    const QByteArray cut = ConfCutUtf8(utf8, ConfTextBytes(width, end));
    // Clearing the whole field first leaves no old bytes behind a shorter text and supplies the
    // zero that KeepsZero promises.
    std::memset(field, 0, static_cast<size_t>(width));
    std::memcpy(field, cut.constData(), static_cast<size_t>(cut.size()));
}

void ConfPutText(void *field, int width, const QString &text, ConfTextEnd end)
{
    ConfPutBytes(field, width, text.toUtf8(), end);
}

} // namespace wdconf
