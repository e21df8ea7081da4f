#pragma once

#include "NetServiceEntrySelector.h"
#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceAlarmCenter;

constexpr int kNsAlarmCenterEntries = 5;
constexpr int kNsAlarmCenterProtocolText = 67;
constexpr int kNsAlarmCenterText = 64;

struct RQ_NetAlarmServerConfig {
    uint8_t enable;
    char protocolName[kNsAlarmCenterProtocolText];
    char serverName[kNsAlarmCenterText];
    uint8_t reserved1[4];
    int32_t port;
    char userName[kNsAlarmCenterText];
    char password[kNsAlarmCenterText];
    uint8_t reserved2[4];
    uint8_t alarmReport;
    uint8_t logReport;
    uint8_t reserved3[2];
};

struct RQ_NetAlarmServerConfigAll {
    RQ_NetAlarmServerConfig entries[kNsAlarmCenterEntries];
};

static_assert(sizeof(RQ_NetAlarmServerConfig) == 276 && offsetof(RQ_NetAlarmServerConfig, port) == 136 &&
                  offsetof(RQ_NetAlarmServerConfig, alarmReport) == 272,
              "alarm-centre entry");
static_assert(sizeof(RQ_NetAlarmServerConfigAll) == kNsAlarmCenterBytes, "alarm-centre record");

// The device's alarm centres: five entries by protocol, each edited by its
// number; entries of protocol exactly "NONE" are free slots and not offered.
// The account of an entry is the device's and goes back as read. The
// controls' enabled state follows the enable box's clicks only.
class NetServiceAlarmCenter : public NsEntryDialog {
    Q_OBJECT
public:
    using Record = RQ_NetAlarmServerConfigAll;
    explicit NetServiceAlarmCenter(QWidget *parent);
    ~NetServiceAlarmCenter() override;

    void InitUi();
    void SetCfg(const RQ_NetAlarmServerConfigAll &record);
    void UpdateAlarmCenterType(int entry);
    void SaveConfig(int entry);

    std::unique_ptr<Ui_NetServiceAlarmCenter> ui;
    RQ_NetAlarmServerConfigAll m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
};

} // namespace wdconf
