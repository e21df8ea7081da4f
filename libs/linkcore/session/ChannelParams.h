#pragma once
// Channel kinds, the parameters a channel is opened with, what a request
// asks, and the slot in which a caller waits for a synchronous reply.

#include "protocol/DvrRecords.h"

#include <mortar/OSEvent.h>

#include <cstdint>
#include <functional>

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

// What a request asks: its command, sub-type and channel (-1 for all).
struct RequestKind {
    uint16_t command = 0;
    uint32_t subType = 0;
    int channel = -1;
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
    int wait_ms = 0;      // for the file connection's claim; 0: 5,000 ms
    int *error = nullptr; // why the opening failed (an SDK code), when given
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

// How a caller waits for its reply event: WaitForSingleObjectEx unless a
// test stands in for the wait (null waits so).
using ReplyWait = std::function<int(KQ_LIB::COSEvent &, unsigned long timeout_ms)>;

// ---- Live video, control requests, talk, alarms and upgrades.

// A live channel (kind 1) on the sub-connection of its channel number.
struct afk_media_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    int channel = 0;
    uint32_t streamType = 0;
    uint32_t extra = 0;
    int wait_ms = 5000; // for the answer to the sub-connection claim
    int error = 0;      // out: why the channel did not open
};

// What a one-shot control channel (kind 7) asks for.
enum ControlKind {
    kControlLive = 0,
    kControlFile = 1, // start or stop a download or playback
    kControlUpgrade = 2,
    kControlPtz = 3,
    kControlTalk = 4,
    kControlSnapshot = 5,
    kControlSerialReadPort1 = 6,
    kControlSerialWritePort1 = 7,
    kControlSerialRead = 8,
    kControlSerialWrite = 9,
    kControlKeyFrame = 10,
};

// A control channel (kind 7): one request, at most one answer (none for PTZ).
struct afk_control_channel_param_s {
    ChannelDataCallback callback = nullptr; // null: no answer is awaited
    void *user = nullptr;
    int channel = 0;
    int kind = kControlLive;
    // By kind: live {stream, extra}; upgrade {type}; PTZ {command, p1, p2, p3};
    // serial read {receive capacity}; key frame {stream}.
    uint32_t value[4] = {};
    bool stop = false;             // PTZ: the stop flag
    int snapChannel = 0;           // snapshot: >= 0 JPEG of that channel, -1 or -2 BMP
    const uint8_t *data = nullptr; // serial write
    uint32_t length = 0;
    // File start and stop: the action (0 start, 1 stop), the download codes
    // or the playback ones, by time with a record type, and the file.
    int fileAction = 0;
    int download = 0;
    int byTime = 0;
    uint32_t recordType = 0;
    NET_SDK_FILE_DATA file{};
    // Set: the stop is this channel's own (closePlay), sent under the
    // control request's id.
    CDvrDownLoadChannel *closePlayOf = nullptr;
};

// The talk channel (kind 11) on the talk sub-connection.
struct afk_talk_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
    int channel = 0;
    int wait_ms = 5000;
    int error = 0; // out
};

// The alarm channel (kind 6).
struct afk_alarm_channel_param_s {
    ChannelDataCallback callback = nullptr;
    void *user = nullptr;
};
