#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

// The thumb of a time slider: the skin picture "PlaybackThumb.png", shaped
// to its opaque pixels, dragged along x with the left button within the
// range SetMoveRect gives (its centre stays between the two bounds). A right
// press passes on to the slider. GUI thread only.
class CShapeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CShapeWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Left and right bound of the thumb's centre, and its top.
    void SetMoveRect(int left, int right, int y);
    // Follows the cursor from the press, within the range.
    void MoveThumb();
    bool IsPressed() const { return m_pressed; }

signals:
    void sig_btnRelease(int x, int y);
    void sig_btnMove(int x, int y);

public slots:
    void slot_moveThumb(int, int) { }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_picturePath;
    bool m_pressed = false;
    QPoint m_pressTopLeft;
    QPoint m_pressGlobal;
    QPoint m_moveGlobal;
    int m_x = 0;
    int m_y = 0;
    int m_leftBound = 0;
    int m_rightBound = 0;
    int m_moveY = 0;
};
