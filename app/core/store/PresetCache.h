#pragma once

#include "ChannelCache.h"

#include <KQSDKRecords.h>

#include <memory>
#include <vector>

// A cached preset. Never written once stored: a change stores a new entry in
// its place, so a reader holding the old one keeps the values it was handed.
using PresetEntry = std::shared_ptr<const RQ_PRESET_INFO>;
using PresetEntries = std::vector<PresetEntry>;

// A stored copy of preset, its name terminated.
PresetEntry MakePresetEntry(const RQ_PRESET_INFO &preset);

// The presets of each channel as the device listed them, one entry per
// preset number (compared as a byte), in the order they first came.
//
// Pointers Find hands out are entries of the cache: valid until the entry is
// changed or removed, so use them at once.
class CPresetCache
{
public:
    // Stores the preset, in place of the channel's entry with its number.
    void Add(const std::string &key, const RQ_PRESET_INFO &preset);
    // A device's answer: the channel's presets become those it lists (at
    // most the record's 256); an empty answer still marks it fetched.
    void Add(const std::string &key, const RQ_PTZ_PRESET_SCHEDULE &schedule);
    // Takes speed and stay time of the preset with that number, if cached.
    void Edit(const std::string &key, const RQ_PRESET_INFO &preset);
    void Remove(const std::string &key, int number);

    // Copies the channel's presets; false, schedule untouched, when the
    // channel's presets were never fetched.
    bool Get(const std::string &key, RQ_PTZ_PRESET_SCHEDULE &schedule) const;
    const RQ_PRESET_INFO *Find(const std::string &key, int number) const;
    bool Fetched(const std::string &key) const { return m_cache.Has(key); }

    void ForgetDevice(int64_t devId) { m_cache.EraseDevice(devId); }
    void Clear() { m_cache.Clear(); }

private:
    CChannelCache<PresetEntries> m_cache;
};
