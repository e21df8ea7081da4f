#pragma once

#include "ViewPane.h"

#include <QFrame>
#include <QMenu>

class CMonitorToolBarPrivate;
class QAction;
class QSlider;
class QToolButton;

// The volume pop-up of the live toolbar: a vertical slider 1 to 10.
class CVoiceControl : public QMenu {
    Q_OBJECT
public:
    CVoiceControl();

    QSlider *Slider() const { return m_slider; }

private:
    QSlider *m_slider = nullptr;
};

// The control strip of a live container: stop, capture, record all, stop
// all recording and sound for the active pane, a volume slider, and the
// layout buttons (1, 4, 6, 8, 9, 16; 25, 36, 49, 64 from a menu). It reports
// commands as Btn_type_EX values, layouts as pane counts and the volume as
// 1 to 10; the container relays them with the active pane's index. Layout
// and menu actions share one exclusive group, so one layout is marked at a
// time. GUI thread only.
class CMonitorToolBar : public QFrame {
    Q_OBJECT
public:
    explicit CMonitorToolBar(QWidget *container);
    ~CMonitorToolBar() override;

    // stop and capture follow control; sound and the volume button follow
    // audio; record, stop all recording and the volume slider keep theirs.
    void setWndToolBtnEnable(bool control, bool audio);

    // The widgets, for the container's tools and tests.
    QToolButton *LayoutButton(int count) const;
    QToolButton *MoreLayoutsButton() const;
    QAction *LayoutAction(int count) const;
    QToolButton *CommandButton(Btn_type_EX type) const;
    QToolButton *VolumeButton() const;
    QSlider *VolumeSlider() const;
    QSlider *PopupVolumeSlider() const;

signals:
    void changePageNum(int nNum);
    void wndBtnClicked(Btn_type_EX btnType);
    void voiceChanged(int nValue);

public slots:
    // Marks the layout button of nNum (unmarking the last one) and emits
    // nothing; a count without a button only unmarks.
    void SetShowWndNo(int nNum);
    void onFrameButtonClick(QAction *action);
    void OnWndBtnClicked();
    // 4 (audio): the sound button's icon, toggle and the volume button
    // follow nState; 1 and 2 re-show the buttons' own icons.
    void setWndBtnState(Btn_type_EX btnType, int nState);
    // Both sliders show nValue; a slider that changes reports it.
    void setVoiceValue(int nValue);

private:
    void initUI();
    void initStyleSheet();
    void translations();
    void initSignals();

    CMonitorToolBarPrivate *d = nullptr;
    QToolButton *m_markedButton = nullptr;
};
