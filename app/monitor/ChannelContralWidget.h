#pragma once

#include "ViewPane.h"

#include <QWidget>

class CPictureButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;

// The channel tool page (local recording, stop, snapshot, listening and
// volume of the active live pane). Nothing creates it yet; it is wired
// completely so a tab can show it. GUI thread.
class CChannelContralWidget : public QWidget
{
    Q_OBJECT
public:
    // mainWindow: receives the button actions and the volume (ILivePageHost).
    explicit CChannelContralWidget(QWidget *parent = nullptr, QWidget *mainWindow = nullptr);

    void RefreshChannelPage(int pane);
    void EnableWindow(bool enable);
    void translation();
    int RememberedPane() const { return m_pane; }

    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbRecord = nullptr;
    CPictureButton *m_btnRecord = nullptr;
    QLabel *m_lbScreenshot = nullptr;
    QToolButton *m_btnScreenshot = nullptr;
    QLabel *m_lbStop = nullptr;
    QToolButton *m_btnStop = nullptr;
    QLabel *m_lbListenning = nullptr;
    CPictureButton *m_btnListenning = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *m_lbVolume = nullptr;
    QSlider *m_SlidermVolume = nullptr;
    QLabel *m_lbVolumeValue = nullptr;

signals:
    void sig_viewpanemessage(int pane, Btn_type_EX action);
    void sig_setVoice(int pane, int volume);

public slots:
    void slot_onAudioClick();
    void slot_onRecordClick();
    void slot_onStopClick();
    void slot_onCaptureClick();
    void slot_OnSliderMove(int value);
    void slot_SetPose(int value);

private:
    int m_pane = -1;
};
