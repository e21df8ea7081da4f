#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the snapshots of live and alarm video take from the settings and the
// store, whatever the name each one is given.
namespace SnapshotFile {

// The snapshot folder of the settings, made when it is missing; empty when
// the settings name none.
QString Folder();

// The device as a snapshot's name shows it, before it is made safe for a
// file name: its name, or its address without one. Nothing when the store
// does not have the device.
std::optional<QString> DeviceName(int64_t devId);

} // namespace SnapshotFile
