#pragma once

#include "ConfigureBase.h"

#include <cstdint>
#include <memory>

class QCheckBox;

namespace wdconf {

class Ui_CEncodeCfgWidget;

// One stream's encoding. 132 bytes.
struct RQ_MEDIA_FORMAT_2 {
    std::int32_t reserved0;
    std::int32_t resolution; // index into the resolution table
    std::int32_t bitControl; // 0 constant, 1 variable
    std::int32_t quality;    // 1 worst .. 6 best
    std::int32_t frameRate;
    std::int32_t bitRate;    // kbit/s
    std::int32_t iFrame;
    std::uint8_t reserved28[12];
    std::uint8_t video;
    std::uint8_t audio;
    std::uint8_t reserved42[90];
};
static_assert(sizeof(RQ_MEDIA_FORMAT_2) == 132, "stream block size");

// One channel's encoding: main, sub and a third stream the page carries
// along. 396 bytes.
struct RQ_CONFIG_ENCODE {
    RQ_MEDIA_FORMAT_2 stream[3];
};
static_assert(sizeof(RQ_CONFIG_ENCODE) == sizeof(RQ_CFG_ENCODE_ENTRY), "encode record size");

constexpr int kEncChannels = 32;
constexpr int kEncResolutions = 19;
constexpr int kEncQualities = 6;
// The bit-rate budget that stands for a device's 0.
constexpr std::uint32_t kEncDefaultBudget = 24576;

// The device's encode ability. 3028 bytes.
struct RQ_SDK_CONFIG_EncodeAbility {
    std::uint32_t totalPower; // pixels per second over all channels and streams
    std::uint32_t evenShare;
    std::uint32_t mainPowerCap[kEncChannels]; // 0: no cap
    std::uint32_t mainResMask[kEncChannels];  // 0: the default mask
    std::uint32_t subResMask[kEncChannels];   // 0: the default mask
    std::uint8_t reserved392[16];
    std::uint32_t defaultResMask;
    std::uint8_t reserved412[180];
    std::uint32_t bitRateBudget; // kbit/s for all main streams
    std::uint32_t subResByMain[kEncChannels][kEncResolutions]; // 0: no restriction
};
static_assert(sizeof(RQ_SDK_CONFIG_EncodeAbility) == sizeof(RQ_CFG_ENCODE_ABILITY), "encode ability size");

// The reference bit rate in kbit/s by resolution and quality step, at the
// video standard's full frame rate.
extern const int STREAM_CODE_VALUE[kEncResolutions][kEncQualities];

// One row of the resolution table.
struct SEncResolution {
    QString label;
    qint64 pixels = 0;
    std::uint32_t companions = 0; // resolutions a sub stream may use beside this main one
};

// The encoding page of the device's analog channels: main and sub stream of
// one channel (or of all) at a time, their lists holding only what fits the
// device's encoding power, resolution masks and bit-rate budget. GUI thread.
class CEncodeCfgWidget : public CConfigureBase {
    Q_OBJECT
public:
    explicit CEncodeCfgWidget(QWidget *parent);
    CEncodeCfgWidget(QWidget *parent, int code);
    ~CEncodeCfgWidget() override;

    void setEncodeCaps(RQ_SDK_CONFIG_EncodeAbility ability);

    void slot_GetDevConfig(int nType) override;
    void slot_GetDevConfig() override { CConfigureBase::slot_GetDevConfig(); }
    void slot_SetDevConfig() override;
    void UpdatePages() override;
    void Translate() override;
    void InitUi() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;
    using CConfigureBase::SetWndToParam;

