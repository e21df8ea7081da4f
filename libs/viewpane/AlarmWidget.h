#pragma once

#include "VideoWidget.h"

class CVideoPicButton;

// A pane of the alarm pop-up: its title bar ends in a stop button that
// makes the pane active and reports close (BTN_CLOSE) for it.
class CAlarmWidget : public CVideoWidget {
    Q_OBJECT
public:
    CAlarmWidget(QWidget *container, int index);

    CVideoPicButton *StopButton() const { return m_stopBtn; }

public slots:
    void slot_onStopClick();

private:
    CVideoPicButton *m_stopBtn = nullptr;
};
