#pragma once

#include "StoreRecords.h"

// What the device dialogs' line edits take, in UTF-8 bytes: the record
// field less its terminator.
namespace devicefield {
constexpr int kNameBytes = sizeof(DeviceInfoFields::name) - 1;
constexpr int kAddressBytes = sizeof(DeviceInfoFields::address) - 1;
constexpr int kUserBytes = sizeof(DeviceInfoFields::userName) - 1;
constexpr int kPasswordBytes = sizeof(DeviceInfoFields::password) - 1;
constexpr int kMacBytes = sizeof(DeviceInfoFields::mac) - 1;
} // namespace devicefield
