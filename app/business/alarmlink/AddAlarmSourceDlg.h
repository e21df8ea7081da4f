#pragma once

#include "controls/TitleDialog.h"

#include <cstdint>
#include <memory>

class Ui_CAddAlarmSourceDlg;

// Picks one alarm source: a device, then one of its video channels or alarm
// inputs. OK is refused inside the dialog when nothing is chosen or when the
// logged-in user's alarm linkage already holds that source. Run with exec();
// after Accepted read DeviceId(), Channel() and Kind(). GUI thread.
class CAddAlarmSourceDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CAddAlarmSourceDlg(QWidget *parent = nullptr);
    ~CAddAlarmSourceDlg() override;

    int64_t DeviceId() const { return m_deviceId; }
    // From 0 within its kind.
    int Channel() const { return m_channel; }
    // 0 video channel, 1 alarm input.
    int Kind() const { return m_kind; }

    void Translate();
    // Fills the device choice in device-id order and chooses nothing.
    void init();
    void initSignals();

public slots:
    void slot_DeviceChanged(int index);
    void slot_onOk();

private:
    void ShowMessage(const char *key);

    std::unique_ptr<Ui_CAddAlarmSourceDlg> m_ui;

    int64_t m_deviceId = 0;
    int m_channel = 0;
    int m_kind = 0;
};
