/*
 * Converts between pixels on a time scale and seconds. Thumb drags and double clicks on the strip
 * arrive as signals, become m_value by way of Travel(), and leave as the slider's own signals;
 * slot_SetCurNum goes the other way, from a value to a thumb position. These conversions rest on
 * m_left, m_right and m_thumbWidth, which paintEvent settles after a resize; until then the
 * provisional figures from InitCoulourNum serve. InitCoulourNum has to run first, because
 * paintEvent lays nothing out without the strip.
 */
#include "TimerSlider.h"

#include "ShapeWidget.h"
#include "TimerLine.h"

#include <QPainter>

namespace {

constexpr int kDaySlider = 0;
constexpr int kMargin = 16;   // x of the first tick
constexpr int kStripTop = 20; // also the upper line
constexpr int kLabelBottom = 19;

} // namespace

CTimerSlider::CTimerSlider(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CTimerSlider"));
    setWindowTitle(QStringLiteral("CTimerSlider"));
    resize(400, 20);
    m_thumb = new CShapeWidget(this);
    connect(m_thumb, &CShapeWidget::sig_btnRelease, this, &CTimerSlider::slot_BtnRelease);
    connect(m_thumb, &CShapeWidget::sig_btnMove, this, &CTimerSlider::slot_BtnMoved);
    m_thumb->move(0, 0);
    m_thumb->show();
}

void CTimerSlider::InitCoulourNum(int range, int kind)
{
    m_kind = kind;
    m_line = new CTimerLine(this, kind);
    connect(m_line, &CTimerLine::sig_mouseDbClick, this, &CTimerSlider::slot_MouseDbClice);
    m_line->InitCoulourNum(range);
    m_range = range;
    const int w = width();
    m_right = w - 2 * kMargin;
    m_line->setGeometry(kMargin, kStripTop, w - 2 * kMargin, m_kind == kDaySlider ? 8 : 6);
    m_line->show();
    m_thumb->move(kMargin - m_thumbWidth / 2, kStripTop);
}

void CTimerSlider::SetTimePeriod(const unsigned int *colours)
{
    if (m_line)
        m_line->SetTimePeriod(colours);
}

bool CTimerSlider::bPressed() const
{
    return m_thumb->IsPressed();
}

int CTimerSlider::Travel() const
{
    return m_right - m_left - m_thumbWidth / 2;
}

int CTimerSlider::ValueAt(int x) const
{
    // Not laid out yet: no travel to measure against.
    const int travel = Travel();
    // Widened to 64 bits before multiplying, since pixels times 86400 can pass the int limit. With
    // m_left 8, travel 768 and a day's range, x 392 gives 384 * 86400 / 768 = 43200, noon. The
    // result is not clamped, so its range depends on x.
    return travel > 0 ? static_cast<int>(static_cast<qint64>(x - m_left) * m_range / travel) : 0;
}

int CTimerSlider::ThumbX(int value) const
{
    return m_range > 0 ? m_left + static_cast<int>(static_cast<qint64>(Travel()) * value / m_range) : m_left;
}

void CTimerSlider::PlaceThumb(int x)
{
    m_x = x;
    m_thumb->move(x, m_thumb->y());
}

void CTimerSlider::OnSliderMoved(int x, int y)
{
    m_x = x;
    m_y = y;
    m_value = ValueAt(x);
}

void CTimerSlider::slot_BtnMoved(int x, int y)
{
    OnSliderMoved(x, y);
    emit sig_SliderMoved(m_value);
}

void CTimerSlider::slot_BtnRelease(int x, int y)
{
    OnSliderMoved(x, y);
    emit sig_SliderReleased(m_value);
}

void CTimerSlider::slot_SetCurNum(int value)
{
    if (m_kind == kDaySlider) {
        // Keeps the hour already chosen and replaces the seconds within it: 7300 with 600 from the
        // hour slider becomes 2 * 3600 + 600 = 7800. The day's end, 86400, would count as hour 24
        // and is held in hour 23; 3600 becomes 3599 to stay inside the hour.
        const int base = (m_value >= 86400 && m_value <= 89999) ? 23 : m_value / 3600;
        m_value = base * 3600 + (value == 3600 ? 3599 : value);
    } else {
        // Keeps the place within the hour, so 7800 gives 600. 86400 % 3600 is 0 and would throw
        // the thumb to the start at the day's end, hence 3599.
        m_value = value == 86400 ? 3599 : value % 3600;
    }
    // No signal follows, so two sliders that set each other do not loop.
    PlaceThumb(ThumbX(m_value));
}

void CTimerSlider::slot_MouseDbClice(int x)
{
    const int travel = Travel();
    m_value = travel > 0 ? static_cast<int>(static_cast<qint64>(x) * m_range / travel) : 0;
    // x counts from the strip's left edge at kMargin, and m_left lies half a thumb before that.
    PlaceThumb(m_left + x);
    emit sig_SliderMoved(m_value);
    emit sig_MouseDbCLick(m_value);
}

void CTimerSlider::resizeEvent(QResizeEvent *event)
{
    m_relayout = true;
    QFrame::resizeEvent(event);
}

void CTimerSlider::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const bool day = m_kind == kDaySlider;
    const int n = day ? 24 : 60;
    const int step = (width() - 2 * kMargin) / n;
    const int lastX = kMargin + n * step;
    const int bottom = day ? 30 : 28;

    // Ticks and hours in the text colour of the page the timeline lies on.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText)));
    for (int i = 0; i <= n; ++i) {
        const int x = kMargin + i * step;
        const bool major = day || i % 5 == 0;
        painter.drawLine(x, (!day && major) ? 14 : 17, x, bottom);
        if (major)
            painter.drawText(QRect(QPoint(x - 18, 0), QPoint(x + 16, kLabelBottom)), Qt::AlignCenter,
                             QString::number(i));
    }
    painter.drawLine(kMargin, kStripTop, lastX, kStripTop);
    painter.drawLine(kMargin, bottom, lastX, bottom);

    // Without a strip m_relayout stays set, so the layout is made up at a paint after
    // InitCoulourNum.
    if (!m_line || !m_relayout)
        return;
    m_relayout = false;
    m_line->setGeometry(QRect(QPoint(kMargin, kStripTop), QPoint(lastX - 1, day ? 27 : 25)));
    m_thumbWidth = m_thumb->width();
    const int half = m_thumbWidth / 2;
    // Whole-pixel steps let different widths share a layout: a day slider 800 or 810 wide has step
    // 32 and lastX 784, and its thumb stays put.
    if (kMargin - half == m_left && lastX == m_right && bottom - 2 == m_thumbTop)
        return;
    m_thumb->SetMoveRect(kMargin, lastX, bottom - 2);
    int x = kMargin - half;
    const int oldTravel = m_right - m_left - half;
    // m_left is 0 before the first layout, which puts the thumb on the first tick. Later the
    // offset is scaled: 384 of an old travel of 768 becomes 192 of a new 384, still hour 12.
    // m_value is left alone, so resizing adds no rounding to it.
    if (m_left != 0 && oldTravel > 0)
        x = static_cast<int>(static_cast<qint64>(lastX - kMargin) * (m_x - m_left) / oldTravel) - half +
            kMargin;
    m_left = kMargin - half;
    m_right = lastX;
    m_thumbTop = bottom - 2;
    m_thumb->move(x, m_thumbTop);
    m_x = x;
    m_y = m_thumbTop;
}
