#pragma once

#include "TVWallOption.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class CTVWall;
class Ui_CTVWallPage;

// The TV-wall page: the wall (read from the operator's TVWall.xml when the
// page is built) with Save, and the panel of the decoder channel selected by
// pressing a screen outside edit mode. Reading and writing a channel's
// sources is not built yet: the panel shows the selected channel and stays
// disabled. GUI thread only.
class CTVWallPage : public QWidget
{
    Q_OBJECT
public:
    // The current decoder before the first selection: no device has it.
    static constexpr int64_t kNoDecoder = -1;

    explicit CTVWallPage(QWidget *parent = nullptr);
    ~CTVWallPage() override;

    CTVWall *wall() const;
    // The layout file of the logged-in operator; empty without one.
    static QString wallFilePath();
    int64_t currentDecoder() const { return m_curDecoder; }
    int currentChannel() const { return m_curChannel; }

    // The layouts of the two modes, without touching the wall.
    void setTVWallModeUI();
    void setMonitorPlanModeUI();
    void Translation();

public slots:
    void changeEditMode(EDITMODE mode);
    // A screen pressed outside edit mode: devId -1 clears the selection.
    void changeFocusedChannel(int devId, int channel);
    // A monitor switched between one and four screens by the operator.
    void screenNumChanged(unsigned long decoderId, int count);
    // The division a decoder reported: its monitors take it.
    void refreshDecodeScreenDiv(unsigned long decoderId);
    // With the decoder-control right: writes the layout file (a failure is
    // shown and the edits stay), publishes the decoder map, tells the alarm
    // linkage page and logs the save.
    void on_m_saveBtn_clicked();
    void on_m_cancelBtn_clicked() {}
    void on_m_tourCancelBtn_clicked() {}
    void updateDecordercfg() {}

signals:
    void updateDecorderSetting();

private:
    void ShowTip(const char *key, const char *titleKey = "System.Prompt");
    void ShowTipText(const QString &text, const QString &title);
    void SetModeUI(bool wallEditing);

    std::unique_ptr<Ui_CTVWallPage> m_ui;
    int64_t m_curDecoder = kNoDecoder;
    int m_curChannel = 0;
    int m_curSource = -1;
};
