/*
 * libLinkCore: the device network SDK. Plain C functions named NET_SDK_*.
 *
 * Conventions shared by every call:
 * - A login handle is a non-zero long naming one device session; 0 means
 *   failure. A handle is never reused, so a handle kept after its logout is
 *   simply invalid (-10003).
 * - Functions returning int as a truth value give 1 for success and 0 for
 *   failure. On failure they store a negative NET_SDK_ERR_* code as the calling
 *   thread's last error (NET_SDK_GetLastError); a thread that never failed
 *   reads 0.
 * - Every call may be made from any thread. Callbacks run on threads of the
 *   library, named at each callback type; a callback must not block for long.
 * - Once NET_SDK_Logout or NET_SDK_Cleanup has returned, no callback that it
 *   ends runs any more: the call waits for such a callback that is running
 *   (so a callback must never wait for the thread that makes that call).
 *   Made from inside a callback, the call does not wait for that callback,
 *   which is then the last one; it never deadlocks on itself.
 * - No call throws or changes the process's signal handling.
 */
#ifndef WATCHDESK_LINKCORE_H
#define WATCHDESK_LINKCORE_H

#include <stdbool.h>

#if defined(__GNUC__)
#define NET_SDK_API __attribute__((visibility("default")))
#else
#define NET_SDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes (last error, login error value). */
#define NET_SDK_ERR_P2P_NO_STATUS (-10000)     /* P2P status of an ID never added */
#define NET_SDK_ERR_NOT_INIT (-10001)          /* NET_SDK_Init has not run */
#define NET_SDK_ERR_INVALID_ARG (-10002)       /* null pointer, bad size, unsupported */
#define NET_SDK_ERR_INVALID_HANDLE (-10003)    /* not a logged-in device */
#define NET_SDK_ERR_TIMEOUT (-10005)           /* no reply within the wait */
#define NET_SDK_ERR_NO_MEMORY (-10006)
#define NET_SDK_ERR_BROADCAST (-10007)         /* broadcast socket could not be opened */
#define NET_SDK_ERR_SNAPSHOT_FILE (-10008)
#define NET_SDK_ERR_UNKNOWN_DEVICE_CODE (-10009)
#define NET_SDK_ERR_NO_RESULT (-11000)         /* the reply carried no result */
#define NET_SDK_ERR_OPEN_CHANNEL (-11200)
#define NET_SDK_ERR_CLOSE_CHANNEL (-11201)
#define NET_SDK_ERR_SUB_CONNECT (-11202)
#define NET_SDK_ERR_SUB_REQUEST (-11203)
#define NET_SDK_ERR_CONNECT (-11307)           /* no connection after all tries */
#define NET_SDK_ERR_LOCAL_FILE (-11402)
#define NET_SDK_ERR_NO_RECORD (-11501)
#define NET_SDK_ERR_SUB_REFUSED (-11502)
#define NET_SDK_ERR_BUFFER_SMALL (-11503)
/* A device's own refusal maps to a code from -11300 to -11501 (or -10000,
 * -10005, -11001); a device code the library does not know gives -10009. */

/* Login flag: the address is a P2P cloud ID (see NET_SDK_InitGlink). */
#define NET_SDK_LOGIN_CLOUD_ID 0x100

/* A calendar time as the devices send it. 32 bytes. */
typedef struct NET_SDK_SYSTEM_TIME {
    int year;
    int month;
    int day;
    int reserved1;
    int hour;
    int minute;
    int second;
    int reserved2;
} NET_SDK_SYSTEM_TIME;

/* What a device tells of itself after the login. 396 bytes, the device's own
 * layout; texts are NUL-terminated when shorter than their field. */
