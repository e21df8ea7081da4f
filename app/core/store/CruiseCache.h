#pragma once

#include "PresetCache.h"

#include <map>

// The cruises of each channel: per cruise number, its points (presets) in
// order; a preset may stand in a cruise more than once.
//
// Pointers Get hands out are entries of the cache: valid until the entry is
// removed, so use them at once.
class CCruiseCache
{
public:
    void Add(const std::string &key, int tour, const RQ_PRESET_INFO &point);
    // A device's answer replaces the channel's cruises (at most 32 cruises of
    // 64 points); an empty answer still marks the channel fetched.
    void Replace(const std::string &key, const RQ_PTZ_TOUR_SCHEDULE &schedule);
    // Takes the preset out of every cruise of the channel.
    void RemovePreset(const std::string &key, int number);
    // index -1: the first point of the preset number; else the point at index.
    void RemovePoint(const std::string &key, int tour, int number, int index);
    void RemoveTour(const std::string &key, int tour);
    // Forgets the channel: it counts as never fetched.
    void RemoveChannel(const std::string &key) { m_cache.Erase(key); }

    // Appends the cruise's points to info, up to its 64 entries.
    void Get(const std::string &key, int tour, RQ_TOUR_INFO &info) const;
    // The cruise's points, in order; their count.
    int Get(const std::string &key, int tour, std::vector<RQ_PRESET_INFO *> &points) const;
    bool Fetched(const std::string &key) const { return m_cache.Has(key); }

    void ForgetDevice(int64_t devId) { m_cache.EraseDevice(devId); }
    void Clear() { m_cache.Clear(); }

private:
    using Tours = std::map<int, PresetEntries>;
    // Runs view on the cruise's points when the channel has that cruise.
    template <typename F>
    void ViewTour(const std::string &key, int tour, F &&view) const;

    CChannelCache<Tours> m_cache;
};
