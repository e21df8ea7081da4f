#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A strip in which one line of text runs in from the right edge and stops
// whole at the left edge, over and over (the alarm ticker). The owner puts
// the text on m_label, typically on sig_nextItem(), and sizes the label to
// it. GUI thread.
//
// The line moves at 100 pixels a second; a new run starts every 12 ms per
// pixel of the strip's width plus the label's, taking the label's size anew.
class CRollingSubtitles : public QWidget
{
    Q_OBJECT
public:
    explicit CRollingSubtitles(QWidget *parent = nullptr);
    ~CRollingSubtitles() override;

    // Takes the run and the animation's start and end from the current
    // sizes; a running ticker starts a fresh run at once.
    void initRolling();
    void startRolling();
    // Stops the run where it is and the restarts.
    void stopRolling();

    QLabel *m_label;

signals:
    // Each run begins: the owner may put the next text on the label.
    void sig_nextItem();
    void sig_mousePress();

public slots:
    virtual void slot_nextItem();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPropertyAnimation *m_animation;
    int m_distance = 0; // pixels
    int m_timerId = 0;
};
