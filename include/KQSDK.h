/*
 * libKQSDK: the system's own NetSDK plug-in, the KQRv_* / KQRV_* functions
 * over libLinkCore. watchdesk loads it from <app dir>/SDK and looks every
 * function up by name.
 *
 * Conventions shared by every call:
 * - Plain C functions; none throws. Handles are non-zero 64-bit values; 0 is
 *   failure wherever a handle is returned. libLinkCore's per-thread last
 *   error (NET_SDK_GetLastError) holds the reason of a failed device call;
 *   this library keeps no error text.
 * - Times are seconds since 1970-01-01 UTC; the library converts them to
 *   and from the device's calendar times in the computer's local time zone.
 * - Texts the application passes and receives are UTF-8; libLinkCore's
 *   records carry GBK (the devices' UTF-8 converted there), so they are
 *   converted to and from GBK explicitly (not through the process locale).
 * - The caller allocates and frees every buffer it passes. "in" buffers are
 *   read during the call only, "out" buffers are written before it returns.
 * - Calls may be made from several threads at once. KQRv_InitSDK comes
 *   first, KQRv_UnInitSDK last (after every stream was stopped and every
 *   device logged out); a function called without KQRv_InitSDK works on a
 *   fresh adapter and libLinkCore refuses its device calls.
 * - A callback must not call KQRv_UnInitSDK. Once a stop, logout or
 *   KQRv_UnInitSDK has returned, no callback that it ends runs any more.
 */
#ifndef WATCHDESK_KQSDK_H
#define WATCHDESK_KQSDK_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "ConfigCodes.h"
#include "KQSDKRecords.h"

#if defined(__GNUC__)
#define KQSDK_API __attribute__((visibility("default")))
#else
#define KQSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of application callback for KQRv_SetMessageCallback. */
typedef int32_t CALLBACK_TYPE;
#define KQ_CALLBACK_DEVICE_MESSAGE 0 /* KQ_DeviceMsgCallBack */
#define KQ_CALLBACK_DISCONNECT 3     /* KQ_DisConnectCallBack */
#define KQ_CALLBACK_VIDEO_EXCEPTION 10 /* KQ_VideoExceptionCallBack: accepted, never called */

/* Selector of KQRv_IoControl (1: alarm output {i32 number; bool on}). */
typedef int32_t RQ_IO_TYPE;

/* Device alarm types of KQ_DeviceMsgCallBack. */
#define KQ_ALARM_INPUT 0
#define KQ_ALARM_MOTION 1
#define KQ_ALARM_VIDEO_BLIND 2
#define KQ_ALARM_VIDEO_LOSS 3

/* Device facts returned by KQRv_LoginDevice. The caller fills it with what it
 * already knows; the login overwrites only what it learns. */
typedef struct _Out_DevInfo {
    int32_t channels;        /* 0: analog + digital, unless the device reports 255 analog */
    int32_t alarmInputs;     /* 4: unless the device reports 255 */
    int32_t alarmOutputs;    /* 8: unless the device reports 255 */
    int32_t value12;         /* 12: device information word 316; an NVR's digital channels */
    int32_t digitalChannels; /* 16: with channels */
    int32_t value20;         /* 20: device information word 304 */
    int32_t reserved24;
    int32_t deviceType;      /* 28: KQ_DEVICE_*; -1 until learned */
    uint8_t callerValues[2]; /* 32: the caller's */
    uint8_t reserved34[2];
} _Out_DevInfo;

/* Parameters of one PTZ command, 48 bytes. */
typedef struct Qon_PtzCfgParam {
    int64_t value1;          /* 0: speed of directions; preset, cruise or point number */
    int64_t value2;          /* 8: speed; the preset of go-to-preset */
    int64_t value3;          /* 16 */
    int64_t reserved24;
    int64_t reserved32;
    bool stop;               /* 40: ends a running movement or function */
    uint8_t listRequest;     /* 41: the application's own */
    uint8_t reserved42[6];
} Qon_PtzCfgParam;

/* Device abilities (configuration code 110, channel 0): 24 one-byte flags. */
typedef struct RQ_DevAbility {
    uint8_t flags[24];
} RQ_DevAbility;

/* Callbacks. "user" is the value given with the callback, handed back. */

