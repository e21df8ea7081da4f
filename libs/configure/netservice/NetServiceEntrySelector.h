#pragma once

// What the DDNS, ARSP and alarm-centre dialogs share: one record of five
// entries shown one at a time, a combo box choosing the entry, and the slots
// of the three.
#include "NetServiceFields.h"
#include "frame/TitleDialog.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QComboBox;

namespace wdconf {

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

// A service dialog of such entries: the combo box switches the entry shown,
// OK saves the shown one and accepts, Cancel rejects.
class NsEntryDialog : public CTitleDialog {
    Q_OBJECT
public:
    using CTitleDialog::CTitleDialog;

public slots:
    void slot_change_typecombox(int index);
    void slot_click_save();
    void slot_click_cancel();

protected:
    NsEntrySelector m_selector;
};

} // namespace wdconf
