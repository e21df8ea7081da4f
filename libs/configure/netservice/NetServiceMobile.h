#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceMobile;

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

    std::unique_ptr<Ui_NetServiceMobile> ui;
    RQ_NetMoblieConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
