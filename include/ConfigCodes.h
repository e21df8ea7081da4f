/*
 * The configuration codes of KQRv_GetDevConfig / KQRv_SetDevConfig, which the
 * remote configuration pages pass through their host unchanged, and the one
 * record each code exchanges. Every record's size is written here, once, and
 * checked below; the plug-in, the host's table of record sizes and the
 * pages' buffers take their sizes from these types. Layouts are
 * little-endian; the fields named are those more than one side reads, the
 * rest are bytes that travel back as they came.
 */
#ifndef WATCHDESK_CONFIG_CODES_H
#define WATCHDESK_CONFIG_CODES_H

#include "KQSDKRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ConfigCode {
    CFG_DEVICE_SUMMARY = 0,     /* answered by the host itself */
    CFG_CHANNEL_NAMES = 1,      /* RQ_CHANNELNAME_CFG */
    CFG_TALK_FORMATS = 2,       /* RQ_TALKFORMAT_LIST */
    CFG_DECODER_DIVISION = 5,   /* a decoder's screen division */
    CFG_SVAC = 6,
    CFG_CAMERA_IMAGE = 10,
    CFG_VERSION = 31,
    CFG_DEVICE_LOG = 32,        /* read: one page of a search; write: clear */
    CFG_NETWORK = 41,           /* RQ_NET_CONFIGURE */
    CFG_CHANNEL_TITLES = 42,
    CFG_PTZ_PORTS = 43,
    CFG_RS485_PORTS = 44,
    CFG_PTZ_PROTOCOLS = 45,
    CFG_RS485_PROTOCOLS = 46,
    CFG_GENERAL = 47,           /* write: sets the device clock */
    CFG_SERVICE_ABILITY = 48,
    CFG_DIGITAL_CHANNELS = 49,
    CFG_ENCODE = 50,
    CFG_ENCODE_FORMAT = 51,
    CFG_REMOTE_SEARCH = 52,
    CFG_ALARM_INPUTS = 61,
    CFG_DETECTION = 62,
    CFG_RECORD_SCHEDULE = 101,
    CFG_ABILITY = 110,          /* by channel: 0 device, 1 camera, 2 encoding */
    CFG_IP_FILTER = 111,
    CFG_DDNS_FUNCTIONS = 112,
    CFG_DDNS = 113,
    CFG_EMAIL = 114,
    CFG_ARSP = 115,
    CFG_UPNP = 116,
    CFG_MOBILE = 117,
    CFG_DIALUP = 118,
    CFG_WIFI = 119,
    CFG_WIFI_SEARCH = 120,
    CFG_NTP = 121,
    CFG_PPPOE = 122,
    CFG_MULTICAST = 123,
    CFG_RTSP = 124,
    CFG_FTP = 125,
    CFG_ALARM_CENTER = 126,
    CFG_CLOUD_ID = 127,
    CFG_CLOUD_SERVICE = 128,
    CFG_SECOND_CLOUD = 129,
    CFG_USERS = 130,
    CFG_ADD_USER = 131,
    CFG_MODIFY_USER = 132,
    CFG_DELETE_USER = 133,
    CFG_ADD_GROUP = 134,
    CFG_MODIFY_GROUP = 135,
    CFG_DELETE_GROUP = 136,
    CFG_CHANGE_PASSWORD = 137,
    CFG_DISKS = 138,
    CFG_DISK_CONTROL = 139,
    CFG_DEVICE_CONTROL = 140    /* no record */
} ConfigCode;

/* Entries of the per-channel records. */
#define CFG_CHANNEL_ENTRIES 32
#define CFG_RECORD_SCHEDULE_ENTRIES 64
#define CFG_DETECTION_SETS 3
#define CFG_REMOTE_SEARCH_MAX 64
#define CFG_SERVICE_ENTRIES 32

