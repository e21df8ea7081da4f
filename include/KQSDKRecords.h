/*
 * Records exchanged with the NetSDK plug-ins (KQRv_* functions) and kept by
 * the application's device store. They cross a library boundary: every
 * layout is fixed (little-endian, offsets checked below) and plain C.
 * Text fields are NUL-terminated UTF-8 unless noted.
 */
#ifndef WATCHDESK_KQSDK_RECORDS_H
#define WATCHDESK_KQSDK_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KQ_RECORD_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define KQ_RECORD_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Talk audio coding type, the first value of RQ_TALKDECODE_INFO. */
typedef int32_t RQ_TALK_CODING_TYPE;

/* One recording or snapshot file, 568 bytes. */
typedef struct RQ_RECORD_INFO {
    uint64_t deviceId;        /* 0: the caller's device id */
    uint8_t localOrigin;      /* 8: 0 from a device search, 1 from the local index */
    uint8_t flag;             /* 9: device search: record type above 10; local index: snapshot */
    uint8_t recordType;       /* 10 */
    uint8_t channel;          /* 11 */
    uint8_t reserved0[4];
    int64_t startTime;        /* 16: seconds since 1970 (UTC) */
    int64_t endTime;          /* 24 */
    char fileName[256];       /* 32: name on the device, or local path */
    int64_t fileSize;         /* 288: bytes */
    char address[272];        /* 296: the device's address text (local index) */
} RQ_RECORD_INFO;

/* One record search request, 320 bytes; bytes not named are the caller's. */
typedef struct RQ_QUERY_RECORD {
    uint8_t snapshots;        /* 0: non-zero asks the local search for snapshots */
    uint8_t reserved0[7];
    int64_t loginHandle;      /* 8 */
    uint64_t deviceId;        /* 16: copied into every result */
    int32_t channel;          /* 24: 0-based */
    uint8_t reserved1[4];
    int64_t beginTime;        /* 32: seconds since 1970 (UTC) */
    int64_t endTime;          /* 40 */
    int32_t recordType;       /* 48: device record type code; 4 manual recording */
    int32_t maxResults;       /* 52: at least 1 */
    uint8_t reserved2[264];
} RQ_QUERY_RECORD;

/* One talk audio format, 16 bytes. */
typedef struct RQ_TALKDECODE_INFO {
    RQ_TALK_CODING_TYPE codingType;
    int32_t bitsPerSample;
    int32_t sampleRate;       /* Hz */
    int32_t reserved;
} RQ_TALKDECODE_INFO;

#define RQ_TALKFORMAT_MAX 68

/* The talk formats a device reports, 1,092 bytes. */
typedef struct RQ_TALKFORMAT_LIST {
    int32_t count;
    RQ_TALKDECODE_INFO formats[RQ_TALKFORMAT_MAX];
} RQ_TALKFORMAT_LIST;

#define RQ_CHANNELNAME_MAX 32

/* One entry of a channel-name table: the channel number and its name. */
typedef struct RQ_CHANNELNAME_ENTRY {
    int32_t channel;
    char name[128];
} RQ_CHANNELNAME_ENTRY;

/* A device's channel-name table, 4,224 bytes; entry i names channel index i. */
typedef struct RQ_CHANNELNAME_CFG {
    RQ_CHANNELNAME_ENTRY entries[RQ_CHANNELNAME_MAX];
} RQ_CHANNELNAME_CFG;

/* A device's network block as the LAN search returns it and as it is sent
   back by broadcast, 144 bytes. Addresses are in network byte order (first
   octet first); the bytes not named are the device's and go back unchanged. */
typedef struct RQ_CONFIG_NET_COMMON {
    char deviceName[64];      /* 0 */
    uint8_t ip[4];            /* 64 */
    uint8_t netmask[4];       /* 68 */
    uint8_t gateway[4];       /* 72 */
    uint32_t secondPort;      /* 76 */
    uint32_t tcpPort;         /* 80: the device's service port */
    uint8_t reserved0[4];     /* 84 */
    uint32_t thirdPort;       /* 88 */
    uint8_t reserved1[17];    /* 92 */
    char mac[32];             /* 109 */
    uint8_t reserved2[3];     /* 141 */
} RQ_CONFIG_NET_COMMON;