    const Ui_CEncodeCfgWidget &Form() const { return *m_ui; }
    const RQ_CONFIG_ENCODE *Records() const { return m_records; }
    const RQ_CONFIG_ENCODE &AllRecord() const { return m_allRecord; }
    const RQ_SDK_CONFIG_EncodeAbility &Ability() const { return m_ability; }
    const SEncResolution &Resolution(int index) const { return m_resolutions[index]; }
    // The proposed bit rate of a resolution, quality column, frame rate and
    // I-frame interval; the table value when no proposal can be computed.
    int ProposedRate(int resolution, int column, int frameRate, int interval) const;

public slots:
    void slot_acitveChannel(int index);
    void slot_activeMainFramesize(int index);
    void slot_activeSubFramesize(int index);
    void slot_activeMainFPS(int index);
    void slot_activeSubFPS(int index);
    void slot_acitveMainBitControl(int index);
    void slot_acitveSubBitControl(int index);
    void slot_acitveMainQuality(int index);
    void slot_acitveSubQuality(int index);
    void slot_acitveMainBitRate(int index);
    void slot_acitveSubBitRate(int index);
    void slot_checkedSubVideo(int state);
    void slot_checkedMainAudio(int state);
    void slot_checkedSubAudio(int state);
    void slot_Copy();
    void slot_Paste();

private:
    // One stream's controls, so that one routine serves both.
    struct SStreamCtrls {
        QComboBox *type = nullptr;
        QComboBox *resolution = nullptr;
        QComboBox *fps = nullptr;
        QComboBox *control = nullptr;
        QComboBox *quality = nullptr;
        QComboBox *bitRate = nullptr;
        QLineEdit *iFrame = nullptr;
        QCheckBox *video = nullptr;
        QCheckBox *audio = nullptr;
    };

    void InitResData();
    int Cap() const { return m_bNtsc ? 30 : 25; }
    qint64 Pixels(int resolution) const;
    qint64 Use(const RQ_CONFIG_ENCODE &record, int stream) const;
    qint64 FreePower(int channel) const;
    // The even share for a stream; false when the switch is off or the
    // share sets no limit.
    bool EvenShare(int stream, qint64 &share) const;
    bool AllSelected() const;
    int ShownChannel() const;
    RQ_CONFIG_ENCODE &Edited();
    // The allowed resolution with the largest pixel count (lower index on
    // ties); -1 for an empty mask.
    int LargestIn(std::uint32_t mask) const;

    void StructToWinData(int channel, RQ_CONFIG_ENCODE &record, int stream, qint64 power, bool deriveMask,
                         std::uint32_t mask, bool hasCeiling, qint64 ceiling);
    void NormalStructToWinData(int channel, int onlyStream = -1);
    void AllStructToWinData(int onlyStream = -1);
    void ReShow(int onlyStream = -1);
    void WinDataToStruct(RQ_CONFIG_ENCODE &record);
    void SelectBitRate(int stream, qint64 target, bool exact);
    void SelchangeComboResolution(int stream);
    void SelchangeComboFrame(int stream);
    void SelchangeComboBitcontrol(int stream, int index);
    void SelchangeQuality(int stream, int index);

    int ShownData(QComboBox *list) const;
    int ShownNumber(QComboBox *list) const;
    // False, after telling the operator, when the typed values cannot be sent.
    bool CheckInput();
    bool HasChannels() const { return m_nChannels > 0; }

    std::unique_ptr<Ui_CEncodeCfgWidget> m_ui;
    SStreamCtrls m_ctrls[2];
    RQ_SDK_CONFIG_EncodeAbility m_ability = {};
    SEncResolution m_resolutions[kEncResolutions];
    RQ_CONFIG_ENCODE m_records[kEncChannels] = {};
    RQ_CONFIG_ENCODE m_allRecord = {};
    RQ_CONFIG_ENCODE m_clipboard = {};
    bool m_bClipboardFull = false;
    int m_nChannels = 0;
    int m_nAudioChannels = 0;
    bool m_bNtsc = false;
    int m_nLastShown = 0;
    bool m_bSelectFirst = true;
    bool m_bShowing = false;
};

CConfigureBase *CreateEncodeCfgWidget(QWidget *window, int code);
// Hands a newly built encode page the window's copy of the ability.
void SetEncodeCapsOnPage(CConfigureBase *page, const unsigned char *ability);

} // namespace wdconf