/* Device message, on libLinkCore's delivery thread: the complete current
 * state of one alarm type (KQ_ALARM_*) for channels 0-31, one byte each
 * (1 active); length is 32. */
typedef void (*KQ_DeviceMsgCallBack)(int64_t login, int64_t alarmType, const uint8_t *status,
                                     uint64_t length, uint64_t user);
/* A device connection broke, on libLinkCore's delivery thread. The address
 * text is valid during the call only. */
typedef void (*KQ_DisConnectCallBack)(int64_t login, const char *address, uint64_t port, uint64_t user);
/* One live frame (kind as NET_SDK_PACKET_INFO_EX gives it, header included),
 * on libLinkCore's stream thread; data is valid during the call only. */
typedef void (*KQ_RealDataCallBack)(uint64_t playHandle, uint64_t frameKind, const uint8_t *data,
                                    uint64_t length, uint64_t user);
/* Playback stream bytes, on libLinkCore's playback thread; valid during the
 * call only. Every block offered is taken. */
typedef void (*KQ_PlayBackDataCallBack)(uint64_t playbackHandle, uint64_t dataType, const uint8_t *data,
                                        uint64_t length, uint64_t user);
/* Position of a playback (total kilobytes, -1 at its end) or a download
 * (kilobytes received, -1 complete, -2 local write failed), on libLinkCore's
 * playback or download thread. */
typedef void (*KQ_PosCallBack)(int64_t handle, uint64_t total, uint64_t position, uint64_t user);
/* The whole result of a record search, on the library's query thread:
 * count records (0 when the device answers that the range holds none, -1
 * when the first search step failed otherwise). The array is the library's
 * and freed when the callback returns. */
typedef void (*KQ_RecordQueryCallBack)(const RQ_RECORD_INFO *records, int32_t count, uint64_t user);
/* One block of the device's talk audio, on libLinkCore's talk thread. */
typedef void (*KQ_TalkDataCallBack)(uint64_t talkHandle, const uint8_t *data, uint64_t length,
                                    uint8_t dataType, uint64_t user);
/* A live stream's fault (KQ_CALLBACK_VIDEO_EXCEPTION): the play handle and
 * the fault's code. This plug-in reports none; other plug-ins may. */
typedef void (*KQ_VideoExceptionCallBack)(int64_t playHandle, int32_t code, uint64_t user);

/* ---- Start, callbacks, login (caller's thread) ---------------------------- */

/* Starts libLinkCore (disconnect and alarm callbacks, connect wait 5,000 ms
 * with one try) and the P2P kit with the names and key of the plug-in's
 * settings file ("KQSDK.ini" beside the library, group P2P: AppName, Text,
 * AccessKey; without them the kit is not started and cloud logins fail).
 * True when libLinkCore started and took both settings. */
KQSDK_API bool KQRv_InitSDK(int32_t family);
/* Stops libLinkCore, waits for a running record search to end (its callback
 * runs once, with what it found), and destroys the adapter. */
KQSDK_API void KQRv_UnInitSDK(void);
/* Registers the callback of a CALLBACK_TYPE (0 device message, 3 disconnect;
 * others are ignored); a later registration replaces the earlier one. */
KQSDK_API void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, uint64_t user);
/* Logs in by address (IPv4 or host name; mode other than 1) or by cloud ID
 * (mode 1: the first attempt with an ID the P2P kit has no state for only
 * registers it and fails; a later one logs in once the kit reports it
 * reachable). Fills info, opens the device's alarm channel. The login
 * handle, or 0. A user name GBK cannot carry whole (libLinkCore takes it in
 * GBK) is refused before anything is sent, with NET_SDK_ERR_INVALID_ARG as
 * last error. */
KQSDK_API int64_t KQRv_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                                   _Out_DevInfo *info, int32_t mode);
/* Closes the alarm channel, logs out and forgets the device's alarm state
 * and firmware outcome. A call under way on another thread that waits for
 * the device ends at once, failed. The result of the alarm-channel close. */
KQSDK_API bool KQRv_Logout(int64_t login);
/* With refuse true: every login under way ends at once, failed (its connect
 * and waits end, its connection is closed), and so does every login begun
 * until this is called with false or KQRv_InitSDK runs; for an application
 * that is closing. */