typedef struct NET_SDK_DEVICEINFO {
    char version[192];            /* firmware version text */
    NET_SDK_SYSTEM_TIME buildTime;
    char serial[64];              /* serial number text */
    int analogChannels;           /* 255: not reported */
    int reserved292;
    int alarmInputs;              /* 255: not reported */
    int alarmOutputs;             /* 255: not reported */
    int value304;                 /* meaning given by the firmware */
    int reserved308;
    int deviceKind;               /* 0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR */
    int value316;                 /* firmware before "V1.22.R03": a copy of analogChannels */
    int reserved320;
    int digitalChannels;
    int reserved328;
    char information[64];         /* information text */
} NET_SDK_DEVICEINFO;

/* Called on the library's routine thread when the connection to a logged-in
 * device broke: (login handle, device address text, port, user value), once
 * per broken connection. The address text is valid during the call only. The
 * device stays logged in until NET_SDK_Logout, which may be called from the
 * callback (as may NET_SDK_Cleanup and NET_SDK_Init). The routine thread runs
 * one callback at a time, of either kind. */
typedef void (*NET_SDK_DisConnectCallBack)(long loginId, char *address, long port,
                                           unsigned long user);

/* Called on the library's routine thread with a device's 44-byte alarm state:
 * (login handle, state, 44, user value). The state is valid during the call
 * only. The library does not look at the result. */
typedef bool (*NET_SDK_MessCallBack)(long loginId, char *data, unsigned long length, long user);

/* Starts the library: its routine and heartbeat threads. The disconnect
 * callback may be null. A second call while started only replaces the
 * callback. 1, or 0 with -10006 when the threads could not be started. */
NET_SDK_API int NET_SDK_Init(NET_SDK_DisConnectCallBack callback, unsigned long user);

/* Stops the library: logs every device out and ends its threads. Waits for a
 * callback that is running to return (see the conventions above); a thread
 * that then does not end within 10 s is logged and joined later, never
 * killed. Sets the calling thread's last error to 0. Always 1. NET_SDK_Init
 * may be called again. */
NET_SDK_API int NET_SDK_Cleanup(void);

/* The calling thread's last error; 0 when it never failed. */
NET_SDK_API long NET_SDK_GetLastError(void);

/* Connect wait in milliseconds and number of connect tries used by logins
 * that pass 0 for them (at start 5000 ms and 3 tries). 1, or 0 with -10002
 * and nothing changed when either is 0 or above INT_MAX. */
NET_SDK_API int NET_SDK_SetConnectTime(unsigned long wait_ms, unsigned long tries);

/* Sets the alarm state callback (null: none). Returns 1. */
NET_SDK_API int NET_SDK_SetDVRMessCallBack(NET_SDK_MessCallBack callback, unsigned long user);

/* Logs in to a device: connects by TCP (up to `tries` connects of `wait_ms`
 * each; 0 or less takes NET_SDK_SetConnectTime's values), sends the user name
 * (GBK, at most 64 bytes) and the password's digest, and waits `wait_ms` for
 * the answer. On success returns the login handle and, when `info` is not
 * null, fills it from the device: a read that waits up to 5000 ms more,
 * whatever `wait_ms` is (a device that does not answer it leaves `info`
 * zeroed; the login still succeeds).
 *
 * On failure returns 0 and stores the reason both in *error (when not null)
 * and as the last error: -10001 not started; -10002 null argument, user name
 * too long or not valid GBK; -11307 no connection (also for a name that
 * cannot be resolved); -10005 no answer in time; -11000 an answer too short
 * to carry a result; -10006 out of memory; or the device's refusal (a wrong
 * password or an unknown user) mapped to an SDK code.
 *
 * With flags NET_SDK_LOGIN_CLOUD_ID the address is a cloud ID reached
 * through the P2P kit (NET_SDK_InitGlink first): the wait is 10,000 ms, the
 * ID is registered with the kit, and the device's connections keep
 * themselves alive; 60 s without data from the device count as a broken
 * connection (the disconnect callback). */
NET_SDK_API long NET_SDK_Login(const char *address, int port, const char *user,
                               const char *password, NET_SDK_DEVICEINFO *info, int flags,
                               int *error, int wait_ms, int tries);

/* Logs a device out and closes its connections; no callback for it runs once
 * this has returned (see the conventions above). 0 with -10003 for a handle
 * that is not logged in. */
