#pragma once

#include <QString>

#include <cstdint>

namespace wdconf {

// The combo boxes of the camera image page that take a choice list.
enum class CamList {
    Exposure,
    Shutter,
    ExposureTime,
    ManualGain,
    BackLightComp,
    LightInhibition,
    WhiteBalance,
    Scene,
    TempColor,
    YuvRange,
    IrCut,
    PaaMode,
    ColourMode,
    Wdr,
    SdLoopBack,
    FocusMode,
    Gamma,
    FrameAccumulate,
    MinFocusDist,
    FocusType,
};

// Which ability word masks a list: item i is offered only when bit i is set.
enum class CamMask { None, ExposureVariant, WhiteBalance };

struct CamChoiceItem {
    int64_t value;
    const char *key;      // a translation key, or a literal text
    bool literal = false; // shown as it is, not translated
};

// One list for a set of camera types; labelKey, when set, replaces the
// label's text for those types.
struct CamChoiceList {
    CamList list;
    unsigned types; // CamTypeBit() of every type the list serves
    int variant;    // 0 any exposureVariant, 29 only 29, -29 any but 29
    CamMask mask;
    const char *labelKey;
    const CamChoiceItem *items;
    int count;
};

// Bits 0 to 7 for camera types 0 to 7, bit 8 for every type above 7.
constexpr unsigned CamTypeBit(uint32_t cameraType)
{
    return cameraType <= 7 ? 1u << cameraType : 1u << 8;
}

// The list a camera offers for a combo box, or null when it offers none.
const CamChoiceList *FindCamChoiceList(CamList list, uint32_t cameraType, int32_t exposureVariant);

// The item's text as the operator sees it.
QString CamChoiceText(const CamChoiceItem &item);

} // namespace wdconf