/* The network settings of a logged-in device (configuration code 41), 112 bytes. */
typedef struct RQ_NET_CONFIGURE {
    char ip[20];              /* 0: dotted IPv4 text */
    char netmask[20];         /* 20 */
    char gateway[20];         /* 40 */
    char mac[32];             /* 60 */
    int32_t tcpPort;          /* 92 */
    int32_t httpPort;         /* 96 */
    int32_t udpPort;          /* 100 */
    int32_t flags;            /* 104: value 2 set = address by DHCP */
    uint8_t dhcp[4];          /* 108 */
} RQ_NET_CONFIGURE;

/* Device types of Qon_DevSearchInfo.deviceType and of _Out_DevInfo.deviceType
 * (KQSDK.h); the application's device record keeps them as they are. */
#define KQ_DEVICE_DVR 1
#define KQ_DEVICE_IPC 2
#define KQ_DEVICE_QJ 3
#define KQ_DEVICE_NVR 4
#define KQ_DEVICE_HVR 5
#define KQ_DEVICE_IVR 7
#define KQ_DEVICE_MVR 8

/* One device found by LAN search, 420 bytes. */
typedef struct Qon_DevSearchInfo {
    char name[64];            /* 0 */
    char ip[32];              /* 64: dotted IPv4 text */
    char userName[64];        /* 96 */
    char password[64];        /* 160 */
    int32_t port;             /* 224 */
    char mac[40];             /* 228 */
    int32_t deviceType;       /* 268 */
    int32_t vendor;           /* 272: vendor family of the plug-in that found it */
    RQ_CONFIG_NET_COMMON net; /* 276 */
} Qon_DevSearchInfo;

#pragma pack(push, 1)

/* One PTZ preset, 37 bytes packed. */
typedef struct RQ_PRESET_INFO {
    uint16_t channel;         /* 0: not interpreted by the store */
    uint8_t preset;           /* 2: 1 to 255, the preset's identity within a channel */
    uint8_t speed;            /* 3 */
    uint8_t stayTime;         /* 4 */
    char name[32];            /* 5: at most 31 bytes; empty shows the number */
} RQ_PRESET_INFO;

#define RQ_PRESET_SCHEDULE_MAX 256
#define RQ_TOUR_PRESET_MAX 64
#define RQ_TOUR_SCHEDULE_MAX 32

/* The presets of one channel, 9,488 bytes. */
typedef struct RQ_PTZ_PRESET_SCHEDULE {
    uint8_t reserved[8];
    uint64_t count;           /* 8 */
    RQ_PRESET_INFO presets[RQ_PRESET_SCHEDULE_MAX]; /* 16 */
} RQ_PTZ_PRESET_SCHEDULE;

/* The presets of one cruise, 2,372 bytes. */
typedef struct RQ_TOUR_INFO {
    uint8_t tour;             /* 0: cruise number */
    uint8_t reserved0;
    uint8_t count;            /* 2: presets that follow */
    uint8_t reserved1;
    RQ_PRESET_INFO presets[RQ_TOUR_PRESET_MAX]; /* 4 */
} RQ_TOUR_INFO;

/* The cruises of one channel, 75,920 bytes. */
typedef struct RQ_PTZ_TOUR_SCHEDULE {
    uint8_t reserved[8];
    uint64_t count;           /* 8: cruises that follow */
    RQ_TOUR_INFO tours[RQ_TOUR_SCHEDULE_MAX]; /* 16 */
} RQ_PTZ_TOUR_SCHEDULE;

