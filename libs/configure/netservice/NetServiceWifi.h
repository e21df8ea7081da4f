#pragma once

#include "NetServiceEntrySelector.h"
#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

class QTableWidgetItem;

namespace wdconf {

class Ui_NetServiceWifi;

constexpr int kNsWifiSsidText = 36;
constexpr int kNsWifiApText = 32;
constexpr int kNsWifiPasswordText = 128;
constexpr int kNsWifiApEntries = 10;

struct RQ_NetWifiConfig {
    uint8_t enable;
    char ssid[kNsWifiSsidText];
    uint8_t reserved1[7];
    char apAttribute1[kNsWifiApText];
    char apAttribute2[kNsWifiApText];
    char authMode[kNsWifiApText];
    uint8_t reserved2[4];
    char password[kNsWifiPasswordText];
    RQ_CFG_IPAddress ipAddress;
    RQ_CFG_IPAddress netMask;
    RQ_CFG_IPAddress gateway;
};

// One access point of the device's wireless search.
struct RQ_NetWifiAPInfo {
    char ssid[kNsWifiSsidText];
    int32_t signalLevel;
    uint8_t reserved[4];
    char apAttribute1[kNsWifiApText];
    char apAttribute2[kNsWifiApText];
    char authMode[kNsWifiApText];
};

struct RQ_NetWifiAPList {
    int32_t count;
    RQ_NetWifiAPInfo entries[kNsWifiApEntries];
};

static_assert(sizeof(RQ_NetWifiConfig) == kNsWifiBytes && offsetof(RQ_NetWifiConfig, apAttribute1) == 44 &&
                  offsetof(RQ_NetWifiConfig, password) == 144 && offsetof(RQ_NetWifiConfig, ipAddress) == 272,
              "Wi-Fi record");
static_assert(sizeof(RQ_NetWifiAPInfo) == 140 && offsetof(RQ_NetWifiAPInfo, apAttribute1) == 44 &&
                  offsetof(RQ_NetWifiAPInfo, authMode) == 108,
              "access point entry");
static_assert(sizeof(RQ_NetWifiAPList) == sizeof(RQ_CFG_WIFI_SEARCH), "access point list");

// The device's Wi-Fi client: on or off, the network chosen from the
// device's own search (code 120, asked for here through the host), its
// password, and the device's address, mask and gateway on it. A malformed
// address keeps the dialog open with the input. The chosen access point is
// kept as a copy, so a new search never changes what Save copies.
class NetServiceWifi : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetWifiConfig;
    explicit NetServiceWifi(QWidget *parent);
    ~NetServiceWifi() override;

    void InitUi();
    void SetCfg(const RQ_NetWifiConfig &record);
    // Checks the three addresses; false with a message and nothing written
    // when one is not a dotted IPv4 text.
    bool SaveCfg();
    void SetEnable(bool on);
    static void GetRQIPFromQString(const QString &text, RQ_CFG_IPAddress &address);

    std::unique_ptr<Ui_NetServiceWifi> ui;
    RQ_NetWifiConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
    void slot_click_search();
    void slot_aplist_item_clicked(QTableWidgetItem *item);

private:
    RQ_NetWifiAPList m_apList;
    bool m_hasChosen = false;
    RQ_NetWifiAPInfo m_chosen;
};

} // namespace wdconf
