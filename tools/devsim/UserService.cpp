/*
 * Answers the client's reads and changes of users, groups and rights from the tables in the
 * device's CSimUsers. Handle builds a list for a read, or checks the body size and lets Manage
 * apply a change, then replies with the command number plus one. Command sets counters that make
 * later requests fail on purpose, and Handle uses them up one by one. The byte offsets used for
 * lists and for changes follow the same entry layouts, so both must be altered together.
 */
#include "UserService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

// One 32-bit word for each right. The rights open a group or user entry, and the text fields come
// after them.
constexpr size_t kRightFlags = kRightCount * 4;
constexpr size_t kName = 32;
// Rights, memo and name. With two text fields of 32 bytes, the rights must take 344 bytes to fill
// 408.
constexpr size_t kWireGroup = 408;
// Rights up to 344, then group, memo, name and digest of 32 bytes each up to 472, then two 32-bit
// flags.
constexpr size_t kWireUser = 480;
// Room in a list reply, sent at full size however few entries are used. Adding stops at the same
// number, so what is added here still fits.
constexpr size_t kListEntries = 32;

// The vector must hold at least kRightCount values, as it is indexed without a check.
void PutRights(uint8_t *out, const std::vector<bool> &rights)
{
    for (int i = 0; i < kRightCount; ++i)
        WriteU32(out + 4 * i, rights[size_t(i)] ? 1 : 0);
}

// A right the device does not offer is stored as off, even when the client sets it; the request
// still succeeds.
std::vector<bool> TakeRights(const uint8_t *in, const std::vector<bool> &offered)
{
    std::vector<bool> rights(kRightCount, false);
    for (int i = 0; i < kRightCount; ++i)
        rights[size_t(i)] = ReadU32(in + 4 * i) != 0 && offered[size_t(i)];
    return rights;
}

std::string Text(const uint8_t *field)
{
    return ReadFixedText(field, kName);
}

// Management request bodies behind the 12-byte preamble, by command.
size_t BodySize(uint16_t command)
{
    switch (command) {
    case cmd::kAddGroup:
        return 408;
    case cmd::kModifyGroup:
        return 440;
    case cmd::kDeleteGroup:
        return 32;
    case cmd::kAddUser:
        return 480;
    case cmd::kModifyUser:
        return 512;
    case cmd::kDeleteUser:
        return 32;
    case cmd::kChangePassword:
        return 100;
    default:
        return 0;
    }
}

} // namespace

bool CUserService::Command(const std::vector<std::string> &words)
{
    uint32_t command = 0, count = 0;
    if (words.size() != 3 || words[0] != "refuse-user" || !ParseControlNumber(words[1], command) ||
        !ParseControlNumber(words[2], count))
        return false;
    const bool list = command == cmd::kRightList || command == cmd::kUserList || command == cmd::kGroupList;
    // The range test comes before the narrowing cast; without it 67012 would be cut to 1476 and
    // pass for a valid command.
    if (!list && (command > 0xFFFF || BodySize(uint16_t(command)) == 0))
        return false;
    // A zero is never stored, which TakeRefusal relies on when it counts down. A new count
    // replaces what was left of the old one.
    if (count == 0)
        m_refusals.erase(uint16_t(command));
    else
        m_refusals[uint16_t(command)] = count;
    return true;
}

bool CUserService::TakeRefusal(uint16_t command)
{
    const auto refusal = m_refusals.find(command);
    if (refusal == m_refusals.end())
        return false;
    // Stored counts are at least 1, so the decrement cannot wrap. The entry goes with its last
    // refusal: a count of 2 refuses two requests and lets the third through.
    if (--refusal->second == 0)
        m_refusals.erase(refusal);
    return true;
}

bool CUserService::Handle(CSimConnection &conn, const SFrame &frame)
{
    const uint16_t command = frame.header.command;
    const bool list = command == cmd::kRightList || command == cmd::kUserList || command == cmd::kGroupList;
    if (list && TakeRefusal(command)) {
        // A list reply carries no result the client reads (a bare failure
        // block reads as an empty list), so a refused list goes unanswered.
        m_device.Trace().Event("USER", m_device.Name(), conn.Id(),
                               " cmd=" + std::to_string(command) + " unanswered");
        return true;
    }
    std::string data;
    switch (command) {
    case cmd::kRightList:
        data = RightList();
        break;
    case cmd::kGroupList:
        data = GroupList();
        break;
    case cmd::kUserList:
        data = UserList();
        break;
    default: {
        const size_t size = BodySize(command);
        // Neither a list nor a management request, so the frame is reported as not handled.
        if (size == 0)
            return false;
        uint32_t result = kResultFailed;
        // The body must follow the 12-byte preamble at its exact size, as Manage reads at fixed
        // offsets. The size is tested first, so a request of the wrong size fails without using up
        // a refusal.
        if (frame.payloadSize == 12 + size && !TakeRefusal(command))
            result = Manage(command, frame.payload + 12, size);
        m_device.Trace().Event("USER", m_device.Name(), conn.Id(),
                               " cmd=" + std::to_string(command) + " result=" + std::to_string(result));
        conn.Send(CSimDevice::Reply(frame, uint16_t(command + 1),
                                    CSimDevice::ResultBlock(frame.header.session, result)));
        return true;
    }
    }
    conn.Send(CSimDevice::Reply(frame, uint16_t(command + 1),
                                CSimDevice::ResultBlock(frame.header.session, kResultOk) + data));
    return true;
}

std::string CUserService::RightList() const
{
    std::string out(kRightFlags, '\0');
    PutRights(reinterpret_cast<uint8_t *>(&out[0]), m_device.Users().Offered());
    return out;
}

