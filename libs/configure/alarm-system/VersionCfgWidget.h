#pragma once

#include "ConfigureBase.h"

#include <memory>

namespace wdconf {

class Ui_CVersionCfgWidget;

// The version record of code 31: 576 bytes.
constexpr int kVersionRecordBytes = sizeof(RQ_CFG_VERSION);
constexpr int kVersionRows = 8;

// What the device reports about itself, as an eight-row table. Reads code
// 31 with channel -1 and never writes. GUI thread.
class CVersionCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CVersionCfgWidget(QWidget *parent);
    CVersionCfgWidget(QWidget *parent, int code);
    ~CVersionCfgWidget() override;

    void UpdatePages() override;
    void InitUi() override;

    const Ui_CVersionCfgWidget &Form() const { return *m_ui; }

private:
    std::unique_ptr<Ui_CVersionCfgWidget> m_ui;
    alignas(4) unsigned char m_record[kVersionRecordBytes] = {};
};

} // namespace wdconf