/* One preset of a cruise, 41 bytes. */
typedef struct RQ_PTZ_TOUR_PRESET {
    uint16_t channel;         /* 0: filled by the configuration module */
    uint16_t tour;            /* 2: cruise number */
    RQ_PRESET_INFO preset;    /* 4 */
} RQ_PTZ_TOUR_PRESET;

#pragma pack(pop)

KQ_RECORD_ASSERT(sizeof(RQ_RECORD_INFO) == 568, "RQ_RECORD_INFO size");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, localOrigin) == 8, "RQ_RECORD_INFO.localOrigin");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, flag) == 9, "RQ_RECORD_INFO.flag");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, recordType) == 10, "RQ_RECORD_INFO.recordType");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, channel) == 11, "RQ_RECORD_INFO.channel");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, startTime) == 16, "RQ_RECORD_INFO.startTime");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, endTime) == 24, "RQ_RECORD_INFO.endTime");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, fileName) == 32, "RQ_RECORD_INFO.fileName");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, fileSize) == 288, "RQ_RECORD_INFO.fileSize");
KQ_RECORD_ASSERT(offsetof(RQ_RECORD_INFO, address) == 296, "RQ_RECORD_INFO.address");

KQ_RECORD_ASSERT(sizeof(RQ_QUERY_RECORD) == 320, "RQ_QUERY_RECORD size");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, loginHandle) == 8, "RQ_QUERY_RECORD.loginHandle");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, deviceId) == 16, "RQ_QUERY_RECORD.deviceId");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, channel) == 24, "RQ_QUERY_RECORD.channel");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, beginTime) == 32, "RQ_QUERY_RECORD.beginTime");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, endTime) == 40, "RQ_QUERY_RECORD.endTime");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, recordType) == 48, "RQ_QUERY_RECORD.recordType");
KQ_RECORD_ASSERT(offsetof(RQ_QUERY_RECORD, maxResults) == 52, "RQ_QUERY_RECORD.maxResults");

KQ_RECORD_ASSERT(sizeof(RQ_TALKDECODE_INFO) == 16, "RQ_TALKDECODE_INFO size");
KQ_RECORD_ASSERT(sizeof(RQ_TALKFORMAT_LIST) == 1092, "RQ_TALKFORMAT_LIST size");
KQ_RECORD_ASSERT(offsetof(RQ_TALKFORMAT_LIST, formats) == 4, "RQ_TALKFORMAT_LIST.formats");

KQ_RECORD_ASSERT(sizeof(RQ_CHANNELNAME_ENTRY) == 132, "RQ_CHANNELNAME_ENTRY size");
KQ_RECORD_ASSERT(sizeof(RQ_CHANNELNAME_CFG) == 4224, "RQ_CHANNELNAME_CFG size");

KQ_RECORD_ASSERT(sizeof(RQ_CONFIG_NET_COMMON) == 144, "RQ_CONFIG_NET_COMMON size");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, ip) == 64, "RQ_CONFIG_NET_COMMON.ip");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, netmask) == 68, "RQ_CONFIG_NET_COMMON.netmask");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, gateway) == 72, "RQ_CONFIG_NET_COMMON.gateway");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, secondPort) == 76, "RQ_CONFIG_NET_COMMON.secondPort");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, tcpPort) == 80, "RQ_CONFIG_NET_COMMON.tcpPort");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, thirdPort) == 88, "RQ_CONFIG_NET_COMMON.thirdPort");
KQ_RECORD_ASSERT(offsetof(RQ_CONFIG_NET_COMMON, mac) == 109, "RQ_CONFIG_NET_COMMON.mac");

KQ_RECORD_ASSERT(sizeof(RQ_NET_CONFIGURE) == 112, "RQ_NET_CONFIGURE size");
KQ_RECORD_ASSERT(offsetof(RQ_NET_CONFIGURE, mac) == 60, "RQ_NET_CONFIGURE.mac");
KQ_RECORD_ASSERT(offsetof(RQ_NET_CONFIGURE, tcpPort) == 92, "RQ_NET_CONFIGURE.tcpPort");
KQ_RECORD_ASSERT(offsetof(RQ_NET_CONFIGURE, flags) == 104, "RQ_NET_CONFIGURE.flags");
KQ_RECORD_ASSERT(offsetof(RQ_NET_CONFIGURE, dhcp) == 108, "RQ_NET_CONFIGURE.dhcp");

