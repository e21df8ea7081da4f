/*
 * Stacks buttons from the top and records which one is current. A press on a button and a
 * selection by index both end in setCurrentItem(QWidget *), which announces the old position,
 * switches the record and then reports the new position.
 */
#include "ItemButtonBox.h"

#include "ItemButton.h"
#include "ItemSelection.h"

#include <QVBoxLayout>

CItemButtonBox::CItemButtonBox(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CItemButtonBox::addItem(CItemButton *button)
{
    m_layout->addWidget(button);
    m_items.append(button);
    connect(button, &CItemButton::pressed, this, qOverload<QWidget *>(&CItemButtonBox::setCurrentItem));
}

void CItemButtonBox::addItem(const QString &text)
{
    addItem(new CItemButton(text, this));
}

// Null or a foreign widget gives -1, which is how currentIndex() reports that nothing has been
// selected yet.
int CItemButtonBox::IndexOf(const QWidget *button) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == button)
            return i;
    return -1;
}

int CItemButtonBox::currentIndex() const
{
    return IndexOf(m_currentItem);
}

void CItemButtonBox::setCurrentItem(QWidget *button)
{
    const int index = IndexOf(button);
    if (index < 0)
        return;
    // Sent before m_currentItem changes, so it carries the position being left, or -1 on the first
    // selection.
    emit currentItemChanging(currentIndex());
    if (m_currentItem)
        m_currentItem->setChecked(false);
    m_currentItem = m_items[index];
    m_currentItem->setChecked(true);
    emit currentItemChanged(index);
}

void CItemButtonBox::setCurrentItem(int index)
{
    SelectItemAt(m_items, m_currentItem, index, [this](QWidget *item) { setCurrentItem(item); });
}
