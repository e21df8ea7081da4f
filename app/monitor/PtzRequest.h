#pragma once

#include "PluginCodes.h"

#include <KQSDKRecords.h>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

class CPictureButton;
class QTableWidget;
class QWidget;

// What the PTZ panel and its setup dialogs share: reading the device, pane
// and caches their requests concern (the requests themselves go through
// the monitor handle), and parts of their forms. GUI thread.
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

// Form parts both setup dialogs use: a named widget of type T, a 76 x 20
// picture button of the dialogs' picture group, and a read-only table of
// whole-row selection with the given column widths.
template <typename T>
T *Named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}
CPictureButton *Button(QWidget *parent, const char *name);
// Widens such a button to hold its text in its font (it never narrows). Call
// it after the text is set.
void FitButtonText(CPictureButton *button);
QTableWidget *Table(QWidget *parent, const char *name, std::initializer_list<int> widths);
// Table cell text, empty when the cell has no item.
QString Cell(const QTableWidget *table, int row, int column);

} // namespace ptz
