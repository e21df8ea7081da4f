#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPoint>

class QMyLabel;
class QMouseEvent;
class QWheelEvent;

// The picture area of a pane: a frame with a 2-pixel border (cyan while its
// pane is active, gray otherwise) around the drawing label, which it watches
// for mouse gestures.
//
// Mouse modes: none; PTZ (moves steer the camera in eight directions around
// the label's centre, with a dead zone of a fifth of each half-size, while
// the left button is held; the wheel zooms); region (a left drag selects a
// rectangle, reported every 10 ms while held and once at the release). PTZ
// commands: 0 none (dead zone), 1 up, 2 down, 3 left, 4 right, 5 left-up,
// 6 left-down, 7 right-up, 8 right-down, 9 zoom in, 10 zoom out; type 0
// starts a movement, 1 stops it. GUI thread only.
class QSubWidget : public QFrame {
    Q_OBJECT
public:
    QSubWidget(QWidget *pane, int index);

    int GetWinIndex() const { return m_index; }
    QMyLabel *GetLabel() const { return m_label; }

    // Active flag for the border colour; the pane repaints afterwards.
    void setAction(bool active);
    // Mouse mode: 1 PTZ, 2 region, 0 or -1 none; other values change
    // nothing. A PTZ movement still running when PTZ mode ends is stopped.
    void RectangleOrSimulate(int mode);
    void SetMessage(const QString &text);
    // Back to no mouse mode and no message; repaints the label.
    void Refresh();
    // The label's cursor: 0 to 8 the PTZ direction pictures, 11 the drag
    // picture, 12 a pointing hand, anything else the arrow.
    void MouseStyle(int code);
    // The direction command 1 to 8 of an offset from the label's centre
    // (y grows downwards); sectors are 45 degrees wide and a boundary ray
    // belongs to the diagonal. (0, 0) gives 3.
    static int ConfirmDirectOfMouse(long dx, long dy);

    static constexpr double s_Multiple1 = 0.4142135545250516; // tan 22.5°
    static constexpr double s_Multiple2 = 2.4142134251478535; // tan 67.5°
    static constexpr short s_nStepAmount = 5;

signals:
    void action(QSubWidget *surface);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int index, int regionMode);
    void sig_sendPtzCommand(int nCommand, int nType);
    void sig_RectanglePoint(int index, QPoint start, QPoint cur);
    void sig_selectRegion(int index, QPoint start, QPoint end);
    void sig_mouseRelease();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetCentre(const QSize &size);
    void OnLeftPress(const QPoint &pos);
    void OnLeftRelease();
    void OnMove(const QPoint &pos);
    void OnWheel(const QWheelEvent *event);
    void StopPtz();

    int m_regionTimer = 0;
    int m_index;
    bool m_ptzMode = false;
    bool m_regionMode = false;
    bool m_leftHeld = false;
    int m_centreX = 0;
    int m_centreY = 0;
    int m_deadZoneX = 0;
    int m_deadZoneY = 0;
    bool m_active = false;
    int m_cursorDirect = 0;
    int m_runCommand = 0;
    QPoint m_curPoint;
    QPoint m_startPoint;
    QMyLabel *m_label = nullptr;
    int m_wheelTimer = 0;
    qint64 m_lastWheelMs = 0; // on m_clock
    int m_runZoom = 0;
    QElapsedTimer m_clock; // monotonic: wall-clock steps must not end a zoom
};
