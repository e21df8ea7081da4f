#pragma once

#include "KQSDKRecords.h"

// The device type codes of the device record (devType). They are the
// plug-ins' codes (KQ_DEVICE_*): a searched device's type is copied into the
// record as it is. Every code without a behaviour of its own below is a
// recorder of some kind.
namespace DeviceType {

constexpr int kDvr = KQ_DEVICE_DVR;
// IP cameras: the device is its one video channel (no channel rows, opened as
// channel 0). The second is the camera whose information text carries the
// marker the login looks for.
constexpr int kIpCamera = KQ_DEVICE_IPC;
constexpr int kMarkedIpCamera = KQ_DEVICE_QJ;
// One code, two meanings: there is no code of its own for a hardware decoder,
// so a decoder is registered as type 4, which the device dialogs offer and
// show as an NVR, and which the device trees and the TV wall take for a
// decoder. Each place names the meaning it reads.
constexpr int kNvr = KQ_DEVICE_NVR;
constexpr int kDecoder = KQ_DEVICE_NVR;
constexpr int kHvr = KQ_DEVICE_HVR;

constexpr bool IsIpCamera(int devType)
{
    return devType == kIpCamera || devType == kMarkedIpCamera;
}

constexpr bool IsDecoder(int devType)
{
    return devType == kDecoder;
}

} // namespace DeviceType
