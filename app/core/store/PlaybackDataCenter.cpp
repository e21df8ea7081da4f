/*
 * Keeps searches, their results, playbacks by time, playbacks by file list and SVAC settings in
 * separate maps. Searches and results share one mutex, the other maps have their own, and no
 * operation here holds two of them. Most operations go through the helpers CopyOut, Modify and
 * Erase, which lock, look the key up and report a missing one as -1. Reading a record, changing it
 * and adding it back is two locked steps, so a change made in between by another thread is
 * overwritten; the two update operations find and change the record under one lock.
 */
#include "PlaybackDataCenter.h"

#include "LazyInstance.h"

namespace {

CLazyInstance<CPlaybackDataCenter> g_playbackDataCenter;

template <class Map, class Value>
int CopyOut(std::mutex &mutex, const Map &map, typename Map::key_type key, Value &out)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto found = map.find(key);
    if (found == map.end())
        return -1;
    // The copy is made before the lock is released, because another thread could replace or erase
    // the entry right after. When the key is missing, out keeps its old value.
    out = found->second;
    return 0;
}

template <class Map, class Change>
int Modify(std::mutex &mutex, Map &map, typename Map::key_type key, Change change)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto found = map.find(key);
    if (found == map.end())
        return -1;
    // The change runs with the mutex held, so it must not call back into an operation that takes
    // the same mutex, which is not recursive.
    change(found->second);
    return 0;
}

template <class Map>
int Erase(std::mutex &mutex, Map &map, typename Map::key_type key)
{
    std::lock_guard<std::mutex> lock(mutex);
    return map.erase(key) > 0 ? 0 : -1;
}

} // namespace

CPlaybackDataCenter *CPlaybackDataCenter::Instance()
{
    return g_playbackDataCenter.Get([] { return new CPlaybackDataCenter; });
}

void CPlaybackDataCenter::Uninstance()
{
    delete g_playbackDataCenter.Take();
}

int CPlaybackDataCenter::AddQueryInfo(uint32_t queryId, const RQ_QUERY_RECORD &query)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    m_queries[queryId] = query;
    return 0;
}

int CPlaybackDataCenter::GetQueryInfo(uint32_t queryId, RQ_QUERY_RECORD &query) const
{
    return CopyOut(m_queryMutex, m_queries, queryId, query);
}

int CPlaybackDataCenter::UpdateQueryInfo(uint32_t queryId, int64_t begin)
{
    return Modify(m_queryMutex, m_queries, queryId,
                  [begin](RQ_QUERY_RECORD &query) { query.beginTime = begin; });
}

int CPlaybackDataCenter::EraseQueryInfo(uint32_t queryId)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    // Returns 0 whether or not the id was stored. A result kept under the same id stays until
    // EraseQueryRecordResult is called.
    m_queries.erase(queryId);
    return 0;
}

int CPlaybackDataCenter::AddQueryRecordResult(uint32_t queryId, const RQ_Record_Result_Info &result)
{
    RQ_Record_Result_Info stored = result;
    // The caller's count is ignored: a list of 3 records passed with count 5 is stored with count
    // 3, and a null list gives 0.
    stored.count = stored.records ? static_cast<int32_t>(stored.records->size()) : 0;
    std::lock_guard<std::mutex> lock(m_queryMutex);
    m_results[queryId] = std::move(stored);
    return 0;
}

int CPlaybackDataCenter::GetQueryRecordResult(uint32_t queryId, RQ_Record_Result_Info &result) const
{
    return CopyOut(m_queryMutex, m_results, queryId, result);
}

int CPlaybackDataCenter::EraseQueryRecordResult(uint32_t queryId)
{
    return Erase(m_queryMutex, m_results, queryId);
}

// The caller must hold m_queryMutex and go on holding it while using the returned pointer, which
// points into m_results.
const RQ_Record_Result_Info *CPlaybackDataCenter::FindResult(uint64_t devId, int channel) const
{
    for (const auto &entry : m_results) {
        const RQ_Record_Result_Info &result = entry.second;
        // A result is recognised by its first record alone, so an empty one cannot be matched to a
        // device and is passed over.
        if (result.count <= 0 || !result.records || result.records->empty())
            continue;
        const RQ_RECORD_INFO &first = result.records->front();
        // The cast keeps the low byte of the channel, so 257 is compared as 1.
        if (first.deviceId == devId && first.channel == static_cast<uint8_t>(channel))
            return &result;
    }
    return nullptr;
}

bool CPlaybackDataCenter::GetQueryResultByDevidChannel(uint64_t devId, int channel,
                                                       RQ_Record_Result_Info &result) const
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    const RQ_Record_Result_Info *found = FindResult(devId, channel);
    if (!found)
        return false;
    // This copies the counts and the shared pointer, not the records, so the caller's list stays
    // alive even after the result is erased or replaced.
    result = *found;
    return true;
}

bool CPlaybackDataCenter::IsDeviceChannlQueryID(uint64_t devId, int channel) const
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    return FindResult(devId, channel) != nullptr;
}

int CPlaybackDataCenter::AddTimePlayInfo(uint32_t playId, const Time_Play_Info &info)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_times[playId] = info;
    return 0;
}

int CPlaybackDataCenter::GetTimePlayInfo(uint32_t playId, Time_Play_Info &info) const
{
    return CopyOut(m_timeMutex, m_times, playId, info);
}

int CPlaybackDataCenter::EraseTimePlayInfo(uint32_t playId)
{
    return Erase(m_timeMutex, m_times, playId);
}

int CPlaybackDataCenter::AddSerielPlayInfo(uint32_t playId, const Series_Play_Info &info)
{
    // The file list can be long, so it is copied before the lock is taken and only moved into the
    // map under it.
    Series_Play_Info copy = info;
    std::lock_guard<std::mutex> lock(m_seriesMutex);
    m_series[playId] = std::move(copy);
    return 0;
}

int CPlaybackDataCenter::GetSerielPlayInfo(uint32_t playId, Series_Play_Info &info) const
{
    return CopyOut(m_seriesMutex, m_series, playId, info);
}

int CPlaybackDataCenter::UpdateDevcType(uint32_t playId, int devType)
{
    // Only the stored record changes; copies read out earlier keep the old type.
    return Modify(m_seriesMutex, m_series, playId,
                  [devType](Series_Play_Info &info) { info.devType = static_cast<uint32_t>(devType); });
}

int CPlaybackDataCenter::EraseSerielPlayInfo(uint32_t playId)
{
    return Erase(m_seriesMutex, m_series, playId);
}

void CPlaybackDataCenter::AddChannelSVACDecodeTye(int key, const __SVACPLAYBACK_DECODESET &settings)
{
    std::lock_guard<std::mutex> lock(m_svacMutex);
    m_svac[key] = settings;
}

int CPlaybackDataCenter::GetChannelSVACDecodeTye(int key, __SVACPLAYBACK_DECODESET &settings) const
{
    return CopyOut(m_svacMutex, m_svac, key, settings);
}

bool CPlaybackDataCenter::IsChannelPlayOrDownLoad(uint64_t, int) const
{
    return false;
}
