#pragma once

#include "NetServiceEntrySelector.h"
#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <map>
#include <memory>

namespace wdconf {

class Ui_NetServiceArsp;

constexpr int kNsArspEntries = 5;
constexpr int kNsArspTypeText = 67;
constexpr int kNsArspText = 64;

struct RQ_NetARSPConfig {
    uint8_t enable;
    char typeName[kNsArspTypeText];
    int32_t interval;
    uint8_t reserved1[64];
    char serverName[kNsArspText];
    uint8_t reserved2[4];
    int32_t tcpPort;
    char userName[kNsArspText];
    char password[kNsArspText];
    uint8_t reserved3[4];
    int32_t httpPort;
};

struct RQ_NetARSPConfigAll {
    RQ_NetARSPConfig entries[kNsArspEntries];
};

static_assert(sizeof(RQ_NetARSPConfig) == 344 && offsetof(RQ_NetARSPConfig, serverName) == 136 &&
                  offsetof(RQ_NetARSPConfig, tcpPort) == 204 && offsetof(RQ_NetARSPConfig, httpPort) == 340,
              "ARSP entry");
static_assert(sizeof(RQ_NetARSPConfigAll) == kNsArspBytes, "ARSP record");

// The device's ARSP servers: five entries by server type; entries of type
// exactly "None" are free slots and not offered.
class NetServiceArsp : public NsEntryDialog {
    Q_OBJECT
public:
    using Record = RQ_NetARSPConfigAll;
    explicit NetServiceArsp(QWidget *parent);
    ~NetServiceArsp() override;

    void InitUi();
    void SetCfg(const RQ_NetARSPConfigAll &record);
    void UpdateArspType(int entry);
    void SaveConfig(int entry);
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceArsp> ui;
    RQ_NetARSPConfigAll m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);

private:
    // The entry listed as number `entry`: the first one carrying its name.
    RQ_NetARSPConfig *EntryOf(int entry);

    std::map<int, QByteArray> m_names;
};

} // namespace wdconf
