/*
 * Places, moves and resizes rectangles on a grid of equal cells and keeps the accepted area of
 * each in m_items. Mouse drawing and SetRect both end in CreateItem, while drags and resizes of an
 * existing item arrive as signals at the two Slot_ItemChangeGeometry overloads. Each path calls
 * the format callback first and tests for conflicts after it, so the stored rectangle is the one
 * the callback left. SetRowCol has to follow the panel's sizing, and SetFormatRect has to come
 * before the first rectangle.
 */
#include "camera/GridPanel.h"

#include "camera/GridPanelItem.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace wdconf {

CGridPanel::CGridPanel(QWidget *parent) : QFrame(parent) {}

// Integer division leaves spare pixels at the right and bottom: a width of 353 with 22 columns
// gives cells of 16 and 1 pixel over.
void CGridPanel::SetRowCol(int rows, int cols)
{
    m_nRow = rows;
    m_nCol = cols;
    m_nCellWidth = cols > 0 ? width() / cols : 0;
    m_nCellHeight = rows > 0 ? height() / rows : 0;
}

// The count limits drawing with the mouse only; CreateItem itself does not check it.
int CGridPanel::SetMaxSelRegion(int maxCount, bool region)
{
    m_nMaxCount = maxCount;
    m_bRegion = region;
    return 0;
}

void CGridPanel::SetMinSelBlockWidth(int cols, int rows)
{
    m_nMinCols = cols;
    m_nMinRows = rows;
}

void CGridPanel::SetFormatRect(GridFormatRectFunc func, unsigned long user)
{
    m_formatFunc = func;
    m_formatUser = user;
}

bool CGridPanel::GetSelItemID(int &id) const
{
    if (!m_pSelItem)
        return false;
    id = m_pSelItem->ID();
    return true;
}

// With ids 0 and 2 in use the result is 1. Callers preset id to a value such as -1 to recognise a
// full panel.
void CGridPanel::GetCurrentID(int &id) const
{
    bool used[4] = {};
    for (const auto &entry : m_items) {
        const int itemId = entry.first->ID();
        if (itemId >= 0 && itemId < 4)
            used[itemId] = true;
    }
    for (int i = 0; i < 4; ++i)
        if (!used[i]) {
            id = i;
            return;
        }
}

// The map is ordered by item address, so the position in the array says nothing about the id;
// GetRectByID is the way to a given item.
int CGridPanel::GetRect(QRect *rects, int) const
{
    int n = 0;
    for (const auto &entry : m_items)
        rects[n++] = entry.second.boundingRect();
    return n;
}

bool CGridPanel::GetRectByID(int id, QRect &rect) const
{
    for (const auto &entry : m_items)
        if (entry.first->ID() == id) {
            rect = entry.second.boundingRect();
            return true;
        }
    return false;
}

CGridPanelItem *CGridPanel::ItemByID(int id) const
{
    for (const auto &entry : m_items)
        if (entry.first->ID() == id)
            return entry.first;
    return nullptr;
}

// The membership test matters because callers index m_items with the result, and operator[] would
// add an entry for an unknown item.
CGridPanelItem *CGridPanel::FindItem(QWidget *widget) const
{
    auto *item = qobject_cast<CGridPanelItem *>(widget);
    return item && m_items.count(item) ? item : nullptr;
}

// A drawn rectangle ends on the first pixel of a cell, so its neighbour may begin on that same
// column. Edges 0-32 and 32-64 share a width of 1 and pass; 0-33 and 32-64 share 2 and conflict if
// they also overlap by 2 or more rows.
bool CGridPanel::Conflicts(const QRect &candidate, const QRegion &region)
{
    const QRegion common = region.intersected(candidate);
    if (common.isEmpty())
        return false;
    const QRect bound = common.boundingRect();
    return bound.width() != 1 && bound.height() != 1;
}

int CGridPanel::SnapDown(int v, int cell)
{
    return cell > 0 ? v - v % cell : v;
}

