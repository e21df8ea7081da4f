#pragma once

#include "CameraImageLists.h"
#include "ConfigureBase.h"

#include <cstdint>
#include <memory>

namespace wdconf {

class Ui_CVideoCaptureWidget;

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
    ~CVideoCaptureWidget() override;

    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;
    using CConfigureBase::SetWndToParam;

    // Hides every control but the two buttons.
    void HideAllCtrl();
    // Zeroes the record and makes it the page's record.
    void InitData();

    const Ui_CVideoCaptureWidget &Form() const { return *m_ui; }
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

    std::unique_ptr<Ui_CVideoCaptureWidget> m_ui;
    alignas(4) unsigned char m_ability[kCamAbilityBytes] = {};
    alignas(4) unsigned char m_record[kCamImageBytes] = {};
};

// The factory's builder for the page.
CConfigureBase *CreateVideoCaptureWidget(QWidget *window, int code);

} // namespace wdconf
