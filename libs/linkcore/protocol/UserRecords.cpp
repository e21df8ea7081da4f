/*
 * Translates users, groups and rights between the device's wire layout and the application's
 * records. On the wire a right is a flag at a fixed index, in a record it is a name; RightNames
 * and Body::Rights convert between the two through CAuthorityMaps. ParseListInfo handles the lists
 * a device sends. BuildUserWrite goes the other way: it checks and copies the caller's record,
 * fills a Body at fixed offsets and wraps it with BuildSetupConfig.
 */
#include "protocol/UserRecords.h"

#include "protocol/AuthorityTable.h"
#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigRecords.h"
#include "protocol/Md5.h"
#include "protocol/TextCodec.h"

#include <cstddef>
#include <cstring>
#include <string.h>
#include <string>
#include <vector>

namespace {

constexpr int kRights = 86;
constexpr int kRightFlags = kRights * 4;
constexpr int kMaxNames = 128;
constexpr int kName = 32;
constexpr int kWireGroups = 32;
constexpr int kWireUsers = 32;
// 344 bytes of right flags, then memo at 344 and name at 376, 32 bytes each.
constexpr int kWireGroup = 408;
// 344 bytes of right flags, then group at 344, memo at 376, name at 408 and password at 440, 32
// bytes each, and two 4-byte flags at 472 and 476.
constexpr int kWireUser = 480;
constexpr int kRecordGroups = 50;
constexpr int kRecordUsers = 60;

static_assert(sizeof(NET_SDK_GROUP_INFO) == 4164, "record");
static_assert(sizeof(NET_SDK_USER_INFO) == 4232, "record");
static_assert(sizeof(NET_SDK_USER_MODIFY) == 4264, "record");
static_assert(sizeof(NET_SDK_GROUP_MODIFY) == 4196, "record");
static_assert(sizeof(NET_SDK_PASSWORD_CHANGE) == 96, "record");
static_assert(sizeof(NET_SDK_USER_MANAGER_INFO) == 466228, "record");
static_assert(offsetof(NET_SDK_USER_MANAGER_INFO, groupCount) == 4100, "record");
static_assert(offsetof(NET_SDK_USER_MANAGER_INFO, userCount) == 212304, "record");

// A 32-byte UTF-8 field of the device into a GBK field of the record.
void NameToGbk(const uint8_t *field, char *out)
{
    const std::string text(reinterpret_cast<const char *>(field),
                           strnlen(reinterpret_cast<const char *>(field), kName));
    std::vector<char> converted(text.size() + 1);
    Change_Utf8_Unicode(text.c_str(), converted.data(), static_cast<int>(converted.size()));
    std::memset(out, 0, kName);
    // A name of 32 bytes fills the field and has no NUL behind it.
    std::memcpy(out, converted.data(), strnlen(converted.data(), kName));
}

// The names of the rights whose flags are set; returns their number.
int RightNames(const uint8_t *flags, char (*names)[kName])
{
    int count = 0;
    // Names are packed without gaps: with only flags 0 and 5 set they land in names[0] and
    // names[1] and the result is 2. Entries behind the returned count are not cleared.
    for (int i = 0; i < kRights && count < kMaxNames; ++i) {
        if (ReadLe32(flags + 4 * i) == 0)
            continue;
        std::memset(names[count], 0, kName);
        std::strncpy(names[count], CAuthorityMaps::getAuthorityName(i), kName);
        ++count;
    }
    return count;
}

uint32_t ListCount(const uint8_t *data, int held)
{
    // Compared as unsigned, so a count with the top bit set is also cut to held instead of passing
    // as negative.
    const uint32_t count = ReadLe32(data);
    return count > static_cast<uint32_t>(held) ? static_cast<uint32_t>(held) : count;
}

// The wire body of a request, written field by field.
class Body {
public:
    // The size is fixed here and the bytes start at zero, so short texts are zero-padded. The
    // writers do not check offsets: the caller must choose a size that covers what it writes, with
    // at least 344 bytes for Rights.
    explicit Body(size_t size) : m_bytes(size, 0) { }
    // The rights named in a record (as many as its count says, at most 128);
    // unknown names are ignored.
    void Rights(int count, const char (*names)[kName])
    {
        if (count > kMaxNames)
            count = kMaxNames;
        // A negative count writes nothing. Flags are set by the right's index and not by its
        // position in the record, so order and duplicates do not matter.
        for (int i = 0; i < count; ++i) {
            const std::string name(names[i], strnlen(names[i], kName));
            const int index = CAuthorityMaps::getAuthorityIndex(name.c_str());
            if (index >= 0)
                WriteLe32(m_bytes.data() + 4 * index, 1);
        }
    }
    // A GBK text as UTF-8 of at most 32 bytes; false when it does not fit.
    bool Text(size_t offset, const char *field)
    {
        const std::string text(field, strnlen(field, kName));
        // Larger than the field so that an overlong text is converted and then refused, not cut.
        // Eleven Chinese characters take 22 bytes in GBK but 33 in UTF-8 and fail; ten take 30 and
        // fit.
        char out[kName * 3 + 1];
        const int length = Change_Unicode_UTF8(text.c_str(), static_cast<int>(text.size()), out, sizeof out);
        if (length < 0 || length > kName)
            return false;
        std::memcpy(m_bytes.data() + offset, out, static_cast<size_t>(length));
        return true;
    }
    void Raw(size_t offset, const void *data, size_t length)
    {
        std::memcpy(m_bytes.data() + offset, data, length);
    }
    void U32(size_t offset, uint32_t value) { WriteLe32(m_bytes.data() + offset, value); }
    const std::vector<uint8_t> &Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Needs a body of at least 408 bytes. False when the memo or the name does not fit, with the body
// then partly written.
bool GroupBody(Body &body, const NET_SDK_GROUP_INFO &group)
{
    body.Rights(group.rightCount, group.rights);
    return body.Text(kRightFlags, group.memo) && body.Text(kRightFlags + 32, group.name);
}

bool UserBody(Body &body, const NET_SDK_USER_INFO &user, bool digestPassword)
{
    body.Rights(user.rightCount, user.rights);
    if (!body.Text(344, user.group) || !body.Text(376, user.memo) || !body.Text(408, user.name))
        return false;
    if (digestPassword) {
        // One byte more than the field, so that a password of 32 characters still ends in the NUL
        // that MD5Encrypt needs.
        char password[kName + 1] = {};
        std::memcpy(password, user.password, kName);
        unsigned char digest[8] = {};
        MD5Encrypt(reinterpret_cast<const signed char *>(password), digest);
        // The digest fills 8 of the 32 bytes; the other 24 stay zero.
        body.Raw(440, digest, sizeof digest);
        // explicit_bzero is used because a plain memset of a buffer that is not read again may be
        // optimised away.
        explicit_bzero(password, sizeof password);
        explicit_bzero(digest, sizeof digest);
    } else {
        // Here the record's 32 password bytes go out unchanged, with no digest computed.
        body.Raw(440, user.password, kName);
    }
    body.U32(472, user.flag1);
    body.U32(476, user.flag2);
    return true;
}

template <class Record>
bool Take(const uint8_t *data, uint32_t length, Record &record)
{
    // Only the exact record size is accepted. Copying into a real record also spares the caller's
    // bytes any alignment requirement.
    if (!data || length != sizeof record)
        return false;
    std::memcpy(&record, data, sizeof record);
    return true;
}

} // namespace

int ParseListInfo(int kind, const uint8_t *data, int length, NET_SDK_USER_MANAGER_INFO *info)
{
    // Tested before the pointers: an empty list returns 0 even with null arguments, and info keeps
    // its earlier contents, counts included.
    if (length == 0)
        return 0;
    if (!data || !info)
        return -1;
    switch (kind) {
    case kRightList: {
        if (length != kRightListSize)
            return -1;
        info->rightCount = RightNames(data, info->rights);
        return info->rightCount;
    }
    case kGroupList: {
        if (length != kGroupListSize)
            return -1;
        const uint32_t count = ListCount(data, kWireGroups);
        // Only the first count groups are rewritten; later slots of info keep what they held, so
        // readers must go by groupCount.
        for (uint32_t i = 0; i < count && i < kRecordGroups; ++i) {
            const uint8_t *wire = data + 4 + i * kWireGroup;
            NET_SDK_GROUP_INFO &group = info->groups[i];
            std::memset(&group, 0, sizeof group);
            NameToGbk(wire + kRightFlags, group.memo);
            NameToGbk(wire + kRightFlags + 32, group.name);
            group.rightCount = RightNames(wire, group.rights);
        }
        info->groupCount = static_cast<int>(count);
        return info->groupCount;
    }
    case kUserList: {
        if (length != kUserListSize)
            return -1;
        const uint32_t count = ListCount(data, kWireUsers);
        for (uint32_t i = 0; i < count && i < kRecordUsers; ++i) {
            const uint8_t *wire = data + 4 + i * kWireUser;
            NET_SDK_USER_INFO &user = info->users[i];
            std::memset(&user, 0, sizeof user);
            NameToGbk(wire + 344, user.group);
            NameToGbk(wire + 376, user.memo);
            NameToGbk(wire + 408, user.name);
            std::memcpy(user.password, wire + 440, kName); // the device's digest
            // Any nonzero word becomes 1.
            user.flag1 = ReadLe32(wire + 472) != 0;
            user.flag2 = ReadLe32(wire + 476) != 0;
            user.rightCount = RightNames(wire, user.rights);
        }
        info->userCount = static_cast<int>(count);
        return info->userCount;
    }
    default:
        return -1;
    }
}

Frame BuildUserWrite(uint32_t session, uint32_t requestId, uint16_t command, int channel, const uint8_t *data,
                     uint32_t length)
{
    bool built = false;
    // A placeholder that each known command replaces with a body of its own wire size.
    Body body(0);
    switch (command) {
    case kCmdAddGroup: {
        NET_SDK_GROUP_INFO group;
        body = Body(408);
        // Take must come first: group is uninitialised until it succeeds, and the && keeps
        // GroupBody from reading it otherwise.
        built = Take(data, length, group) && GroupBody(body, group);
        break;
    }
    case kCmdModifyGroup: {
        NET_SDK_GROUP_MODIFY modify;
        // The 408 bytes of a group followed by the 32-byte old name, which tells the device which
        // group to change.
        body = Body(440);
        built = Take(data, length, modify) && GroupBody(body, modify.group) && body.Text(408, modify.oldName);
        break;
    }
    case kCmdDeleteGroup: {
        NET_SDK_GROUP_INFO group;
        body = Body(32);
        built = Take(data, length, group) && body.Text(0, group.name);
        break;
    }
    case kCmdAddUser: {
        NET_SDK_USER_INFO user;
        body = Body(480);
        built = Take(data, length, user) && UserBody(body, user, true);
        explicit_bzero(&user, sizeof user);
        break;
    }
    case kCmdModifyUser: {
        NET_SDK_USER_MODIFY modify;
        // The 480 bytes of a user followed by the 32-byte old name at 480.
        body = Body(512);
        built = Take(data, length, modify) && UserBody(body, modify.user, false) &&
            body.Text(480, modify.oldName);
        break;
    }
    case kCmdDeleteUser: {
        NET_SDK_USER_INFO user;
        body = Body(32);
        built = Take(data, length, user) && body.Text(0, user.name);
        explicit_bzero(&user, sizeof user);
        break;
    }
    case kCmdChangePassword: {
        NET_SDK_PASSWORD_CHANGE change;
        // A word at 0, then the name at 4, the old digest at 36 and the new one at 68: 4 + 3 * 32
        // = 100 bytes.
        body = Body(100);
        built = Take(data, length, change) && body.Text(4, change.name);
        if (built) {
            body.U32(0, 1);
            body.Raw(36, change.oldDigest, kName);
            body.Raw(68, change.newDigest, kName);
        }
        explicit_bzero(&change, sizeof change);
        break;
    }
    default:
        break;
    }
    // A body that failed halfway is dropped here, so no partly filled request is framed.
    if (!built)
        return {};
    return BuildSetupConfig(session, requestId, command, 0, channel, body.Bytes().data(),
                            static_cast<uint32_t>(body.Bytes().size()));
}
