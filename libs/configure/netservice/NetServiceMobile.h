#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace wdconf {

struct RQ_NetMoblieConfig {
    uint8_t enable;
    uint8_t reserved1[67];
    uint32_t hostPort2; // 0: the device offers no second port
    int32_t hostPort1;
    uint8_t reserved2[132];
};

static_assert(sizeof(RQ_NetMoblieConfig) == kNsMobileBytes && offsetof(RQ_NetMoblieConfig, hostPort2) == 68 &&
                  offsetof(RQ_NetMoblieConfig, hostPort1) == 72,
              "mobile record");

class Ui_NetServiceMobile {
public:
    QWidget *widget = nullptr;
    QLabel *m_lumivora_split = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *m_lumivoraport_lb = nullptr;
    QSpinBox *m_spHostPort2 = nullptr;
    QLabel *m_portrange_lb = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *buttonLayoutWidget = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_hostport_lb = nullptr;
    QSpinBox *m_spHostPort1 = nullptr;
    QLabel *label = nullptr;

    void setupUi(QWidget *NetServiceMobile);
};

// The mobile-client ports: only the second port shows, and only when the
// device reports one; the enable flag and the first port are kept in hidden
// controls and written back.
class NetServiceMobile : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetMoblieConfig;
    explicit NetServiceMobile(QWidget *parent);
    ~NetServiceMobile() override;

    void SetCfg(const RQ_NetMoblieConfig &record);
    void SaveCfg();

    Ui_NetServiceMobile ui;
    RQ_NetMoblieConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
