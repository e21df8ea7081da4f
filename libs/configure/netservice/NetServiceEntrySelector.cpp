#include "NetServiceEntrySelector.h"

#include <QComboBox>

namespace wdconf {

void NsEntrySelector::SetUp(const std::vector<Choice> &choices)
{
    // With the map empty, the index changes that clearing and the first
    // append cause find no entry and do nothing.
    m_positions.clear();
    m_combo->clear();
    for (const Choice &choice : choices) {
        const int position = m_combo->count();
        m_combo->addItem(choice.text, position);
        m_positions[position] = choice.value;
    }
    m_combo->setCurrentIndex(choices.empty() ? -1 : 0);
    const auto first = m_positions.find(0);
    m_current = first == m_positions.end() ? 0 : first->second;
    m_fill(m_current);
}

void NsEntrySelector::Switch(int position)
{
    const auto found = m_positions.find(position);
    if (found == m_positions.end() || found->second == m_current)
        return;
    m_save(m_current);
    m_current = found->second;
    m_fill(m_current);
}

void NsEntryDialog::slot_change_typecombox(int index) { m_selector.Switch(index); }

void NsEntryDialog::slot_click_save()
{
    m_selector.SaveCurrent();
    accept();
}

void NsEntryDialog::slot_click_cancel() { reject(); }

} // namespace wdconf