// A moved or resized item is passed as except, or its own old area would block any small change.
bool CGridPanel::ConflictsWithOthers(const QRect &rect, const CGridPanelItem *except) const
{
    for (const auto &entry : m_items)
        if (entry.first != except && Conflicts(rect, entry.second))
            return true;
    return false;
}

bool CGridPanel::Format(QRect &rect, int id) const
{
    // Without the owner's say nothing is placed.
    return m_formatFunc && m_formatFunc(width(), height(), &rect, id, m_formatUser);
}

// The minimum size is tested on the rectangle as given, before the callback may change it. Null
// means refused, and then neither the map nor the selection has changed.
CGridPanelItem *CGridPanel::CreateItem(QRect rect, int id)
{
    if (!HasCells())
        return nullptr;
    if (rect.width() < m_nCellWidth * m_nMinCols || rect.height() < m_nCellHeight * m_nMinRows)
        return nullptr;
    if (!Format(rect, id))
        return nullptr;
    if (ConflictsWithOthers(rect, nullptr))
        return nullptr;
    auto *item = new CGridPanelItem(this, m_nCellWidth, m_nCellHeight, id);
    item->setGeometry(rect);
    item->show();
    m_items[item] = QRegion(rect);
    m_pSelItem = item;
    connect(item, &CGridPanelItem::sig_needMoveTo, this,
            qOverload<QWidget *, QRect &>(&CGridPanel::Slot_ItemChangeGeometry));
    connect(item, &CGridPanelItem::sig_ItemSizeChanged, this,
            qOverload<QWidget *, QRect, QRect>(&CGridPanel::Slot_ItemChangeGeometry));
    connect(item, &CGridPanelItem::sig_ItemRemoved, this, &CGridPanel::Slot_RemoveItem);
    connect(item, &CGridPanelItem::sig_selectionState, this, &CGridPanel::Slot_ItemSelState);
    // Comes after the connections: the signal it emits returns to Slot_ItemSelState, which turns
    // off the other handles and reports the new id.
    item->SetSelectionState(wdkit::SelectionHandleActive);
    return item;
}

// The array index becomes the id, so a refused rectangle leaves a gap rather than shifting later
// ids. Items already on the panel stay.
void CGridPanel::SetRect(QRect *rects, int count, int maxCount)
{
    m_nMaxCount = maxCount;
    m_bRegion = false;
    for (int i = 0; i < count; ++i)
        CreateItem(rects[i], i);
}

void CGridPanel::RefreshPanelItem(bool enabled, bool motion, int id)
{
    if (id == -1) {
        if (m_pSelItem)
            m_pSelItem->SetItemInfo(enabled, motion);
        return;
    }
    for (const auto &entry : m_items)
        if (entry.first->ID() == id)
            entry.first->SetItemInfo(enabled, motion);
}

void CGridPanel::Slot_ItemChangeGeometry(QWidget *widget, QRect &rect)
{
    CGridPanelItem *item = FindItem(widget);
    if (!item || !HasCells())
        return;
    // Shifts the whole rectangle by the remainder and so keeps its size: with cells of 16, a left
    // edge of 37 moves to 32.
    QRect snapped = rect.translated(-(rect.left() % m_nCellWidth), -(rect.top() % m_nCellHeight));
    if (snapped.left() < 0 || snapped.top() < 0 || snapped.right() > width() || snapped.bottom() > height())
        return;
    if (!Format(snapped, item->ID()))
        return;
    if (ConflictsWithOthers(snapped, item))
        return;
    item->setGeometry(snapped);
    m_items[item] = QRegion(snapped);
}

