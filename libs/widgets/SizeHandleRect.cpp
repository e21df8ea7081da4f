/*
 * Turns a mouse drag on a small square into a new size for a target widget. The press records the
 * target's size and the pointer position, moves pass the total offset to tryResize, and the
 * release emits a signal if the size ended up different. Positions are kept in target coordinates,
 * because the handle itself may move during the drag.
 */
#include "SizeHandleRect.h"

#include <QMouseEvent>
#include <QPainter>

namespace wdkit {

SizeHandleRect::SizeHandleRect(QWidget *parent, Direction direction, QWidget *target) :
    QWidget(parent), m_direction(direction), m_target(target)
{
    setBackgroundRole(QPalette::Text);
    setAutoFillBackground(true);
    setFixedSize(kHandleSize, kHandleSize);
    setMouseTracking(false);
    updateCursor();
}

void SizeHandleRect::updateCursor()
{
    // The cursor shows the axis a drag changes: RightTop acts as Right and LeftBottom as Bottom,
    // while the default directions resize nothing.
    switch (m_direction) {
    case RightTop:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case RightBottom:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Bottom:
    case LeftBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void SizeHandleRect::setState(SelectionHandleState state)
{
    if (state == m_state)
        return;
    if (state == SelectionHandleOff) {
        hide();
    } else {
        show();
        raise();
    }
    m_state = state;
    update();
}

void SizeHandleRect::paintEvent(QPaintEvent *)
{
    if (m_state == SelectionHandleOff)
        return;
    QPainter painter(this);
    painter.setPen(m_state == SelectionHandleActive ? Qt::blue : Qt::red);
    // The outline reaches one pixel past the given size, hence the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void SizeHandleRect::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Equal sizes mean nothing has changed yet, so a plain click emits no signal on release.
    m_startSize = m_currentSize = m_target->size();
    m_pressPoint = m_currentPoint = m_target->mapFromGlobal(event->globalPosition().toPoint());
}

void SizeHandleRect::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_currentPoint = m_target->mapFromGlobal(event->globalPosition().toPoint());
    const int dx = m_currentPoint.x() - m_pressPoint.x();
    const int dy = m_currentPoint.y() - m_pressPoint.y();
    switch (m_direction) {
    case RightTop:
    case Right:
        if (dx != 0)
            tryResize(QSize(dx, 0));
        break;
    case Bottom:
    case LeftBottom:
        if (dy != 0)
            tryResize(QSize(0, dy));
        break;
    case RightBottom:
        if (dx != 0 || dy != 0)
            tryResize(QSize(dx, dy));
        break;
    default:
        break;
    }
}

void SizeHandleRect::tryResize(const QSize &delta)
{
    // Counts from the size at the press, so repeated moves do not add up. The maximum is applied
    // last and wins over a larger minimum. From 200 x 100, a delta of (-180, 0) with a least size
    // of 50 x 30 gives 50 x 100.
    QSize size = m_startSize + delta;
    size = size.expandedTo(m_target->minimumSizeHint());
    size = size.expandedTo(m_target->minimumSize());
    size = size.boundedTo(m_target->maximumSize());
    if (size == m_target->size())
        return;
    m_target->resize(size);
    m_currentSize = m_target->size();
}

void SizeHandleRect::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_currentSize == m_startSize)
        return;
    emit mouseButtonReleased(QRect(0, 0, m_pressPoint.x(), m_pressPoint.y()),
                             QRect(0, 0, m_currentPoint.x(), m_currentPoint.y()));
}

} // namespace wdkit