KQSDK_API void KQRv_RefuseLogins(bool refuse);
/* Sets the device clock to the computer's local time. */
KQSDK_API bool KQRv_SynDeviceTime(int64_t login);
/* Implements no selector: always false. */
KQSDK_API bool KQRv_IoControl(int64_t login, RQ_IO_TYPE type, void *buffer, int32_t size);
/* No effect: false for server type 3, true otherwise. */
KQSDK_API bool KQRV_InitP2PServerAddress(const char *address, int32_t port, const char *text1,
                                         const char *text2, int32_t type);

/* ---- Live, talk, PTZ, key frames (caller's thread) ------------------------ */

/* Opens a channel's live stream: stream type 0-1 main, 2-4 sub. Frames go to
 * callback with user (user 0 delivers none). The play handle, or 0 with
 * libLinkCore's last error in *error (when not null). A handle whose frame
 * delivery could not be set up is returned all the same and delivers none. */
KQSDK_API int64_t KQRv_StartRealPlay(int64_t login, int64_t channel, int32_t streamType, void *window,
                                     KQ_RealDataCallBack callback, uint64_t user, int64_t *error);
/* Stops a live stream; 1 stopped, 0 failed (the stream stays; retry). */
KQSDK_API int64_t KQRv_StopRealPlay(int64_t playHandle, int64_t unused1, int64_t unused2);
/* Asks for a key frame of the main (stream type 0-1) or sub stream. */
KQSDK_API bool KQRv_MakeKeyFrame(int64_t login, int32_t channel, int32_t streamType);
/* Starts a talk; the format record is not used (may be null). The talk
 * handle, or 0. */
KQSDK_API int64_t KQRv_StartTalk(int64_t login, const RQ_TALKDECODE_INFO *format, KQ_TalkDataCallBack callback,
                                 uint64_t user);
/* Sends one framed audio block; 1 sent, 0 failed. */
KQSDK_API int64_t KQRv_SendTalkData(int64_t talkHandle, const char *data, uint64_t length);
KQSDK_API bool KQRv_StopTalk(int64_t talkHandle, int64_t unused);
/* Sends one PTZ command (application codes 0-9, 11-14, 32-35, 37-45); the
 * others (preset and cruise lists 10 and 36 among them) return false without
 * a device call. result, count and flag are not used. */
KQSDK_API bool KQRv_SendPtzCtrl(int64_t login, int32_t channel, int64_t command, const Qon_PtzCfgParam *param,
                                void *result, uint64_t count, bool flag);

/* ---- Record search, playback, download (caller's thread) ------------------ */

/* Starts a record search on a query thread of the library (the request is
 * copied). 0 started, -1 refused: a search still runs (one that is handing
 * over its result, its callback running, no longer counts), or
 * maxResults < 1. */
KQSDK_API int64_t KQRv_QueryRecrodFile(const RQ_QUERY_RECORD *request, KQ_RecordQueryCallBack callback,
                                       uint64_t user);
/* Plays a channel's recordings of a time range. The playback handle, or 0. */
KQSDK_API int64_t KQRv_PlaybackByTime(int64_t login, int32_t channel, int64_t start, int64_t end,
                                      KQ_PosCallBack pos, KQ_PlayBackDataCallBack data, uint64_t user,
                                      int64_t unused);
/* Plays the time range of a record (startTime, endTime). */
KQSDK_API int64_t KQRv_PlaybackByRecordFile(int64_t login, int32_t channel, const RQ_RECORD_INFO *record,
                                            KQ_PosCallBack pos, KQ_PlayBackDataCallBack data, uint64_t user);
/* Faster (command 1) or slower (other commands) by value. */
KQSDK_API bool KQRv_PlaybackControl(int64_t playbackHandle, int32_t command, int32_t value, int64_t unused1,
                                    int32_t unused2);
KQSDK_API bool KQRv_PausePlayback(int64_t playbackHandle, int64_t unused1, int32_t unused2, bool pause);
/* Hands the position that is not 0xFFFFFFFF (a byte offset in the record
 * file) to the library's seek; false without a call when neither is. The
 * playbacks of this library play a record by its times and do not seek:
 * their answer is true and the stream goes on where it was; to play from
 * elsewhere, start KQRv_PlaybackByRecordFile with the record's start moved. */
