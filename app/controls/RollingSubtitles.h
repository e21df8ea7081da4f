#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A strip in which one line of text runs from the right edge to the left,
// over and over, with a pause between runs (the alarm ticker). The owner puts
// the text on m_label, typically on sig_nextItem(). GUI thread.
//
// A run covers the strip's width plus the label's width at 100 pixels a
// second; a new run starts every 12 ms per pixel of that distance. The label
// keeps the size it had when the run was set up (initRolling).
class CRollingSubtitles : public QWidget
{
    Q_OBJECT
public:
    explicit CRollingSubtitles(QWidget *parent = nullptr);
    ~CRollingSubtitles() override;

    // Takes the run distance and the animation's start and end from the
    // current sizes; a running ticker starts a fresh run at once.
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
