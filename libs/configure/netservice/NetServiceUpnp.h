#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceUpnp;

// UPnP port mapping on or off; the ports the device reports are shown only.
class NetServiceUpnp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetUPNPConfig;
    explicit NetServiceUpnp(QWidget *parent);
    ~NetServiceUpnp() override;

    void InitUi();
    void SetCfg(const RQ_NetUPNPConfig &record);
    void SaveCfg();

    std::unique_ptr<Ui_NetServiceUpnp> ui;
    RQ_NetUPNPConfig m_cfg;

public slots:
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
