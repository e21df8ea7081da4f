#pragma once

#include "ConfigureBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wdconf {

class Ui_CDecodeCfgWidget;

// The digital channels' record of code 49: a 64-bit size and one block per
// digital channel, each with a list of remote devices.
constexpr int kDigiRecordBytes = sizeof(RQ_CFG_DIGITAL_CHANNELS);
constexpr int kDigiHeaderBytes = offsetof(RQ_CFG_DIGITAL_CHANNELS, entries);
constexpr int kDigiBlockBytes = sizeof(RQ_CFG_DIGITAL_ENTRY);
constexpr int kDigiChannels = 32;
constexpr int kDigiEnableOffset = 0;
constexpr int kDigiLinkModeOffset = 16;
constexpr int kDigiActiveOffset = 32;
constexpr int kDigiTimeSyncOffset = 40;
constexpr int kDigiCountOffset = 104;
constexpr int kDigiEntriesOffset = 112;
constexpr int kDigiEntryBytes = 264;
constexpr int kDigiMaxDevices = 32;
constexpr int kDigiBuildTimeOffset = 8560;
// Offsets within a remote device entry.
constexpr int kDigiEntryActiveOffset = 0;
constexpr int kDigiEntryNameOffset = 4;
constexpr int kDigiEntryNameBytes = 32;
constexpr int kDigiEntryAddressOffset = 36;
constexpr int kDigiEntryAddressBytes = 64;
constexpr int kDigiEntryPortOffset = 104;
constexpr int kDigiEntryUserOffset = 112;
constexpr int kDigiEntryUserBytes = 32;
constexpr int kDigiEntryPasswordOffset = 144;
constexpr int kDigiEntryPasswordBytes = 32;
constexpr int kDigiEntryTypeOffset = 176;
constexpr int kDigiEntryStreamOffset = 192;

// The block's device count, held to the list's places.
int DigiDeviceCount(const unsigned char *block);

// The page of the device's digital channels: per channel whether it is
// used, its link mode, time sync and the remote devices it may show, one of
// them active. The whole record is read at once; a save writes the current
// channel only. GUI thread.
class CDecodeCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    explicit CDecodeCfgWidget(QWidget *parent);
    CDecodeCfgWidget(QWidget *parent, int code);
    ~CDecodeCfgWidget() override;

    void slot_SetDevConfig() override;
    QString EntryName(long code, int channel) const override;
    void UpdatePages() override;
    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;

    // The current channel's block inside the record; the digital channel
    // dialog edits its device list in place.
    unsigned char *GetCurLocalTourChl();
    void updateTableWidgetinfo();

    const Ui_CDecodeCfgWidget &Form() const { return *m_ui; }
    const unsigned char *Record() const { return m_record.data(); }
    int CurrentChannel() const { return m_nCurChannel; }

public slots:
    void slot_acitveChannel(int index);
    void slot_OnListSelected(int row, int column);
    void slot_OnChangeSelected(int row, int column);
    void slot_AddChannel();
    void slot_DelChannel();
    void slot_Refresh();
    void slot_SetEnable(int state);

private:
    void EnableList(bool enabled);
    // Opens the dialog for an entry; true when it stored it.
    bool RunDialog(int index, int mode);

    std::unique_ptr<Ui_CDecodeCfgWidget> m_ui;
    std::vector<unsigned char> m_record;
    int m_nCurChannel = 0;
    int m_nDigital = 0;
};

CConfigureBase *CreateDecodeCfgWidget(QWidget *window, int code);

} // namespace wdconf
