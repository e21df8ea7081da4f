#pragma once

#include "NetServiceEntrySelector.h"
#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceDDNS;

constexpr int kNsDdnsTypes = 5;
constexpr int kNsDdnsText = 64;

// The DDNS types the device supports (read only).
struct RQ_DDNSServiceFunction {
    int32_t count;
    char typeNames[kNsDdnsTypes][kNsDdnsText];
};

struct RQ_NetDDNSConfig {
    uint8_t enable;
    uint8_t reserved1;
    char typeName[kNsDdnsText];
    char domainName[kNsDdnsText];
    uint8_t reserved2[2];
    char serverName[kNsDdnsText];
    uint8_t reserved3[4];
    int32_t port;
    char userName[kNsDdnsText];
    char password[kNsDdnsText];
    uint8_t reserved4[4];
};

// One settings entry per DDNS type, matched by type name.
struct RQ_NetDDNSConfigALL {
    RQ_NetDDNSConfig entries[kNsDdnsTypes];
};

static_assert(sizeof(RQ_DDNSServiceFunction) == kNsDdnsFunctionBytes, "DDNS functions record");
static_assert(sizeof(RQ_NetDDNSConfig) == 336 && offsetof(RQ_NetDDNSConfig, port) == 200 &&
                  offsetof(RQ_NetDDNSConfig, password) == 268,
              "DDNS entry");
static_assert(sizeof(RQ_NetDDNSConfigALL) == kNsDdnsBytes, "DDNS record");

// The device's DDNS settings: one entry per supported type, chosen in a
// combo box. The server name and port are carried hidden, so they go back as
// read. A supported type that no entry carries shows its controls cleared and
// disabled: nothing typed for it could be kept.
class NetServiceDDNS : public NsEntryDialog {
    Q_OBJECT
public:
    using Record = RQ_NetDDNSConfigALL;
    explicit NetServiceDDNS(QWidget *parent);
    ~NetServiceDDNS() override;

    void InitUi();
    void SetCfg(const RQ_DDNSServiceFunction &functions, const RQ_NetDDNSConfigALL &record);
    void UpdateDDNSType(int position);
    void SaveConfig(int position);
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceDDNS> ui;
    RQ_DDNSServiceFunction m_functions;
    RQ_NetDDNSConfigALL m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);

private:
    // The entry of the type at `position` of the supported names, or null.
    RQ_NetDDNSConfig *EntryOf(int position);
};

} // namespace wdconf
