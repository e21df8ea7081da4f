#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wdconf {

class Ui_NetServiceUpnp {
public:
    QWidget *widget = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_httpport_lb = nullptr;
    QLineEdit *m_httpport_le = nullptr;
    QLabel *m_tcpport_lb = nullptr;
    QLineEdit *m_tcpport_le = nullptr;
    QLabel *m_mobileport_lb = nullptr;
    QLineEdit *m_mobileport_le = nullptr;
    QLabel *m_upnptip_lb = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;

    void setupUi(QWidget *NetServiceUpnp);
};

// UPnP port mapping on or off; the ports the device reports are shown only.
class NetServiceUpnp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetUPNPConfig;
    explicit NetServiceUpnp(QWidget *parent);
    ~NetServiceUpnp() override;

    void InitUi();
    void SetCfg(const RQ_NetUPNPConfig &record);
    void SaveCfg();

    Ui_NetServiceUpnp ui;
    RQ_NetUPNPConfig m_cfg;

public slots:
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
