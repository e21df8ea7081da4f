#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace wdkit {

// How a resize frame shows its handles.
enum SelectionHandleState {
    SelectionHandleOff = 0,      // hidden
    SelectionHandleInactive = 1, // shown, outlined in red
    SelectionHandleActive = 2    // shown, outlined in blue
};

// One square handle of a resize frame. Only the right, bottom and
// bottom-right handles resize their target; the target stays anchored at its
// top-left corner.
class SizeHandleRect : public QWidget {
    Q_OBJECT
public:
    enum Direction { LeftTop, Top, RightTop, Right, RightBottom, Bottom, LeftBottom, Left };

    static constexpr int kHandleSize = 10;

    SizeHandleRect(QWidget *parent, Direction direction, QWidget *target);

    Direction dir() const { return m_direction; }
    SelectionHandleState state() const { return m_state; }
    // The same state again changes nothing; a shown state raises the handle.
    void setState(SelectionHandleState state);
    // Resizes the target to the size at the press plus delta, kept within
    // the target's minimum size (and hint) and maximum size.
    void tryResize(const QSize &delta);

signals:
    // After a drag that changed the size: rectangles at (0, 0) sized by the
    // press point and by the last pointer position, in target coordinates.
    void mouseButtonReleased(const QRect &oldGeo, const QRect &newGeo);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateCursor();

    const Direction m_direction;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    QSize m_startSize{-1, -1};
    QSize m_currentSize{-1, -1};
    QWidget *const m_target;
    SelectionHandleState m_state = SelectionHandleOff;
};

} // namespace wdkit
