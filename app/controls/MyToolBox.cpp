/*
 * Stacks headers and pages in one layout and keeps at most one header current. A header press and
 * a selection by index both lead to the widget overload of setCurrentItem, which does the switch.
 * The two lists run in parallel: position i in one belongs to position i in the other.
 */
#include "MyToolBox.h"

#include "ItemSelection.h"
#include "ToolBoxItem.h"

#include <QVBoxLayout>

CMyToolBox::CMyToolBox(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CMyToolBox::addItem(const QString &title, QWidget *page, int pictureType)
{
    auto *header = new CToolBoxItem(title, page, pictureType);
    header->setWidget(page);
    if (page)
        page->hide();
    m_layout->addWidget(header);
    if (page)
        m_layout->addWidget(page);
    m_items.append(header);
    // A null page is stored too, or later positions would no longer match their headers.
    m_pages.append(page);
    connect(header, &CToolBoxItem::pressed, this, qOverload<QWidget *>(&CMyToolBox::setCurrentItem));
}

int CMyToolBox::currentIndex() const
{
    return m_items.indexOf(m_currentItem);
}

QWidget *CMyToolBox::currentItem()
{
    // Asks the header again, since its widget may have been replaced after addItem.
    if (m_currentItem)
        m_currentPage = m_currentItem->widget();
    return m_currentPage;
}

void CMyToolBox::setCurrentItem(QWidget *header)
{
    int index = -1;
    for (int i = 0; i < m_items.size() && index < 0; ++i)
        index = m_items[i] == header ? i : -1;
    if (index < 0)
        return;
    // Both signals still describe the old selection; on the first selection they carry null and
    // -1.
    emit currentItemChanging(m_currentPage);
    emit currentItemChanging(currentIndex());
    // The old header is unchecked first, so pressing the open header ends with its page shown, not
    // hidden.
    if (m_currentItem)
        m_currentItem->setChecked(false);
    m_currentItem = m_items[index];
    m_currentPage = m_pages[index];
    m_currentItem->setChecked(true);
    emit currentItemChanged(m_currentPage);
    emit currentItemChanged(index);
}

void CMyToolBox::setCurrentItem(int index)
{
    SelectItemAt(m_items, m_currentItem, index, [this](QWidget *item) { setCurrentItem(item); });
}