void CGridPanel::Slot_ItemChangeGeometry(QWidget *widget, QRect, QRect current)
{
    CGridPanelItem *item = FindItem(widget);
    if (!item || !HasCells())
        return;
    // Position and size are snapped separately: with cells of 16, left 37 and width 50 become 32
    // and 48, and the inclusive right edge is 32 + 48 - 1 = 79.
    const int left = SnapDown(current.left(), m_nCellWidth);
    const int top = SnapDown(current.top(), m_nCellHeight);
    const int right = left + SnapDown(current.width(), m_nCellWidth) - 1;
    const int bottom = top + SnapDown(current.height(), m_nCellHeight) - 1;
    QRect snapped(QPoint(std::max(left, 0), std::max(top, 0)),
                  QPoint(std::min(right, width()), std::min(bottom, height())));
    if (!Format(snapped, item->ID()))
        return;
    if (ConflictsWithOthers(snapped, item)) {
        // The widget already has its new size by now, so the last accepted rectangle has to be put
        // back.
        item->setGeometry(m_items[item].boundingRect());
        return;
    }
    item->setGeometry(snapped);
    m_items[item] = QRegion(snapped);
}

void CGridPanel::Slot_RemoveItem(CGridPanelItem *item)
{
    if (!item || !m_items.erase(item))
        return;
    if (m_pSelItem == item)
        m_pSelItem = nullptr;
    item->hide();
    // Deletion waits for the event loop, since this slot can run inside a signal of the item
    // itself.
    item->deleteLater();
}

void CGridPanel::Slot_ItemSelState(int state)
{
    if (state != wdkit::SelectionHandleActive)
        return;
    // sender() is set only during a signal call; a direct call would clear the selection.
    auto *item = qobject_cast<CGridPanelItem *>(sender());
    m_pSelItem = item && m_items.count(item) ? item : nullptr;
    if (!m_pSelItem)
        return;
    for (const auto &entry : m_items)
        if (entry.first != m_pSelItem)
            entry.first->setState(wdkit::SelectionHandleOff);
    emit sig_currentSelItemID(m_pSelItem->ID());
}

void CGridPanel::mousePressEvent(QMouseEvent *event)
{
    if (ItemCount() < m_nMaxCount && HasCells()) {
        const QPoint p = event->position().toPoint();
        const int left = p.x() / m_nCellWidth * m_nCellWidth;
        const int top = p.y() / m_nCellHeight * m_nCellHeight;
        m_drawRect = QRect(left, top, m_nCellWidth, m_nCellHeight);
        update();
    }
    QWidget::mousePressEvent(event);
}

void CGridPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (ItemCount() < m_nMaxCount && HasCells() && !m_drawRect.isNull()) {
        const QPoint p = event->position().toPoint();
        // The edge goes to the start of the pointer's cell: from a left of 0, a pointer at 37 with
        // cells of 16 gives right 32 and width 33. Dragging back past the start gives a negative
        // width, which the minimum size in CreateItem refuses.
        m_drawRect.setRight(p.x() / m_nCellWidth * m_nCellWidth);
        m_drawRect.setBottom(p.y() / m_nCellHeight * m_nCellHeight);
        update();
    }
}

// Also runs when an item's drag ends, because the item passes its release on. m_drawRect is null
// then, and its zero size fails the minimum in CreateItem.
void CGridPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (ItemCount() < m_nMaxCount) {
        int id = -1;
        GetCurrentID(id);
        if (id != -1)
            CreateItem(m_drawRect, id);
        m_drawRect = QRect();
    }
    update();
    QWidget::mouseReleaseEvent(event);
}

void CGridPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setColor(Qt::white);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // A cell size of 0 would never advance x, so the loop would not end.
    if (m_nCellWidth > 0)
        for (int x = m_nCellWidth; x < width(); x += m_nCellWidth)
            painter.drawLine(x, 0, x, height());
    if (m_nCellHeight > 0)
        for (int y = m_nCellHeight; y < height(); y += m_nCellHeight)
            painter.drawLine(0, y, width(), y);
    // A null rectangle has its right edge at -1, left of 0, so nothing is drawn when no drag is
    // under way.
    if (m_drawRect.left() <= m_drawRect.right() && m_drawRect.top() <= m_drawRect.bottom()) {
        pen.setColor(Qt::black);
        painter.setPen(pen);
        const QRect r = m_drawRect;
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    }
}

} // namespace wdconf
