#pragma once

#include <QColor>
#include <QFrame>

#include <vector>

// The colour strip of a time slider: one entry per second of its range
// (0xAARRGGBB, alpha ignored; every byte 0x80 is "no recording"), drawn as
// blocks of equal colour on the palette's field colour, each recorded block
// at least two pixels wide (a later one drawn over an earlier) and in a
// shade of its colour that stands out from the field by 3:1; framed in the
// text colour. A left double click reports its x. Named "DayLine" or
// "HourLine" by its kind, so that a script finds it. GUI thread only.
class CTimerLine : public QFrame {
    Q_OBJECT
public:
    CTimerLine(QWidget *parent, int kind);

    // count entries, all "no recording" until SetTimePeriod.
    void InitCoulourNum(int count);
    // Copies as many entries as the strip holds and repaints.
    void SetTimePeriod(const unsigned int *colours);
    void SetShowScale(bool show) { m_showScale = show; }

signals:
    void sig_mouseDbClick(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_kind;
    std::vector<unsigned int> m_colours;
    QColor m_color;
    bool m_showScale = true;
};
