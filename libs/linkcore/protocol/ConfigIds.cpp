/*
 * Maps a configuration id to the device command, sub-type and record size that carry it,
 * separately for reading and writing. A constant table holds one row for each id, and small
 * constexpr builders fill in the two directions of a row. CheckConfigMsg and CheckAbilityMsg look
 * the row up through FindConfigId, test the route of the wanted direction, then compare the
 * caller's length with the record size. Directions with the UserInfo, General or ChannelMode route
 * get -1 from both checks, as no single command carries them.
 */
#include "protocol/ConfigIds.h"

#include "protocol/CommandCodes.h"

#include <LinkCore.h>

namespace {

constexpr ConfigDirection kNo{ConfigRoute::Refused, 0, 0};

constexpr ConfigDirection G(uint32_t subType)
{
    return {ConfigRoute::Command, kCmdConfigRead, subType};
}
// Every G in the table is paired with an S of the same sub-type. Ids 56 and 63 pair an S with an
// ability read instead, under a different sub-type: id 56 reads ability 9 but writes sub-type 44.
constexpr ConfigDirection S(uint32_t subType)
{
    return {ConfigRoute::Command, kCmdConfigWrite, subType};
}
constexpr ConfigDirection Cmd(uint16_t command, uint32_t subType = 0)
{
    return {ConfigRoute::Command, command, subType};
}
// The command is the same for every ability, so only the sub-type tells them apart. CheckConfigMsg
// answers -1 for this route; such reads go through CheckAbilityMsg.
constexpr ConfigDirection Ability(uint32_t subType)
{
    return {ConfigRoute::Ability, kCmdAbility, subType};
}
// Command and sub-type stay 0 here and mean nothing; the route alone says how the id is carried
// out.
constexpr ConfigDirection Route(ConfigRoute route)
{
    return {route, 0, 0};
}

// Fills the slot of an id that has no command, so that the ids after it keep their index.
// FindConfigId still returns a row for such an id, and the route test is what refuses it.
constexpr ConfigIdInfo kRefused{kNo, kNo, 0, 0};

// Index = id - 1.
constexpr ConfigIdInfo kIds[93] = {
    /*  1 */ {Route(ConfigRoute::UserInfo), kNo, 466228, 0},
    /*  2 */ {kNo, Cmd(kCmdAddUser), 4232, 0},
    /*  3 */ {kNo, Cmd(kCmdModifyUser), 4264, 0},
    /*  4 */ {kNo, Cmd(kCmdDeleteUser), 4232, 0},
    /*  5 */ {kNo, Cmd(kCmdAddGroup), 4164, 0},
    /*  6 */ {kNo, Cmd(kCmdModifyGroup), 4196, 0},
    /*  7 */ {kNo, Cmd(kCmdDeleteGroup), 4164, 0},
    /*  8 */ {kNo, Cmd(kCmdChangePassword), 96, 0},
    /*  9 */ {Ability(0), kNo, kAnySize, 0},
    /* 10 */ {Ability(1), kNo, 3028, 0},
    /* 11 */ {Ability(6), kNo, 3204, 0},
    /* 12 */ {Ability(5), kNo, 3204, 0},
    /* 13 */ {Ability(3), kNo, kAnySize, 0},
    /* 14 */ {Ability(2), kNo, kAnySize, 0},
    /* 15 */ {Ability(4), kNo, kAnySize, 0},
    /* 16 */ {Ability(7), kNo, kAnySize, 0},
    /* 17 */ {Cmd(kCmdDeviceInfo, 0), kNo, 396, 0},
    /* 18 */ {Route(ConfigRoute::General), Route(ConfigRoute::General), 192, 0},
    /* 19 */ {G(0), S(0), 396, 12672},
    /* 20 */ {G(15), S(15), 144, 0},
    /* 21 */ {G(25), S(25), 60, 1920},
    /* 22 */ {G(24), S(24), 52, 104},
    /* 23 */ {G(3), S(3), 1360, 87040},
    /* 24 */ {G(4), S(4), 1688, 54016},
    /* 25 */ {G(5), S(5), 1560, 49920},
    /* 26 */ {G(6), S(6), 1556, 49792},
    /* 27 */ {G(7), S(7), 1560, 49920},
    /* 28 */ {G(62), S(62), 8, 256},
    /* 29 */ {Cmd(kCmdDiskControl, 6), Cmd(kCmdDiskControl, 6), 24, 0},
    /* 30 */ {G(1), S(1), 348, 11136},
    /* 31 */ {Cmd(kCmdChannelNameRead, 36), Cmd(kCmdChannelNameWrite, 36), 2048, 0},
    /* 32 */ {G(35), S(35), 12, 0},
    /* 33 */ {Cmd(kCmdDeviceCommand, 1), Cmd(kCmdDeviceCommand, 1), 40, 0},
    // No write of the disk information exists, and 35 names no command.
    /* 34 */ {Cmd(kCmdDeviceInfo, 1), kNo, 2500, 0},
    /* 35 */ kRefused,
    /* 36 */ {G(16), S(16), 516, 0},
    /* 37 */ {G(17), S(17), 144, 0},
    /* 38 */ {G(18), S(18), 1680, 0},
    /* 39 */ {G(19), S(19), 524, 0},
    /* 40 */ {G(20), S(20), 208, 0},
    /* 41 */ {G(21), S(21), 216, 0},
    /* 42 */ {G(22), S(22), 212, 0},
    /* 43 */ {G(23), S(23), 8, 0},
    /* 44 */ {G(40), S(40), 472, 0},
    /* 45 */ {kNo, Cmd(kCmdDeviceCommand, 11), 32, 0},
    /* 46 */ kRefused,
    /* 47 */ kRefused,
    /* 48 */ {Ability(8), kNo, 8196, 0},
    /* 49 */ kRefused,
    /* 50 */ {G(38), S(38), 396, 792},
    /* 51 */ {Cmd(kCmdExtraRead1), kNo, kAnySize, 0},
    /* 52 */ {kNo, Cmd(kCmdExtraWrite), kAnySize, 0},
    /* 53 */ {Cmd(kCmdExtraRead2), kNo, kAnySize, 0},
    /* 54 */ {G(39), S(39), 4, 8},
    /* 55 */ {Cmd(kCmdDeviceInfo, 2), kNo, 276, 0},
    /* 56 */ {Ability(9), S(44), 8196, 0},
    /* 57 */ {G(41), S(41), 1720, 0},
    /* 58 */ {G(37), S(37), 1356, 43392},
    /* 59 */ {G(46), S(46), 268, 0},
    /* 60 */ {G(47), S(47), 208, 0},
    /* 61 */ {Cmd(kCmdExtraInfo, 8), kNo, 200, 0},
    /* 62 */ {G(45), S(45), 6784, 0},
    /* 63 */ {Ability(11), S(48), 196, 0},
    /* 64 */ {Ability(10), kNo, 196, 0},
    /* 65 */ {G(51), S(51), 16, 0},
    /* 66 */ {G(54), S(54), 284, 0},
    /* 67 */ {Cmd(kCmdDeviceInfo, 3), kNo, 1404, 0},
    /* 68 */ {G(59), S(59), 88, 2816},
    /* 69 */ {G(61), S(61), 1380, 0},
    /* 70 */ {G(8), S(8), 1556, 49792},
    /* 71 */ kRefused,
    /* 72 */ {G(71), S(71), 128, 0},
    /* 73 */ {G(70), S(70), 412, 0},
    /* 74 */ {G(102), S(102), 68, 0},
    /* 75 */ {G(29), S(29), 48, 0},
    /* 76 */ kRefused,
    /* 77 */ {G(2), S(2), 120, 3840},
    /* 78 */ {G(77), S(77), 80, 2560},
    /* 79 */ {G(72), S(72), 2296, 73472},
    /* 80 */ {kNo, Cmd(kCmdExtraCommand), 32, 0},
    /* 81 */ {G(106), S(106), 60, 0},
    /* 82 */ {G(107), S(107), 64, 0},
    /* 83 */ {G(60), S(60), 60, 1920},
    /* 84 */ {Ability(12), kNo, 3204, 0},
    /* 85 */ {Route(ConfigRoute::ChannelMode), Route(ConfigRoute::ChannelMode), 2184, 0},
    /* 86 */ {G(108), S(108), 108, 0},
    /* 87 */ {G(79), S(79), 264, 0},
    /* 88 */ {Ability(15), kNo, 32, 0},
    /* 89 */ {G(91), S(91), 4220, 33760},
    /* 90 */ {G(99), S(99), 36, 288},
    /* 91 */ {kNo, Cmd(kCmdNoDataWrite), 0, 0},
    /* 92 */ {G(56), S(56), 520, 0},
    /* 93 */ {Ability(18), kNo, 1028, 0},
};

bool SizeMatches(uint32_t expected, uint32_t length)
{
    return expected == kAnySize || expected == length;
}

} // namespace

