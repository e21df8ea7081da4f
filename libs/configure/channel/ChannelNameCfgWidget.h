#pragma once

#include "ConfigureBase.h"

#include <memory>

namespace wdconf {

class Ui_CChannelNameCfgWidget;

// The channel name and on-screen display record: a header of two int32
// (count, channel) and one entry per channel.
constexpr int kOsdRecordBytes = sizeof(RQ_CFG_TITLES);
constexpr int kOsdHeaderBytes = offsetof(RQ_CFG_TITLES, entries);
constexpr int kOsdEntryBytes = sizeof(RQ_CFG_TITLE_ENTRY);
constexpr int kOsdChannels = 32;
// Offsets within an entry.
constexpr int kOsdNameOffset = 4;
constexpr int kOsdNameBytes = 32; // of the 128-byte name field, the part the page writes
constexpr int kOsdNameLeftOffset = 132;
constexpr int kOsdNameTopOffset = 136;
constexpr int kOsdTimeLeftOffset = 148;
constexpr int kOsdTimeTopOffset = 152;
constexpr int kOsdNameShowOffset = 164;
constexpr int kOsdTimeShowOffset = 165;

// The page of the local channels' names and their on-screen display: the
// name, whether name and time are shown, and where (placed in
// COSDPlaseSetDlg). One channel at a time, read and written by its number.
// GUI thread.
class CChannelNameCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    explicit CChannelNameCfgWidget(QWidget *parent);
    CChannelNameCfgWidget(QWidget *parent, int code);
    ~CChannelNameCfgWidget() override;

    // Zeroes the record and makes it the page's record.
    void InitData();

    void slot_GetDevConfig(int nType) override;
    void slot_GetDevConfig() override { CConfigureBase::slot_GetDevConfig(); }
    void slot_SetDevConfig() override;
    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;
    using CConfigureBase::SetWndToParam;

    const Ui_CChannelNameCfgWidget &Form() const { return *m_ui; }
    const unsigned char *Record() const { return m_record; }

public slots:
    void slot_acitveChannel(int index);
    void slot_btnSet();

private:
    unsigned char *Entry();
    // False, after telling the operator, when the device has no local channel.
    bool HasChannels() const;

    std::unique_ptr<Ui_CChannelNameCfgWidget> m_ui;
    alignas(4) unsigned char m_record[kOsdRecordBytes] = {};
};

// The factory's builder for the page.
CConfigureBase *CreateChannelNameCfgWidget(QWidget *window, int code);

} // namespace wdconf
