#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wdconf {

class Ui_NetServiceNtp {
public:
    QWidget *widget = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_ip_lb = nullptr;
    QLineEdit *m_ip_le = nullptr;
    QLabel *m_port_lb = nullptr;
    QSpinBox *m_spinBox_Port = nullptr;
    QLabel *label = nullptr;
    QLabel *m_timezone_lb = nullptr;
    QComboBox *m_timezone_combobox = nullptr;
    QLabel *m_interval_lb = nullptr;
    QLineEdit *m_interval_le = nullptr;
    QLabel *m_interval_unit = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;

    void setupUi(QWidget *NetServiceNtp);
};

// Clock synchronisation: server, port, the device's zone and the interval.
class NetServiceNtp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetNTPConfig;
    explicit NetServiceNtp(QWidget *parent);
    ~NetServiceNtp() override;

    void InitUi();
    void SetCfg(const RQ_NetNTPConfig &record);
    void SaveCfg();

    Ui_NetServiceNtp ui;
    RQ_NetNTPConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();

private:
    void EnableInputs(bool on);
};

} // namespace wdconf
