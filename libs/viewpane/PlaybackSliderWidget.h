#pragma once

#include <QFrame>

#include <memory>
#include <vector>

class CTimerSlider;
class Ui_CPlaybackSliderWidget;

// The 24-hour timeline of the playback toolbar: a day slider and an hour
// slider over the day's colours (one per second; every byte 0x80 is "no
// recording"), coupled so that both show the selected time. It reports a
// released thumb (sig_SliderMoved) and a double click on a strip
// (sig_SliderDbClicked), each after the selected time holds the new point.
// GUI thread only.
class CPlaybackSliderWidget : public QFrame {
    Q_OBJECT
public:
    explicit CPlaybackSliderWidget(QWidget *parent = nullptr);
    ~CPlaybackSliderWidget() override;

    // 86400 colours, copied; the hour slider shows the selected hour's.
    void SetTimePeriod(const unsigned int *colours);
    // Moves both sliders to h:m:s. Nothing happens while a thumb is held, for
    // a negative part, or past 24:00:00. Emits nothing.
    void SetCurrentTime(short hour, short minute, short second);
    // The selected time; the end is always 23:59:59.
    void GetSelectedTime(short &startHour, short &startMinute, short &startSecond, short &endHour,
                         short &endMinute, short &endSecond) const;
    // Couples the sliders after slider moved to value.
    void OnThumbMoved(CTimerSlider *slider, int value);

    CTimerSlider *DaySlider() const;
    CTimerSlider *HourSlider() const;

signals:
    void sig_SliderMoved();
    void sig_SliderDbClicked();

public slots:
    void slot_SliderMoved(int value);
    void slot_SliderReleased(int value);
    void slot_MouseDbClicked(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowHour();

    std::unique_ptr<Ui_CPlaybackSliderWidget> m_ui;
    std::vector<unsigned int> m_colours;
    short m_hour = 0;
    short m_minute = 0;
    short m_second = 0;
};
