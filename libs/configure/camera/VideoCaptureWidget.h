#pragma once

#include "CameraImageLists.h"
#include "ConfigureBase.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace wdconf {

// The camera ability (code 110, channel 1) and the camera image record
// (code 10, channel -1).
constexpr int kCamAbilityBytes = sizeof(RQ_CFG_CAMERA_ABILITY);
constexpr int kCamImageBytes = sizeof(RQ_CFG_CAMERA_IMAGE);
// Offsets of the ability words the page reads.
constexpr int kCamCapFlagsAt = 0;
constexpr int kCamExposureVariantAt = 4;
constexpr int kCamAeSensitivityMaxAt = 8;
constexpr int kCamBackLightMaxAt = 12;
constexpr int kCamWhiteBalanceMaskAt = 28;
constexpr int kCamCameraTypeAt = 32;
// The number edits take one byte.
constexpr unsigned kCamEditTop = 255;

class Ui_CVideoCaptureWidget {
public:
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QCheckBox *m_ckHorReverse = nullptr;
    QCheckBox *m_ckVerReverse = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbExposure = nullptr;
    QComboBox *m_cmbExposure = nullptr;
    QLabel *m_lbShutter = nullptr;
    QComboBox *m_cmbShutter = nullptr;
    QLabel *m_lbAeSensitivity = nullptr;
    QLineEdit *m_edAeSensitivity = nullptr;
    QLabel *m_lb71 = nullptr;
    QLabel *m_lbBackLight = nullptr;
    QLineEdit *m_edBackLight = nullptr;
    QLabel *m_lb81 = nullptr;
    QLabel *m_lbExposureTime = nullptr;
    QComboBox *m_cmbExposureTime = nullptr;
    QLabel *m_lbbadcor = nullptr;
    QLineEdit *m_edbadcor = nullptr;
    QLabel *m_lbShadeCorr = nullptr;
    QLineEdit *m_edShadeCorr = nullptr;
    QLabel *m_lbWiteBalance = nullptr;
    QComboBox *m_cmbWhiteBalance = nullptr;
    QLabel *m_lbTempColor = nullptr;
    QComboBox *m_cmbTempColor = nullptr;
    QLabel *m_lbYuvRange = nullptr;
    QComboBox *m_cmbYUVRange = nullptr;
    QLabel *m_lbIRCut = nullptr;
    QComboBox *m_cmbIRCut = nullptr;
    QLabel *m_lbPAAmode = nullptr;
    QComboBox *m_cmbPAAmode = nullptr;
    QLabel *m_lbColor2whiteback = nullptr;
    QComboBox *m_cmbColor2whiteback = nullptr;
    QLabel *m_lbWDR = nullptr;
    QComboBox *m_cmbWDR = nullptr;
    QLabel *m_lbbklightcomp = nullptr;
    QComboBox *m_cmbBKlightcomp = nullptr;
    QLabel *m_lbsdloopbackout = nullptr;
    QComboBox *m_cmbSDLoopBackOut = nullptr;
    QLabel *m_lbGammaAdjust = nullptr;
    QComboBox *m_cmbGammaAdjust = nullptr;
    QLabel *m_lbfrmaccumlate = nullptr;
    QComboBox *m_cmbfrmaccumlate = nullptr;
    QLabel *m_lblightinhibition = nullptr;
    QComboBox *m_cmblightinhibition = nullptr;
    QLabel *m_lbExposManualGain = nullptr;
    QComboBox *m_cmbExposManualGain = nullptr;
    QLabel *m_lbScene = nullptr;
    QComboBox *m_cmbScene = nullptr;
    QLabel *m_lbFocusType = nullptr;
    QComboBox *m_cmbFocusType = nullptr;
    QLabel *m_lbFocusMode = nullptr;
    QComboBox *m_cmbFocusMode = nullptr;
    QLabel *m_lbMiniFocusDist = nullptr;
    QComboBox *m_cmbMiniFocusDist = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QToolButton *m_btnSave = nullptr;
    QToolButton *m_btnRefresh = nullptr;

    void setupUi(QWidget *CVideoCaptureWidget);
};

// The camera image page: mirror, exposure, white balance, day/night, focus
// and sensor corrections. The camera ability, read once when the page is
// built, decides which rows show, what each list offers and which fields the
// controls write; a field without a control keeps the value the device gave.
// GUI thread.
class CVideoCaptureWidget : public CConfigureBase {
    Q_OBJECT
public:
    // The form only: no ability read, no list, no binding, no connection.
    explicit CVideoCaptureWidget(QWidget *parent);
    CVideoCaptureWidget(QWidget *parent, int code);

    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;
    using CConfigureBase::SetWndToParam;

    // Hides every control but the two buttons.
    void HideAllCtrl();
    // Zeroes the record and makes it the page's record.
    void InitData();

    const Ui_CVideoCaptureWidget &Form() const { return m_ui; }
    const unsigned char *Ability() const { return m_ability; }
    const unsigned char *Record() const { return m_record; }

public slots:
    void slot_ExposureTypeIndex(int index);
    void slot_BKLightCompIndex(int index);
    void slot_LightInhibitionIndex(int index);

private:
    uint32_t AbilityWord(int offset) const;
    uint32_t CapFlags() const { return AbilityWord(kCamCapFlagsAt); }
    int32_t ExposureVariant() const { return static_cast<int32_t>(AbilityWord(kCamExposureVariantAt)); }
    uint32_t CameraType() const { return AbilityWord(kCamCameraTypeAt); }
    bool HasBit(int bit) const { return (CapFlags() >> bit) & 1u; }
    // Types 2 to 7 show lists where the others show number edits (bits 3, 4);
    // types 2, 3, 6 and 7 likewise for bits 6 and 7.
    bool ListsForBits3And4() const;
    bool ListsForBits6And7() const;
    // Shows a row and, when the camera offers one, fills its list and sets
    // its label; the list stays empty otherwise.
    void ShowListRow(QLabel *label, QComboBox *combo, CamList list);
    // The value of an item, 0 for none.
    static int64_t ItemValue(const QComboBox *combo, int index);
    static int64_t CurrentValue(const QComboBox *combo);

    Ui_CVideoCaptureWidget m_ui;
    alignas(4) unsigned char m_ability[kCamAbilityBytes] = {};
    alignas(4) unsigned char m_record[kCamImageBytes] = {};
};

// The factory's builder for the page.
CConfigureBase *CreateVideoCaptureWidget(QWidget *window, int code);

} // namespace wdconf
