/*
 * Caches, per channel key, the presets, the cruises and the last PTZ state, so that callers can
 * read them without asking the device again. Each of the three maps has its own mutex. The public
 * methods take it themselves, while the helpers ending in Locked expect it to be held already.
 * Presets are unique by number within a channel; a cruise is an ordered list in which a number may
 * come up more than once. What comes in is copied into entries the cache owns.
 */
#include "DataCenter.h"

#include "FixedText.h"

#include <algorithm>
#include <cstring>

// The PTZ preset and cruise cache and the PTZ function state, per channel key.
// A key present in a cache means the channel's presets (or cruises) were
// fetched from the device, even when the list is empty.

namespace {

using Lock = std::lock_guard<std::mutex>;

// Each entry is a heap object of its own, so a list that grows moves only its pointers, and an
// entry handed out by address stays where it is.
std::unique_ptr<RQ_PRESET_INFO> CopyPreset(const RQ_PRESET_INFO &preset)
{
    auto copy = std::make_unique<RQ_PRESET_INFO>(preset);
    FixedText::Terminate(copy->name);
    return copy;
}

} // namespace

// --- Presets -------------------------------------------------------------------

void CDataCenter::AddPresetLocked(const std::string &key, const RQ_PRESET_INFO &preset)
{
    // Creates the channel's list when there is none, which also marks its presets as fetched.
    PresetList &list = m_presets[key];
    for (auto &entry : list) {
        // A known number is overwritten in place, so the list keeps its order and holds no number
        // twice.
        if (entry->preset == preset.preset) {
            *entry = *CopyPreset(preset);
            return;
        }
    }
    list.push_back(CopyPreset(preset));
}

void CDataCenter::AddPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (!preset)
        return;
    Lock lock(m_presetMutex);
    AddPresetLocked(key, *preset);
}

// Merges the schedule into the cache: presets already held under other numbers stay.
void CDataCenter::AddPreset(std::string key, const RQ_PTZ_PRESET_SCHEDULE &schedule)
{
    const auto count = static_cast<uint32_t>(schedule.count);
    if (count == 0) {
        Lock lock(m_presetMutex);
        // The bare lookup creates an empty list, so IsPresetGet answers true for a channel that
        // has no presets.
        m_presets[key];
        return;
    }
    // One entry at a time, as a device answer arrives; readers may see part of it.
    const uint32_t n = std::min<uint32_t>(count, RQ_PRESET_SCHEDULE_MAX);
    // The lock is taken inside each AddPreset call. Holding it around this loop would deadlock,
    // because the mutex is not recursive.
    for (uint32_t i = 0; i < n; ++i)
        AddPreset(key, &schedule.presets[i]);
}

// Changes speed and stay time only; the stored name stays. An unknown channel or number is
// ignored, so an edit never marks a channel as fetched.
void CDataCenter::EditPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (!preset)
        return;
    Lock lock(m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    for (auto &entry : it->second) {
        if (entry->preset == preset->preset) {
            entry->speed = preset->speed;
            entry->stayTime = preset->stayTime;
            return;
        }
    }
}

void CDataCenter::DelPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (!preset)
        return;
    Lock lock(m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    // Deleting the last preset leaves an empty list under the key, so the channel still counts as
    // fetched.
    PresetList &list = it->second;
    auto entry = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p->preset == preset->preset; });
    if (entry != list.end())
        list.erase(entry);
}