/* 0: the device summary, nine values from the device's record. */
typedef struct RQ_CFG_DEVICE_SUMMARY {
    int32_t values[9];
} RQ_CFG_DEVICE_SUMMARY;

/* 5: a decoder's screen division. */
typedef struct RQ_CFG_DECODER_DIVISION {
    uint8_t bytes[2632];
} RQ_CFG_DECODER_DIVISION;

/* 6: one channel's SVAC settings. */
typedef struct RQ_CFG_SVAC {
    uint8_t bytes[224];
} RQ_CFG_SVAC;

/* 10: one channel's camera image settings. */
typedef struct RQ_CFG_CAMERA_IMAGE {
    uint8_t bytes[24];
} RQ_CFG_CAMERA_IMAGE;

/* 31: device kind, serial, version, build time and counts. */
typedef struct RQ_CFG_VERSION {
    uint8_t bytes[576];
} RQ_CFG_VERSION;

/* 32: the search condition a log read takes as input, and one page. */
typedef struct RQ_CFG_LOG_QUERY {
    uint8_t bytes[72];
} RQ_CFG_LOG_QUERY;
typedef struct RQ_CFG_LOG_PAGE {
    uint8_t bytes[20484];
} RQ_CFG_LOG_PAGE;

/* 42: channel names and OSD, an 8-byte header and 32 entries. */
typedef struct RQ_CFG_TITLE_ENTRY {
    uint8_t bytes[168];
} RQ_CFG_TITLE_ENTRY;
typedef struct RQ_CFG_TITLES {
    int32_t count;
    int32_t channel;
    RQ_CFG_TITLE_ENTRY entries[CFG_CHANNEL_ENTRIES];
} RQ_CFG_TITLES;

/* 43 and 44: PTZ and RS-485 serial ports, an 8-byte header and 32 entries. */
typedef struct RQ_CFG_SERIAL_ENTRY {
    uint8_t bytes[284];
} RQ_CFG_SERIAL_ENTRY;
typedef struct RQ_CFG_SERIAL_PORTS {
    int32_t channel;
    int32_t count;
    RQ_CFG_SERIAL_ENTRY entries[CFG_CHANNEL_ENTRIES];
} RQ_CFG_SERIAL_PORTS;

/* 45 and 46: the protocol names a serial port offers. */
typedef struct RQ_CFG_PROTOCOL_LIST {
    uint8_t bytes[3204];
} RQ_CFG_PROTOCOL_LIST;

/* 47: the general record. */
typedef struct RQ_CFG_GENERAL {
    uint8_t bytes[192];
} RQ_CFG_GENERAL;

/* 48: one value per network service, non-zero when offered. */
typedef struct RQ_CFG_SERVICE_ABILITY {
    int32_t offered[CFG_SERVICE_ENTRIES];
} RQ_CFG_SERVICE_ABILITY;
/* 48 as the PTZ page reads it: the services, then room the plug-in leaves
 * as the caller had it. */
typedef struct RQ_CFG_SERVICE_ABILITY_WIDE {
    RQ_CFG_SERVICE_ABILITY services;
    int32_t further[31];
} RQ_CFG_SERVICE_ABILITY_WIDE;

/* 49: digital channels, a 64-bit size and 32 entries. */
typedef struct RQ_CFG_DIGITAL_ENTRY {
    uint8_t bytes[8592];
} RQ_CFG_DIGITAL_ENTRY;
typedef struct RQ_CFG_DIGITAL_CHANNELS {
    uint8_t size[8];
    RQ_CFG_DIGITAL_ENTRY entries[CFG_CHANNEL_ENTRIES];
} RQ_CFG_DIGITAL_CHANNELS;

/* 50: encoding, 32 entries without a header. */
typedef struct RQ_CFG_ENCODE_ENTRY {
    uint8_t bytes[396];
} RQ_CFG_ENCODE_ENTRY;
typedef struct RQ_CFG_ENCODE {
    RQ_CFG_ENCODE_ENTRY entries[CFG_CHANNEL_ENTRIES];
} RQ_CFG_ENCODE;

