#pragma once
// The users and groups of a simulated device. Passwords are kept only as the
// 8-character digest a client sends; texts are UTF-8, as on the wire.
#include <cstdint>
#include <string>
#include <vector>

#include "DevSimOptions.h"

namespace devsim {

// Rights are numbered 0..85 (kRightCount).
constexpr int kRightCount = 86;
const char *RightName(int index);

struct SSimGroup {
    std::string name, memo;
    std::vector<bool> rights = std::vector<bool>(kRightCount, false);
};

struct SSimUser {
    std::string name, group, memo, digest;
    uint32_t flag1 = 0, flag2 = 0;
    std::vector<bool> rights = std::vector<bool>(kRightCount, false);
};

class CSimUsers {
public:
    // The first account is in group "admin" (every right the device offers),
    // the others in group "user" (live view and playback only).
    explicit CSimUsers(const SDeviceConfig &config);

    // kResultOk, kResultWrongPassword or kResultUnknownUser.
    uint32_t CheckLogin(const std::string &user, const std::string &digest) const;

    // The rights this device offers: its channels' live view and playback
    // and every general right.
    const std::vector<bool> &Offered() const { return m_offered; }
    std::vector<SSimGroup> &Groups() { return m_groups; }
    std::vector<SSimUser> &Users() { return m_users; }
    SSimGroup *FindGroup(const std::string &name);
    SSimUser *FindUser(const std::string &name);

private:
    std::vector<bool> m_offered;
    std::vector<SSimGroup> m_groups;
    std::vector<SSimUser> m_users;
};

} // namespace devsim
