#include "TimerLine.h"

#include "DayColours.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>


CTimerLine::CTimerLine(QWidget *parent, int kind) : QFrame(parent), m_kind(kind)
{
    setStyleSheet(QStringLiteral("background:rgb(255, 255, 255,255);border: 1px solid black;"));
}

void CTimerLine::InitCoulourNum(int count)
{
    m_colours.assign(static_cast<size_t>(std::max(count, 0)), kNoRecording);
}

void CTimerLine::SetTimePeriod(const unsigned int *colours)
{
    if (colours)
        std::copy(colours, colours + m_colours.size(), m_colours.begin());
    update();
}

void CTimerLine::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const qint64 n = static_cast<qint64>(m_colours.size());
    if (n == 0)
        return;
    const qint64 w = width();
    const int h = height();
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(Qt::black));
    bool drawn = false;
    int previousRight = 0;
    for (qint64 s = 0; s < n;) {
        qint64 e = s;
        while (e + 1 < n && m_colours[e + 1] == m_colours[s])
            ++e;
        const int xs = static_cast<int>(s * w / n);
        const int xe = static_cast<int>((e + 1) * w / n);
        if (!drawn || xe > previousRight) {
            const int left = std::max(xs, previousRight + 1);
            const int right = xe == left ? xe + 1 : xe;
            const unsigned int c = m_colours[s];
            painter.setBrush(QColor(qRed(c), qGreen(c), qBlue(c)));
            painter.drawRect(left, 0, right - left, h);
            previousRight = right;
            drawn = true;
        }
        s = e + 1;
    }
}

void CTimerLine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit sig_mouseDbClick(event->position().toPoint().x());
    QFrame::mouseDoubleClickEvent(event);
}
