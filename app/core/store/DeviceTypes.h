#pragma once

// The device type codes of the device record (devType) that change what the
// program does with a device; every other code is a recorder of some kind.
namespace DeviceType {

// IP cameras: the device is its one video channel (no channel rows, opened as
// channel 0). The second is the camera whose information text carries the
// marker the login looks for.
constexpr int kIpCamera = 2;
constexpr int kMarkedIpCamera = 3;
// A decoder: the device trees and the TV wall show it as one.
constexpr int kDecoder = 4;

constexpr bool IsIpCamera(int devType)
{
    return devType == kIpCamera || devType == kMarkedIpCamera;
}

constexpr bool IsDecoder(int devType)
{
    return devType == kDecoder;
}

} // namespace DeviceType
