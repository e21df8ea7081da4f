#pragma once

#include "ConfigureBase.h"

#include <QSize>

#include <memory>
#include <vector>

namespace wdconf {

class Ui_CSVACCfgWidget;

// The SVAC record of code 6, one channel's: 224 bytes.
constexpr int kSvacRecordBytes = sizeof(RQ_CFG_SVAC);
constexpr int kSvacRegionsAt = 8;
constexpr int kSvacPasswordAt = 208;
constexpr int kSvacPasswordBytes = 16;
// The code-50 answer: one 396-byte entry per channel, the main stream's
// compression type at byte 0 and resolution index at byte 4 of an entry.
constexpr int kSvacEncodeEntryBytes = sizeof(RQ_CFG_ENCODE_ENTRY);
constexpr int kSvacEncodeChannels = 32;
constexpr int kSvacCompressionSvac = 8;
// Resolution indexes the region dialog has a picture size for.
constexpr int kSvacPictureSizes = 20;
constexpr int kSvacLastUsableResolution = 17;
// The general record's byte that says NTSC (1) or PAL.
constexpr int kSvacVideoStandardAt = 116;

// The SVAC coding features of one channel: picture level, regions of
// interest (edited in CSVACAreaSetDlg), scalable coding, extension
// information, stream encryption. Reads and writes code 6 per channel; reads
// the encode data (50) and the general record (47) once, when built, for
// each channel's picture size. GUI thread.
class CSVACCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only: no code, no record, no connections.
    explicit CSVACCfgWidget(QWidget *parent);
    CSVACCfgWidget(QWidget *parent, int code);
    ~CSVACCfgWidget() override;

    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    void InitData();

    // The region dialog's picture size for a channel's resolution index and
    // a video standard; invalid for an index without a usable size.
    static QSize PictureSize(int resolution, int videoStandard);
    // The main stream's compression type and resolution index of a channel
    // in the encode data; false outside the 32 entries.
    bool ChannelStream(int channel, int &compression, int &resolution) const;

    const Ui_CSVACCfgWidget &Form() const { return *m_ui; }
    const unsigned char *Record() const { return m_record; }
    int VideoStandard() const { return m_nVideoStandard; }
    int CurrentChannel() const { return m_nSelChannel; }

public slots:
    // A device without channels has no entry: nothing is read or sent.
    void slot_GetDevConfig(int nType) override;
    void slot_GetDevConfig() override;
    void slot_SetDevConfig() override;
    void slot_acitveChannel(int index);
    void slot_onBtnCheckBSvac();
    void slot_onBtnCheckExCode();
    void slot_onBtnCheckROI();
    void slot_onBtnCheckPsword();
    void slot_onBtnAreSet();
    void slot_onBtnAuth();

private:
    std::unique_ptr<Ui_CSVACCfgWidget> m_ui;
    alignas(4) unsigned char m_record[kSvacRecordBytes] = {};
    std::vector<unsigned char> m_encode;
    int m_nVideoStandard = 0;
};

} // namespace wdconf
