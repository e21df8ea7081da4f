#pragma once

#include "ConfigureBase.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace wdconf {

class Ui_CPtzCfgWidget;

// The serial port record of codes 43 (PTZ lines) and 44 (RS-485 port): a
// header of two int32 and one entry per channel.
constexpr int kSerialRecordBytes = sizeof(RQ_CFG_SERIAL_PORTS);
constexpr int kSerialHeaderBytes = offsetof(RQ_CFG_SERIAL_PORTS, entries);
constexpr int kSerialEntryBytes = sizeof(RQ_CFG_SERIAL_ENTRY);
constexpr int kSerialChannels = 32;
constexpr int kSerialProtocolOffset = 4;
constexpr int kSerialProtocolBytes = 32;
constexpr int kSerialDataBitsOffset = 260;
constexpr int kSerialStopBitsOffset = 264;
constexpr int kSerialParityOffset = 268;
constexpr int kSerialBaudOffset = 272;
constexpr int kSerialAddressOffset = 276;
constexpr int kSerialControlModeOffset = 280;
// The protocol list of codes 45 and 46: a count and 100 names of 32 bytes.
constexpr int kProtocolListBytes = sizeof(RQ_CFG_PROTOCOL_LIST);
constexpr int kProtocolListMax = 100;
// The network-service ability buffer of code 48 and the value that switches
// on RS-485 settings per channel.
constexpr int kServiceAbilityBytes = sizeof(RQ_CFG_SERVICE_ABILITY_WIDE);
constexpr int kServiceRs485PerChannelOffset = 168;

// The serial control lines of the device: the PTZ line of each analog
// channel and the RS-485 port, side by side. The PTZ record goes through the
// base's fetch and save; the RS-485 record and the protocol lists through
// the host's callbacks directly. A device value that no item carries is
// kept as an extra item, so that a save writes it back unchanged. GUI thread.
class CPtzCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    explicit CPtzCfgWidget(QWidget *parent);
    CPtzCfgWidget(QWidget *parent, int code);
    ~CPtzCfgWidget() override;

    void slot_GetDevConfig(int nType) override;
    void slot_GetDevConfig() override { CConfigureBase::slot_GetDevConfig(); }
    void slot_SetDevConfig() override;
    void Translate() override;
    void InitUi() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;
    using CConfigureBase::SetWndToParam;
    // The RS-485 record by its column's title; the PTZ entries as the base names them.
    QString EntryName(long code, int channel) const override;
    virtual int StructToWinData();
    virtual int WinDataToStruct();
    int StructToWinData(int channel);
    int WinDataToStruct(int channel);

    const Ui_CPtzCfgWidget &Form() const { return *m_ui; }
    const unsigned char *PtzRecord() const { return m_ptz; }
    const unsigned char *Rs485Record() const { return m_rs485; }
    bool Rs485PerChannel() const { return m_bRs485PerChannel; }

public slots:
    void slot_acitveChannel(int index);
    void slot_acitveChannel2(int index);
    void slot_acitveControlMode(int index);
    void slot_Copy();
    void slot_Plaster();

private:
    // The message for a save of both records: the PTZ set's result and the
    // RS-485 set's (kConfResultNotRead when it was not sent).
    static const char *SaveOutcomeKey(int ptz, int rs485);
    int Channels() const { return m_nChannels; }
    // The entry a channel index stands for (the all-channels entry: 0).
    int EntryIndex(int index) const;
    unsigned char *PtzEntry(int channel);
    unsigned char *Rs485Entry(int channel);
    int Rs485Channel() const;
    void FillProtocols(const QList<QByteArray> &names);
    void ShowEntry(const unsigned char *entry, bool ptz);
    void CollectEntry(unsigned char *entry, bool ptz);
    void ShowPtzPasted(const unsigned char *entry);
    // Reads a record or list through the host; false (and the record zeroed)
    // when the host does not give it.
    bool Fetch(int code, int channel, void *record, int bytes);
    bool CheckInput();
    void ReadFailed();

    std::unique_ptr<Ui_CPtzCfgWidget> m_ui;
    alignas(4) unsigned char m_ptz[kSerialRecordBytes] = {};
    alignas(4) unsigned char m_rs485[kSerialRecordBytes] = {};
    alignas(4) unsigned char m_ptzList[kProtocolListBytes] = {};
    alignas(4) unsigned char m_rs485List[kProtocolListBytes] = {};
    unsigned char m_ptzCopy[kSerialEntryBytes] = {};
    unsigned char m_rs485Copy[kSerialEntryBytes] = {};
    QList<QByteArray> m_coaxNames;
    QList<QByteArray> m_commNames;
    bool m_bHasCoaxProtocol = false;
    bool m_bCopied = false;
    bool m_bRs485PerChannel = false;
    bool m_bRs485Part = false;
    int m_nControlMode = -1;
    int m_nLastPtz = 0;
    int m_nLastRs485 = 0;
    int m_nChannels = 0;
};

CConfigureBase *CreatePtzCfgWidget(QWidget *window, int code);

} // namespace wdconf
