#pragma once

#include <QList>

// The index form of a button column's setCurrentItem: the button at index
// goes to select; a negative index only unchecks the current button (which
// stays recorded), an index past the last changes nothing.
template <class Item, class Select>
void SelectItemAt(const QList<Item *> &items, Item *current, int index, Select select)
{
    if (index < 0) {
        if (current)
            current->setChecked(false);
        return;
    }
    if (index < items.size())
        select(items[index]);
}