// Copies at most RQ_PRESET_SCHEDULE_MAX presets and sets the count to match; slots past the count
// keep what the caller had in them. When the channel was not fetched, the schedule is left
// untouched.
bool CDataCenter::GetPresetInfo(std::string key, RQ_PTZ_PRESET_SCHEDULE &schedule)
{
    Lock lock(m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return false;
    const size_t n = std::min<size_t>(it->second.size(), RQ_PRESET_SCHEDULE_MAX);
    schedule.count = n;
    for (size_t i = 0; i < n; ++i)
        schedule.presets[i] = *it->second[i];
    return true;
}

// The returned entry still belongs to the cache, so the caller must not delete it.
RQ_PRESET_INFO *CDataCenter::GetPresetInfo(std::string key, int number)
{
    Lock lock(m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return nullptr;
    const auto wanted = static_cast<uint8_t>(number);
    for (auto &entry : it->second)
        if (entry->preset == wanted)
            return entry.get();
    return nullptr;
}

bool CDataCenter::IsPresetGet(std::string key)
{
    Lock lock(m_presetMutex);
    return m_presets.count(key) != 0;
}

void CDataCenter::ClearAllPreset()
{
    Lock lock(m_presetMutex);
    m_presets.clear();
}

// --- Cruises -------------------------------------------------------------------

void CDataCenter::AddTourPresetLocked(const std::string &key, int tour, const RQ_PRESET_INFO &preset)
{
    // Appends without looking for the number, since a cruise may visit the same preset twice.
    m_tours[key][tour].push_back(CopyPreset(preset));
}

void CDataCenter::AddTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point)
{
    if (!point)
        return;
    Lock lock(m_tourMutex);
    AddTourPresetLocked(key, point->tour, point->preset);
}

void CDataCenter::AddTourPreset(std::string key, const RQ_PTZ_TOUR_SCHEDULE *schedule)
{
    if (!schedule)
        return;
    // The schedule replaces all cruises of the channel. This call locks m_tourMutex itself, so it
    // has to come before the locks taken below.
    DelChannelTour(key);
    const uint64_t count = schedule->count;
    if (count == 0) {
        Lock lock(m_tourMutex);
        m_tours[key];
        return;
    }
    const uint64_t tours = std::min<uint64_t>(count, RQ_TOUR_SCHEDULE_MAX);
    for (uint64_t t = 0; t < tours; ++t) {
        const RQ_TOUR_INFO &block = schedule->tours[t];
        const int presets = std::min<int>(block.count, RQ_TOUR_PRESET_MAX);
        // Locked point by point, so a reader may meet a cruise that is only partly filled.
        for (int p = 0; p < presets; ++p) {
            Lock lock(m_tourMutex);
            AddTourPresetLocked(key, block.tour, block.presets[p]);
        }
    }
}

// Takes the preset out of every cruise of the channel, at each place it occurs. Cruises emptied by
// this stay in the map.
void CDataCenter::DelTourPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (!preset)
        return;
    Lock lock(m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    for (auto &tour : it->second) {
        PresetList &list = tour.second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto &p) { return p->preset == preset->preset; }),
                   list.end());
    }
}

void CDataCenter::DelTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point, int index)
{
    if (!point)
        return;
    Lock lock(m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    auto tour = it->second.find(point->tour);
    if (tour == it->second.end())
        return;
    PresetList &list = tour->second;
    // An index of -1 means the first point with the given preset number; otherwise the index alone
    // decides. In a cruise 4, 7, 4 with preset 4, -1 removes the first point and 2 removes the
    // last. An index outside the list removes nothing.
    if (index == -1) {
        auto entry = std::find_if(list.begin(), list.end(),
                                  [&](const auto &p) { return p->preset == point->preset.preset; });
        if (entry != list.end())
            list.erase(entry);
    } else if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        list.erase(list.begin() + index);
    }
}

// The channel key stays even when its last cruise goes, so IsTourGet remains true; DelChannelTour
// drops the key as well.
void CDataCenter::DelTour(std::string key, int tour)
{
    Lock lock(m_tourMutex);
    auto it = m_tours.find(key);
    if (it != m_tours.end())
        it->second.erase(tour);
}

void CDataCenter::DelChannelTour(std::string key)
{
    Lock lock(m_tourMutex);
    m_tours.erase(key);
}

void CDataCenter::GetTourPreset(std::string key, int tour, RQ_TOUR_INFO &info)
{
    Lock lock(m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    auto found = it->second.find(tour);
    if (found == it->second.end())
        return;
    // Appends after the points info already holds, so the caller must set info.count beforehand,
    // to 0 for a fresh read.
    for (const auto &entry : found->second) {
        if (info.count >= RQ_TOUR_PRESET_MAX)
            break;
        info.presets[info.count++] = *entry;
    }
}

// Fills the vector with pointers to the cache's own entries, in cruise order; ownership stays with
// the cache.
int CDataCenter::GetTourPreset(std::string key, int tour, std::vector<RQ_PRESET_INFO *> &entries)
{
    entries.clear();
    Lock lock(m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return 0;
    auto found = it->second.find(tour);
    if (found == it->second.end())
        return 0;
    for (const auto &entry : found->second)
        entries.push_back(entry.get());
    return static_cast<int>(entries.size());
}

bool CDataCenter::IsTourGet(std::string key)
{
    Lock lock(m_tourMutex);
    return m_tours.count(key) != 0;
}

void CDataCenter::ClearAllTourInfo()
{
    Lock lock(m_tourMutex);
    m_tours.clear();
}

// --- PTZ function state --------------------------------------------------------

int CDataCenter::SetPtzStation(std::string key, const _PTZ_Station &station)
{
    Lock lock(m_ptzStationMutex);
    m_ptzStations[std::move(key)] = station;
    return 0;
}

// Returns -1 and leaves station as it was when no state has been stored for the key.
int CDataCenter::GetPtzStation(std::string key, _PTZ_Station &station)
{
    Lock lock(m_ptzStationMutex);
    auto it = m_ptzStations.find(key);
    if (it == m_ptzStations.end())
        return -1;
    station = it->second;
    return 0;
}
