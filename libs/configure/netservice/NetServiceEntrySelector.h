#pragma once

// What the DDNS, ARSP and alarm-centre dialogs share: one record of five
// entries shown one at a time, a combo box choosing the entry, and the text
// limits of their fields.
#include <QString>
#include <QValidator>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;

namespace wdconf {

// A text field's text as the device wrote it: up to its first zero byte, or
// the whole field when it has none.
QString NsFieldText(const char *field, int width);

// Writes the text into the field (at most width - 1 bytes of whole UTF-8
// characters, then zeros) unless it is what the field shows already: a field
// left alone goes back byte for byte, whatever bytes it held.
void NsSaveText(char *field, int width, const QString &text);

// Refuses input longer than a record field holds: `maxBytes` of UTF-8 (the
// field's width less its terminating zero). Whole characters only, so a
// character never splits.
class NsUtf8CapValidator : public QValidator {
public:
    NsUtf8CapValidator(int maxBytes, QObject *parent) : QValidator(parent), m_maxBytes(maxBytes) {}
    State validate(QString &input, int &) const override
    {
        return input.toUtf8().size() <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    int m_maxBytes;
};

// Gives the edit a cap of fieldBytes - 1 bytes of UTF-8.
void NsCapText(QLineEdit *edit, int fieldBytes);
// Password echo with the masking style.
void NsMaskPassword(QLineEdit *edit);

// The entry selector: a current selection, which entry the controls show, and
// a map from combo position to selection value. Switching saves the shown
// entry before filling from the chosen one. GUI thread.
class NsEntrySelector {
public:
    struct Choice {
        QString text;
        int value;
    };
    // The combo box and the dialog's fill and save of a selection value.
    void Bind(QComboBox *combo, std::function<void(int)> fill, std::function<void(int)> save)
    {
        m_combo = combo;
        m_fill = std::move(fill);
        m_save = std::move(save);
    }

    // Lists the choices in order, selects the first and fills from it (from
    // selection 0 when nothing is listed).
    void SetUp(const std::vector<Choice> &choices);
    // The combo's current index changed to `position`.
    void Switch(int position);
    int Current() const { return m_current; }
    void SaveCurrent() { m_save(m_current); }

private:
    QComboBox *m_combo = nullptr;
    std::function<void(int)> m_fill;
    std::function<void(int)> m_save;
    std::map<int, int> m_positions;
    int m_current = 0;
};

} // namespace wdconf