const ConfigIdInfo *FindConfigId(unsigned long id)
{
    // Id 0 must be stopped here, before id - 1 wraps round. A negative id converted to unsigned
    // long becomes huge and fails the upper bound.
    if (id < 1 || id > sizeof kIds / sizeof kIds[0])
        return nullptr;
    return &kIds[id - 1];
}

uint32_t ConfigRecordSize(const ConfigIdInfo &info, int channel)
{
    // Any negative channel counts as all channels. Id 19 takes 396 bytes for one channel and 32 *
    // 396 = 12672 for all; id 20 has no size for all, so it takes 144 either way.
    return channel < 0 && info.all != 0 ? info.all : info.one;
}

int CheckConfigMsg(unsigned long id, uint32_t length, int channel, uint16_t &command, uint32_t &subType,
                   bool write)
{
    const ConfigIdInfo *info = FindConfigId(id);
    if (!info)
        return -1;
    // The direction matters as much as the id: id 17 can be read, but writing it gives -1.
    const ConfigDirection &direction = write ? info->write : info->read;
    if (direction.route != ConfigRoute::Command)
        return -1;
    // The size is tested after the route, so a refused direction gives -1 whatever the length.
    // Both outputs are still untouched when this fails.
    if (!SizeMatches(ConfigRecordSize(*info, channel), length))
        return NET_SDK_ERR_INVALID_ARG;
    command = direction.command;
    subType = direction.subType;
    return 0;
}

int CheckAbilityMsg(unsigned long id, uint32_t length, uint16_t &command, uint32_t &subType)
{
    const ConfigIdInfo *info = FindConfigId(id);
    if (!info || info->read.route != ConfigRoute::Ability)
        return -1;
    // Set before the size test, so a wrong length returns with the command filled in but the
    // sub-type unchanged.
    command = kCmdAbility;
    // Uses the size for one channel directly, as an ability read has no channel to choose by.
    if (!SizeMatches(info->one, length))
        return NET_SDK_ERR_INVALID_ARG;
    subType = info->read.subType;
    return 0;
}
