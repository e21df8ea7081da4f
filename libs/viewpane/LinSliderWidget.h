#pragma once

#include <QWidget>

class QSlider;

// The file-progress slider of the playback toolbar: a horizontal slider
// under a drawn scale (ticks, and the range's two ends as labels). GUI
// thread only.
class CLinSliderWidget : public QWidget {
    Q_OBJECT
public:
    explicit CLinSliderWidget(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;
    // Whether the scale is drawn, and its number of intervals.
    void SetDrawLineInfo(bool draw, int intervals);
    QSlider *Slider() const { return m_slider; }

signals:
    void sliderReleased();
    void sliderPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *m_slider = nullptr;
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_drawScale = true;
    int m_intervals = 20;
};
