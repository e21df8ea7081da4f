#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceIPFilter;

// The device's address filter: on or off, a black and a white list of up to
// 64 addresses each. Every add and delete changes the copy at once; OK only
// accepts. A slot holding 0 is free, so 0.0.0.0 is never taken.
class NetServiceIPFilter : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetIPFilterCfg;
    explicit NetServiceIPFilter(QWidget *parent);
    ~NetServiceIPFilter() override;

    void InitUi();
    void SetCfg(const RQ_NetIPFilterCfg &record);
    void SetEnable(bool on);
    // Shows the black list (0) or the white list (any other value).
    void FillFilterInfo(int list);
    static void GetRQIPFromQString(const QString &text, RQ_CFG_IPAddress &address);
    bool FindBannedIp(unsigned long value);
    bool FindTrustIp(unsigned long value);
    bool FindIp(unsigned long value, int &list);
    bool InsertIp(unsigned long value, int list);
    void DeleteIp(unsigned long value, int list);

    std::unique_ptr<Ui_NetServiceIPFilter> ui;
    RQ_NetIPFilterCfg m_cfg;

private slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_change_restrictcombox(int index);
    void slot_addip();
    void slot_delip();
    void slot_click_save();
    void slot_click_cancel();

private:
    void AppendRow(uint32_t value, const QString &text);
    RQ_CFG_IPAddress *List(int list) { return list == 0 ? m_cfg.bannedIp : m_cfg.trustIp; }

    QDialog *m_inner = nullptr;
    int m_nRows = 0;
};

} // namespace wdconf
