/*
 * Keeps each channel's cruises as a map from cruise number to an ordered list of preset entries,
 * in one CChannelCache. Changes and reads are lambdas run inside that cache's calls, so they hold
 * its lock. Add and Replace create a channel's value and thereby mark it fetched; the removals go
 * through EditIfPresent and leave an unfetched channel unfetched.
 */
#include "CruiseCache.h"

#include <algorithm>

// An unknown channel or cruise leaves view uncalled, without an error, so a caller must set up its
// empty result first.
template <typename F>
void CCruiseCache::ViewTour(const std::string &key, int tour, F &&view) const
{
    m_cache.View(key, [&](const Tours &tours) {
        auto it = tours.find(tour);
        if (it != tours.end())
            view(it->second);
    });
}

void CCruiseCache::Add(const std::string &key, int tour, const RQ_PRESET_INFO &point)
{
    m_cache.Edit(key, [&](Tours &tours) { tours[tour].push_back(MakePresetEntry(point)); });
}

void CCruiseCache::Replace(const std::string &key, const RQ_PTZ_TOUR_SCHEDULE &schedule)
{
    // Counts come from the device.
    Tours fresh;
    // The count is limited before it is used as an index bound; a larger one would read past
    // schedule.tours.
    const auto tours = static_cast<size_t>(std::min<uint64_t>(schedule.count, RQ_TOUR_SCHEDULE_MAX));
    for (size_t t = 0; t < tours; ++t) {
        const RQ_TOUR_INFO &block = schedule.tours[t];
        const int points = std::min<int>(block.count, RQ_TOUR_PRESET_MAX);
        // Blocks with the same cruise number run together into one list, and a block without
        // points creates no cruise.
        for (int p = 0; p < points; ++p)
            fresh[block.tour].push_back(MakePresetEntry(block.presets[p]));
    }
    m_cache.Set(key, std::move(fresh));
}

void CCruiseCache::RemovePreset(const std::string &key, int number)
{
    const auto wanted = static_cast<uint8_t>(number);
    m_cache.EditIfPresent(key, [&](Tours &tours) {
        for (auto &tour : tours) {
            PresetEntries &list = tour.second;
            // A cruise that loses its last point stays in the map with an empty list.
            list.erase(std::remove_if(list.begin(), list.end(), [&](const PresetEntry &p) { return p->preset == wanted; }),
                       list.end());
        }
    });
}

void CCruiseCache::RemovePoint(const std::string &key, int tour, int number, int index)
{
    const auto wanted = static_cast<uint8_t>(number);
    m_cache.EditIfPresent(key, [&](Tours &tours) {
        auto it = tours.find(tour);
        if (it == tours.end())
            return;
        PresetEntries &list = it->second;
        // With presets 5, 7, 5 in the list, number 5 and index -1 remove the first point, while
        // index 2 removes the last whatever the number says. Other negative indexes and those past
        // the end change nothing.
        if (index == -1) {
            auto entry = std::find_if(list.begin(), list.end(), [&](const PresetEntry &p) { return p->preset == wanted; });
            if (entry != list.end())
                list.erase(entry);
        } else if (index >= 0 && static_cast<size_t>(index) < list.size()) {
            list.erase(list.begin() + index);
        }
    });
}

void CCruiseCache::RemoveTour(const std::string &key, int tour)
{
    m_cache.EditIfPresent(key, [&](Tours &tours) { tours.erase(tour); });
}

void CCruiseCache::Get(const std::string &key, int tour, RQ_TOUR_INFO &info) const
{
    ViewTour(key, tour, [&](const PresetEntries &list) {
        for (const PresetEntry &entry : list) {
            if (info.count >= RQ_TOUR_PRESET_MAX)
                break;
            // Filling goes on from the caller's info.count, which must therefore be set: at 60,
            // only four more points fit.
            info.presets[info.count++] = *entry;
        }
    });
}

int CCruiseCache::Get(const std::string &key, int tour, std::vector<RQ_PRESET_INFO *> &points) const
{
    points.clear();
    // The old signature hands out writable pointers; callers only read them.
    ViewTour(key, tour, [&](const PresetEntries &list) {
        for (const PresetEntry &entry : list)
            points.push_back(const_cast<RQ_PRESET_INFO *>(entry.get()));
    });
    return static_cast<int>(points.size());
}
