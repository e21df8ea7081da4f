/*
 * Draws a scale and keeps a slider lined up beneath it. The setters only store values or pass them
 * to the slider; paintEvent works out the tick spacing from the current width, draws, and then
 * places the slider. Because the placing happens there, a repaint after a resize or after
 * SetDrawLineInfo also realigns the slider.
 */
#include "LinSliderWidget.h"

#include <QPainter>
#include <QSlider>

namespace {

constexpr int kMargin = 16;

} // namespace

CLinSliderWidget::CLinSliderWidget(QWidget *parent) : QWidget(parent)
{
    m_slider = new QSlider(Qt::Horizontal, this);
    connect(m_slider, &QSlider::sliderReleased, this, &CLinSliderWidget::sliderReleased);
    connect(m_slider, &QSlider::sliderPressed, this, &CLinSliderWidget::sliderPressed);
}

void CLinSliderWidget::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_slider->setRange(minimum, maximum);
}

void CLinSliderWidget::setValue(int value)
{
    m_slider->setValue(value);
}

int CLinSliderWidget::value() const
{
    return m_slider->value();
}

void CLinSliderWidget::SetDrawLineInfo(bool draw, int intervals)
{
    m_drawScale = draw;
    m_intervals = intervals;
    update();
}

void CLinSliderWidget::paintEvent(QPaintEvent *)
{
    const int hh = height() / 2;
    const int baseline = hh - 10;
    // No intervals: no scale to divide.
    const int n = m_intervals > 0 ? m_intervals : 1;
    // Whole pixels only: at width 440 with 20 intervals the step is 408 / 20 = 20 and lastX is 16
    // + 400 = 416. The 8 pixels left over stay empty at the right, so that all ticks are evenly
    // spaced.
    const int step = (width() - 2 * kMargin) / n;
    const int lastX = kMargin + n * step;
    if (m_drawScale) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText)));
        for (int i = 0; i <= n; ++i) {
            const int x = kMargin + i * step;
            const bool end = i == 0 || i == n;
            painter.drawLine(x, baseline - (end ? 10 : 5), x, baseline);
            if (end)
                painter.drawText(QRect(QPoint(x - 18, hh - 30), QPoint(x + 16, hh - 11)), Qt::AlignCenter,
                                 QString::number(i * ((m_maximum - m_minimum) / n)));
        }
        painter.drawLine(kMargin, baseline, lastX, baseline);
    }
    // With the scale the slider ends where the last tick stands, 400 pixels wide in the example of
    // width 440; without it the slider fills the 408 between the margins.
    const int right = m_drawScale ? lastX - 1 : width() - kMargin - 1;
    m_slider->setGeometry(kMargin, baseline, right - kMargin + 1, m_slider->height());
}
