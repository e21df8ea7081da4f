#pragma once

// Dialogs of services whose forms come later: each has the service dialog's
// constructor, SetCfg and public record copy, and ends as cancelled, so the
// page marks nothing for them.
#include "NetServiceRecords.h"
#include "TitleDialog.h"

#include <cstring>

namespace wdconf {

class NetServiceStandInBase : public CTitleDialog {
    Q_OBJECT
public:
    explicit NetServiceStandInBase(QWidget *parent) : CTitleDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
};

template <size_t Bytes, int Index>
class NetServiceStandIn : public NetServiceStandInBase {
public:
    struct Record {
        unsigned char bytes[Bytes];
    };
    explicit NetServiceStandIn(QWidget *parent) : NetServiceStandInBase(parent) { std::memset(&m_cfg, 0, sizeof m_cfg); }
    ~NetServiceStandIn() override { NsWipe(&m_cfg, sizeof m_cfg); }
    void SetCfg(const Record &record) { std::memcpy(&m_cfg, &record, sizeof m_cfg); }

    Record m_cfg;
};

using NetServiceEmail = NetServiceStandIn<kNsEmailBytes, 3>;
using NetServicePPPOE = NetServiceStandIn<kNsPppoeBytes, 6>;
using NetService3G = NetServiceStandIn<kNs3gBytes, 9>;
using NetServiceMobile = NetServiceStandIn<kNsMobileBytes, 10>;
using NetServiceFtp = NetServiceStandIn<kNsFtpBytes, 12>;
using NetServiceXMWst = NetServiceStandIn<kNsCloudIdBytes, 27>;
using NetServiceDNCloud = NetServiceStandIn<kNsCloudServiceBytes, 28>;
using NetServiceLTCloud = NetServiceStandIn<kNsSecondCloudBytes, 29>;

} // namespace wdconf