KQSDK_API bool KQRv_SeekPlayBack(int64_t playbackHandle, uint32_t positionA, uint32_t positionB, int64_t unused1,
                                 int32_t unused2);
KQSDK_API bool KQRv_StopPlayback(int64_t playbackHandle, int64_t unused1, int32_t unused2);
/* Downloads one record file into localPath. The download handle, or 0. */
KQSDK_API int64_t KQRv_DownLoadByRecordFile(int64_t login, int32_t channel, const RQ_RECORD_INFO *record,
                                            const char *localPath, KQ_PosCallBack pos, uint64_t user);
KQSDK_API bool KQRv_StopDownLoad(int64_t downloadHandle, int64_t unused1, int32_t unused2);

/* ---- Configuration by code (caller's thread; blocks for the device) ------- */

/* Configuration codes (ConfigCode of ConfigCodes.h, which gives each code's
 * record), r read, w write; channel -1 all, else one entry of the record:
 *   1 r channel names   2 r talk formats   31 r device version   32 r device
 *   log page (in: the condition) w clears the log   41 rw network (write
 *   size 0 all fields, other sizes the address and port only)   42 rw
 *   channel titles   43, 44 rw serial ports   45, 46 r protocol lists
 *   47 r general record w sets the device clock   48 r network services
 *   (the first 128 bytes of a larger buffer; the rest is left as it was)
 *   49 rw digital channels   50 rw encoding   52 r devices the device found
 *   61 rw alarm inputs   62 rw detection (outSize / size selects the set:
 *   0, 2 or 1)   101 rw record schedules   110 r abilities (channel 0:
 *   RQ_DevAbility; 2: encoding abilities)   111-129 network service blocks
 *   (r all, w all but 112 and 120)   130 r users and groups   131-137 w user
 *   and group changes   138 r disks   139 w disk control (channel -1)
 *   140 w device control.
 * Reads the block of a configuration code into out (at least the code's
 * block size, outSize is not checked), for one channel or all (-1); wait 0
 * means 2,000 ms. With passThrough the code is a libLinkCore configuration
 * id and outSize its exact size. False for an unknown code or direction,
 * without a device call. */
KQSDK_API bool KQRv_GetDevConfig(int64_t login, int64_t code, int32_t channel, void *in, void *out,
                                 int32_t wait_ms, uint64_t outSize, bool passThrough);
/* Writes a configuration code's block; size selects a variant for codes 41
 * and 62. True only when every write it made succeeded. */
KQSDK_API bool KQRv_SetDevConfig(int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
                                 bool passThrough);

/* ---- LAN search and network setting by broadcast (caller's thread) -------- */

/* Broadcast search for wait_ms into results (100 entries, zeroed by the
 * caller); *count := the devices found. Entries carry no password. False
 * when libLinkCore failed or found nothing (count untouched). */
KQSDK_API bool KQRv_SearchDevice(Qon_DevSearchInfo *results, int32_t *count, uint64_t wait_ms);
/* Sends a 144-byte network block by broadcast (always libLinkCore type 20,
 * 10,000 ms). libLinkCore's result: 0 or 1 sent, negative failed. */
KQSDK_API int64_t KQRV_SetConfigOverNet(uint64_t type, int32_t channel, const char *block, uint64_t size,
                                        int32_t wait_ms);

#ifdef __cplusplus
}
#endif

KQ_RECORD_ASSERT(sizeof(_Out_DevInfo) == 36, "_Out_DevInfo size");
KQ_RECORD_ASSERT(offsetof(_Out_DevInfo, deviceType) == 28, "_Out_DevInfo.deviceType");
KQ_RECORD_ASSERT(sizeof(Qon_PtzCfgParam) == 48, "Qon_PtzCfgParam size");
KQ_RECORD_ASSERT(offsetof(Qon_PtzCfgParam, stop) == 40, "Qon_PtzCfgParam.stop");
KQ_RECORD_ASSERT(sizeof(RQ_DevAbility) == 24, "RQ_DevAbility size");

#endif /* WATCHDESK_KQSDK_H */
