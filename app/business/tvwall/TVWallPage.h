#pragma once

#include "DeviceNodeDrag.h"
#include "TVWallOption.h"

#include <QString>
#include <QWidget>

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CTVWall;
class QModelIndex;
class QTreeWidgetItem;
class Ui_CTVWallPage;
struct RQ_DIGI_CH_TOUR_CFG;

// The source editor's fields as the operator sees them: list positions (-1
// for none), the check box and the texts of the edits.
struct TVWallSourceFields
{
    int type = -1;
    int stream = -1;
    int protocol = -1;
    bool presetSwitch = false;
    QString name, address, port, remoteChannel, preset, user, password;
};

// The TV-wall page: the wall (read from the operator's TVWall.xml when the
// page is built) with Save, and the panel of the decoder channel selected by
// pressing a screen outside edit mode: its decode settings and its sources,
// edited in the page's copy of the decoder's digital-channel record.
// Each read (266) and write (267) of a channel goes with a record of its own
// that lives, untouched by the page, until its answer; answers come in
// request order. While one is pending Apply, the source editor and drops are
// refused. GUI thread only.
class CTVWallPage : public QWidget
{
    Q_OBJECT
public:
    // The current decoder before the first selection: no device has it.
    static constexpr int64_t kNoDecoder = -1;

    explicit CTVWallPage(QWidget *parent = nullptr);
    ~CTVWallPage() override;

    CTVWall *wall() const;
    // The layout file of the logged-in operator; empty without one.
    static QString wallFilePath();
    int64_t currentDecoder() const { return m_curDecoder; }
    int currentChannel() const { return m_curChannel; }

    // The page's copy of the decoder's digital channels.
    const RQ_DIGI_CH_TOUR_CFG &tourRecord() const { return *m_tourRecord; }
    // A channel of the current decoder as it delivered it under the current
    // selection: copied into the page's record; when it is the current
    // channel it is shown and the panel and Apply are enabled (channels
    // outside 0-31 are ignored).
    void takeChannelRecord(int channel, const RQ_DIGI_CH_TOUR_CFG &read);
    // Whether a source address is one a device record can hold: empty, an
    // IPv4 address, or a host name or cloud ID (letters, digits, "-", "_"
    // and dots), at most 63 bytes.
    static bool sourceAddressValid(const QString &address);
    // The list position each device type code shows at, -1 for none.
    static int deviceTypePosition(int64_t code);

    // The layouts of the two modes, without touching the wall.
    void setTVWallModeUI();
    void setMonitorPlanModeUI();
    void Translation();
    // The selection lists filled afresh and the channel settings shown.
    void initRomoteChannelModeUI();

public slots:
    void changeEditMode(EDITMODE mode);
    // A screen pressed outside edit mode: devId -1 clears the selection.
    void changeFocusedChannel(int devId, int channel);
    // A monitor switched between one and four screens by the operator.
    void screenNumChanged(unsigned long decoderId, int count);
    // The division a decoder reported: its monitors take it.
    void refreshDecodeScreenDiv(unsigned long decoderId);
    // With the decoder-control right: writes the layout file (a failure is
    // shown and the edits stay), publishes the decoder map, tells the alarm
    // linkage page and logs the save.
    void on_m_saveBtn_clicked();
    void on_m_cancelBtn_clicked() {}
    void on_m_tourCancelBtn_clicked() {}
    void updateDecordercfg() {}

    // The current channel into the panel, and the panel reset.
    void setDecodeChCfg();
    void decodeChCfgClear();
    // Into the current channel's record; nothing is sent yet.
    void on_m_applyBtn_clicked();
    void onLinkModeChanged(int position);
    // A row of the source list for source k of a channel.
    void ReShowSingleRemChan(int channel, int source);
    void OnTreeItemClicked(QTreeWidgetItem *item, int column);
    // The source editor for a row of the source list.
    void onRomoteChannelModeUI(const QModelIndex &modelIndex);
    void RomoteChannelModeClear();
    // The editor's fields the operator changed since the source was opened
    // into the current source, in the device record's form; every other
    // byte of the source stays as the decoder gave it. Nothing is stored
    // while a changed field is refused.
    void setRomoteChannel();
    void on_m_determineBtn_clicked();
    void on_m_remoteCancelBtn_clicked();
    void onRomoteDeviceSelected(int position);

    // Answers of the configuration handle (queued from its thread).
    void updateDigiChTour(bool success);
    void digiChTourCfgSeted(bool success);
    // The current decoder logged in: each of its digital channels is read.
    void deviceLogined(long devId);
    // Devices or channels dropped together on the source list fill, in drag
    // order, the sources in use that are switched off; how many found none
    // is told once, naming the decoder channel.
    void onDropEvent(const std::vector<CDeviceNodeDrag::Node> &nodes);

signals:
    void updateDecorderSetting();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PendingExchange
    {
        int64_t decoder;
        int channel;
        std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> record;
        uint64_t selection; // the screen selection it was sent under
    };
    enum class DropFill { Filled, Refused, NoFreeSource };
    // One dropped node into the first source of the channel entry that is
    // switched off; a device whose values a source cannot hold is refused
    // with a message of its own.
    DropFill FillSource(unsigned char *entry, const CDeviceNodeDrag::Node &node);
    // A read channel of the current decoder into the page's record.
    void StoreChannel(int channel, const RQ_DIGI_CH_TOUR_CFG &read);
    // The current channel into the panel as the record holds it (the reset
    // panel when the channel was never read from this decoder), the panel
    // enabled, Apply only for a channel read since it was selected.
    void ShowCurrentChannel();
    // Sends request 266 for a channel of the current decoder.
    void ReadChannel(int channel);
    bool ExchangePending() const { return !m_reads.empty() || !m_writes.empty(); }
    // The screen texts of channels 0-3 on the current decoder's monitors.
    void ShowScreenTexts();
    void initAllCombobox();
    void initLinkTypeCombox();
    // The current channel's entry, null without a current channel in 0-31.
    unsigned char *CurrentChannelEntry() const;
    void ShowTip(const char *key, const char *titleKey = QT_TR_NOOP("System.Prompt"));
    void ShowTipText(const QString &text, const QString &title);
    void SetModeUI(bool wallEditing);

    std::unique_ptr<Ui_CTVWallPage> m_ui;
    std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> m_tourRecord;
    // The open editor's fields as they were shown.
    TVWallSourceFields m_opened;
    std::deque<PendingExchange> m_reads;
    std::deque<PendingExchange> m_writes;
    int64_t m_curDecoder = kNoDecoder;
    int m_curChannel = 0;
    int m_curSource = -1;
    // Counts the operator's screen selections; an answer to a read sent
    // under an earlier one is no answer for the panel.
    uint64_t m_selection = 0;
    // The current channel was read since it was selected: Apply may write it.
    bool m_channelRead = false;
    // The channels of the page's record read from the current decoder.
    std::bitset<32> m_readChannels;
};
