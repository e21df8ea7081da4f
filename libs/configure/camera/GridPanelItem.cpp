/*
 * Turns mouse input on one rectangle into requests to its panel. A press selects the item and
 * records where it began, moves emit the wanted position, and the item's own geometry changes only
 * when the panel accepts. The signals go out synchronously within the GUI thread, so the panel's
 * answer is in place when an emit returns.
 */
#include "camera/GridPanelItem.h"

#include "PageHelpers.h"

#include <QFrame>
#include <QMouseEvent>

namespace wdconf {
namespace {

// The selectors match by object name, so the frame made in SetupUI has to be called CSelRectItem
// for the colours to apply.
const char kGridItemNeutralStyle[] =
    "QFrame#CSelRectItem{border: 1px solid #cccccc;border-radius:6px;background:rgba(241, 242, 243, 255);}";
const char kGridItemMotionStyle[] =
    "QFrame#CSelRectItem{border: 1px solid #cccccc;border-radius:6px;background:rgba(255, 255, 114, 255);}";
const char kGridItemStillStyle[] =
    "QFrame#CSelRectItem{border: 1px solid #cccccc;border-radius:6px;background:rgba(65, 255, 65, 255);}";

} // namespace

CGridPanelItem::CGridPanelItem(QWidget *parent, int minWidth, int minHeight, int id)
    : wdkit::FormResizer(parent), m_nID(id), m_nMinWidth(minWidth), m_nMinHeight(minHeight)
{
    SetupUI();
    connect(this, &wdkit::FormResizer::formWindowSizeChanged, this, &CGridPanelItem::slot_ItemSizeChanged);
}

void CGridPanelItem::SetupUI()
{
    m_frame = ConfMake<QFrame>(this, "CSelRectItem");
    m_frame->setMinimumSize(m_nMinWidth, m_nMinHeight);
    m_frame->setStyleSheet(QLatin1String(kGridItemNeutralStyle));
    setFormWindow(m_frame);
}

void CGridPanelItem::SetFrameMinInfo(int minWidth, int minHeight)
{
    m_nMinWidth = minWidth;
    m_nMinHeight = minHeight;
}

void CGridPanelItem::SetSelectionState(int state)
{
    setState(static_cast<wdkit::SelectionHandleState>(state));
    emit sig_selectionState(state);
}

// A disabled item is neutral whatever its motion flag says.
void CGridPanelItem::SetItemInfo(bool enabled, bool motion)
{
    m_bEnable = enabled;
    m_bMotion = motion;
    const char *style = !enabled ? kGridItemNeutralStyle : motion ? kGridItemMotionStyle : kGridItemStillStyle;
    m_frame->setStyleSheet(QLatin1String(style));
    update();
}

// Sends geometry(), which is in the panel's coordinates, instead of the rectangle received.
void CGridPanelItem::slot_ItemSizeChanged(QRect oldGeo, QRect)
{
    emit sig_ItemSizeChanged(this, oldGeo, geometry());
}

// Coordinates local to the item would shift as it moves under the pointer; the parent's stay
// fixed.
QPoint CGridPanelItem::PanelPoint(const QMouseEvent *event) const
{
    const QPoint global = event->globalPosition().toPoint();
    return parentWidget() ? parentWidget()->mapFromGlobal(global) : global;
}

void CGridPanelItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragItemPos = pos();
    m_dragPressPos = PanelPoint(event);
    m_bDrag = true;
    SetSelectionState(wdkit::SelectionHandleActive);
}

void CGridPanelItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDrag = false;
    // Ignored here, so the panel's release handler sees it too.
    QWidget::mouseReleaseEvent(event);
}

// Travel is measured from the press, so refused steps do not add up. An item at 32 pressed at 40
// asks for 51 when the pointer reaches 59, and cells of 16 bring that to 48.
void CGridPanelItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bDrag)
        return;
    QRect wanted = geometry();
    wanted.moveTopLeft(m_dragItemPos + (PanelPoint(event) - m_dragPressPos));
    emit sig_needMoveTo(this, wanted);
}

// These empty overrides keep the base class's key and focus handling from running.
void CGridPanelItem::keyPressEvent(QKeyEvent *) {}

void CGridPanelItem::keyReleaseEvent(QKeyEvent *) {}

void CGridPanelItem::focusOutEvent(QFocusEvent *) {}

} // namespace wdconf
