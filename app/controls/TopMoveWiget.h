#pragma once

#include <QFrame>
#include <QPoint>

// A bar at the top of a window: dragging it with the left button from its
// top 50 pixels moves the window it is in, unless the window is full screen.
class CTopMoveWiget : public QFrame
{
    Q_OBJECT
public:
    explicit CTopMoveWiget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QWidget *Window() const;

    bool m_bDragging = false;
    QPoint m_windowPos;
    QPoint m_pressGlobalPos;
};