std::string CUserService::GroupList()
{
    const auto &groups = m_device.Users().Groups();
    std::string out(4 + kListEntries * kWireGroup, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&out[0]);
    // Entries beyond the 32 that fit are left out, and the count written covers only those sent.
    // Unused entries stay zero.
    const size_t count = groups.size() < kListEntries ? groups.size() : kListEntries;
    WriteU32(p, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        uint8_t *entry = p + 4 + i * kWireGroup;
        PutRights(entry, groups[i].rights);
        // A name or memo of 32 bytes fills its field.
        WriteFixedText(entry + kRightFlags, kName, groups[i].memo, true);
        WriteFixedText(entry + kRightFlags + 32, kName, groups[i].name, true);
    }
    return out;
}

std::string CUserService::UserList()
{
    const auto &users = m_device.Users().Users();
    std::string out(4 + kListEntries * kWireUser, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&out[0]);
    const size_t count = users.size() < kListEntries ? users.size() : kListEntries;
    WriteU32(p, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        uint8_t *entry = p + 4 + i * kWireUser;
        PutRights(entry, users[i].rights);
        WriteFixedText(entry + 344, kName, users[i].group, true);
        WriteFixedText(entry + 376, kName, users[i].memo, true);
        WriteFixedText(entry + 408, kName, users[i].name, true);
        WriteFixedText(entry + 440, kName, users[i].digest);
        WriteU32(entry + 472, users[i].flag1);
        WriteU32(entry + 476, users[i].flag2);
    }
    return out;
}

// Returns the result word for the reply. Every check comes before the first change, so a refused
// request leaves the tables as they were. The size goes unused because Handle has already matched
// it to the command.
uint32_t CUserService::Manage(uint16_t command, const uint8_t *body, size_t)
{
    CSimUsers &users = m_device.Users();
    const std::vector<bool> &offered = users.Offered();
    switch (command) {
    case cmd::kAddGroup:
    case cmd::kModifyGroup: {
        const std::string name = Text(body + kRightFlags + 32);
        SSimGroup *group = nullptr;
        if (command == cmd::kAddGroup) {
            if (name.empty() || users.FindGroup(name) || users.Groups().size() >= kListEntries)
                return kResultFailed;
            // The entry is added with its name only; memo and rights are filled in below by the
            // code shared with modify.
            users.Groups().push_back(SSimGroup{name, "", {}});
            group = &users.Groups().back();
        } else {
            const std::string old = Text(body + 408);
            group = users.FindGroup(old);
            // A group may keep its name, but may not take that of another group.
            if (!group || name.empty() || (name != old && users.FindGroup(name)))
                return kResultFailed;
            // Users refer to their group by name, so a rename has to be carried over to its
            // members or they would point to a group that is gone.
            for (SSimUser &u : users.Users())
                if (u.group == old)
                    u.group = name;
        }
        group->name = name;
        group->memo = Text(body + kRightFlags);
        group->rights = TakeRights(body, offered);
        return kResultOk;
    }
    case cmd::kDeleteGroup: {
        const std::string name = Text(body);
        auto &groups = users.Groups();
        // Deleting is refused while a user names the group. Together with the group check for
        // users and the rename above, this keeps users from being left with a missing group.
        for (const SSimUser &u : users.Users())
            if (u.group == name)
                return kResultFailed; // still has members
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it->name == name) {
                groups.erase(it);
                return kResultOk;
            }
        }
        return kResultFailed;
    }
    case cmd::kAddUser:
    case cmd::kModifyUser: {
        const std::string name = Text(body + 408);
        const std::string group = Text(body + 344);
        // Both add and modify need a user name and a group that already exists, so a client has to
        // create the group first.
        if (name.empty() || !users.FindGroup(group))
            return kResultFailed;
        SSimUser *user = nullptr;
        if (command == cmd::kAddUser) {
            if (users.FindUser(name) || users.Users().size() >= kListEntries)
                return kResultFailed;
            users.Users().push_back(SSimUser{});
            user = &users.Users().back();
        } else {
            // The old name follows the 480-byte entry and finds the user; the name inside the
            // entry is the new one, which may be the same.
            const std::string old = Text(body + 480);
            user = users.FindUser(old);
            if (!user || (name != old && users.FindUser(name)))
                return kResultFailed;
        }
        user->name = name;
        user->group = group;
        user->memo = Text(body + 376);
        const std::string digest = Text(body + 440);
        // An empty digest means no change, so a modify without one keeps the user's current
        // password.
        if (!digest.empty())
            user->digest = digest;
        user->flag1 = ReadU32(body + 472);
        user->flag2 = ReadU32(body + 476);
        user->rights = TakeRights(body, offered);
        return kResultOk;
    }
    case cmd::kDeleteUser: {
        const std::string name = Text(body);
        auto &list = users.Users();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->name == name) {
                list.erase(it);
                return kResultOk;
            }
        }
        return kResultFailed;
    }
    // The body holds the user name at 4, the current digest at 36 and the new one at 68; the first
    // four bytes are not read.
    case cmd::kChangePassword: {
        SSimUser *user = users.FindUser(Text(body + 4));
        if (!user)
            return kResultUnknownUser;
        // Digests are compared as the client sent them, with no hashing here. The order of the
        // checks decides the answer: an unknown user first, then a wrong password, and only then
        // an empty new digest, which is refused.
        if (Text(body + 36) != user->digest)
            return kResultWrongPassword;
        const std::string digest = Text(body + 68);
        if (digest.empty())
            return kResultFailed;
        user->digest = digest;
        return kResultOk;
    }
    default:
        return kResultFailed;
    }
}

} // namespace devsim
