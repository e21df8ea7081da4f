#pragma once

#include "ConfigureBase.h"

#include <memory>

namespace wdconf {

class Ui_CNetCfgWidget;

// The device network record of code 41: 112 bytes.
constexpr int kNetRecordBytes = sizeof(RQ_NET_CONFIGURE);
constexpr int kNetIp = 0;
constexpr int kNetMask = 20;
constexpr int kNetGateway = 40;
constexpr int kNetAddressBytes = 20;
constexpr int kNetMac = 60;
constexpr int kNetMacBytes = 32;
constexpr int kNetTcpPort = 92;
constexpr int kNetHttpPort = 96;
constexpr int kNetUdpPort = 100;
constexpr int kNetFlags = 104;
constexpr int kNetDhcpSwitches = 108;
constexpr int kNetDhcpSwitchCount = 4;
// Bit of the flags word set when the address comes from DHCP.
constexpr int kNetFlagDhcp = 2;

// The device's own network interface: address mode, address, mask,
// gateway, MAC (shown only) and service ports. Code 41, channel -1. A port
// change is announced as needing a reboot; in fixed-address mode an address
// that is not dotted IPv4 is refused before anything is sent. GUI thread.
class CNetCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CNetCfgWidget(QWidget *parent);
    CNetCfgWidget(QWidget *parent, int code);
    ~CNetCfgWidget() override;

    void UpdatePages() override;
    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;

    const unsigned char *Record() const { return m_record; }
    const Ui_CNetCfgWidget &Form() const { return *m_ui; }

    // Dotted IPv4: four decimal numbers 0 to 255 of one to three digits.
    static bool IsDottedIpv4(const QString &text);

public slots:
    void slot_SetDevConfig() override;
    void slot_currentIndex(int index);

private:
    std::unique_ptr<Ui_CNetCfgWidget> m_ui;
    alignas(4) unsigned char m_record[kNetRecordBytes] = {};
    int m_addressMode = 0;
};

} // namespace wdconf
