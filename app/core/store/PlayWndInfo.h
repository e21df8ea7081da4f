#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

// The play state of one video pane. CPaneRecords owns one per pane for the
// life of the process.
//
// The pages (GUI thread) and the handles (message thread) both read and write
// the fields: hold Lock() while doing so. The operations below take the lock
// themselves; it is recursive, so they may be called under it.
class CPlayWndInfo {
public:
    // How a live pane was opened (openKind).
    enum OpenKind : int32_t { OPEN_NONE = 0, OPEN_BY_OPERATOR = 1, OPEN_BY_ALARM = 2, OPEN_BY_TOUR = 3 };
    // What the pane shows (state).
    enum PlayState : int32_t {
        STATE_IDLE = 0,
        STATE_LIVE = 1,
        STATE_DEVICE_PLAYBACK = 2,
        STATE_FILE_PLAYBACK = 3
    };
    // Whether the pane's stream is open (streamOpen): STREAM_PLAYING once it
    // is. A playback's is STREAM_PAUSED instead while it is paused, so that
    // the playback page and handle tell play from pause by it: an open stream
    // is one that is not STREAM_CLOSED.
    enum StreamOpen : int32_t { STREAM_CLOSED = 0, STREAM_PLAYING = 1, STREAM_PAUSED = 2 };

    static constexpr int kSecondsPerDay = 86400;
    static constexpr int32_t kNormalSpeed = 1024;

    explicit CPlayWndInfo(int32_t wndNo);
    ~CPlayWndInfo();
    CPlayWndInfo(const CPlayWndInfo &) = delete;
    CPlayWndInfo &operator=(const CPlayWndInfo &) = delete;

    std::unique_lock<std::recursive_mutex> Lock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_mutex);
    }
    // The pane's lock and its partner's (none without a partner), taken so
    // that two partners locking each other at once cannot deadlock. A caller
    // holding only Lock() may deadlock here: take this one first instead.
    struct PairLock {
        std::unique_lock<std::recursive_mutex> own;
        std::unique_lock<std::recursive_mutex> partner;
    };
    PairLock LockWithPartner() const;

    // window: the pane's drawing label's token (WindowToken::Handle).
    void SetHWnd(void *window, void *drawingHandle);
    // Back to idle: clears the stream fields, keeps the pane's identity
    // (wndNo, window, videoHandle), playByTime and svacParam, frees the
    // per-second table.
    void Reset();
    // Same stream type, device and channel.
    bool Compare(const CPlayWndInfo &other) const;
    bool IsOpenChannel(int64_t deviceId, int32_t channelNo) const;
    // Takes the stream fields of other (two panes exchange their contents);
    // the pane's identity, table, audio, function and SVAC pairing stay.
    void Copy(const CPlayWndInfo &other);
    // Copies a table of kSecondsPerDay colour values into secondColors.
    void SetTimePeriod(const uint32_t *colors);
    // The shown device's name (translated), or its address when it has no
    // name. 1; 0 with name untouched when the store does not know devId.
    int GetPlayDevname(QString &name) const;

    // The token of the pane's drawing label, which the logic passes on to
    // the decode ports; only the GUI thread turns it back into the label.
    void *window = nullptr;
    const int32_t wndNo;
    void *videoHandle = nullptr;
    StreamOpen streamOpen = STREAM_CLOSED;
    int32_t state = STATE_IDLE;
    int32_t openKind = OPEN_NONE;
    int32_t streamType = 0;
    int32_t playByTime = 0; // 1 by time, 0 by file
    uint8_t reconnect = 0;
    uint8_t recording = 0; // the pane's channel records locally
    int64_t devId = 0;
    int32_t channel = 0;
    int32_t speed = kNormalSpeed;
    int32_t fileValue1 = 0;
    int64_t fileValue2 = 0;
    int64_t playId = 0;
    int64_t beginTime = 0;
    int64_t endTime = 0;
    int64_t curTime = 0;
    uint8_t timePlayback = 0;
    uint8_t started = 0;
    uint8_t svacShowType = 0;
    uint8_t audioOn = 0;
    uint8_t belowBound = 0;
    int32_t funcMode = -1; // -1 none
    uint8_t awaitStart = 0;
    int64_t openTime = 0;
    int32_t stayTime = 0; // seconds
    CPlayWndInfo *partner = nullptr;
    uint8_t pairMain = 0;
    int32_t svacParam = 0;
    std::unique_ptr<uint32_t[]> secondColors;
    QString title;

private:
    void CopyStreamFields(const CPlayWndInfo &other);

    mutable std::recursive_mutex m_mutex;
};
