/*
 * Declares the RTSP dialog and the record copy it edits.
 */
#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceRtsp;

// The RTSP service: on or off, and its port.
class NetServiceRtsp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetRTSPConfig;
    explicit NetServiceRtsp(QWidget *parent);
    // Has to be defined where Ui_NetServiceRtsp is complete, because destroying the unique_ptr
    // deletes the form object.
    ~NetServiceRtsp() override;

    void InitUi();
    void SetCfg(const RQ_NetRTSPConfig &record);
    void SaveCfg();

    std::unique_ptr<Ui_NetServiceRtsp> ui;
    RQ_NetRTSPConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