NET_SDK_API int NET_SDK_Logout(long loginId);

/* ---- Live video and PTZ ------------------------------------------------ */

/* What NET_SDK_RealPlay asks for. 16 bytes. */
typedef struct NET_SDK_CLIENTINFO {
    int channel;    /* 0-based */
    int streamType; /* 0 main stream, 1 sub stream */
    int mode;       /* passed to the device unchanged; 0 */
    int reserved;
} NET_SDK_CLIENTINFO;

/* Frame kinds of NET_SDK_PACKET_INFO_EX. */
#define NET_SDK_FRAME_OTHER 0
#define NET_SDK_FRAME_VIDEO_KEY 1
#define NET_SDK_FRAME_VIDEO_B 2
#define NET_SDK_FRAME_VIDEO_P 3
#define NET_SDK_FRAME_AUDIO 10

/* One frame cut from a live stream. Valid during the callback only; the
 * pointers point into the library's buffer. */
typedef struct NET_SDK_PACKET_INFO_EX {
    int frameKind;                /* NET_SDK_FRAME_* */
    const unsigned char *frame;   /* the frame, its own header included */
    unsigned int frameLength;
    const unsigned char *payload; /* the frame's data behind its header */
    int payloadLength;
    int year, month, day, hour, minute, second; /* the frame's local time */
    unsigned int timeStamp;       /* seconds since 1970, low 32 bits */
    int reserved;
    int frameSequence;            /* the stream's frame number, as the stream gives it */
    int frameRate;                /* frames per second (video) */
    unsigned short width, height; /* picture size (video) */
    int reserved2[8];
} NET_SDK_PACKET_INFO_EX;

/* Called with every packet of a live stream as it arrived: (live handle, 0,
 * bytes, length, user value), on the stream's receive thread, in order. The
 * bytes are valid during the call only. The result is not used. While a
 * callback is slow the device's stream waits: nothing is dropped. */
typedef int (*NET_SDK_RealDataCallBack)(long liveHandle, long dataType, const unsigned char *data,
                                        long length, long user);
/* Called with every whole frame of a live stream, in order, on the stream's
 * receive thread. The result is not used. */
typedef int (*NET_SDK_RealDataCallBackEx)(long liveHandle, const NET_SDK_PACKET_INFO_EX *frame,
                                          unsigned long user);

/* Opens a live stream of a channel: claims a connection of its own for the
 * stream and asks the device for it (waits up to 5000 ms, 10,000 ms for a
 * device reached by cloud ID). A second call for the same channel and stream
 * shares the open stream (the device is asked once) and needs its own
 * NET_SDK_StopRealPlay. Returns the live handle, or 0 with the last error:
 * -10002 null info or a channel the device does not have; -10003; -11202,
 * -11203, -11502 the stream's connection could not be made or claimed;
 * -10005 no answer; the device's refusal mapped. */
NET_SDK_API long NET_SDK_RealPlay(long loginId, const NET_SDK_CLIENTINFO *info);
/* Ends one opening of a live stream. The last one closes it on the device
 * and drops its connection, unless a callback is still set (remove it, then
 * stop again; logout closes it in any case). Once it has returned no
 * callback of the stream runs (see the conventions above). 1, or 0 with
 * -10003 (unknown handle) or -11201 (the stream could not be closed). */
NET_SDK_API int NET_SDK_StopRealPlay(long liveHandle);
/* Asks the device to pause (pause != 0) or resume the stream. 1, or 0 with
 * -10003 or -11201. */
NET_SDK_API int NET_SDK_PauseRealPlay(long liveHandle, int pause);
/* Add or remove a raw or a frame callback (removal takes the first one with
 * that function, whatever its user value; removing one that is not set is
 * no error). Once a removal has returned, that callback runs no more. A
 * callback may call these and NET_SDK_StopRealPlay for its own stream.
 * 1, or 0 with -10002 (null callback) or -10003 (unknown handle). */
