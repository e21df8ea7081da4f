#pragma once

// Helpers the service dialogs share for record text fields, passwords and
// obtained addresses, and for building their forms.
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace wdconf {

// Shows the field's text in the edit.
void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes);
// Stores the edit's text in the field: at most width - 1 bytes of whole
// characters, then zeros; a text equal to what the field shows leaves the
// field's bytes as fetched, whatever they are.
void NsFieldStore(void *field, int fieldBytes, const QString &text);
// An obtained IPv4 address as dotted decimal, the first byte first.
QString NsFieldAddress(const uint8_t address[4]);

// Names the dialog and gives it its form's widget, named "widget", which the
// dialog later puts under its title bar.
QWidget *NsFormWidget(QWidget *dialog, const char *dialogName, int width, int height);
// A grid of rows, each a label in column 0 and its control in column 1.
QGridLayout *NsFormGrid(std::initializer_list<std::pair<QWidget *, QWidget *>> rows);
// OK and Cancel, named m_save_btn and m_cancel_btn, right-aligned in a row.
QHBoxLayout *NsFormButtons(QWidget *form, QPushButton *&save, QPushButton *&cancel);
// The form's column: the fields at the top, the buttons at the bottom.
void NsFormColumn(QWidget *form, QLayout *fields, QLayout *buttons);
// The buttons' texts in the operator's language.
void NsFormButtonTexts(QPushButton *save, QPushButton *cancel);
// Each label's text: the translation of its key.
void NsFormTexts(std::initializer_list<std::pair<QLabel *, const char *>> labels);

// The second clouds' form: on or off, the server, the port with its range,
// the device id, OK and Cancel. Each dialog names its server and port.
struct NsCloudFormNames {
    const char *serverLabel;
    const char *server;
    const char *portLabel;
    const char *port;
    int portMinimumWidth;
};
struct NsCloudFormWidgets {
    QLabel *&enableLabel;
    QCheckBox *&enable;
    QLabel *&serverLabel;
    QLineEdit *&server;
    QLabel *&portLabel;
    QSpinBox *&port;
    QLabel *&portRange;
    QLabel *&idLabel;
    QLineEdit *&id;
    QPushButton *&save;
    QPushButton *&cancel;
};
void NsCloudFormSetup(QWidget *form, const NsCloudFormNames &names, const NsCloudFormWidgets &widgets);

} // namespace wdconf
