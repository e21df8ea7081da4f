#pragma once
// The configuration ids of NET_SDK_GetDevConfig / NET_SDK_SetDevConfig: for
// each id and direction the device command and sub-type it travels as, and
// the exact record sizes the caller's buffer must have.

#include <cstdint>

// How one direction of an id is carried out.
enum class ConfigRoute : uint8_t {
    Refused,     // -1
    Command,     // one read or write of `command` with `subType`
    Ability,     // an ability read (command 1360) of `subType`
    UserInfo,    // id 1: the right, group and user lists
    General,     // id 18: device time and two general records
    ChannelMode, // id 85: sub-type 73 for all channels
};

struct ConfigDirection {
    ConfigRoute route;
    uint16_t command;
    uint32_t subType;
};

constexpr uint32_t kAnySize = 0xFFFFFFFFu;

struct ConfigIdInfo {
    ConfigDirection read;
    ConfigDirection write;
    uint32_t one; // size for one channel (kAnySize: any that fits)
    uint32_t all; // size for channel -1; 0: `one` for every channel
};

// Null for an id outside 1..93.
const ConfigIdInfo *FindConfigId(unsigned long id);

// The record size a request must have: `all` for channel -1 when the id has
// one, else `one`.
uint32_t ConfigRecordSize(const ConfigIdInfo &info, int channel);

// Checks a plain read or write: 0 with command and sub-type set; -1 for an id
// or direction that is refused or not a plain command; -10002 for a length
// other than the record's.
int CheckConfigMsg(unsigned long id, uint32_t length, int channel, uint16_t &command, uint32_t &subType,
                   bool write);
// Checks an ability read: 0 with command 1360 and the ability sub-type set;
// -1 for an id that is no ability; -10002 for a length other than the
// ability's record size.
int CheckAbilityMsg(unsigned long id, uint32_t length, uint16_t &command, uint32_t &subType);
