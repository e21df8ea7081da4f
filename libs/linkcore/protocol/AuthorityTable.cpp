// The user right table: each device right flag's index and name.

#include "protocol/AuthorityTable.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Twenty-two fixed names, then 32 Monitor_ and 32 Replay_ names: 22 + 2 * 32 = 86. Adding or
// dropping a name below must change this count too, since the fill does not check for the array's
// end.
constexpr int kRightCount = 86;

const std::array<std::string, kRightCount> &RightNames()
{
    // The lambda runs once, on the first call, and C++ makes other threads wait until the table is
    // filled.
    static const std::array<std::string, kRightCount> names = [] {
        std::array<std::string, kRightCount> table;
        const char *fixed[] = {"ShutDown",      "ChannelTitle",  "RecordConfig", "Backup",
                               "StorageManager", "Account",      "SysInfo",      "QueryLog",
                               "DelLog",        "SysUpgrade",    "AutoMaintain", "GeneralConfig",
                               "EncodeConfig",  "CommConfig",    "NetConfig",    "AlarmConfig",
                               "VideoConfig",   "PtzConfig",     "PTZControl",   "DefaultConfig",
                               "Talk_01",       "DigitalManager"};
        size_t index = 0;
        for (const char *name : fixed)
            table[index++] = name;
        // The order of the two prefixes fixes the indexes: Monitor_01 is 22, Monitor_32 is 53,
        // Replay_01 is 54 and Replay_32 is 85.
        for (const char *prefix : {"Monitor_", "Replay_"}) {
            for (int channel = 1; channel <= 32; ++channel) {
                char name[16];
                std::snprintf(name, sizeof name, "%s%02d", prefix, channel);
                table[index++] = name;
            }
        }
        return table;
    }();
    return names;
}

} // namespace

const char *CAuthorityMaps::getAuthorityName(int index)
{
    if (index < 0 || index >= kRightCount)
        return nullptr;
    // Points into the static table, so callers must not free it.
    return RightNames()[static_cast<size_t>(index)].c_str();
}

int CAuthorityMaps::getAuthorityIndex(const char *name)
{
    if (!name)
        return -1;
    // The match is exact, leading zero included: "Monitor_01" gives 22, "Monitor_1" gives -1.
    const auto &names = RightNames();
    for (int i = 0; i < kRightCount; ++i)
        if (names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

const ConfigPair *CAuthorityMaps::find(const ConfigPair *table, int value)
{
    const int index = getIndex(table, value);
    return index < 0 ? nullptr : table + index;
}

const ConfigPair *CAuthorityMaps::find(const ConfigPair *table, const char *name)
{
    const int index = getIndex(table, name);
    return index < 0 ? nullptr : table + index;
}

int CAuthorityMaps::getIndex(const ConfigPair *table, int value)
{
    // The value is compared as unsigned, so -1 finds an entry holding 0xFFFFFFFF. A null table
    // gives -1.
    for (int i = 0; table && table[i].name; ++i)
        if (table[i].value == static_cast<uint32_t>(value))
            return i;
    return -1;
}

int CAuthorityMaps::getIndex(const ConfigPair *table, const char *name)
{
    for (int i = 0; table && name && table[i].name; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}
