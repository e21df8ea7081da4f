/*
 * Turns a day's sections into two-minute slots and draws them. TimeSectToSlots fills a slot array,
 * TimeLine copies it and paints each run of covered slots as one green bar, and CDayHourScale
 * draws the matching hour numbers. The painting relies on the slot rule that the last slot stays
 * zero.
 */
#include "TimeLine.h"

#include "ui_TimeLine.h"

#include "Configure.h"

#include <QPainter>

#include <cstring>

namespace wdconf {
namespace {

int TimeLineSlotOf(int hour, int minute, int second)
{
    // Widened to 64 bits so that large hour values cannot overflow the product.
    const long long seconds = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    if (seconds < 0)
        return 0;
    if (seconds >= 86400)
        return kDaySlotCount - 1;
    return static_cast<int>(seconds / 120);
}

} // namespace

void TimeSectToSlots(const RQ_TSECT *day, int *daySlots)
{
    std::memset(daySlots, 0, sizeof(int) * kDaySlotCount);
    for (int s = 0; s < kSectionsPerDay; ++s) {
        const RQ_TSECT &sect = day[s];
        if (sect.enable == 0)
            continue;
        const int begin = TimeLineSlotOf(sect.beginHour, sect.beginMinute, sect.beginSecond);
        const int end = TimeLineSlotOf(sect.endHour, sect.endMinute, sect.endSecond);
        // The end slot is left out: 08:00 to 12:00 gives slots 240 and 360 and marks 240 to 359.
        // Sections that overlap simply merge, and one whose end slot is not after its begin slot
        // marks nothing.
        for (int k = begin; k < end; ++k)
            daySlots[k] = 1;
    }
}

TimeLine::TimeLine(QWidget *parent) : QFrame(parent), m_ui(std::make_unique<Ui_TimeLine>())
{
    m_ui->setupUi(this);
}

TimeLine::~TimeLine() = default;

void TimeLine::setTimeSet(int *daySlots)
{
    std::memcpy(m_slots, daySlots, sizeof(m_slots));
    update();
}

void TimeLine::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int w = width() - 2;
    const int h = height();
    const QColor green(0, 255, 0);
    int runStart = -1;
    for (int k = 0; k < kDaySlotCount; ++k) {
        if (m_slots[k] != 0) {
            if (runStart < 0)
                runStart = k;
            continue;
        }
        // A run is painted only when a zero slot closes it. TimeSectToSlots never marks slot 719,
        // so its runs all close inside the loop. On a bar 362 wide, w is 360 and 08:00 to 12:00
        // fills x from 121 to 179.
        if (runStart >= 0) {
            // Corners inclusive: from the run's first slot to the zero slot.
            painter.fillRect(QRect(QPoint(runStart * w / kDaySlotCount + 1, 1),
                                   QPoint((k + 1) * w / kDaySlotCount - 1, h - 3)),
                             green);
            runStart = -1;
        }
    }
    painter.setPen(QPen(Qt::black, 0));
    const int tickStep = w / 12;
    for (int k = 0; k < 12; ++k)
        painter.drawLine(k * tickStep, 0, k * tickStep, 3);
}

CDayHourScale::CDayHourScale(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kDayBarWidth + 2 * kDayScaleOverhang, fontMetrics().height() + 2);
}

void CDayHourScale::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int hour = 0; hour <= 24; hour += 2) {
        // Spreads 24 hours over the bar's first to last pixel: hour 0 is at 10, hour 12 at 190 and
        // hour 24 at 371. The overhang on both sides leaves room for the centred digits.
        const int x = kDayScaleOverhang + hour * (kDayBarWidth - 1) / 24;
        painter.drawText(QRect(x - kDayScaleOverhang, 0, 2 * kDayScaleOverhang, height()), Qt::AlignCenter,
                         QString::number(hour));
    }
}

} // namespace wdconf
