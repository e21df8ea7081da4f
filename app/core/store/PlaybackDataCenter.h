#pragma once

#include "GuiToken.h"
#include "SvacDecodeSet.h"

#include <KQSDKRecords.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The accumulated result of one record search. The records are shared and
// never changed once stored: an answer that adds records stores a new list.
struct RQ_Record_Result_Info {
    int32_t count = 0; // records in the list
    int32_t batch = 0; // records the latest answer added
    std::shared_ptr<const std::vector<RQ_RECORD_INFO>> records;
    uint64_t reserved1 = 0;
    uint64_t reserved2 = 0;
};

// One playback or download of a channel by time.
struct Time_Play_Info {
    uint32_t playId = 0;
    uint32_t reserved0 = 0;
    int64_t begin = 0;    // start of the range, seconds since 1970
    int64_t position = 0; // where playback starts; a seek sets it
    int64_t end = 0;
    uint64_t reserved1 = 0;
    int64_t devId = 0;
    uint32_t channel = 0; // 0-based
    int32_t window = -1;  // playback pane; its decode port is 64 + window
    int32_t reserved2 = -1;
    WindowToken windowToken;   // the pane's drawing label's
    uint64_t windowHandle = 0; // that label's native window id
};

// One playback or download of a list of record files.
struct Series_Play_Info {
    uint32_t local = 0; // not 0: the files are on the local disk
    uint32_t playId = 0;
    int64_t devId = 0;
    uint32_t channel = 0;
    int32_t window = -1;
    int32_t reserved0 = -1;
    WindowToken windowToken; // the pane's drawing label's
    uint64_t windowHandle = 0;
    int32_t currentFile = 0; // index into files of the file being played
    // Not a device type: the play-library type (PlaySdkType) of the decode
    // port that plays the files, set when a local file opens its port
    // (UpdateDevcType). Until then, and for a device's files throughout, it
    // is kPlaySdkTypeNotKnown, which the pages read as play-library type 0.
    uint32_t devType = kPlaySdkTypeNotKnown;
    static constexpr uint32_t kPlaySdkTypeNotKnown = 0;
    std::vector<RQ_RECORD_INFO> files; // in play order
    uint8_t picture = 0;               // 1: a snapshot entry, handed to the playback session
    uint8_t snapshot = 0;              // 1: a snapshot entry (downloaded, or opened as a picture)
    uint8_t byTime = 0;                // 1: the selected file is played or downloaded by its time span
};

// The data behind the query and play ids that the playback pages, the
// playback handle and the playback module pass each other (ids come from
// CGlobalAppData::NewRequestSeq). Every operation copies records in or out
// under the lock of its map, so any thread may call; a record read out is the
// caller's copy, and a change is stored back with the add operation.
class CPlaybackDataCenter {
public:
    // Created on the first call from whichever thread comes first.
    static CPlaybackDataCenter *Instance();
    // Destroys the store; a later Instance() makes a fresh one. No other
    // thread may still use it.
    static void Uninstance();

    CPlaybackDataCenter(const CPlaybackDataCenter &) = delete;
    CPlaybackDataCenter &operator=(const CPlaybackDataCenter &) = delete;

    // Record searches by query id. Add replaces; Get: 0, or -1 when not
    // stored; Update sets the begin of the stored window: 0 or -1; Erase: 0.
    int AddQueryInfo(uint32_t queryId, const RQ_QUERY_RECORD &query);
    int GetQueryInfo(uint32_t queryId, RQ_QUERY_RECORD &query) const;
    int UpdateQueryInfo(uint32_t queryId, int64_t begin);
    int EraseQueryInfo(uint32_t queryId);

    // Search results by query id. Add stores (replacing) the result, its
    // count taken from its list; Get and Erase: 0, or -1 when not stored.
    int AddQueryRecordResult(uint32_t queryId, const RQ_Record_Result_Info &result);
    int GetQueryRecordResult(uint32_t queryId, RQ_Record_Result_Info &result) const;
    int EraseQueryRecordResult(uint32_t queryId);
    // The first non-empty result, by ascending query id, whose first record
    // is of that device and channel (the channel as one byte). True and the
    // result copied; false with result untouched.
    bool GetQueryResultByDevidChannel(uint64_t devId, int channel, RQ_Record_Result_Info &result) const;
    bool IsDeviceChannlQueryID(uint64_t devId, int channel) const;

    // Playbacks by time / by file list, by play id. Add replaces (0); Get
    // copies out: 0, or -1 when not stored; Erase: 0 or -1.
    int AddTimePlayInfo(uint32_t playId, const Time_Play_Info &info);
    int GetTimePlayInfo(uint32_t playId, Time_Play_Info &info) const;
    int EraseTimePlayInfo(uint32_t playId);
    int AddSerielPlayInfo(uint32_t playId, const Series_Play_Info &info);
    int GetSerielPlayInfo(uint32_t playId, Series_Play_Info &info) const;
    // Sets the play-library type (devType) of a stored file-list playback:
    // 0 or -1.
    int UpdateDevcType(uint32_t playId, int devType);
    int EraseSerielPlayInfo(uint32_t playId);

    // SVAC playback settings by key (the playback pane).
    void AddChannelSVACDecodeTye(int key, const __SVACPLAYBACK_DECODESET &settings);
    int GetChannelSVACDecodeTye(int key, __SVACPLAYBACK_DECODESET &settings) const;

    // Whether a channel is played or downloaded: not tracked here, false.
    bool IsChannelPlayOrDownLoad(uint64_t devId, int channel) const;

private:
    CPlaybackDataCenter() = default;
    ~CPlaybackDataCenter() = default;

    const RQ_Record_Result_Info *FindResult(uint64_t devId, int channel) const;

    mutable std::mutex m_queryMutex; // the searches and their results
    std::map<uint32_t, RQ_QUERY_RECORD> m_queries;
    std::map<uint32_t, RQ_Record_Result_Info> m_results;
    mutable std::mutex m_seriesMutex;
    std::map<uint32_t, Series_Play_Info> m_series;
    mutable std::mutex m_timeMutex;
    std::map<uint32_t, Time_Play_Info> m_times;
    mutable std::mutex m_svacMutex;
    std::map<int, __SVACPLAYBACK_DECODESET> m_svac;
};
