/*
 * Turns mouse drags on a grid into monitors and keeps them snapped and apart. A press sets the
 * pending rectangle, moves stretch it, and the release hands it to createItem, which checks it,
 * makes the widget and connects its signals. From then on a monitor asks for moves and reports
 * resizes through the two itemChangeGeometry overloads, which accept the snapped rectangle or keep
 * the old one. Overlap tests compare against the rectangles in m_regions, not the widgets, so a
 * change of geometry must be stored there too.
 */
#include "tvwall/GridPanel.h"

#include "tvwall/GridPanelItem.h"
#include "InitLanguage.h"
#include "TVWall.h"
#include "TVWallFile.h"
#include "controls/TipsDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {
// Snaps toward zero: -25 gives -20.
int SnapToGridCell(int value) { return value - value % CGridPanel::kCell; }

// The pixels of the outline paintEvent draws for the monitor being drawn
// (none while it is turned inside out).
QRegion PendingOutline(const QRect &r)
{
    // A default QRect has left 0 and right -1, so the cleared pending rectangle gives an empty
    // region here as well.
    if (r.left() > r.right() || r.top() > r.bottom())
        return {};
    QRegion outline;
    outline += QRect(r.left(), r.top(), r.width(), 1);
    outline += QRect(r.left(), r.bottom(), r.width(), 1);
    outline += QRect(r.left(), r.top(), 1, r.height());
    outline += QRect(r.right(), r.top(), 1, r.height());
    return outline;
}
} // namespace

CGridPanel::CGridPanel(QWidget *owner) : QFrame(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("gridpanel"));
    setStyleSheet(QStringLiteral("QFrame#gridpanel{background:rgb(174,177,185);}"));
    // A press on the empty wall takes the focus from the chosen monitor here,
    // not to the scroll area, whose focus change repaints every monitor.
    setFocusPolicy(Qt::ClickFocus);
}

// The pointer goes into the vector, so it holds only until the next monitor is added or removed.
// Null means the widget is not, or no longer, on the wall.
CGridPanel::Region *CGridPanel::FindRegion(const QWidget *item)
{
    auto it = std::find_if(m_regions.begin(), m_regions.end(), [item](const Region &r) { return r.item == item; });
    return it == m_regions.end() ? nullptr : &*it;
}

bool CGridPanel::overlaps(const QRect &rect, const QWidget *except) const
{
    for (const Region &region : m_regions) {
        if (region.item == except)
            continue;
        // Neighbours may share a one-pixel border. A monitor drawn from column 0 to column 4
        // covers x 0 to 80, and one starting at x 80 shares just that pixel column, which is
        // allowed; two shared pixels in both directions are not.
        const QRect shared = region.rect & rect;
        if (!shared.isEmpty() && shared.width() >= 2 && shared.height() >= 2)
            return true;
    }
    return false;
}

CGridPanelItem *CGridPanel::createItem(bool drawn)
{
    // The span counts cells including both ends: columns 2 to 5 make 4 and pass. A drag to the
    // left or upward, say from column 5 to 2, gives -2 and is refused.
    if (drawn && (m_spanEnd.x() - m_spanStart.x() + 1 < 4 || m_spanEnd.y() - m_spanStart.y() + 1 < 4))
        return nullptr;
    if (!m_pending.isValid() || overlaps(m_pending, nullptr))
        return nullptr;
    // No file may hold more: what is drawn must read back.
    if (m_regions.size() >= static_cast<std::size_t>(TVWallFile::kMostMonitors)) {
        if (drawn)
            TipsDlg::Warn(this,
                          Tr("TVWall.A wall holds at most %1 monitors; this one was not added.")
                              .arg(TVWallFile::kMostMonitors));
        return nullptr;
    }
    auto *item = new CGridPanelItem(this);
    // The geometry is set before the signals are connected, so this first sizing does not come
    // back through itemChangeGeometry.
    item->setGeometry(m_pending);
    item->setEditable(true);
    item->show();
    item->setFocus();
    m_regions.push_back({item, m_pending});

    connect(item, &CGridPanelItem::needMoveTo, this, qOverload<QWidget *, QRect &>(&CGridPanel::itemChangeGeometry));
    connect(item, qOverload<QWidget *, const QRect &, const QRect &>(&CGridPanelItem::itemSizeChanged), this,
            qOverload<QWidget *, QRect, QRect>(&CGridPanel::itemChangeGeometry));
    connect(item, &CGridPanelItem::itemRemoved, this, &CGridPanel::removeItem);
    // One chosen screen on the whole wall.
    connect(item, &CGridPanelItem::channelFocused, this, [this, item] {
        for (const Region &region : m_regions)
            if (region.item != item)
                region.item->selectScreen(-1);
    });
    connect(item, &CGridPanelItem::channelFocused, this, &CGridPanel::channelFocused);
    // The casts yield null when the owner is not a TV wall; the panel then works without these
    // connections.
    if (auto *wall = qobject_cast<CTVWall *>(m_owner)) {
        connect(item, &CGridPanelItem::decoderSeted, wall, &CTVWall::onDecoderSeted);
        connect(item, &CGridPanelItem::screenNumChanged, wall, &CTVWall::screenNumChanged);
        // Covers a monitor deleted by another route than removeItem. After removeItem the wall is
        // told about the same monitor a second time, so forgetMonitor has to bear an item it has
        // already dropped.
        connect(item, &QObject::destroyed, wall, &CTVWall::forgetMonitor);
    }
    return item;
}

