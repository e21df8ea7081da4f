#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace wdconf {

class Ui_NetServiceRtsp {
public:
    QWidget *widget = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_port_lb = nullptr;
    QSpinBox *m_spinBox_Port = nullptr;
    QLabel *label = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;

    void setupUi(QWidget *NetServiceRtsp);
};

// The RTSP service: on or off, and its port.
class NetServiceRtsp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetRTSPConfig;
    explicit NetServiceRtsp(QWidget *parent);
    ~NetServiceRtsp() override;

    void InitUi();
    void SetCfg(const RQ_NetRTSPConfig &record);
    void SaveCfg();

    Ui_NetServiceRtsp ui;
    RQ_NetRTSPConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