NET_SDK_API int NET_SDK_SetRealDataCallBack(long liveHandle, NET_SDK_RealDataCallBack callback, long user);
NET_SDK_API int NET_SDK_DelRealDataCallBack(long liveHandle, NET_SDK_RealDataCallBack callback, long user);
NET_SDK_API int NET_SDK_SetRealDataCallBack_EX(long liveHandle, NET_SDK_RealDataCallBackEx callback,
                                               unsigned long user);
NET_SDK_API int NET_SDK_DelRealDataCallBack_EX(long liveHandle, NET_SDK_RealDataCallBackEx callback,
                                               unsigned long user);

/* Sends a PTZ command to a channel; the codes and values are the device's
 * own (0 up, 1 down, 2 left, 3 right, 4-7 diagonals, 8-9 zoom, 10-11 focus,
 * 12-13 iris are movements). A movement without the stop flag is held: the
 * library repeats it about every 301 ms until the same channel gets the stop
 * flag (or another command, or the device logs out); the stop goes out
 * after the last repeat. Other commands are sent once. 1 when sent, or 0
 * with -10003 or -11200 (not sent). */
NET_SDK_API int NET_SDK_PTZControl(long loginId, int channel, long command, long param1, long param2,
                                   long param3, bool stop);

/* ---- Devices reached by cloud ID (the P2P kit) --------------------------- */

/* Starts the P2P kit once (application name, text, access key, two
 * numbers, passed to the kit); later calls return 0 and change nothing.
 * Works without NET_SDK_Init. 0, or the kit's negative result. Cloud IDs
 * reach devices through the kit's table (see platform glnk). */
NET_SDK_API int NET_SDK_InitGlink(const char *appName, const char *text, const char *key, int value1,
                                  int value2);
/* Registers a cloud ID with the kit, which then reports its state (nothing
 * when already registered or the kit is not started). Returns 1. */
NET_SDK_API int NET_SDK_AddPreLink(const char *cloudId);
/* The kit's last reported state of a registered ID: 0 or more reachable,
 * negative not; -10000 for an ID never registered or not yet reported. */
NET_SDK_API int NET_SDK_GetIDPreStatus(const char *cloudId);
/* Called on a kit thread with (cloud ID, state) whenever the kit reports a
 * registered ID. Returns 1. */
typedef void (*NET_SDK_GlinkStatusCallBack)(char *cloudId, int status);
NET_SDK_API int NET_SDK_GlinkStatusChangeCallback(NET_SDK_GlinkStatusCallBack callback, unsigned long user);

/* ---- Voice talk ---------------------------------------------------------- */

/* The talk audio format, four values in the device's order (128, 8000, 8,
 * 11 until set). */
typedef struct NET_SDK_AudioInFormatConfig {
    unsigned int value[4];
} NET_SDK_AudioInFormatConfig;

/* Called on the talk connection's receive thread with each block of the
 * device's audio: (talk handle, bytes, length, 1, user value). */
typedef void (*NET_SDK_VoiceDataCallBack)(long talkHandle, char *data, long length, char direction, long user);

/* Starts a talk with a device (one per device): claims the talk connection,
 * then asks the device (waits up to 5000 ms each). Returns the talk handle,
 * or 0: with last error 0 when the device already talks, -10005 no answer,
 * -11200 no talk connection, -10006 out of memory, -10003. */
NET_SDK_API long NET_SDK_StartVoiceCom_MR(long loginId, NET_SDK_VoiceDataCallBack callback, long user);
/* Sends one block of encoded audio (framed as talk data). 1 when the
 * connection took it; 0 with -10002 (no data), -10003 (unknown handle). */
NET_SDK_API int NET_SDK_VoiceComSendData(long talkHandle, const char *data, long length);
/* Ends a talk; no audio callback of it runs once it has returned. 1, or 0
 * with -1 for a handle it does not know. */
NET_SDK_API int NET_SDK_StopVoiceCom(long talkHandle);
/* Sets the audio format the device's next talk uses. 1, or 0 with -10002 or
 * -10003. */
