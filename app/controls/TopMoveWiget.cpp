/*
 * Moves the surrounding window by dragging: the press records the window and cursor positions,
 * each move places the window from them, and the release ends the drag.
 */
#include "TopMoveWiget.h"

#include <QMouseEvent>

namespace {

const int kDragBandY = 49;

} // namespace

CTopMoveWiget::CTopMoveWiget(QWidget *parent)
    : QFrame(parent)
{
}

QWidget *CTopMoveWiget::Window() const
{
    // Null when the bar is itself a window, which leaves nothing to move.
    return isWindow() ? nullptr : window();
}

void CTopMoveWiget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event->position().y() <= kDragBandY)
        m_bDragging = true;
    if (const QWidget *window = Window())
        m_windowPos = window->pos();
    m_pressGlobalPos = event->globalPosition().toPoint();
}

void CTopMoveWiget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *window = Window();
    // Measured from the press, so rounding does not add up: a window at (100,50) pressed at
    // (300,60) and dragged to (310,75) goes to (110,65).
    if (m_bDragging && window && !window->isFullScreen())
        window->move(m_windowPos + (event->globalPosition().toPoint() - m_pressGlobalPos));
}

void CTopMoveWiget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}