/* 51: one channel's encoding format. */
typedef struct RQ_CFG_ENCODE_FORMAT {
    int32_t words[13];
} RQ_CFG_ENCODE_FORMAT;

/* 52: the cameras a recorder found on its network. */
typedef struct RQ_CFG_REMOTE_CAMERA {
    uint8_t bytes[144];
} RQ_CFG_REMOTE_CAMERA;
typedef struct RQ_CFG_REMOTE_SEARCH {
    int32_t count;
    RQ_CFG_REMOTE_CAMERA cameras[CFG_REMOTE_SEARCH_MAX];
} RQ_CFG_REMOTE_SEARCH;

/* 61: alarm inputs, an 8-byte header and 32 entries. */
typedef struct RQ_CFG_ALARMIN_ENTRY {
    uint8_t bytes[1368];
} RQ_CFG_ALARMIN_ENTRY;
typedef struct RQ_CFG_ALARMIN {
    int32_t channel;
    int32_t count;
    RQ_CFG_ALARMIN_ENTRY entries[CFG_CHANNEL_ENTRIES];
} RQ_CFG_ALARMIN;

/* 62: detection, a 16-byte header and three sets of 32 entries. */
typedef struct RQ_CFG_DETECTION_ENTRY {
    uint8_t bytes[2976];
} RQ_CFG_DETECTION_ENTRY;
typedef struct RQ_CFG_DETECTION {
    int32_t channel;
    int32_t reserved0;
    int32_t set;
    int32_t reserved1;
    RQ_CFG_DETECTION_ENTRY sets[CFG_DETECTION_SETS][CFG_CHANNEL_ENTRIES];
} RQ_CFG_DETECTION;

/* 101: record schedules, 64 entries without a header. */
typedef struct RQ_CFG_RECORD_ENTRY {
    uint8_t bytes[1360];
} RQ_CFG_RECORD_ENTRY;
typedef struct RQ_CFG_RECORD_SCHEDULE {
    RQ_CFG_RECORD_ENTRY entries[CFG_RECORD_SCHEDULE_ENTRIES];
} RQ_CFG_RECORD_SCHEDULE;

/* 110: channel 0 the device's abilities (RQ_DevAbility of KQSDK.h, 24
 * flags), 1 the camera's, 2 the encoding abilities. */
typedef struct RQ_CFG_DEVICE_ABILITY {
    uint8_t flags[24];
} RQ_CFG_DEVICE_ABILITY;
typedef struct RQ_CFG_CAMERA_ABILITY {
    uint8_t bytes[64];
} RQ_CFG_CAMERA_ABILITY;
typedef struct RQ_CFG_ENCODE_ABILITY {
    uint8_t bytes[3028];
} RQ_CFG_ENCODE_ABILITY;