NET_SDK_API int NET_SDK_SetTalkMode(long loginId, const NET_SDK_AudioInFormatConfig *format);

/* ---- Alarms -------------------------------------------------------------- */

/* Subscribes to a device's alarms: each state it reports reaches the
 * message callback of NET_SDK_SetDVRMessCallBack. Subscribing again does
 * nothing. Logout unsubscribes. 1, or 0 with -10003 or -11200 (the
 * subscription could not be sent). */
NET_SDK_API int NET_SDK_SetupAlarmChan(long loginId);
/* Unsubscribes. 1, or 0 with -10003 (also when not subscribed). */
NET_SDK_API int NET_SDK_CloseAlarmChan(long loginId);

/* Called on a connection thread of the listener with each alarm message
 * (command 1508) a device pushes: (connection number, message bytes,
 * length, user value). The result is not used. */
typedef bool (*NET_SDK_AlarmCenterCallBack)(long connection, char *data, unsigned long length, long user);
/* Listens on a TCP port (every address) for devices that push alarm
 * messages. 1, or 0 with -10002 (bad port, null callback, already
 * listening) or -11200 (the port cannot be listened on). */
NET_SDK_API int NET_SDK_StartAlarmCenterListen(int port, NET_SDK_AlarmCenterCallBack callback, long user);
/* Stops listening and closes its connections; no callback runs once it has
 * returned. 1, or 0 with -10002 when not listening. */
NET_SDK_API int NET_SDK_StopAlarmCenterListen(void);

/* ---- Device control, snapshots and firmware upgrade ---------------------- */

/* Asks the device for a key frame of a channel's stream (0 main, 1 sub);
 * waits up to 2000 ms. 1, or 0 with -10003, -11200, -10005. */
NET_SDK_API int NET_SDK_MakeKeyFrame(long loginId, int channel, int stream);
/* what 0 and 1: the device commands 0 and 7 (clear the device log); other
 * values do nothing and give 1. Waits up to wait_ms. 1, or 0 with the error. */
NET_SDK_API int NET_SDK_ControlDVR(long loginId, int what, int wait_ms);

/* Serial ports: NET_SDK_SERIAL_PORT1 or another port type. */
typedef enum NET_SDK_SERIAL_TYPE { NET_SDK_SERIAL_PORT1 = 1, NET_SDK_SERIAL_PORT2 = 2 } NET_SDK_SERIAL_TYPE;
/* Reads what the device's serial port received into buffer (size bytes),
 * its length into *length; waits up to 2000 ms. 1, or 0 with -10002, -10003,
 * -11200, -10005, -11000 (no data, or more than size). */
NET_SDK_API int NET_SDK_SerialRead(long loginId, int portType, char *buffer, int size, int *length);
/* Writes length bytes to the device's serial port; waits up to 5000 ms.
 * 1, or 0 with -10002, -10003, -11200, -10005, -11000. */
NET_SDK_API int NET_SDK_SerialWrite(long loginId, int portType, const char *data, int length);

/* A snapshot of a channel: channel 0 or more gives a JPEG picture, -1 or -2
 * a BMP picture (sent by the device in several packets). Waits up to
 * 8000 ms. Only one BMP snapshot per device is gathered at a time. */
/* Into a file: ".jpg" or ".bmp" is appended unless the name already ends
 * with it. 1, or 0 with -10002, -10003, -11200, -10005 (also an empty
 * picture), -11000, -10008 (file not written). */
NET_SDK_API int NET_SDK_CatchPic(long loginId, int channel, const char *fileName);
/* Into the caller's buffer, the picture's length into *length. 1, or 0 with
 * the errors above or -11503 (the picture does not fit; *length untouched). */
NET_SDK_API int NET_SDK_CatchPicInBuffer(long loginId, int channel, char *buffer, int size, int *length);

/* Upgrade progress, called on the upgrade's threads: (login handle, upgrade
 * handle, value1, value2, user value): sending (file size, bytes sent);
 * device progress (-1, percent); finished (0, -1); failed (0, -2). */
