#pragma once

// The service records of the network services page. Bytes a dialog does not
// show are the device's and go back exactly as read.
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

static_assert(sizeof(RQ_NetIPFilterCfg) == 516 && offsetof(RQ_NetIPFilterCfg, trustIp) == 260, "IP filter record");
static_assert(sizeof(RQ_NetRTSPConfig) == 412 && offsetof(RQ_NetRTSPConfig, port) == 72, "RTSP record");
static_assert(sizeof(RQ_NetUPNPConfig) == 16, "UPnP record");
static_assert(sizeof(RQ_NetNTPConfig) == 216 && offsetof(RQ_NetNTPConfig, port) == 72 &&
                  offsetof(RQ_NetNTPConfig, updatePeriod) == 208,
              "NTP record");

// Record sizes of the services whose dialogs come later.
constexpr size_t kNsDdnsFunctionBytes = 324;
constexpr size_t kNsDdnsBytes = 1680;
constexpr size_t kNsEmailBytes = 524;
constexpr size_t kNsPppoeBytes = 212;
constexpr size_t kNsArspBytes = 1720;
constexpr size_t kNs3gBytes = 268;
constexpr size_t kNsMobileBytes = 208;
constexpr size_t kNsFtpBytes = 472;
constexpr size_t kNsWifiBytes = 284;
constexpr size_t kNsAlarmCenterBytes = 1380;
constexpr size_t kNsCloudIdBytes = 68;
constexpr size_t kNsCloudServiceBytes = 60;
constexpr size_t kNsSecondCloudBytes = 64;

// Zeroes a buffer that may have held a service password.
void NsWipe(void *buffer, size_t size);

} // namespace wdconf
