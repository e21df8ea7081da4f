#pragma once

#include <cstdint>

// Codes shared with the plug-ins, as types. Their numbers are stored in the
// device files, carried in messages and passed to the plug-ins, so each
// value is fixed; ToInt and FromInt are the one crossing between the two.

// Plug-in family (DEVC_FAC): keys device records, NetSDK plug-ins and the
// decode table. Numbers without a name here behave like any other family.
enum class PluginFamily : int32_t {
    Own = 0,                        // libKQSDK: remote configuration, time sync, network change
    StandardProtocol = 1,           // common camera protocol: no extended PTZ, searched last
    PresetsFromDevice = 2,          // presets read from the device; the preset-only setup dialog
    ShowsAlarmOutputs = 3,          // alarm outputs listed in the device tree
    ListsPresetsAndCruises = 4,     // cruises read from the device; panes not swapped
    SearchedAfterOwn = 5,           // its LAN search waits for the own family's
    DeletesLastCruisePointOnly = 6, // cruises read from the device; no channel-name refresh
    KeepsChannelNames = 7,          // no channel-name refresh
    PanesNotSwapped = 9,            // panes showing it are not swapped by dragging
};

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

template <class Code>
constexpr int32_t ToInt(Code code)
{
    return static_cast<int32_t>(code);
}

template <class Code>
constexpr Code FromInt(int32_t value)
{
    return static_cast<Code>(value);
}
