#pragma once

// What every page of the library does alike: its texts, its message boxes,
// its text limits, its record fields and the naming of its form's widgets.
// One helper per job here, so that the pages never keep copies of their own.
// GUI thread, except the record field helpers.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <initializer_list>
#include <utility>

class QLineEdit;
class QObject;
class QWidget;

namespace wdconf {

// The translation of a key in the library's language file (the key itself
// when the file has no text for it). The library's one way to look a text
// up: a literal key is seen by the build's key scanner.
QString ConfTr(const char *key);
// A key built at run time (a prefix and a device's name, .arg()); such keys
// are listed in the language tables by hand.
QString ConfTr(const QString &key);
// The translations of count keys, in order.
QStringList ConfTrList(const char *const *keys, int count);
// Gives each control, a label or a button, the translation of its key.
void ConfSetTexts(std::initializer_list<std::pair<QWidget *, const char *>> texts);

// The pages' message box: text under the translated title, with the
// warning icon, OK only or OK and Cancel. 1 after OK, else what the box
// returned (0 after Cancel or closing).
int ConfMessage(const QString &text, bool okOnly = true, const char *titleKey = QT_TR_NOOP("Prompt"));
// The translation of key in the message box, OK only.
void ConfNotice(const char *key, const char *titleKey = QT_TR_NOOP("Prompt"));
// The translation of key as a question with OK and Cancel; true after OK.
bool ConfAsk(const char *key);

// How a record's text field ends: with a zero inside the field, so it holds
// at most its width less one byte of text, or, where the record lets a text
// fill it, at most its whole width (a full field then has no zero). Either
// way a reader takes the field up to its first zero or its width.
enum class ConfTextEnd { KeepsZero, MayFill };
// The most bytes of text a field of fieldBytes holds.
int ConfTextBytes(int fieldBytes, ConfTextEnd end);

// Lets the edit take only what a record field of fieldBytes holds, in bytes
// of UTF-8 (ConfTextBytes), so what is shown is what is stored and a text is
// never cut on save.
void ConfLimitToField(QLineEdit *edit, int fieldBytes, ConfTextEnd end = ConfTextEnd::KeepsZero);
// Password echo with the mask style.
void ConfMaskEdit(QLineEdit *edit);

// At most maxBytes of utf8, not splitting a character.
QByteArray ConfCutUtf8(const QByteArray &utf8, int maxBytes);

// A fixed-width record field's bytes up to its first zero or its width.
QByteArray ConfFieldBytes(const void *field, int width);
// The same bytes read as UTF-8.
QString ConfFieldText(const void *field, int width);
// Writes UTF-8 into a field of width bytes: at most ConfTextBytes of whole
// characters, then zeros to the field's end.
void ConfPutBytes(void *field, int width, const QByteArray &utf8, ConfTextEnd end = ConfTextEnd::KeepsZero);
void ConfPutText(void *field, int width, const QString &text, ConfTextEnd end = ConfTextEnd::KeepsZero);

// A value of a record, at any alignment.
template <typename T>
T ConfLoad(const void *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <typename T>
void ConfStore(void *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// Names a form's widget as its member is named: skins and tests find it so.
template <typename Widget>
Widget *ConfNamed(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
// A new named widget of the form.
template <typename Widget>
Widget *ConfMake(QWidget *parent, const char *name)
{
    return ConfNamed(new Widget(parent), name);
}

// Sets a Designer form up on owner, which keeps its own name: the form's top
// widget stands for owner, and uic would name an unnamed owner after it.
template <typename Form, typename Owner>
void ConfSetUpForm(Form &form, Owner *owner)
{
    const QString name = owner->objectName();
    form.setupUi(owner);
    owner->setObjectName(name);
}

// The key a page binds a control under (CConfigureBase::AddCtrXType).
inline long ConfControlId(const QObject *control)
{
    return reinterpret_cast<long>(control);
}

} // namespace wdconf
