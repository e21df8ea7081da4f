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
#define NET_SDK_ERR_LOGINS_REFUSED (-10010)    /* logins are refused (NET_SDK_RefuseLogins) */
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
 * per broken connection. A connection also breaks when bytes written to the
 * device cannot leave for 20 s, or a frame from it is not complete 15 s
 * after its first byte, or the device answers nothing for 30 s while it owes
 * an answer. A request a call gave up on stays owed, counted from when it
 * was sent, until the device answers another call's request in time, the
 * check below, or that request late. A late answer is known by the request
 * id it answers (a control reply's id less one) among the requests of this
 * login given up on and not answered since; it settles its own request and
 * every give-up the library no longer remembers one by one (past the last 64
 * of a device, held by id alone). A reply under an id never sent, already
 * answered or settled, or left from an earlier login settles nothing. So a
 * device that answers every request within 30 s of its sending stays however
 * many calls give up on it, and one that answers nothing it was asked is
 * dropped whatever else it sends. Once a call gives up, the library asks the
 * device one check, a read no caller asked for, one at a time: a read that
 * every login makes, changes nothing, was answered on this login and is not
 * owed now (its device information or its channel names), which the device
 * then owes for 30 s whatever else it answers; when none is, its device
 * information, which any answer to what it was asked settles, unless that
 * is owed too, and then nothing is asked (the environment's WD_LINK_SEND_STALL_MS, WD_LINK_FRAME_WAIT_MS and
 * WD_LINK_ANSWER_SILENCE_MS, in milliseconds, change these bounds). The
 * address text is valid during the call only. The device stays logged in
 * until NET_SDK_Logout, which may be called from the callback (as may
 * NET_SDK_Cleanup and NET_SDK_Init). The routine thread runs one callback at
 * a time, of either kind. */
typedef void (*NET_SDK_DisConnectCallBack)(long loginId, char *address, long port,
                                           unsigned long user);

/* Called on the library's routine thread with a device's 44-byte alarm state:
 * (login handle, state, 44, user value). The state is valid during the call
 * only. The library does not look at the result. States wait for the callback
 * in a queue of at most 512 per device: a state whose value (third word)
 * repeats the last one of its channel and kind (first two words) is merged
 * into it, as is an on-off-on flicker while the first state still waits; a
 * device with more waiting changes than that loses its newest (counted and
 * logged once a second). Devices are served in turn. */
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
 * this has returned (see the conventions above). A call under way on another
 * thread that waits for an answer of the device ends at once, failed. 0 with
 * -10003 for a handle that is not logged in. */
NET_SDK_API int NET_SDK_Logout(long loginId);

/* With refuse non-zero: every login under way ends at once (its connect and
 * its waits for the device end, its connection is closed) and fails with
 * -10010, as does every login begun until this is called with 0 or
 * NET_SDK_Init is called; for an application that is closing. Always 1. */
NET_SDK_API int NET_SDK_RefuseLogins(int refuse);

/* ---- Device configuration, information, record search, device log ------ */

/* Every call below that takes a login handle fails with -10003 for a handle
 * that is not logged in. Replies are awaited on the calling thread. */

/* A calendar time of a search condition. 24 bytes. */
typedef struct NET_SDK_TIME {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
} NET_SDK_TIME;

/* One record file of a device, as a search returns it. 180 bytes. */
typedef struct NET_SDK_FILE_DATA {
    int channel;               /* zero-based */
    int size;                  /* kilobytes */
    char name[108];            /* the device's path of the file, NUL-terminated */
    NET_SDK_SYSTEM_TIME start; /* as the device sent it */
    NET_SDK_SYSTEM_TIME end;
} NET_SDK_FILE_DATA;

/* Record types of a search: 0 all, 1 alarm, 2 motion, 3 regular, 4 manual
 * recordings; 10 to 14 the same kinds of pictures. A value 0xFF00 | bits asks
 * NET_SDK_FindFileByName for several kinds of recordings at once: 0x08
 * regular, 0x04 motion, 0x02 alarm, 0x10 manual. */
typedef struct NET_SDK_FINDINFO {
    int channel; /* zero-based; 255: every channel (search by name only) */
    int recordType;
    NET_SDK_TIME start;
    NET_SDK_TIME end;
} NET_SDK_FINDINFO;

/* Search by time: the device's record map of each channel in a time range. */
typedef struct NET_SDK_SearchByTime {
    int reserved;
    int channel;
    int recordType;
    NET_SDK_SYSTEM_TIME start;
    NET_SDK_SYSTEM_TIME end;
    int condition; /* handed to the device as it is */
} NET_SDK_SearchByTime;

/* One channel's record map as the device sends it, carried unchanged. */
typedef struct NET_SDK_SearchByTimeInfo {
    int channel;
    unsigned char map[720];
} NET_SDK_SearchByTimeInfo;

typedef struct NET_SDK_SearchByTimeResult {
    int count; /* entries filled, at most 32 */
    NET_SDK_SearchByTimeInfo info[32];
} NET_SDK_SearchByTimeResult;

/* Device log condition: log type (0 all), the position to start from (0:
 * the oldest entry in the range) and the time range. */
typedef struct NET_SDK_LogSearchCondition {
    int type;
    int position;
    NET_SDK_SYSTEM_TIME start;
    NET_SDK_SYSTEM_TIME end;
} NET_SDK_LogSearchCondition;

/* One device log entry. 160 bytes. Texts are GBK, NUL-padded within their
 * fields (a full field has no terminating zero). */
typedef struct NET_SDK_LogEntry {
    char typeName[24];            /* the kind of entry, e.g. "LogIn" */
    char subText[32];             /* a further text of the device's */
    char text[68];                /* the detail, in the form of its type */
    NET_SDK_SYSTEM_TIME time;     /* when it was logged */
    int nextPosition;             /* where a following query starts */
} NET_SDK_LogEntry;

/* NET_SDK_FindDVRLog's buffer: 20,484 bytes. */
typedef struct NET_SDK_LogList {
    int count;
    NET_SDK_LogEntry entries[128];
} NET_SDK_LogList;

/* Cameras a device found on its own network, 144 bytes each: device type
 * text at 0 (32 bytes), IPv4 address at 36 (4 bytes, the first number
 * first), port (int) at 40, MAC address text at 44 (32 bytes), user name at
 * 76 and password at 108 (32 bytes each, plain text). 9,220 bytes. */
typedef struct NET_SDK_SearchByRemote_DeviceAll {
    int count; /* at most 64 */
    unsigned char devices[64][144];
} NET_SDK_SearchByRemote_DeviceAll;

/* The device maker's information (configuration read of device information
 * selector 4), as the device sends it. */
typedef struct NET_SDK_OEMInfo {
    unsigned char info[196];
} NET_SDK_OEMInfo;

/* The state of the device's disks (2,500 bytes): up to 8 disks of up to 2
 * partitions, as NET_SDK_GetDVRWorkState reads it. */
typedef struct NET_SDK_PARTITION_INFO {
    int type; /* 0 read-write, 1 read-only, 2 event, 3 redundant, 4 pictures */
    int reserved4;
    unsigned int totalMB;
    unsigned int freeMB;
    int status; /* 0 normal, any other value an error */
    unsigned char more[132];
} NET_SDK_PARTITION_INFO;
typedef struct NET_SDK_DISK_INFO {
    int number; /* the device's number of the disk */
    int partitionCount;
    NET_SDK_PARTITION_INFO partitions[2];
} NET_SDK_DISK_INFO;
typedef struct NET_SDK_WORKSTATE {
    int diskCount;
    NET_SDK_DISK_INFO disks[8];
} NET_SDK_WORKSTATE;

/* One disk action for NET_SDK_StorageManage. 24 bytes. */
typedef struct NET_SDK_DISK_CONTROL {
    int action;         /* 0 set the partition's type, 1 recover it, 2 divide the disk, 3 format it */
    int diskIndex;      /* position in NET_SDK_WORKSTATE.disks */
    int partitionIndex; /* 0 for action 2 */
    int type;           /* action 0: 0 read-write, 1 read-only, 3 redundant */
    int recordMB;       /* action 2: size of the recording partition */
    int pictureMB;      /* action 2: size of the picture partition */
} NET_SDK_DISK_CONTROL;

/* Configuration id 18: the device time (read only, see NET_SDK_SetSystemDateTime)
 * and two device records. 192 bytes. */
typedef struct NET_SDK_CONFIG_NORMAL {
    NET_SDK_SYSTEM_TIME deviceTime;
    int value32;
    int value36;
    int value40;
    char text[64];
    int value108;
    int value112;
    unsigned char extra[76]; /* extra[0]: the video standard */
} NET_SDK_CONFIG_NORMAL;

/* Device users and groups (configuration ids 1 to 8). Texts are GBK and
 * NUL-terminated when shorter than their field; a right is named by its text
 * ("ShutDown", "ChannelTitle", ... "Monitor_01" to "Monitor_32", "Replay_01"
 * to "Replay_32"). A user's password field holds the device's digest of the
 * password, never the password itself. */
typedef struct NET_SDK_GROUP_INFO {
    int rightCount;
    char memo[32];
    char name[32];
    char rights[128][32];
} NET_SDK_GROUP_INFO; /* 4,164 bytes: ids 5 (add) and 7 (delete, by name) */

typedef struct NET_SDK_USER_INFO {
    int rightCount;
    char rights[128][32];
    char group[32];
    char memo[32];
    char name[32];
    char password[32]; /* id 2 (add): the password, sent as its digest;
                          id 3 (modify): the digest as read, sent unchanged */
    unsigned char flag1;
    unsigned char flag2;
    unsigned char reserved[2];
} NET_SDK_USER_INFO; /* 4,232 bytes: ids 2 (add) and 4 (delete, by name) */

typedef struct NET_SDK_USER_MODIFY {
    char oldName[32];
    NET_SDK_USER_INFO user;
} NET_SDK_USER_MODIFY; /* id 3, 4,264 bytes */

typedef struct NET_SDK_GROUP_MODIFY {
    char oldName[32];
    NET_SDK_GROUP_INFO group;
} NET_SDK_GROUP_MODIFY; /* id 6, 4,196 bytes */

typedef struct NET_SDK_PASSWORD_CHANGE {
    char name[32];
    char oldDigest[32]; /* the 8-character digests of the passwords */
    char newDigest[32];
} NET_SDK_PASSWORD_CHANGE; /* id 8, 96 bytes */

typedef struct NET_SDK_USER_MANAGER_INFO {
    int rightCount; /* the rights the device offers */
    char rights[128][32];
    int groupCount;
    NET_SDK_GROUP_INFO groups[50];
    int userCount;
    NET_SDK_USER_INFO users[60];
} NET_SDK_USER_MANAGER_INFO; /* id 1, 466,228 bytes */

/*
 * Reads the configuration named by id into buffer, for one channel (0-based)
 * or all (-1). size must be the record's exact size (table below; "any": the
 * record must fit). Waits up to 8,000 ms for the device whatever `wait` is;
 * wait 0 only sends the request and returns 1 with the buffer zeroed. The
 * buffer is zeroed first and stays so on failure; *returned gets the bytes
 * filled.
 *
 * Returns 1, or a negative error (also the last error): -1 an id not read
 * here; -10002 a null buffer or length pointer, a size that is not the
 * record's, or a reply larger than the buffer; -10003 also for a device
 * logged out while the call waited (the wait ends then); -10005 no reply;
 * -11000 a reply without result; -11200 the request could not be sent; a
 * device refusal mapped to an SDK code.
 *
 * Configuration ids, with sizes for one channel / all channels; r read, w
 * write. Records are the device's own bytes except where texts are converted:
 * GBK here, UTF-8 on the device.
 *   1 r users, groups, rights (NET_SDK_USER_MANAGER_INFO, 466,228)
 *   2 w add user (NET_SDK_USER_INFO), 3 w modify user (NET_SDK_USER_MODIFY),
 *   4 w delete user (NET_SDK_USER_INFO), 5 w add group (NET_SDK_GROUP_INFO),
 *   6 w modify group (NET_SDK_GROUP_MODIFY), 7 w delete group
 *   (NET_SDK_GROUP_INFO), 8 w change password (NET_SDK_PASSWORD_CHANGE)
 *   9 r abilities (any), 10 r encoding abilities (3,028), 11 r PTZ protocols
 *   (3,204), 12 r serial protocols (3,204), 13-16 r abilities (any)
 *   17 r device information (NET_SDK_DEVICEINFO, 396)
 *  18 rw NET_SDK_CONFIG_NORMAL (192)
 *  19 rw encoding 396 / 12,672      20 rw network 144 (name converted)
 *  21 rw serial 60 / 1,920          22 rw 52 / 104
 *  23 rw record schedule 1,360 / 87,040, record mode word at 12
 *  24 rw motion 1,688 / 54,016      25 rw 1,560 / 49,920
 *  26 rw 1,556 / 49,792             27 rw alarm input 1,560 / 49,920
 *  28 rw 8 / 256                    29 rw disk control 24
 *  30 rw channel titles 348 / 11,136 (write converts the text at 280 of each channel)
 *  31 rw channel names 2,048 (32 names of 64 bytes, converted both ways)
 *  32 rw 12   33 rw 40   34 r disks 2,500   36 rw 516   37 rw 144
 *  38 rw DDNS 1,680 (5 entries of 336, texts at 66 and 132 converted)
 *  39 rw e-mail 524 (text at 401 converted)   40 rw 208   41 rw 216
 *  42 rw 212   43 rw 8   44 rw 472 (text at 208 converted, 64 bytes on the device)
 *  45 w device time (NET_SDK_SYSTEM_TIME, 32)   48 r languages (8,196)
 *  50 rw 396 / 792   51 r any   52 w any   53 r any   54 rw 4 / 8
 *  55 r 276   56 r ability (8,196) w 8,196   57 rw 1,720   58 rw 1,356 / 43,392
 *  59 rw 268   60 rw 208   61 r 200   62 rw 6,784   63 r ability (196) w 196
 *  64 r video standards (196)   65 rw 16   66 rw 284   67 r access points 1,404
 *  68 rw 88 / 2,816   69 rw 1,380   70 rw 1,556 / 49,792   72 rw 128   73 rw 412
 *  74 rw 68   75 rw 48   77 rw 120 / 3,840   78 rw 80 / 2,560
 *  79 rw digital channels 2,296 / 73,472   80 w 32   81 rw 60   82 rw 64
 *  83 rw 60 / 1,920   84 r RS-485 protocols (3,204)   85 rw channel modes 2,184
 *  86 rw 108   87 rw 264   88 r 32   89 rw 4,220 / 33,760   90 rw 36 / 288
 *  91 w a command without data (size 0, data may be null)   92 rw 520
 *  93 r search protocols (1,028)
 * Ids 35, 46, 47, 49, 71, 76 and those not listed are refused (-1); so are
 * the directions not listed, and a write of 34.
 */
NET_SDK_API int NET_SDK_GetDevConfig(long loginId, unsigned long id, int channel, char *buffer,
                                     unsigned long size, unsigned long *returned, int wait);

/*
 * Writes the configuration named by id (table above) from data of the
 * record's exact size and waits wait_ms for the device's answer (id 18 and 85:
 * 2,000 ms per write). Returns 1, or a negative error (also the last error):
 * -1 an id not written here or null data; -10002 a size that is not the
 * record's; -10003 also for a device logged out while the call waited (the
 * wait ends then); -10005 no answer in time; -11000 an answer without result;
 * -11200 the request could not be built or sent (also a converted text longer
 * than its field on the device: 64 bytes, 32 for users and groups); a device
 * refusal mapped to an SDK code. Id 18 writes its two device records, not the
 * time.
 */
NET_SDK_API int NET_SDK_SetDevConfig(long loginId, unsigned long id, int channel, char *data,
                                     unsigned long size, int wait_ms);

/* The device maker's information. 1, or 0 with the last error set. */
NET_SDK_API int NET_SDK_GetOEMInfo(long loginId, NET_SDK_OEMInfo *info);

/* The device's work state: its disks and their partitions (configuration id
 * 34, the device's disk information). 1, or 0 with the last error set. */
NET_SDK_API int NET_SDK_GetDVRWorkState(long loginId, NET_SDK_WORKSTATE *state);

/* Sets the device's clock (configuration id 45), waiting 2,000 ms for the
 * answer. 1, or 0 with the last error set. */
NET_SDK_API int NET_SDK_SetSystemDateTime(long loginId, const NET_SDK_SYSTEM_TIME *time);

/* Starts or stops recording on one channel (0 to 31) or all (-1) through the
 * record mode of the channel's record schedule (configuration id 23, the word
 * at 12): start sets it to `mode` (1 always, 2 by schedule), stop to 0 (off).
 * The schedule is read, changed and written back (8,000 ms and 2,000 ms
 * waits). 1, or 0 with the last error set (-10002 for another channel or
 * mode). */
NET_SDK_API int NET_SDK_StartDVRRecord(long loginId, int channel, int mode);
NET_SDK_API int NET_SDK_StopDVRRecord(long loginId, int channel);

/* A key press and a network alarm message: the 8 bytes of value as the
 * device takes them, answer awaited 2,000 ms. 1, or 0 with the last error. */
NET_SDK_API int NET_SDK_ClickKey(long loginId, long value);
NET_SDK_API int NET_SDK_SendNetAlarmMsg(long loginId, long value);

/* One disk action (the disk-control write, configuration id 29), answer
 * awaited 300,000 ms (a format takes long). 0, or the negative error (also
 * the last error). */
NET_SDK_API int NET_SDK_StorageManage(long loginId, const NET_SDK_DISK_CONTROL *control);

/*
 * Searches the device's record files by channel, record type and time: at
 * most `capacity` entries into files, their number into *count. Waits wait_ms.
 * 1; or 0 with the last error: -10002 a null argument or capacity below 1;
 * -11000 more files than the capacity (nothing copied; *count holds how many
 * the device found, at most 64 per search) or a reply without result; -10005
 * no reply; -11200 the request could not be sent (also a channel the device
 * does not have); a device refusal mapped to an SDK code (no file in the
 * range: -11501). A device answers at most 64 files; search again from the
 * last file's start for more.
 */
NET_SDK_API int NET_SDK_FindFileByName(long loginId, NET_SDK_FINDINFO *find, NET_SDK_FILE_DATA *files,
                                       int capacity, int *count, int wait_ms);

/* The record maps of a time range (result zeroed first). 1; or 0 with the
 * last error as NET_SDK_FindFileByName. */
NET_SDK_API int NET_SDK_FindFileByTime(long loginId, NET_SDK_SearchByTime *find,
                                       NET_SDK_SearchByTimeResult *result, int wait_ms);

/* One page of the device log into buffer, which must be a NET_SDK_LogList of
 * exactly `size` = 20,484 bytes (else -11000, buffer untouched): up to 128
 * entries from condition->position on, texts converted to GBK. The next page
 * starts at the last entry's nextPosition. Each query waits 10,000 ms.
 * 1, or 0 with the last error set as NET_SDK_FindFileByName. */
NET_SDK_API int NET_SDK_FindDVRLog(long loginId, NET_SDK_LogSearchCondition *condition, int *buffer,
                                   unsigned long size);

/* Lets the device search its own network with a protocol (1: the standard
 * camera protocol); waits wait_ms. 1, or 0 with the last error set. */
NET_SDK_API int NET_SDK_SearchDeviceByRemote(long loginId, int protocol,
                                             NET_SDK_SearchByRemote_DeviceAll *result, int wait_ms);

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
/* Device commands, each a configuration write whose answer is awaited up to
 * wait_ms (5000 ms when 0 or less): what 0 is the device command 0, what 1
 * the device command 7 (clear the device log); other values do nothing and
 * give 1. 1, or 0 with the last error set. */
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

/* ---- Record playback and download --------------------------------------- */

/* A playback or download handle is a non-zero long, never reused. Once
 * NET_SDK_StopPlayBack / NET_SDK_StopGetFile (or the device's logout, or
 * NET_SDK_Cleanup) has returned, no callback of that playback or download
 * runs: the call waits for one that is running on another thread. Made from
 * inside such a callback, the call returns at once and that callback is the
 * last. */

/* Playback data, called on the playback's own thread: (playback handle, 0,
 * data, length, user) with up to 1,024 bytes of the stream in order. Return
 * above 0 when taken, 0 to be offered the same bytes again about 5 ms later,
 * below 0 to end the delivery (the playback stays until stopped). */
typedef int (*NET_SDK_PlayBackDataCallBack)(long playHandle, long dataType, unsigned char *data, long length,
                                            long user);
/* Parsed frames of a playback (NET_SDK_PACKET_INFO_EX, as for live streams),
 * on its own thread: return above 0 when taken,
 * 0 to be offered the same frame again about 5 ms later, below 0 to end the
 * delivery. */
typedef int (*NET_SDK_PlayBackFrameCallBack)(long playHandle, const NET_SDK_PACKET_INFO_EX *frame,
                                             unsigned long user);
/* Position of a playback or download: (handle, total kilobytes, position,
 * user). A playback reports only its end (position -1, once all its data were
 * delivered), on its own thread. A download reports the kilobytes received on
 * the thread that receives them, -1 when the last file is complete, -2 when
 * a write to the local file failed. */
typedef void (*NET_SDK_PosCallBack)(long handle, long totalSize, long position, long user);

/*
 * Plays a channel's recordings of a time range (find->recordType, 0: all).
 * data (required) gets the stream; pos, if given, its end; both get user
 * (must not be 0). Waits up to 5,000 ms for the device. The playback handle,
 * or 0 with the last error: -10002 a missing argument; -10005 no answer;
 * -11200 no playback channel (also a second playback of the same channel of
 * the device); -11202/-11203/-11502 the data connection could not be set up;
 * a device refusal.
 */
NET_SDK_API long NET_SDK_PlayBackByTime(long loginId, NET_SDK_FINDINFO *find,
                                        NET_SDK_PlayBackDataCallBack data, long user, NET_SDK_PosCallBack pos,
                                        long posUser);
/* Plays one record file; the same results. */
NET_SDK_API long NET_SDK_PlayBackByName(long loginId, NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                                        NET_SDK_PlayBackDataCallBack data, long user);
/* Plays one record file cut into frames. */
NET_SDK_API long NET_SDK_PlayBackByName_Ex(long loginId, NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                                           NET_SDK_PlayBackFrameCallBack frames, long user);

/*
 * Controls a playback: code 0 pause, 1 resume, 2 seek to `value` seconds
 * from the file's start, 3 faster by level `value`, 4 slower by level
 * `value`, 5 seek to `value` percent (1 to 99) of the file's span; seeking is
 * for playbacks of a file. Bytes buffered before a seek are dropped. Always
 * 1: a control that cannot be carried out (an unknown handle or code, a
 * percent outside 1..99, a seek of a playback by time, a request that could
 * not be sent) changes nothing and the stream goes on.
 */
NET_SDK_API int NET_SDK_PlayBackControl(long playHandle, long code, long value);
/* Stops a playback: tells the device (waiting up to 5,000 ms for its answer)
 * and ends the playback's thread. 1, or 0 with -10003 for an unknown handle.
 * A playback that a logout or a lost connection is stopping meanwhile is
 * waited for (1), unless this is called from its own callback; either way,
 * once this returns no callback of the playback runs. */
NET_SDK_API int NET_SDK_StopPlayBack(long playHandle);

/*
 * Downloads one record file into the local file `path` (created or
 * truncated; its folder must exist). pos, if given, gets the progress with
 * `user`. Waits up to 5,000 ms for the device. The download handle, or 0 with
 * the last error: -10002 a missing argument; -11402 the local file could not
 * be opened; -11200 no download channel (also a second download of the same
 * channel); -10005 no answer; a device refusal.
 */
NET_SDK_API long NET_SDK_GetFileByName(long loginId, NET_SDK_FILE_DATA *file, char *path,
                                       NET_SDK_PosCallBack pos, long user);
/*
 * Downloads every record file of a channel and time range into `folder`
 * (created with its parents, mode 0755; at most 128 bytes), one local file per
 * record file named "00_<device address>_<channel + 1>_<yyyymmdd>_<hhmmss>"
 * after the file's start, or all into the first one when singleFile is
 * non-zero; recordings get ".h264" (".avi" with NET_SDK_GetFileByTime_V2 and
 * asAvi non-zero; the bytes are the same), pictures ".jpg" (record types 10
 * and above, never into one file). The search waits 20,000 ms per 64 files.
 * The handle, or 0 with the last error: -11501 no file in the range; -10002 a
 * folder that is too long or cannot be created; the others as
 * NET_SDK_GetFileByName.
 */
NET_SDK_API long NET_SDK_GetFileByTime(long loginId, NET_SDK_FINDINFO *find, char *folder, int singleFile,
                                       NET_SDK_PosCallBack pos, long user);
NET_SDK_API long NET_SDK_GetFileByTime_V2(long loginId, NET_SDK_FINDINFO *find, char *folder, int singleFile,
                                          NET_SDK_PosCallBack pos, long user, int asAvi);
/* Stops a download (the local files keep what arrived). 1, or 0 with -10003.
 * A download that a logout or a lost connection is stopping meanwhile is
 * waited for as by NET_SDK_StopPlayBack. */
NET_SDK_API int NET_SDK_StopGetFile(long downloadHandle);
/* Percent downloaded (0 to 100; 100 once complete), or -10003 for an unknown
 * handle. */
NET_SDK_API int NET_SDK_GetDownloadPos(long downloadHandle);

#ifdef __cplusplus
}
#endif

#endif /* WATCHDESK_LINKCORE_H */