typedef void (*NET_SDK_UpgradeCallBack)(long loginId, long upgradeHandle, int value1, int value2, long user);
/* Upgrades the firmware from a file: asks the device (waits up to 8000 ms),
 * then sends the file in pieces of 32,768 bytes, each acknowledged before
 * the next (a device silent for 20,000 ms fails the upgrade). Returns the
 * upgrade handle, or 0 with -10002, -10003, -10008 (file not readable),
 * -10005, -11200, -10006 or the device's refusal. */
NET_SDK_API long NET_SDK_Upgrade(long loginId, const char *fileName, int type, NET_SDK_UpgradeCallBack callback,
                                 long user);
/* 0 not started, 2 in progress, 1 finished, 3 failed; -10003 unknown handle. */
NET_SDK_API int NET_SDK_GetUpgradeState(long upgradeHandle);
/* Stops an upgrade (or forgets a finished one); no callback of it runs once
 * it has returned. 1, or 0 with -10003 or -11201. */
NET_SDK_API int NET_SDK_CloseUpgradeHandle(long upgradeHandle);

/* ---- LAN search, network setting by broadcast, DDNS lookup --------------- */

/* LAN search: broadcasts a request on UDP port 34569 (from that port) and
 * collects for wait_ms the 312-byte record of every device that answers, in
 * the order of the answers, as many as fit in size bytes. Record layout:
 * 0 the 144-byte network record (0 name text, 64 IPv4 address, 68 mask, 72
 * gateway (network byte order), 76, 80 (the device's port) and 88 ports,
 * 109 MAC address text of 32 bytes), 144 the device's description (160
 * bytes), 304 device kind, 308 four more bytes. *bytes gets the bytes
 * written (records × 312). 1 (also when none answered), or 0 with -10002 or
 * -10007 (the port cannot be opened). */
NET_SDK_API int NET_SDK_SearchDevice(char *buffer, int size, int *bytes, int wait_ms);
/* Sends a network record (type 20, 144 bytes, its name in GBK) by broadcast
 * to the device whose MAC address it carries and waits wait_ms for that
 * device's acknowledgement: one from the address a LAN search of this
 * process found for that MAC, or from the record's new address. 0 when the
 * device accepted, else the error (also the last error): -10002 (null
 * record, another type, a name longer than its field), -10007 (wrong size,
 * or the port cannot be opened), -10005 (no acknowledgement), the device's
 * refusal mapped. */
NET_SDK_API long NET_SDK_SetConfigOverNet(unsigned long type, int channel, const char *record,
                                          unsigned long size, int wait_ms);

/* A DDNS lookup: by user name (byUser non-zero) or by device id, at a DDNS
 * server (dotted IPv4 address or host name) and TCP port. */
typedef struct _NET_SearchMode {
    unsigned int byUser;
    char server[64];
    unsigned short port;
    char key[64]; /* the user name or the device id */
} NET_SearchMode;

/* One device the DDNS server knows. 248 bytes; texts NUL-terminated. */
typedef struct _NET_DDNS_INFO {
    char deviceId[64];
    char deviceIp[64];
    int webPort;
    int mediaPort;
    int mobilePort;
    int upnpWebPort;
    int upnpMediaPort;
    int upnpMobilePort;
    char userName[64];
    char password[32]; /* a secret: wipe it when done */
} NET_DDNS_INFO;

/* Asks the DDNS server for the devices of a user or the device of an id;
 * the whole exchange takes at most 10 s. Entries are written from index
 * *count on (set it to 0 first), at most capacity in all, and *count grows
 * by one per device. 1 when the server answered (also with no device), or
 * 0 with -10002 (null argument, empty key), -11307 (no connection),
 * -10005 (no whole answer in time) or -11000 (the server refused or sent
 * no valid answer). */
NET_SDK_API int NET_SDK_GetDDNSInfo(const NET_SearchMode *mode, NET_DDNS_INFO *entries, int capacity,
                                    int *count);

#ifdef __cplusplus
}
#endif

#endif /* WATCHDESK_LINKCORE_H */
