#pragma once

#include "PluginFamily.h"

#include <cstdint>

// Codes shared with the plug-ins, as types. Their numbers are stored in the
// device files, carried in messages and passed to the plug-ins, so each
// value is fixed; ToInt and FromInt (PluginFamily.h, with the plug-in
// family) are the one crossing between the two.

// PlaySDK type: the play plug-in a decode port uses, named by the vendor
// family's entry in the plug-in catalogue, or the family's own number where
// the entry names none. The plug-ins of most types hand every picture to the
// port's display callback, for the renderer to draw; these do otherwise.
namespace PlaySdkType {

// Opens a file without the display callback.
constexpr int kUndisplayedFiles = 3;
// Draw into the pane's native window themselves: they are given the window,
// the renderer does not pause for them, and no clip is made of their streams.
constexpr int kWindowDrawingA = 4;
constexpr int kWindowDrawingB = 9;

constexpr bool DrawsInWindow(int type)
{
    return type == kWindowDrawingA || type == kWindowDrawingB;
}

} // namespace PlaySdkType

// PTZ command of KQRv_SendPtzCtrl and of the PTZ requests.
enum class PtzCommand : int32_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    ZoomIn = 4,
    ZoomOut = 5,
    FocusNear = 6,
    FocusFar = 7,
    IrisOpen = 8,
    IrisClose = 9,
    ListPresets = 10,
    GotoPreset = 11,
    AddPreset = 12,
    DeletePreset = 13,
    Cruise = 14,
    Wiper = 15, // panel button: sent as AuxiliaryOn/AuxiliaryOff with auxiliary 1
    Light = 16, // panel button: sent as AuxiliaryOn/AuxiliaryOff with auxiliary 2
    UpLeft = 32,
    UpRight = 33,
    DownLeft = 34,
    DownRight = 35,
    ListCruises = 36,
    AddCruisePoint = 37,
    DeleteCruisePoint = 38,
    ClearCruise = 39,
    StartAutoScan = 40,
    StopAutoScan = 41,
    SetScanLeft = 42,
    SetScanRight = 43,
    StartLineScan = 44,
    StopLineScan = 45,
    StartPatternRecording = 46,
    StopPatternRecording = 47,
    StartPattern = 48,
    StopPattern = 49,
    AuxiliaryOn = 53,
    AuxiliaryOff = 54,
};

// Code of the video-exception callback. Codes 1 to 6 say the stream broke;
// 0 and 8 close the stream without saying why; any other code is a notice.
enum class StreamException : int32_t {
    Unexplained = 0,
    BrokenFirst = 1,
    BrokenLast = 6,
    Notice = 7,
    UnexplainedLast = 8,
};

// Whether a video exception closes its stream.
constexpr bool ClosesStream(StreamException code)
{
    const int32_t value = static_cast<int32_t>(code);
    return value >= 0 && value <= static_cast<int32_t>(StreamException::UnexplainedLast) &&
        code != StreamException::Notice;
}
