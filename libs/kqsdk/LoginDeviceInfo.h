#pragma once
// What a login hands the application of the device, from what the device
// told libLinkCore. Header only: the test plug-in that stands in for this
// one over libLinkCore hands over the same, through the same lines.

#include <KQSDK.h>
#include <LinkCore.h>

#include <cstring>
#include <string>

namespace kq {

// Counts the device did not report (255) keep what info holds. The kind
// sets the device type; the information text "QJ" anywhere marks that type
// whatever the kind.
inline void FillLoginInfo(const NET_SDK_DEVICEINFO &device, _Out_DevInfo &info)
{
    if (device.analogChannels != 255) {
        info.channels = device.analogChannels + device.digitalChannels;
        info.digitalChannels = device.digitalChannels;
    }
    if (device.alarmInputs != 255)
        info.alarmInputs = device.alarmInputs;
    if (device.alarmOutputs != 255)
        info.alarmOutputs = device.alarmOutputs;
    info.value12 = device.value316;
    info.value20 = device.value304;
    switch (device.deviceKind) {
    case 1:
        info.deviceType = KQ_DEVICE_NVR;
        info.value12 = device.digitalChannels;
        break;
    case 2: info.deviceType = KQ_DEVICE_IPC; break;
    case 3: info.deviceType = KQ_DEVICE_HVR; break;
    default: info.deviceType = KQ_DEVICE_DVR; break;
    }
    const std::string text(device.information, strnlen(device.information, sizeof device.information));
    if (text.find("QJ") != std::string::npos)
        info.deviceType = KQ_DEVICE_QJ;
}

} // namespace kq
