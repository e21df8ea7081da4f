/*
 * Keeps each channel's presets as a list of shared read-only entries and changes a preset by
 * putting a new entry in its place. Entries are made by MakePresetEntry whichever way a preset
 * arrives, so stored names are terminated. The work on a list is passed to the channel cache as a
 * function, and the results are carried out through captured variables.
 */
#include "PresetCache.h"

#include "FixedText.h"

#include <algorithm>

namespace {

void Store(PresetEntries &list, const RQ_PRESET_INFO &preset)
{
    auto same = [&](const PresetEntry &p) { return p->preset == preset.preset; };
    auto it = std::find_if(list.begin(), list.end(), same);
    // Replacing in place keeps the preset's position in the list; a new number goes to the end.
    if (it != list.end())
        *it = MakePresetEntry(preset);
    else
        list.push_back(MakePresetEntry(preset));
}

} // namespace

PresetEntry MakePresetEntry(const RQ_PRESET_INFO &preset)
{
    auto copy = std::make_shared<RQ_PRESET_INFO>(preset);
    FixedText::Terminate(copy->name);
    return copy;
}

void CPresetCache::Add(const std::string &key, const RQ_PRESET_INFO &preset)
{
    m_cache.Edit(key, [&](PresetEntries &list) { Store(list, preset); });
}

void CPresetCache::Add(const std::string &key, const RQ_PTZ_PRESET_SCHEDULE &schedule)
{
    // The count comes from the device.
    const auto n = static_cast<size_t>(std::min<uint64_t>(schedule.count, RQ_PRESET_SCHEDULE_MAX));
    m_cache.Edit(key, [&](PresetEntries &list) {
        list.clear();
        // Going through Store rather than appending merges repeated numbers: for presets 1, 2, 1
        // the list ends up as 1, 2, with the later values for 1.
        for (size_t i = 0; i < n; ++i)
            Store(list, schedule.presets[i]);
    });
}

void CPresetCache::Edit(const std::string &key, const RQ_PRESET_INFO &preset)
{
    m_cache.EditIfPresent(key, [&](PresetEntries &list) {
        for (PresetEntry &entry : list) {
            if (entry->preset != preset.preset)
                continue;
            // Entries are const and may be shared with readers, so the change is made on a copy.
            // Everything but speed and stay time, the name included, stays as cached.
            RQ_PRESET_INFO changed = *entry;
            changed.speed = preset.speed;
            changed.stayTime = preset.stayTime;
            entry = MakePresetEntry(changed);
            return;
        }
    });
}

void CPresetCache::Remove(const std::string &key, int number)
{
    // Preset numbers are stored as one byte, so the argument is cut to match: 257 would remove
    // preset 1.
    const auto wanted = static_cast<uint8_t>(number);
    m_cache.EditIfPresent(key, [&](PresetEntries &list) {
        auto it = std::find_if(list.begin(), list.end(), [&](const PresetEntry &p) { return p->preset == wanted; });
        if (it != list.end())
            list.erase(it);
    });
}

bool CPresetCache::Get(const std::string &key, RQ_PTZ_PRESET_SCHEDULE &schedule) const
{
    return m_cache.View(key, [&](const PresetEntries &list) {
        const size_t n = std::min<size_t>(list.size(), RQ_PRESET_SCHEDULE_MAX);
        // Only the first n slots are written; those after them keep what the caller's record held,
        // so count must be respected.
        schedule.count = n;
        for (size_t i = 0; i < n; ++i)
            schedule.presets[i] = *list[i];
    });
}

const RQ_PRESET_INFO *CPresetCache::Find(const std::string &key, int number) const
{
    const auto wanted = static_cast<uint8_t>(number);
    const RQ_PRESET_INFO *found = nullptr;
    m_cache.View(key, [&](const PresetEntries &list) {
        for (const PresetEntry &entry : list)
            if (entry->preset == wanted) {
                found = entry.get();
                // This leaves only the function passed to View; found carries the entry out and
                // stays null when the channel or number is not cached.
                return;
            }
    });
    return found;
}
