#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceXMWst;

// Widths shared by the cloud records.
constexpr int kCloudDeviceIdBytes = 24;
constexpr int kCloudServerBytes = 32;

struct RQ_NetXMWSTConfig {
    int32_t enable;
    char deviceId[kCloudDeviceIdBytes];
    char serverDomainName[kCloudServerBytes];
    int32_t hostPort;
    uint8_t reserved[4];
};

static_assert(sizeof(RQ_NetXMWSTConfig) == kNsCloudIdBytes &&
                  offsetof(RQ_NetXMWSTConfig, serverDomainName) == 28 &&
                  offsetof(RQ_NetXMWSTConfig, hostPort) == 60,
              "cloud record");

// The cloud ID service: on or off, the server and its port; the device's id
// is shown, never written.
class NetServiceXMWst : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetXMWSTConfig;
    explicit NetServiceXMWst(QWidget *parent);
    ~NetServiceXMWst() override;

    void InitUi();
    void SetCfg(const RQ_NetXMWSTConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceXMWst> ui;
    RQ_NetXMWSTConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