KQ_RECORD_ASSERT(sizeof(Qon_DevSearchInfo) == 420, "Qon_DevSearchInfo size");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, ip) == 64, "Qon_DevSearchInfo.ip");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, userName) == 96, "Qon_DevSearchInfo.userName");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, password) == 160, "Qon_DevSearchInfo.password");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, port) == 224, "Qon_DevSearchInfo.port");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, mac) == 228, "Qon_DevSearchInfo.mac");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, deviceType) == 268, "Qon_DevSearchInfo.deviceType");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, vendor) == 272, "Qon_DevSearchInfo.vendor");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, net) == 276, "Qon_DevSearchInfo.net");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, net) + offsetof(RQ_CONFIG_NET_COMMON, ip) == 340,
                 "Qon_DevSearchInfo network address");
KQ_RECORD_ASSERT(offsetof(Qon_DevSearchInfo, net) + offsetof(RQ_CONFIG_NET_COMMON, tcpPort) == 356,
                 "Qon_DevSearchInfo network port");

KQ_RECORD_ASSERT(sizeof(RQ_PRESET_INFO) == 37, "RQ_PRESET_INFO size");
KQ_RECORD_ASSERT(offsetof(RQ_PRESET_INFO, preset) == 2, "RQ_PRESET_INFO.preset");
KQ_RECORD_ASSERT(offsetof(RQ_PRESET_INFO, speed) == 3, "RQ_PRESET_INFO.speed");
KQ_RECORD_ASSERT(offsetof(RQ_PRESET_INFO, stayTime) == 4, "RQ_PRESET_INFO.stayTime");
KQ_RECORD_ASSERT(offsetof(RQ_PRESET_INFO, name) == 5, "RQ_PRESET_INFO.name");

KQ_RECORD_ASSERT(sizeof(RQ_PTZ_PRESET_SCHEDULE) == 9488, "RQ_PTZ_PRESET_SCHEDULE size");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_PRESET_SCHEDULE, count) == 8, "RQ_PTZ_PRESET_SCHEDULE.count");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_PRESET_SCHEDULE, presets) == 16, "RQ_PTZ_PRESET_SCHEDULE.presets");

KQ_RECORD_ASSERT(sizeof(RQ_TOUR_INFO) == 2372, "RQ_TOUR_INFO size");
KQ_RECORD_ASSERT(offsetof(RQ_TOUR_INFO, count) == 2, "RQ_TOUR_INFO.count");
KQ_RECORD_ASSERT(offsetof(RQ_TOUR_INFO, presets) == 4, "RQ_TOUR_INFO.presets");

KQ_RECORD_ASSERT(sizeof(RQ_PTZ_TOUR_SCHEDULE) == 75920, "RQ_PTZ_TOUR_SCHEDULE size");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_TOUR_SCHEDULE, count) == 8, "RQ_PTZ_TOUR_SCHEDULE.count");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_TOUR_SCHEDULE, tours) == 16, "RQ_PTZ_TOUR_SCHEDULE.tours");

KQ_RECORD_ASSERT(sizeof(RQ_PTZ_TOUR_PRESET) == 41, "RQ_PTZ_TOUR_PRESET size");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_TOUR_PRESET, tour) == 2, "RQ_PTZ_TOUR_PRESET.tour");
KQ_RECORD_ASSERT(offsetof(RQ_PTZ_TOUR_PRESET, preset) + offsetof(RQ_PRESET_INFO, preset) == 6,
                 "RQ_PTZ_TOUR_PRESET preset number");

#ifdef __cplusplus
}
#endif

#endif /* WATCHDESK_KQSDK_RECORDS_H */
