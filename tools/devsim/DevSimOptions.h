#pragma once
// Command line and device file of the simulator.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

struct SAccount {
    std::string user;
    std::string password;
};

// One partition of a simulated disk, as the disk information reports it.
struct SSimPartitionConfig {
    uint32_t type = 0;           // 0 read-write, 1 read-only, 2 event, 3 redundant, 4 pictures
    uint32_t totalMb = 0;
    uint32_t freeMb = 0;
    uint32_t status = 0;         // 0 normal
    int span[2][6] = {};         // first and last recording: year, month, day, hour, minute, second
};

struct SSimDiskConfig {
    uint32_t number = 0;         // the device's own number of the disk
    std::vector<SSimPartitionConfig> partitions; // at most 2
};

// At most this many disks; each at most two partitions.
constexpr size_t kMaxSimDisks = 8;
constexpr size_t kMaxSimPartitions = 2;

// NUMBER+PART[+PART], PART = TYPE:TOTAL:FREE[:STATUS[:FIRST~LAST]] with
// FIRST and LAST as Y-M-D.h.m.s (the value of --hdd). False for anything else.
bool ParseSimDisk(const std::string &value, SSimDiskConfig &disk);

// An access point the device's wireless search finds.
struct SSimAccessPoint {
    std::string ssid;                  // at most 35 bytes
    int32_t level = 0;                 // signal level as the device reports it
    std::string authMode;              // each at most 31 bytes
    std::string attribute1;
    std::string attribute2;
};

// At most this many access points per device, as many as the answer holds.
constexpr size_t kMaxSimAccessPoints = 32;

struct SDeviceConfig {
    std::string name;
    uint16_t port = 0;                 // 0: any free port
    std::vector<SAccount> accounts;    // empty: the default account
    int channels = 4;
    std::map<uint32_t, std::string> abilityAnswers; // ability sub-type -> its answer's content, as checked
    int digital = -1;
    int buildDate[3] = {2024, 3, 18};  // firmware build year, month, day (the device's calendar)                  // digital channels of `channels` (the last ones); -1: by the type
    int alarmIn = 4;
    int alarmOut = 1;
    int type = 0;                      // 0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR
    std::string serial;                // empty: derived from the name
    std::string mac;                   // empty: derived from the name
    std::string displayName;           // empty: the name
    std::string firmware = "V3.10.R01";
    std::string information = "device simulator"; // the device information's text
    std::vector<std::pair<int, std::string>> channelNames; // 0-based channel, UTF-8; others "通道NN"
    bool mute = false;
    int idleTimeoutMs = 0;             // 0: a silent connection is never dropped
    std::string disk;                  // folder of record files; empty: none
    std::vector<SSimDiskConfig> disks; // empty: one fixed disk (see --hdd)
    int recordPace = 0;                // bytes per second of a record stream; 0: as fast as taken
    int logEntries = 300;              // entries of the device log
    std::string logFile;               // entries read from a file instead, one "type<TAB>detail" a line
    int remoteDevices = 3;             // devices a remote search finds
    std::vector<SSimAccessPoint> accessPoints; // the wireless search's finds; none by default
    // ---- Live video, talk, alarms, snapshots, P2P.
    std::string streamFile;            // framed stream (framing A or B) sent as live video
    int liveLimitMs = 0;               // 0: a live stream runs until stopped
    std::string jpegFile;              // snapshot answers; empty: an empty answer
    std::string bmpFile;               // empty: a generated picture
    int alarmEveryMs = 0;              // 0: alarms only on command
    int p2pPort = -1;                  // -1: no P2P port, 0: any free port
};

struct SDevSimConfig {
    std::string bind = "127.0.0.1";
    std::string traceFile;
    std::vector<SDeviceConfig> devices;
    bool showHelp = false;
    // ---- LAN search, DDNS, P2P check packet, control input.
    int lanPort = -1;                  // -1: no LAN responder
    int ddnsPort = -1;                 // -1: no DDNS server, 0: any free port
    std::string netns;                 // network namespace to enter first
    bool controlStdin = false;         // commands on the standard input
    std::string p2pCheckHex;           // empty: the default check packet
};

// The 16 bytes a P2P channel must begin with unless --p2p-check says otherwise.
extern const unsigned char kDefaultP2PCheck[16];

// The account every device has unless --user names others.
extern const char *const kDefaultUser;
extern const char *const kDefaultPassword;

class CDevSimOptions {
public:
    // Fills `config` from the arguments (without the program name). Device
    // options before the first --device are defaults for every device; with
    // no device at all one device "dvr1" is made from them. False with a
    // message in `error` for anything it cannot use.
    static bool Parse(const std::vector<std::string> &args, SDevSimConfig &config,
                      std::string &error);

    static std::string Usage();
};

}  // namespace devsim
