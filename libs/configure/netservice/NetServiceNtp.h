/*
 * Declares the clock synchronisation dialog, which keeps its own record copy in m_cfg beside the
 * form.
 */
#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceNtp;

// Clock synchronisation: server, port, the device's zone and the interval.
class NetServiceNtp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetNTPConfig;
    explicit NetServiceNtp(QWidget *parent);
    // Must be defined where Ui_NetServiceNtp is a complete type, since destroying the unique_ptr
    // deletes the form object.
    ~NetServiceNtp() override;

    void InitUi();
    void SetCfg(const RQ_NetNTPConfig &record);
    void SaveCfg();

    std::unique_ptr<Ui_NetServiceNtp> ui;
    RQ_NetNTPConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();

private:
    void EnableInputs(bool on);
};

} // namespace wdconf
