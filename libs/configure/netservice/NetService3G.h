#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetService3G;

constexpr int k3gTextBytes = 64;
constexpr int k3gNetTypes = 6;

struct RQ_Net3GConfig {
    uint8_t enable;
    uint8_t reserved[3];
    int32_t netType;
    char apName[k3gTextBytes];
    char dialNumber[k3gTextBytes];
    char userName[k3gTextBytes];
    char password[k3gTextBytes];
    RQ_CFG_IPAddress ipAddress;
};

static_assert(sizeof(RQ_Net3GConfig) == kNs3gBytes && offsetof(RQ_Net3GConfig, password) == 200 &&
                  offsetof(RQ_Net3GConfig, ipAddress) == 264,
              "3G record");

// Mobile (3G) dial-up: on or off, the network type, access point, number and
// account, and the address the device obtained (shown, never written).
class NetService3G : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_Net3GConfig;
    explicit NetService3G(QWidget *parent);
    ~NetService3G() override;

    void InitUi();
    void SetCfg(const RQ_Net3GConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetService3G> ui;
    RQ_Net3GConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