/* 111-129: the network service blocks. */
typedef struct RQ_CFG_IP_FILTER { uint8_t bytes[516]; } RQ_CFG_IP_FILTER;
typedef struct RQ_CFG_DDNS_FUNCTIONS { uint8_t bytes[324]; } RQ_CFG_DDNS_FUNCTIONS;
typedef struct RQ_CFG_DDNS { uint8_t bytes[1680]; } RQ_CFG_DDNS;
typedef struct RQ_CFG_EMAIL { uint8_t bytes[524]; } RQ_CFG_EMAIL;
typedef struct RQ_CFG_ARSP { uint8_t bytes[1720]; } RQ_CFG_ARSP;
typedef struct RQ_CFG_UPNP { uint8_t bytes[16]; } RQ_CFG_UPNP;
typedef struct RQ_CFG_MOBILE { uint8_t bytes[208]; } RQ_CFG_MOBILE;
typedef struct RQ_CFG_DIALUP { uint8_t bytes[268]; } RQ_CFG_DIALUP;
typedef struct RQ_CFG_WIFI { uint8_t bytes[284]; } RQ_CFG_WIFI;
typedef struct RQ_CFG_WIFI_SEARCH { uint8_t bytes[1404]; } RQ_CFG_WIFI_SEARCH;
typedef struct RQ_CFG_NTP { uint8_t bytes[216]; } RQ_CFG_NTP;
typedef struct RQ_CFG_PPPOE { uint8_t bytes[212]; } RQ_CFG_PPPOE;
typedef struct RQ_CFG_MULTICAST { uint8_t bytes[208]; } RQ_CFG_MULTICAST;
typedef struct RQ_CFG_RTSP { uint8_t bytes[412]; } RQ_CFG_RTSP;
typedef struct RQ_CFG_FTP { uint8_t bytes[472]; } RQ_CFG_FTP;
typedef struct RQ_CFG_ALARM_CENTER { uint8_t bytes[1380]; } RQ_CFG_ALARM_CENTER;
typedef struct RQ_CFG_CLOUD_ID { uint8_t bytes[68]; } RQ_CFG_CLOUD_ID;
typedef struct RQ_CFG_CLOUD_SERVICE { uint8_t bytes[60]; } RQ_CFG_CLOUD_SERVICE;
typedef struct RQ_CFG_SECOND_CLOUD { uint8_t bytes[64]; } RQ_CFG_SECOND_CLOUD;

/* 130: the device's users and groups; 131-137 one change each. */
typedef struct RQ_CFG_USERS { uint8_t bytes[466228]; } RQ_CFG_USERS;
typedef struct RQ_CFG_USER { uint8_t bytes[4232]; } RQ_CFG_USER;                 /* 131, 133 */
typedef struct RQ_CFG_USER_MODIFY { uint8_t bytes[4264]; } RQ_CFG_USER_MODIFY;   /* 132 */
typedef struct RQ_CFG_GROUP { uint8_t bytes[4164]; } RQ_CFG_GROUP;               /* 134, 136 */
typedef struct RQ_CFG_GROUP_MODIFY { uint8_t bytes[4196]; } RQ_CFG_GROUP_MODIFY; /* 135 */
typedef struct RQ_CFG_PASSWORD_CHANGE { uint8_t bytes[96]; } RQ_CFG_PASSWORD_CHANGE;

/* 138: the disks and their partitions; 139 one disk action. */
typedef struct RQ_CFG_DISKS { uint8_t bytes[2500]; } RQ_CFG_DISKS;
typedef struct RQ_CFG_DISK_CONTROL { uint8_t bytes[24]; } RQ_CFG_DISK_CONTROL;

#ifdef __cplusplus
}
#endif

