#pragma once

#include "NetServiceRecords.h"
#include "NetServiceXMWst.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceLTCloud;

struct RQ_NetLTConfig {
    int32_t enable;
    char deviceId[kCloudDeviceIdBytes];
    char serverName[kCloudServerBytes];
    int32_t hostPort;
};

static_assert(sizeof(RQ_NetLTConfig) == kNsSecondCloudBytes && offsetof(RQ_NetLTConfig, serverName) == 28 &&
                  offsetof(RQ_NetLTConfig, hostPort) == 60,
              "cloud record");

// The second cloud service: on or off, the server and its port; the
// device's id is shown, never written.
class NetServiceLTCloud : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetLTConfig;
    explicit NetServiceLTCloud(QWidget *parent);
    ~NetServiceLTCloud() override;

    void InitUi();
    void SetCfg(const RQ_NetLTConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceLTCloud> ui;
    RQ_NetLTConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
