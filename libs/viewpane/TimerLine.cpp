#include "TimerLine.h"

#include "DayColours.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The narrowest block drawn, so that a short recording still shows its colour.
constexpr int kTimerLineMinBlock = 2;
// How far a recording's colour stands out from the empty strip at least.
constexpr double kTimerLineContrast = 3.0;

double TimerLineLuminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double TimerLineContrast(const QColor &a, const QColor &b)
{
    const double la = TimerLineLuminance(a), lb = TimerLineLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A recording's colour as drawn: moved towards white on a dark strip (black
// on a light one) until it stands out from the strip.
QColor TimerLineShown(QColor colour, const QColor &ground)
{
    const QColor away = TimerLineLuminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step < 10 && TimerLineContrast(colour, ground) < kTimerLineContrast; ++step)
        colour = QColor::fromRgbF(colour.redF() * 0.8 + away.redF() * 0.2,
                                  colour.greenF() * 0.8 + away.greenF() * 0.2,
                                  colour.blueF() * 0.8 + away.blueF() * 0.2);
    return colour;
}

} // namespace

CTimerLine::CTimerLine(QWidget *parent, int kind) : QFrame(parent), m_kind(kind)
{
    setObjectName(kind == 0 ? QStringLiteral("DayLine") : QStringLiteral("HourLine"));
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
    // The empty strip on the field colour, its recordings in their colours
    // (standing out from it), framed in the text colour.
    const QColor ground = palette().color(QPalette::Base);
    QPainter painter(this);
    painter.fillRect(rect(), ground);
    QHash<unsigned int, QColor> shown; // few colours, many blocks
    for (qint64 s = 0; s < n;) {
        qint64 e = s;
        while (e + 1 < n && m_colours[e + 1] == m_colours[s])
            ++e;
        const unsigned int c = m_colours[s];
        if (c != kNoRecording) {
            const int xs = static_cast<int>(s * w / n);
            const int xe = std::max(static_cast<int>((e + 1) * w / n), xs + kTimerLineMinBlock);
            auto colour = shown.find(c);
            if (colour == shown.end())
                colour = shown.insert(c, TimerLineShown(QColor(qRed(c), qGreen(c), qBlue(c)), ground));
            painter.fillRect(QRect(xs, 0, xe - xs, h), *colour);
        }
        s = e + 1;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CTimerLine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit sig_mouseDbClick(event->position().toPoint().x());
    QFrame::mouseDoubleClickEvent(event);
}
