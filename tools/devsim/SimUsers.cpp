/*
 * Builds the accounts and rights of a simulated device from its settings and checks logins against
 * them. Rights are positions in a vector of flags: general rights first, then one live view and
 * one playback right per channel. The constructor works out what the device offers, derives the
 * two groups from it and gives each user a copy of its group's rights. Login compares digests, so
 * the plain password is not needed after construction.
 */
#include "SimUsers.h"

#include <cstdio>

#include "PasswordDigest.h"
#include "WireFrame.h"

namespace devsim {

namespace {

// The position in this list is the number of the right, so inserting or reordering names would
// shift the meaning of stored flags.
const char *const kGeneralRights[] = {
    "ShutDown",     "ChannelTitle",  "RecordConfig", "Backup",        "StorageManager", "Account",
    "SysInfo",      "QueryLog",      "DelLog",       "SysUpgrade",    "AutoMaintain",   "GeneralConfig",
    "EncodeConfig", "CommConfig",    "NetConfig",    "AlarmConfig",   "VideoConfig",    "PtzConfig",
    "PTZControl",   "DefaultConfig", "Talk_01",      "DigitalManager"};
constexpr int kGeneral = 22;
// Two blocks of 32 channels follow the 22 general rights: 22 + 32 = 54 and 54 + 32 = 86, which is
// kRightCount. The zero-based channel 4 has the rights 26 and 58.
constexpr int kMonitorFirst = 22;
constexpr int kReplayFirst = 54;

} // namespace

// The table is built on the first call and not changed afterwards, so the returned pointers stay
// good. 22 gives "Monitor_01", 85 gives "Replay_32", and a number outside 0..85 gives nullptr.
const char *RightName(int index)
{
    static std::vector<std::string> names = [] {
        std::vector<std::string> all(kGeneralRights, kGeneralRights + kGeneral);
        for (const char *prefix : {"Monitor_", "Replay_"}) {
            for (int ch = 1; ch <= 32; ++ch) {
                char name[16];
                std::snprintf(name, sizeof name, "%s%02d", prefix, ch);
                all.push_back(name);
            }
        }
        return all;
    }();
    return index >= 0 && index < kRightCount ? names[size_t(index)].c_str() : nullptr;
}

CSimUsers::CSimUsers(const SDeviceConfig &config) : m_offered(kRightCount, false)
{
    // Channels beyond 32 have no right of their own. With 16 channels the loop below sets 22 to 37
    // and 54 to 69.
    const int channels = config.channels < 32 ? config.channels : 32;
    for (int i = 0; i < kGeneral; ++i)
        m_offered[size_t(i)] = true;
    // This copies m_offered while it holds only the general rights, so the loop has to set the
    // channel rights in both.
    SSimGroup admin{"admin", "管理员", m_offered};
    SSimGroup user{"user", "普通用户", std::vector<bool>(kRightCount, false)};
    for (int ch = 0; ch < channels; ++ch) {
        m_offered[size_t(kMonitorFirst + ch)] = m_offered[size_t(kReplayFirst + ch)] = true;
        admin.rights[size_t(kMonitorFirst + ch)] = admin.rights[size_t(kReplayFirst + ch)] = true;
        user.rights[size_t(kMonitorFirst + ch)] = user.rights[size_t(kReplayFirst + ch)] = true;
    }
    m_groups = {admin, user};
    for (size_t i = 0; i < config.accounts.size(); ++i) {
        SSimUser u;
        u.name = config.accounts[i].user;
        u.group = i == 0 ? "admin" : "user";
        u.memo = i == 0 ? "超级用户" : "";
        u.digest = PasswordDigest(config.accounts[i].password);
        // A copy: changing the group's rights later does not change the user's.
        u.rights = i == 0 ? admin.rights : user.rights;
        m_users.push_back(u);
    }
}

uint32_t CSimUsers::CheckLogin(const std::string &user, const std::string &digest) const
{
    // The first account with the name decides; a later one with the same name is not looked at.
    for (const SSimUser &u : m_users)
        if (u.name == user)
            return digest == u.digest ? kResultOk : kResultWrongPassword;
    return kResultUnknownUser;
}

// The pointer leads into the vector, so adding or removing groups through Groups() can invalidate
// it. The same holds for FindUser and Users().
SSimGroup *CSimUsers::FindGroup(const std::string &name)
{
    for (SSimGroup &g : m_groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

SSimUser *CSimUsers::FindUser(const std::string &name)
{
    for (SSimUser &u : m_users)
        if (u.name == name)
            return &u;
    return nullptr;
}

} // namespace devsim
