/*
 * Answers the small questions the PTZ dialogs have around a request: whether a pane is live, which
 * family a device belongs to, what the cache holds for a preset, and how a name fits its record.
 * No state is kept between calls. Pane, device and preset lookups read the shared stores afresh
 * each time, so an answer can be outdated soon after it is given.
 */
#include "PtzRequest.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"

#include <QTableWidget>
#include <cstring>
#include <memory>

namespace ptz {

bool PaneIsLive(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return false;
    // The state is read under the pane's lock, which is released on return.
    auto lock = info->Lock();
    return info->state == CPlayWndInfo::STATE_LIVE;
}

std::optional<PluginFamily> DeviceFamily(int64_t devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device || device->vendor < 0)
        return std::nullopt;
    return FromInt<PluginFamily>(device->vendor);
}

bool CachedPreset(const std::string &key, int number, RQ_PRESET_INFO &preset)
{
    // A copy of the whole list: the message thread edits the cache meanwhile.
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    std::memset(schedule.get(), 0, sizeof *schedule);
    if (!CDataCenter::Instance()->GetPresetInfo(key, *schedule))
        return false;
    for (uint64_t i = 0; i < schedule->count && i < RQ_PRESET_SCHEDULE_MAX; ++i) {
        if (schedule->presets[i].preset == number) {
            // The first match wins; without one the caller's record stays untouched.
            preset = schedule->presets[i];
            return true;
        }
    }
    return false;
}

int PointPosition(const RQ_PRESET_INFO &point)
{
    return reinterpret_cast<const uint8_t *>(&point)[1];
}

void SetPointPosition(RQ_PRESET_INFO &point, int position)
{
    // One byte holds the position, so the range is 0 to 255.
    reinterpret_cast<uint8_t *>(&point)[1] = static_cast<uint8_t>(position);
}

QByteArray PresetNameBytes(const QString &name, int number)
{
    // An empty name for preset 12 becomes "12".
    const QString text = name.isEmpty() ? QString::number(number) : name;
    return FixedText::Cut(text.toUtf8(), kPresetNameBytes);
}

QString PresetName(const RQ_PRESET_INFO &preset)
{
    // The length is bounded by the field, so a name that fills it without a closing zero is still
    // read within it.
    const size_t length = strnlen(preset.name, sizeof preset.name);
    if (length == 0)
        return QString::number(preset.preset);
    return QString::fromUtf8(preset.name, static_cast<qsizetype>(length));
}

QString Cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace ptz
