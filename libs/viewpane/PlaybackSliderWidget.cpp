/*
 * Keeps one selected time of day in step with two sliders, one spanning the day and one spanning
 * an hour. Slider signals and SetCurrentTime both end in OnThumbMoved, which splits the value into
 * hour, minute and second and passes it to the other slider. The colours of the whole day lie in
 * one vector, and the hour slider is given a pointer to the selected hour's part of it.
 */
#include "PlaybackSliderWidget.h"

#include "ui_PlaybackSliderWidget.h"

#include "DayColours.h"

#include "TimerSlider.h"
#include "ViewPaneLog.h"

#include <QDebug>
#include <QResizeEvent>
#include <algorithm>

namespace {

constexpr int kHourSeconds = 3600;

} // namespace

CPlaybackSliderWidget::CPlaybackSliderWidget(QWidget *parent) :
    QFrame(parent), m_ui(std::make_unique<Ui_CPlaybackSliderWidget>()), m_colours(kDaySeconds, kNoRecording)
{
    m_ui->setupUi(this);
    m_ui->m_hourWidget->InitCoulourNum(kHourSeconds, 1);
    m_ui->m_dayWidget->InitCoulourNum(kDaySeconds, 0);
    m_ui->m_dayWidget->SetTimePeriod(m_colours.data());
    ShowHour();
    for (CTimerSlider *slider : {m_ui->m_hourWidget, m_ui->m_dayWidget}) {
        // Both sliders share these slots, so the slots depend on sender() to tell which one moved.
        connect(slider, &CTimerSlider::sig_SliderMoved, this, &CPlaybackSliderWidget::slot_SliderMoved);
        connect(slider, &CTimerSlider::sig_SliderReleased, this, &CPlaybackSliderWidget::slot_SliderReleased);
        connect(slider, &CTimerSlider::sig_MouseDbCLick, this, &CPlaybackSliderWidget::slot_MouseDbClicked);
    }
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
CPlaybackSliderWidget::~CPlaybackSliderWidget() = default;

CTimerSlider *CPlaybackSliderWidget::DaySlider() const
{
    return m_ui->m_dayWidget;
}

CTimerSlider *CPlaybackSliderWidget::HourSlider() const
{
    return m_ui->m_hourWidget;
}

void CPlaybackSliderWidget::ShowHour()
{
    const int hour = std::clamp<int>(m_hour, 0, 23);
    // Hour 13 starts at entry 46800. The clamp to 23 keeps the last start at 82800, which leaves
    // exactly the 3600 entries an hour needs.
    m_ui->m_hourWidget->SetTimePeriod(m_colours.data() + static_cast<size_t>(hour) * kHourSeconds);
}

void CPlaybackSliderWidget::SetTimePeriod(const unsigned int *colours)
{
    if (!colours)
        return;
    // Copies into the existing storage without resizing it, so pointers handed out earlier still
    // point into the vector. A null argument keeps the old colours.
    std::copy(colours, colours + kDaySeconds, m_colours.begin());
    m_ui->m_dayWidget->SetTimePeriod(m_colours.data());
    ShowHour();
}

void CPlaybackSliderWidget::SetCurrentTime(short hour, short minute, short second)
{
    if (hour < 0 || minute < 0 || second < 0)
        return;
    const int total = hour * 3600 + minute * 60 + second;
    if (total > kDaySeconds || m_ui->m_dayWidget->bPressed() || m_ui->m_hourWidget->bPressed())
        return;
    // The day step comes first because it alone sets the hour. For 13:20:05 the total is 48005:
    // 48005 / 3600 gives hour 13, the remainder 1205 gives minute 20, and 48005 % 60 gives second
    // 5. The hour step then works with 1205.
    OnThumbMoved(m_ui->m_dayWidget, total);
    m_ui->m_dayWidget->SetCurrentColor(total);
    OnThumbMoved(m_ui->m_hourWidget, minute * 60 + second);
}

void CPlaybackSliderWidget::GetSelectedTime(short &startHour, short &startMinute, short &startSecond,
                                            short &endHour, short &endMinute, short &endSecond) const
{
    startHour = m_hour;
    startMinute = m_minute;
    startSecond = m_second;
    endHour = 23;
    endMinute = 59;
    endSecond = 59;
}

void CPlaybackSliderWidget::OnThumbMoved(CTimerSlider *slider, int value)
{
    if (slider == m_ui->m_dayWidget) {
        const int t = std::clamp(value, 0, kDaySeconds - 1);
        const short hour = static_cast<short>(t / kHourSeconds);
        // The hour slider gets new colours only when the thumb crosses into another hour.
        if (hour != m_hour) {
            m_hour = hour;
            ShowHour();
        }
        m_minute = static_cast<short>(t % kHourSeconds / 60);
        m_second = static_cast<short>(t % 60);
        m_ui->m_hourWidget->slot_SetCurNum(value);
    } else if (slider == m_ui->m_hourWidget) {
        const int s = std::clamp(value, 0, kHourSeconds - 1);
        m_minute = static_cast<short>(s / 60);
        m_second = static_cast<short>(s % 60);
        m_ui->m_dayWidget->slot_SetCurNum(value);
    }
}

void CPlaybackSliderWidget::slot_SliderMoved(int value)
{
    // Emits nothing during a drag; sig_SliderMoved waits for the release.
    OnThumbMoved(qobject_cast<CTimerSlider *>(sender()), value);
}

void CPlaybackSliderWidget::slot_SliderReleased(int value)
{
    OnThumbMoved(qobject_cast<CTimerSlider *>(sender()), value);
    emit sig_SliderMoved();
}

void CPlaybackSliderWidget::slot_MouseDbClicked(int)
{
    emit sig_SliderDbClicked();
}

void CPlaybackSliderWidget::resizeEvent(QResizeEvent *event)
{
    qCDebug(lcViewPane) << "CPlaybackSliderWidget resized to" << event->size();
    QFrame::resizeEvent(event);
}
