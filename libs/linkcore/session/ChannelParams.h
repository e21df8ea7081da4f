#pragma once
// Channel kinds, the parameters a channel is opened with, and the slot in
// which a caller waits for a synchronous reply.

#include "protocol/DvrRecords.h"

#include <mortar/OSEvent.h>

#include <cstdint>

class CDvrChannel;

// (channel, data, length, result in/out or null, user value)
using ChannelDataCallback = int (*)(CDvrChannel *channel, unsigned char *data, int length,
                                    int *result, void *user);

enum DvrChannelKind {
    kKindLive = 1,
    kKindQuery = 2,
    kKindDownload = 3,
    kKindUpgrade = 4,
    kKindAlarm = 6,
    kKindControl = 7,
    kKindConfig = 8,
    kKindTalk = 11,
    kKindReserved = 12,
    kKindPlayback = 19,
};

enum QuerySubType {
    kQueryByName = 0,
    kQueryLog = 1,
    kQueryConfig = 5,
    kQueryByTime = 16,
    kQueryRemoteSearch = 17,
};

// A query channel (kind 2).
struct afk_search_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    int channel = -1; // -1 all channels
    int querySubType = kQueryConfig;
    uint16_t command = 0;
    uint32_t configSubType = 0;
    // Record searches and the device log.
    uint32_t recordType = 0;
    QueryTime start, end;
    uint32_t finalWord = 0;
    uint32_t logType = 0;
    uint32_t logPosition = 0;
    // Remote device search.
    uint32_t searchProtocol = 0;
};

// A configuration-write channel (kind 8).
struct afk_config_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    int channel = -1;
    int type = 5; // the only type that opens
    uint16_t command = 0;
    uint32_t subType = 0;
    const uint8_t *data = nullptr;
    uint32_t length = 0;
};

class CDvrDownLoadChannel;

// A download (kind 3) or playback (kind 19) channel, on the device's shared
// file connection; keyed by the file's channel.
struct afk_download_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    NET_SDK_FILE_DATA file{};
    int byTime = 0;
    int download = 0;
    uint32_t recordType = 0;
    int wait_ms = 0;     // for the file connection's claim; 0: 5,000 ms
    int *error = nullptr; // why the opening failed (an SDK code), when given
};

// A control request (kind 7) of a download or playback: a start or stop of
// its file, answered with the device's result.
struct afk_file_control_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    int action = 0;    // 0 start, 1 stop
    int download = 0;  // selects the download codes
    int byTime = 0;
    uint32_t recordType = 0;
    NET_SDK_FILE_DATA file{};
    // Set: the stop is this channel's own (closePlay), sent under the
    // control request's id.
    CDvrDownLoadChannel *closePlayOf = nullptr;
};

// Where a caller waits for one reply. The callback copies into buffer and
// sets the event; result stays -1 until a reply carries one (100 = success);
// tooLong marks a reply that did not fit in capacity (nothing is copied).
struct receivedata_s {
    receivedata_s() { KQ_LIB::CreateEventEx(event, 1, 0); }
    ~receivedata_s() { KQ_LIB::CloseEventEx(event); }
    receivedata_s(const receivedata_s &) = delete;
    receivedata_s &operator=(const receivedata_s &) = delete;

    unsigned char *buffer = nullptr;
    uint32_t capacity = 0;
    int *returnedLength = nullptr;
    KQ_LIB::COSEvent event;
    int result = -1;
    bool tooLong = false;
    int *count = nullptr; // record searches: the files the reply held
};
