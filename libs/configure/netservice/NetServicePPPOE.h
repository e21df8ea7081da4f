/*
 * Fixes the byte layout of the PPPoE record and declares the dialog that edits a copy of it.
 */
#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServicePPPOE;

constexpr int kPppoeTextBytes = 64;

struct RQ_NetPPPoEConfig {
    uint8_t enable;
    uint8_t reserved1[75];
    char userName[kPppoeTextBytes];
    char password[kPppoeTextBytes];
    uint8_t reserved2[4];
    RQ_CFG_IPAddress ipAddress;
};

// The offsets follow from the fields: 1 + 75 = 76 for userName, then 76 + 64 + 64 + 4 = 208 for
// ipAddress. A field added or resized must be balanced in the reserved bytes, or the build stops
// here.
static_assert(sizeof(RQ_NetPPPoEConfig) == kNsPppoeBytes && offsetof(RQ_NetPPPoEConfig, userName) == 76 &&
                  offsetof(RQ_NetPPPoEConfig, ipAddress) == 208,
              "PPPoE record");

// PPPoE dialling: on or off, the account, and the address the device
// obtained (shown, never written).
class NetServicePPPOE : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetPPPoEConfig;
    explicit NetServicePPPOE(QWidget *parent);
    ~NetServicePPPOE() override;

    void InitUi();
    void SetCfg(const RQ_NetPPPoEConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServicePPPOE> ui;
    RQ_NetPPPoEConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
