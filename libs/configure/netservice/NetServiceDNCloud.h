#pragma once

#include "NetServiceRecords.h"
#include "NetServiceXMWst.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceDNCloud;

struct RQ_NetDanaleConfig {
    int32_t enable;
    char cloudServer[kCloudServerBytes];
    char deviceId[kCloudDeviceIdBytes];
};

static_assert(sizeof(RQ_NetDanaleConfig) == kNsCloudServiceBytes &&
                  offsetof(RQ_NetDanaleConfig, deviceId) == 36,
              "cloud record");

// The cloud service of entry 27 = 0: on or off and the server; the device's
// id is shown, never written.
class NetServiceDNCloud : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetDanaleConfig;
    explicit NetServiceDNCloud(QWidget *parent);
    ~NetServiceDNCloud() override;

    void InitUi();
    void SetCfg(const RQ_NetDanaleConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceDNCloud> ui;
    RQ_NetDanaleConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