KQ_RECORD_ASSERT(sizeof(RQ_CFG_DEVICE_SUMMARY) == 36, "RQ_CFG_DEVICE_SUMMARY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DECODER_DIVISION) == 2632, "RQ_CFG_DECODER_DIVISION size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_SVAC) == 224, "RQ_CFG_SVAC size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_CAMERA_IMAGE) == 24, "RQ_CFG_CAMERA_IMAGE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_VERSION) == 576, "RQ_CFG_VERSION size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_LOG_QUERY) == 72, "RQ_CFG_LOG_QUERY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_LOG_PAGE) == 20484, "RQ_CFG_LOG_PAGE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_TITLES) == 5384, "RQ_CFG_TITLES size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_TITLES, entries) == 8, "RQ_CFG_TITLES.entries");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_SERIAL_PORTS) == 9096, "RQ_CFG_SERIAL_PORTS size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_SERIAL_PORTS, entries) == 8, "RQ_CFG_SERIAL_PORTS.entries");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_PROTOCOL_LIST) == 3204, "RQ_CFG_PROTOCOL_LIST size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_GENERAL) == 192, "RQ_CFG_GENERAL size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_SERVICE_ABILITY) == 128, "RQ_CFG_SERVICE_ABILITY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_SERVICE_ABILITY_WIDE) == 252, "RQ_CFG_SERVICE_ABILITY_WIDE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DIGITAL_CHANNELS) == 274952, "RQ_CFG_DIGITAL_CHANNELS size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_DIGITAL_CHANNELS, entries) == 8, "RQ_CFG_DIGITAL_CHANNELS.entries");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ENCODE) == 12672, "RQ_CFG_ENCODE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ENCODE_ENTRY) == 396, "RQ_CFG_ENCODE_ENTRY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ENCODE_FORMAT) == 52, "RQ_CFG_ENCODE_FORMAT size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_REMOTE_SEARCH) == 9220, "RQ_CFG_REMOTE_SEARCH size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_REMOTE_SEARCH, cameras) == 4, "RQ_CFG_REMOTE_SEARCH.cameras");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ALARMIN) == 43784, "RQ_CFG_ALARMIN size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_ALARMIN, entries) == 8, "RQ_CFG_ALARMIN.entries");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DETECTION) == 285712, "RQ_CFG_DETECTION size");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_DETECTION, set) == 8, "RQ_CFG_DETECTION.set");
KQ_RECORD_ASSERT(offsetof(RQ_CFG_DETECTION, sets) == 16, "RQ_CFG_DETECTION.sets");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_RECORD_SCHEDULE) == 87040, "RQ_CFG_RECORD_SCHEDULE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_RECORD_ENTRY) == 1360, "RQ_CFG_RECORD_ENTRY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DEVICE_ABILITY) == 24, "RQ_CFG_DEVICE_ABILITY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_CAMERA_ABILITY) == 64, "RQ_CFG_CAMERA_ABILITY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ENCODE_ABILITY) == 3028, "RQ_CFG_ENCODE_ABILITY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_IP_FILTER) == 516, "RQ_CFG_IP_FILTER size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DDNS_FUNCTIONS) == 324, "RQ_CFG_DDNS_FUNCTIONS size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DDNS) == 1680, "RQ_CFG_DDNS size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_EMAIL) == 524, "RQ_CFG_EMAIL size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ARSP) == 1720, "RQ_CFG_ARSP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_UPNP) == 16, "RQ_CFG_UPNP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_MOBILE) == 208, "RQ_CFG_MOBILE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DIALUP) == 268, "RQ_CFG_DIALUP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_WIFI) == 284, "RQ_CFG_WIFI size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_WIFI_SEARCH) == 1404, "RQ_CFG_WIFI_SEARCH size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_NTP) == 216, "RQ_CFG_NTP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_PPPOE) == 212, "RQ_CFG_PPPOE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_MULTICAST) == 208, "RQ_CFG_MULTICAST size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_RTSP) == 412, "RQ_CFG_RTSP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_FTP) == 472, "RQ_CFG_FTP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_ALARM_CENTER) == 1380, "RQ_CFG_ALARM_CENTER size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_CLOUD_ID) == 68, "RQ_CFG_CLOUD_ID size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_CLOUD_SERVICE) == 60, "RQ_CFG_CLOUD_SERVICE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_SECOND_CLOUD) == 64, "RQ_CFG_SECOND_CLOUD size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_USERS) == 466228, "RQ_CFG_USERS size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_USER) == 4232, "RQ_CFG_USER size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_USER_MODIFY) == 4264, "RQ_CFG_USER_MODIFY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_GROUP) == 4164, "RQ_CFG_GROUP size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_GROUP_MODIFY) == 4196, "RQ_CFG_GROUP_MODIFY size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_PASSWORD_CHANGE) == 96, "RQ_CFG_PASSWORD_CHANGE size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DISKS) == 2500, "RQ_CFG_DISKS size");
KQ_RECORD_ASSERT(sizeof(RQ_CFG_DISK_CONTROL) == 24, "RQ_CFG_DISK_CONTROL size");

#endif /* WATCHDESK_CONFIG_CODES_H */