void CGridPanel::removeItem(CGridPanelItem *item)
{
    auto it = std::find_if(m_regions.begin(), m_regions.end(), [item](const Region &r) { return r.item == item; });
    // A second request for the same monitor, before its delayed deletion, ends here.
    if (it == m_regions.end())
        return;
    m_regions.erase(it);
    // The decoder is free for another monitor at once, without the question.
    if (auto *wall = qobject_cast<CTVWall *>(m_owner))
        wall->forgetMonitor(item);
    item->hide();
    // Reached from the monitor's own button or key: delete it once that
    // handler has returned.
    item->deleteLater();
}

void CGridPanel::changeEditMode(bool edit)
{
    for (const Region &region : m_regions)
        region.item->setEditable(edit);
    m_editMode = edit;
}

void CGridPanel::changeScreenNum(unsigned long decoderId, int count)
{
    for (const Region &region : m_regions) {
        // More than one monitor may match, so the loop runs to the end. setScreenNum sends no
        // signal, so the change is not reported back to the wall.
        if (region.item->decoderId() == decoderId)
            region.item->setScreenNum(count);
    }
}

void CGridPanel::setShowMessage(const QString &text, int decoderId, int screen)
{
    if (screen < 0 || screen > 3)
        return;
    for (const Region &region : m_regions) {
        if (region.item->decoderId() == static_cast<unsigned long>(decoderId))
            region.item->setShowMessage(text, screen);
    }
}

// Answers a move request; the widget has not moved yet, so a refusal is a plain return. Only the
// corner is snapped: left 47 becomes 40 while a width of 81 stays 81. Each request is tested by
// itself, so a drag can carry a monitor past a neighbour once there is room on the far side.
void CGridPanel::itemChangeGeometry(QWidget *item, QRect &requested)
{
    Region *region = FindRegion(item);
    if (!region)
        return;
    const QRect snapped(SnapToGridCell(requested.left()), SnapToGridCell(requested.top()), requested.width(),
                        requested.height());
    if (overlaps(snapped, item))
        return;
    item->setGeometry(snapped);
    region->rect = snapped;
}

// Answers a resize that the widget has already made, so a refusal must put the stored rectangle
// back. Here the size is snapped too: a width of 95 becomes 80. The reported old geometry is
// ignored in favour of the last accepted one.
void CGridPanel::itemChangeGeometry(QWidget *item, QRect, QRect current)
{
    Region *region = FindRegion(item);
    if (!region)
        return;
    const QRect snapped(SnapToGridCell(current.left()), SnapToGridCell(current.top()),
                        SnapToGridCell(current.width()), SnapToGridCell(current.height()));
    if (overlaps(snapped, item)) {
        item->setGeometry(region->rect);
        return;
    }
    item->setGeometry(snapped);
    region->rect = snapped;
}

void CGridPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QPen pen(Qt::white, 1, Qt::DotLine);
    painter.setPen(pen);
    for (int x = kCell; x < width(); x += kCell)
        painter.drawLine(x, 0, x, height());
    for (int y = kCell; y < height(); y += kCell)
        painter.drawLine(0, y, width(), y);
    // The same test as in PendingOutline. The two must agree on shape and condition, as the mouse
    // handlers repaint only the pixels that function names.
    if (m_pending.left() <= m_pending.right() && m_pending.top() <= m_pending.bottom()) {
        pen.setColor(Qt::black);
        painter.setPen(pen);
        const QRect &r = m_pending;
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomRight(), r.bottomLeft());
        painter.drawLine(r.bottomLeft(), r.topLeft());
    }
}

// Nothing on the wall shows the focus: no repaint of every monitor.
void CGridPanel::focusInEvent(QFocusEvent *event) { event->accept(); }
void CGridPanel::focusOutEvent(QFocusEvent *event) { event->accept(); }

void CGridPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_editMode) {
        const QPoint p = event->position().toPoint();
        // A press at (47, 65) falls in column 2, row 3, and starts with that single cell, x 40 to
        // 59 and y 60 to 79.
        const int column = p.x() / kCell, row = p.y() / kCell;
        const QRegion before = PendingOutline(m_pending);
        m_pending = QRect(QPoint(kCell * column, kCell * row), QPoint(kCell * column + kCell - 1, kCell * row + kCell - 1));
        m_spanStart = m_spanEnd = QPoint(column, row);
        m_drawing = true;
        update(before + PendingOutline(m_pending));
    }
    QFrame::mousePressEvent(event);
}

void CGridPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_editMode && m_drawing) {
        const QPoint p = event->position().toPoint();
        const int column = p.x() / kCell, row = p.y() / kCell;
        // Only the outline's old and new pixels: a whole repaint per move
        // would repaint every monitor on the wall.
        const QRegion before = PendingOutline(m_pending);
        // The far edge lies on the first pixel of the cell under the mouse: from column 2 to
        // column 5 the rectangle covers x 40 to 100. The start corner stays, so dragging back
        // beyond it turns the rectangle inside out and hides the outline.
        m_pending.setRight(kCell * column);
        m_pending.setBottom(kCell * row);
        m_spanEnd = QPoint(column, row);
        update(before + PendingOutline(m_pending));
    }
    QFrame::mouseMoveEvent(event);
}

void CGridPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_editMode && m_drawing)
        createItem(true);
    m_drawing = false;
    update(PendingOutline(m_pending));
    m_pending = QRect();
    m_spanStart = m_spanEnd = QPoint();
    QFrame::mouseReleaseEvent(event);
}
