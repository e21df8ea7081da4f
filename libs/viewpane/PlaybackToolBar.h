#pragma once

#include "ViewPane.h"

#include <QFrame>

#include <memory>

class Ui_CPlaybackToolBar;

// The control strip under a playback container's panes: play/pause, slow,
// stop, fast, open file, snapshot, record, sound with its volume, and the
// switch between the file-progress slider and the 24-hour timeline. Buttons
// are reported as Btn_type_EX values for the container's active pane; the
// application pushes states back through the container. The fast and slow
// buttons' tool tips show the active pane's speed. GUI thread only.
class CPlaybackToolBar : public QFrame {
    Q_OBJECT
public:
    explicit CPlaybackToolBar(QWidget *container);
    ~CPlaybackToolBar() override;

    // 0 shows the file-progress slider, 1 the timeline; other values show
    // the progress slider.
    void ChangeViewType(PlaybackViewType type);
    PlaybackViewType ViewType() const { return m_viewType; }
    void SetTimerPeriod(unsigned int *colours);
    void SetTimerSliderPose(short &hour, short &minute, short &second);
    void GetSelectedTime(short &startHour, short &startMinute, short &startSecond, short &endHour,
                         short &endMinute, short &endSecond);
    // Ignored while the operator holds the progress slider.
    void setProgressValue(int value);
    // A volume that changes is reported as voiceChanged.
    void setVoiceValue(int value);
    // 1 record (-1 disables it, else checked when not 0), 4 audio, 6 play.
    void setWndBtnState(Btn_type_EX type, int state);
    // Enables the controls and the sound; disabling the controls also
    // clears play, record, progress and the timeline.
    void setBtnStatus(bool control, bool audio);

    const Ui_CPlaybackToolBar &Ui() const { return *m_ui; }

signals:
    void playposeChanged(int value);
    void voiceChanged(int value);
    void wndBtnClicked(Btn_type_EX btnType);
    void sig_TimerSliderMoved();
    void sig_TimerSliderDbClicked();

public slots:
    void OnWndBtnClicked();
    void slot_onBtnRelease();
    void slot_sliderPresed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tool tip of a filtered button; fast and slow add the speed.
    QString ToolTip(QObject *button) const;

    std::unique_ptr<Ui_CPlaybackToolBar> m_ui;
    bool m_progressHeld = false;
    PlaybackViewType m_viewType = PLAYBACK_VIEW_TIMELINE;
};
