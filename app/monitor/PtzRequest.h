#pragma once

#include "PluginCodes.h"

#include <KQSDKRecords.h>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QTableWidget;

// What the PTZ panel and its setup dialogs share: reading the device, pane
// and caches their requests concern (the requests themselves go through
// the monitor handle), and the reading of their tables. GUI thread.
namespace ptz {

// The highest preset number: one byte in the preset record.
constexpr int kMaxPreset = 255;

// The live pane still shows live video.
bool PaneIsLive(int pane);
// The plug-in family of a device; none when the store does not hold the
// device or its record holds no family (a negative number).
std::optional<PluginFamily> DeviceFamily(int64_t devId);

// A copy of a channel's cached preset of that number; false when none.
bool CachedPreset(const std::string &key, int number, RQ_PRESET_INFO &preset);

// Byte 1 of a cruise point record: the point's position within its cruise.
int PointPosition(const RQ_PRESET_INFO &point);
void SetPointPosition(RQ_PRESET_INFO &point, int position);

// What a preset record holds of a name: bytes of UTF-8 before its zero.
constexpr int kPresetNameBytes = static_cast<int>(sizeof(RQ_PRESET_INFO::name)) - 1;
// The preset name of a request or record: the number in decimal when the
// name is empty, cut to what a preset record holds at a character boundary.
QByteArray PresetNameBytes(const QString &name, int number);
// The shown name of a preset record: its name, or its number when it has none.
QString PresetName(const RQ_PRESET_INFO &preset);

// Table cell text, empty when the cell has no item.
QString Cell(const QTableWidget *table, int row, int column);

} // namespace ptz
