#pragma once

// The service records of the network services page. Bytes a dialog does not
// show are the device's and go back exactly as read.
#include <ConfigCodes.h>

#include <QString>

#include <cstddef>
#include <cstdint>

namespace wdconf {

struct RQ_NetRTSPConfig {
    uint8_t enable;
    uint8_t reserved1[71];
    int32_t port;
    uint8_t reserved2[336];
};

struct RQ_NetUPNPConfig {
    uint8_t enable;
    uint8_t state;
    uint8_t padding[2];
    int32_t httpPort;
    int32_t tcpPort;
    int32_t mobilePort;
};

constexpr int kNtpServerBytes = 64;
constexpr int kNtpZoneCount = 32;

struct RQ_NetNTPConfig {
    uint8_t enable;
    uint8_t reserved1[3];
    char serverName[kNtpServerBytes];
    uint8_t reserved2[4];
    int32_t port;
    uint8_t reserved3[132];
    int32_t updatePeriod;
    int32_t timeZone;
};

constexpr int kIpFilterSlots = 64;

// An IPv4 address; c[0] is the first number of the dotted text, so read as
// one little-endian value the first number is the low byte.
struct RQ_CFG_IPAddress {
    uint8_t c[4];
};

struct RQ_NetIPFilterCfg {
    uint8_t enable;
    uint8_t reserved[3];
    RQ_CFG_IPAddress bannedIp[kIpFilterSlots];
    RQ_CFG_IPAddress trustIp[kIpFilterSlots];
};

static_assert(sizeof(RQ_NetIPFilterCfg) == sizeof(RQ_CFG_IP_FILTER) && offsetof(RQ_NetIPFilterCfg, trustIp) == 260, "IP filter record");
static_assert(sizeof(RQ_NetRTSPConfig) == sizeof(RQ_CFG_RTSP) && offsetof(RQ_NetRTSPConfig, port) == 72, "RTSP record");
static_assert(sizeof(RQ_NetUPNPConfig) == sizeof(RQ_CFG_UPNP), "UPnP record");
static_assert(sizeof(RQ_NetNTPConfig) == sizeof(RQ_CFG_NTP) && offsetof(RQ_NetNTPConfig, port) == 72 &&
                  offsetof(RQ_NetNTPConfig, updatePeriod) == 208,
              "NTP record");

// Record sizes of the services whose layouts their dialogs give.
constexpr size_t kNsDdnsFunctionBytes = sizeof(RQ_CFG_DDNS_FUNCTIONS);
constexpr size_t kNsDdnsBytes = sizeof(RQ_CFG_DDNS);
constexpr size_t kNsEmailBytes = sizeof(RQ_CFG_EMAIL);
constexpr size_t kNsPppoeBytes = sizeof(RQ_CFG_PPPOE);
constexpr size_t kNsArspBytes = sizeof(RQ_CFG_ARSP);
constexpr size_t kNs3gBytes = sizeof(RQ_CFG_DIALUP);
constexpr size_t kNsMobileBytes = sizeof(RQ_CFG_MOBILE);
constexpr size_t kNsFtpBytes = sizeof(RQ_CFG_FTP);
constexpr size_t kNsWifiBytes = sizeof(RQ_CFG_WIFI);
constexpr size_t kNsAlarmCenterBytes = sizeof(RQ_CFG_ALARM_CENTER);
constexpr size_t kNsCloudIdBytes = sizeof(RQ_CFG_CLOUD_ID);
constexpr size_t kNsCloudServiceBytes = sizeof(RQ_CFG_CLOUD_SERVICE);
constexpr size_t kNsSecondCloudBytes = sizeof(RQ_CFG_SECOND_CLOUD);

// Zeroes a buffer that may have held a service password.
void NsWipe(void *buffer, size_t size);

} // namespace wdconf
