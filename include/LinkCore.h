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

/* Login flag: the address is a P2P cloud ID (not available in this build). */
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
 * too long or not valid GBK, or a cloud ID; -11307 no connection (also for a
 * name that cannot be resolved); -10005 no answer in time; -11000 an answer
 * too short to carry a result; -10006 out of memory; or the device's refusal
 * (a wrong password or an unknown user) mapped to an SDK code. */
NET_SDK_API long NET_SDK_Login(const char *address, int port, const char *user,
                               const char *password, NET_SDK_DEVICEINFO *info, int flags,
                               int *error, int wait_ms, int tries);

/* Logs a device out and closes its connections; no callback for it runs once
 * this has returned (see the conventions above). 0 with -10003 for a handle
 * that is not logged in. */
NET_SDK_API int NET_SDK_Logout(long loginId);

#ifdef __cplusplus
}
#endif

#endif /* WATCHDESK_LINKCORE_H */
