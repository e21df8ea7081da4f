#pragma once

#include "ViewPane.h"

#include <QWidget>

#include <memory>

class Ui_CChannelContralWidget;

// The channel tool page (local recording, stop, snapshot, listening and
// volume of the active live pane). Nothing creates it yet; it is wired
// completely so a tab can show it. GUI thread.
class CChannelContralWidget : public QWidget
{
    Q_OBJECT
public:
    // mainWindow: receives the button actions and the volume (ILivePageHost).
    explicit CChannelContralWidget(QWidget *parent = nullptr, QWidget *mainWindow = nullptr);
    ~CChannelContralWidget() override;

    void RefreshChannelPage(int pane);
    void EnableWindow(bool enable);
    void translation();
    int RememberedPane() const { return m_pane; }
    const Ui_CChannelContralWidget &Form() const { return *m_ui; }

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
    std::unique_ptr<Ui_CChannelContralWidget> m_ui;
    int m_pane = -1;
};
