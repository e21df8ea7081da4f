/*
 * Holds checkable rows in three places that have to agree: the m_items list, which gives the row
 * numbers, the box layout and the exclusive button group. A click travels from the group to
 * buttonClicked(), which reports it and then selects the row by number. A row's close signal leads
 * to removeItem(), which takes the row out of all three places before it selects a neighbour.
 * m_currentRow remembers the last selection made through the list, while currentRow() asks the
 * group what is checked now.
 */
#include "MyCtrlList.h"

#include "MyListItem.h"

#include <QButtonGroup>
#include <QVBoxLayout>

CMyCtrlList::CMyCtrlList(QWidget *parent)
    : QScrollArea(parent)
    , m_group(new QButtonGroup(this))
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("widget"));
    content->setStyleSheet(QStringLiteral("QWidget#widget{border:0px;background-color:transparent;}"));
    setWidget(content);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout = new QVBoxLayout(content);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_layout->setSizeConstraint(QLayout::SetMaximumSize);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &CMyCtrlList::buttonClicked);
}

CMyCtrlList::~CMyCtrlList() = default;

int CMyCtrlList::addItem(CMyListItem *row)
{
    m_layout->addWidget(row);
    m_items.append(row);
    m_group->addButton(row);
    connect(row, &CMyListItem::close, this, qOverload<CMyListItem *>(&CMyCtrlList::removeItem));
    return m_items.size() - 1;
}

CMyListItem *CMyCtrlList::addItem(const QString &text)
{
    auto *row = new CMyListItem(text, this);
    addItem(row);
    return row;
}

CMyListItem *CMyCtrlList::item(int row) const
{
    return IsRow(row) ? m_items[row] : nullptr;
}

int CMyCtrlList::currentRow() const
{
    const QAbstractButton *checked = m_group->checkedButton();
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == checked)
            return i;
    return -1;
}

CMyListItem *CMyCtrlList::currentItem() const
{
    const int row = currentRow();
    return row >= 0 ? m_items[row] : nullptr;
}

// A row that is not in the list is still checked but recorded as -1. A null row changes nothing,
// yet with notify it is reported together with the number already recorded.
void CMyCtrlList::setCurrentItem(CMyListItem *row, bool notify)
{
    if (row) {
        if (IsRow(m_currentRow))
            m_items[m_currentRow]->CMyToolButton::setChecked(false);
        row->CMyToolButton::setChecked(true);
        m_currentRow = m_items.contains(row) ? currentRow() : -1;
    }
    if (notify) {
        emit currentItemChanged(row);
        emit currentItemChanged(m_currentRow);
    }
}

void CMyCtrlList::setCurrentItem(int row)
{
    if (m_items.isEmpty()) {
        emit currentItemChanged(static_cast<CMyListItem *>(nullptr));
        emit currentItemChanged(-1);
        return;
    }
    // With 4 rows, 9 becomes 3 and -2 becomes 0.
    row = qBound(0, row, static_cast<int>(m_items.size()) - 1);
    if (IsRow(m_currentRow))
        m_items[m_currentRow]->CMyToolButton::setChecked(false);
    m_items[row]->CMyToolButton::setChecked(true);
    m_currentRow = row;
    emit currentItemChanged(m_items[row]);
    emit currentItemChanged(row);
}

// The row is hidden because leaving the layout does not take it off its parent widget; it would
// stay painted until it is deleted or placed elsewhere.
void CMyCtrlList::Detach(CMyListItem *row)
{
    m_layout->removeWidget(row);
    m_group->removeButton(row);
    row->hide();
}

void CMyCtrlList::AfterRemoval(int row)
{
    if (currentRow() == row)
        emit currentItemRemoved(row);
}

void CMyCtrlList::removeItem(int row)
{
    if (!IsRow(row))
        return;
    CMyListItem *removed = m_items.takeAt(row);
    Detach(removed);
    // The row may be handling its own mouse release (its close cross).
    disconnect(removed, nullptr, this, nullptr);
    removed->deleteLater();
    AfterRemoval(row);
    emit itemRemoved(row);
    // Removing row 2 of rows 0 to 2 selects row 1. Removing the only row passes -1 to an empty
    // list, which reports null and -1.
    setCurrentItem(row < m_items.size() ? row : row - 1);
}

QList<CMyListItem *>::iterator CMyCtrlList::removeItem(QList<CMyListItem *>::iterator it)
{
    // Worked out before the erase, which invalidates the iterator.
    const int row = static_cast<int>(it - m_items.begin());
    Detach(*it);
    it = m_items.erase(it);
    AfterRemoval(row);
    setCurrentItem(row < m_items.size() ? row : row - 1);
    // The list may have been detached by the signals above.
    return m_items.begin() + qMin(row, static_cast<int>(m_items.size()));
}

void CMyCtrlList::removeItem(CMyListItem *row)
{
    const int index = m_items.indexOf(row);
    if (index >= 0)
        removeItem(index);
}

CMyListItem *CMyCtrlList::takeItem(int row)
{
    if (!IsRow(row))
        return nullptr;
    CMyListItem *taken = m_items.takeAt(row);
    Detach(taken);
    return taken;
}

void CMyCtrlList::clear()
{
    while (!m_items.isEmpty()) {
        CMyListItem *row = m_items.takeFirst();
        Detach(row);
        disconnect(row, nullptr, this, nullptr);
        row->deleteLater();
        m_currentRow = -1;
    }
}

void CMyCtrlList::setSelectionMode(bool)
{
}

// The id is the group's own number for the button and not a row number, so the row is looked up
// through the button.
void CMyCtrlList::buttonClicked(int id)
{
    const int row = m_items.indexOf(qobject_cast<CMyListItem *>(m_group->button(id)));
    // By now the group has already checked the clicked button, so only m_currentRow still tells
    // which row was current before. A click on that same row reports nothing.
    if (row == m_currentRow)
        return;
    emit itemClicked(m_items.value(row));
    emit itemClicked(row);
    setCurrentItem(row);
}
