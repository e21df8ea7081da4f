// The conversions of configuration records, user lists, query replies and
// record file names, as tables of wire bytes.

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigIds.h"
#include "protocol/ConfigRecords.h"
#include "protocol/FrameHeader.h"
#include "protocol/QueryReplies.h"
#include "protocol/RecordFileName.h"
#include "protocol/UserRecords.h"
#include "session/DvrDownLoadChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds hand-built wire bytes to the converters and compares the records, counts and result codes
// that come out; no device or connection takes part. Reply builds an answer with the device's
// result in its head, PutText places texts in it, and Payload strips the header from request
// frames for the opposite direction. Two outcomes are kept apart: bytes that the converter itself
// refuses, and a well-formed reply in which the device reports a failure. Several tests reuse one
// output across calls, so a call has to replace what the last one left.
std::vector<uint8_t> Reply(uint32_t result, size_t dataBytes, uint8_t fill = 0)
{
    std::vector<uint8_t> payload(16 + dataBytes, fill);
    // The fill must mark data bytes only, so the 16-byte head is cleared again before the result
    // goes in at offset 4.
    std::fill(payload.begin(), payload.begin() + 16, 0);
    WriteLe32(payload.data() + 4, result);
    return payload;
}

void PutText(std::vector<uint8_t> &bytes, size_t offset, const char *text)
{
    // No terminator is copied; a text ends because the bytes behind it were zero before.
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

const char kUtf8[] = "\xE9\x80\x9A\xE9\x81\x93"; // two characters
// The same two characters at 2 bytes each instead of 3, so such text grows by half on its way to
// the device.
const char kGbk[] = "\xCD\xA8\xB5\xC0";

// The payload of a built frame.
std::vector<uint8_t> Payload(const Frame &frame)
{
    // A refused request is an empty frame. It gives an empty payload here, so a size check fails
    // before any offset is read.
    return frame.size() < kFrameHeaderSize
        ? std::vector<uint8_t>()
        : std::vector<uint8_t>(frame.begin() + kFrameHeaderSize, frame.end());
}

} // namespace

TEST(ConfigRecords, ReadRepliesAreTakenAtTheirExactLengthOnly)
{
    // Channel -1 stands for all channels, and the expected size follows: 396 bytes for one, 32 x
    // 396 = 12672 for all, which is refused when one channel was asked for. Five DDNS entries of
    // 336 bytes make 1680, so 1684 is refused. A record can also be larger than its data: sub-type
    // 24 sends none and still gives 52 bytes.
    struct Case {
        const char *name;
        uint32_t subType;
        int channel;
        size_t dataBytes;
        bool taken;
        size_t record;
    } cases[] = {
        {"one channel", 0, 3, 396, true, 396},
        {"all channels", 0, -1, 12672, true, 12672},
        {"the other form's size", 0, 3, 12672, false, 0},
        {"result only", 24, 0, 0, true, 52},
        {"DDNS entries", 18, -1, 1680, true, 1680},
        {"four bytes too many", 18, -1, 1684, false, 0},
        {"one channel of the 4/8 record", 39, 1, 4, true, 4},
        {"128 bytes of sub-type 71", 71, -1, 128, true, 128},
        {"no such sub-type", 9, -1, 100, false, 0},
        {"the general record's first part lands in 192 bytes", 33, -1, 84, true, 192},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> record;
        int result = 0;
        const auto reply = Reply(100, c.dataBytes, 0x41);
        EXPECT_EQ(ConvertConfigReply(c.subType, c.channel, reply.data(), static_cast<int>(reply.size()),
                                     record, result),
                  c.taken)
            << c.name;
        // Nothing is expected of record and result after a refusal, so they are compared only when
        // the reply was taken.
        if (c.taken) {
            EXPECT_EQ(record.size(), c.record) << c.name;
            EXPECT_EQ(result, 100) << c.name;
        }
    }
    // The general record's 84 bytes lie at 32.
    std::vector<uint8_t> record;
    int result = 0;
    auto reply = Reply(100, 84, 0x41);
    ASSERT_TRUE(ConvertConfigReply(33, -1, reply.data(), static_cast<int>(reply.size()), record, result));
    // 84 bytes from offset 32 end at 115; the neighbours on either side, 31 and 116, must stay
    // zero.
    EXPECT_EQ(record[31], 0);
    EXPECT_EQ(record[32], 0x41);
    EXPECT_EQ(record[115], 0x41);
    EXPECT_EQ(record[116], 0);
}

TEST(ConfigRecords, TextsBecomeGbkOnlyWhenTheDeviceSucceeded)
{
    // Sub-type 18: both texts of all five entries.
    auto reply = Reply(100, 1680);
    // An entry takes 336 bytes, with its texts at 66 and 132. The last entry's second text thus
    // lies at 336 x 4 + 132 = 1476 in the record, and 16 bytes later in the reply.
    for (int e = 0; e < 5; ++e) {
        PutText(reply, 16 + 336 * e + 66, kUtf8);
        PutText(reply, 16 + 336 * e + 132, kUtf8);
    }
    std::vector<uint8_t> record;
    int result = 0;
    ASSERT_TRUE(ConvertConfigReply(18, -1, reply.data(), static_cast<int>(reply.size()), record, result));
    for (int e = 0; e < 5; ++e) {
        EXPECT_STREQ(reinterpret_cast<char *>(record.data() + 336 * e + 66), kGbk) << e;
        EXPECT_STREQ(reinterpret_cast<char *>(record.data() + 336 * e + 132), kGbk) << e;
    }
    // Refused by the device: carried as it is.
    WriteLe32(reply.data() + 4, 205);
    // The reply is still taken, because its length is right. The failure shows only in result, so
    // a caller has to look at both.
    ASSERT_TRUE(ConvertConfigReply(18, -1, reply.data(), static_cast<int>(reply.size()), record, result));
    EXPECT_EQ(result, 205);
    EXPECT_STREQ(reinterpret_cast<char *>(record.data() + 66), kUtf8);
    // Sub-type 1 is converted on the way out only.
    auto titles = Reply(100, 348);
    PutText(titles, 16 + 280, kUtf8);
    ASSERT_TRUE(ConvertConfigReply(1, 0, titles.data(), static_cast<int>(titles.size()), record, result));
    // Still UTF-8, although the device reported success.
    EXPECT_STREQ(reinterpret_cast<char *>(record.data() + 280), kUtf8);
}

TEST(ConfigRecords, ChannelNamesAreConvertedOrNamedAfterTheChannel)
{
    auto reply = Reply(100, 2048);
    // 32 names of 64 bytes fill the 2048; entry 5 begins at 320 behind the head.
    PutText(reply, 16 + 64 * 5, kUtf8);
    std::vector<uint8_t> names;
    int result = 0;
    ConvertChannelNamesReply(reply.data(), static_cast<int>(reply.size()), names, result);
    EXPECT_EQ(result, 100);
    EXPECT_STREQ(reinterpret_cast<char *>(names.data() + 64 * 5), kGbk);

    const auto refused = Reply(119, 2048);
    // names still holds the list converted above. A refusal of the right length replaces it with
    // default names numbered from 1: entry 0 is CAM01, entry 31 is CAM32.
    ConvertChannelNamesReply(refused.data(), static_cast<int>(refused.size()), names, result);
    EXPECT_EQ(result, 119);
    EXPECT_STREQ(reinterpret_cast<char *>(names.data()), "CAM01");
    EXPECT_STREQ(reinterpret_cast<char *>(names.data() + 64 * 31), "CAM32");

    const auto odd = Reply(119, 100);
    // The wrong length outweighs the device's 119, which is lost. The default names left by the
    // call before have to be cleared as well.
    ConvertChannelNamesReply(odd.data(), static_cast<int>(odd.size()), names, result);
    EXPECT_EQ(result, 100) << "a reply of another length counts as success with empty names";
    EXPECT_EQ(names[0], 0);
}

TEST(ConfigRecords, WritesConvertTextsAndRefuseWhatDoesNotFit)
{
    ConfigWriteRequest r;
    r.session = 7;
    r.requestId = 9;
    r.command = kCmdConfigWrite;
    r.subType = 15;
    std::vector<uint8_t> network(144);
    std::memcpy(network.data(), kGbk, 4);
    r.data = network.data();
    r.length = 144;
    std::vector<uint8_t> payload = Payload(BuildConfigWrite(r));
    // A 12-byte preamble leads, with the sub-type at 4 and, at 8, a word with all bits set, since
    // the request names no channel. The record behind it keeps its 144 bytes while the text inside
    // grows from 4 to 6.
    ASSERT_EQ(payload.size(), 12u + 144u);
    EXPECT_EQ(ReadLe32(payload.data() + 4), 15u);
    EXPECT_EQ(ReadLe32(payload.data() + 8), 0xFFFFFFFFu);
    EXPECT_STREQ(reinterpret_cast<char *>(payload.data() + 12), kUtf8);

    // 31 GBK characters become 93 bytes of UTF-8: more than the device's 64.
    for (int i = 0; i < 31; ++i)
        std::memcpy(network.data() + 2 * i, kGbk, 2);
    // The 31 characters fill bytes 0 to 61, so the text is properly ended and only its length in
    // UTF-8 is at fault.
    network[62] = 0;
    // The record is refused as a whole. A text too long is not cut here, unlike the channel names
    // below.
    EXPECT_TRUE(BuildConfigWrite(r).empty());
    // A record of another size, an unknown sub-type.
    r.length = 143;
    EXPECT_TRUE(BuildConfigWrite(r).empty());
    r.length = 144;
    r.subType = 9;
    EXPECT_TRUE(BuildConfigWrite(r).empty());

    // Channel names: every entry converted, whatever the device's count (the
    // read converts all 32), a name cut at a whole character within 64 bytes.
    std::vector<uint8_t> names(2048);
    for (int i = 0; i < 32; ++i)
        std::memcpy(names.data() + 64 * i, kGbk, 4);
    for (int i = 0; i < 31; ++i)
        std::memcpy(names.data() + 64 * 1 + 2 * i, kGbk, 2); // 31 characters: 93 bytes of UTF-8
    names[64 + 62] = names[64 + 63] = 0;
    r.command = kCmdChannelNameWrite;
    r.subType = 36;
    r.data = names.data();
    r.length = 2048;
    // Only 2 channels are announced, yet entries 2 and 31 are expected to be converted too.
    r.deviceChannels = 2;
    payload = Payload(BuildConfigWrite(r));
    ASSERT_EQ(payload.size(), 12u + 2048u);
    EXPECT_STREQ(reinterpret_cast<char *>(payload.data() + 12), kUtf8);
    // 22 characters would need 66 bytes; 21 need 63, which leaves one byte for the terminator.
    // strnlen keeps the count within the entry.
    EXPECT_EQ(strnlen(reinterpret_cast<char *>(payload.data() + 12 + 64), 64), 63u) << "21 whole characters";
    EXPECT_STREQ(reinterpret_cast<char *>(payload.data() + 12 + 128), kUtf8) << "a channel the device lacks";
    EXPECT_STREQ(reinterpret_cast<char *>(payload.data() + 12 + 64 * 31), kUtf8);

    // A command without data is a preamble alone.
    r.command = kCmdNoDataWrite;
    r.subType = 0;
    r.data = nullptr;
    r.length = 0;
    // This is the size of the whole frame, the header and the 12-byte preamble, not of the payload
    // as in the checks above.
    EXPECT_EQ(BuildConfigWrite(r).size(), 32u);
}

TEST(ConfigRecords, UserManagementRequests)
{
    NET_SDK_USER_INFO user{};
    std::strcpy(user.name, "guard");
    std::strcpy(user.group, "user");
    std::strcpy(user.password, "abc");
    user.flag2 = 1;
    user.rightCount = 3;
    std::strcpy(user.rights[0], "Monitor_01");
    std::strcpy(user.rights[1], "monitor_02"); // not a right: the case differs
    std::strcpy(user.rights[2], "Replay_32");
    const auto add =
        Payload(BuildUserWrite(1, 2, kCmdAddUser, -1, reinterpret_cast<uint8_t *>(&user), sizeof user));
    ASSERT_EQ(add.size(), 12u + 480u);
    const uint8_t *body = add.data() + 12;
    // Rights travel as 86 words, one for each index of the right table, and not as names:
    // Monitor_01 sets word 22 and Replay_32 word 85. The unknown name is dropped without failing
    // the request.
    for (int i = 0; i < 86; ++i)
        EXPECT_EQ(ReadLe32(body + 4 * i), i == 22 || i == 85 ? 1u : 0u) << i;
    EXPECT_STREQ(reinterpret_cast<const char *>(body + 408), "guard");
    // Adding a user takes the password in clear and puts its digest in the request.
    EXPECT_STREQ(reinterpret_cast<const char *>(body + 440), "LkM7s2Ht") << "the digest of abc";
    EXPECT_EQ(ReadLe32(body + 476), 1u);

    NET_SDK_USER_MODIFY modify{};
    std::strcpy(modify.oldName, "old");
    modify.user = user;
    // Modifying expects the digest in the password field already, and it must not be hashed a
    // second time.
    std::strcpy(modify.user.password, "LkM7s2Ht");
    const auto changed = Payload(
        BuildUserWrite(1, 2, kCmdModifyUser, -1, reinterpret_cast<uint8_t *>(&modify), sizeof modify));
    // The 480 bytes of the user come first, in the same layout as when adding; the old name
    // follows at 480 and brings the body to 512.
    ASSERT_EQ(changed.size(), 12u + 512u);
    EXPECT_STREQ(reinterpret_cast<const char *>(changed.data() + 12 + 440), "LkM7s2Ht") << "sent as it is";
    EXPECT_STREQ(reinterpret_cast<const char *>(changed.data() + 12 + 480), "old");

    NET_SDK_PASSWORD_CHANGE change{};
    std::strcpy(change.name, "guard");
    std::strcpy(change.oldDigest, "LkM7s2Ht");
    std::strcpy(change.newDigest, "tlJwpbo6");
    const auto password = Payload(
        BuildUserWrite(1, 2, kCmdChangePassword, -1, reinterpret_cast<uint8_t *>(&change), sizeof change));
    ASSERT_EQ(password.size(), 12u + 100u);
    EXPECT_EQ(ReadLe32(password.data() + 12), 1u);
    // The caller supplies digests here too; the new one is copied unchanged to offset 68 of the
    // body.
    EXPECT_STREQ(reinterpret_cast<const char *>(password.data() + 12 + 68), "tlJwpbo6");

    // A name of 16 GBK characters is 48 bytes of UTF-8: too long.
    NET_SDK_GROUP_INFO group{};
    for (int i = 0; i < 16; ++i)
        std::memcpy(group.name + 2 * i, kGbk, 2);
    EXPECT_TRUE(
        BuildUserWrite(1, 2, kCmdAddGroup, -1, reinterpret_cast<uint8_t *>(&group), sizeof group).empty());
    // The same user was accepted above, so the one missing byte is the whole reason for the
    // refusal.
    EXPECT_TRUE(
        BuildUserWrite(1, 2, kCmdAddUser, -1, reinterpret_cast<uint8_t *>(&user), sizeof user - 1).empty());
}

TEST(ConfigRecords, UserListsOnlyAtTheirExactLength)
{
    // The struct takes 466228 bytes, so a one-element vector keeps it on the heap and off the
    // stack.
    std::vector<NET_SDK_USER_MANAGER_INFO> info(1);
    std::vector<uint8_t> users(kUserListSize);
    WriteLe32(users.data(), 40); // more than the 32 the list holds
    PutText(users, 4 + 408, "first");
    PutText(users, 4 + 440, "nTBCS19C");
    // The flags of the first user begin right behind the count word, so this sets word 22, the
    // reverse of the request that adds a user.
    WriteLe32(users.data() + 4 + 22 * 4, 1);
    // A count of 40 is cut to 32 and not refused, which keeps the returned number within the
    // array.
    EXPECT_EQ(ParseListInfo(kUserList, users.data(), kUserListSize, info.data()), 32);
    EXPECT_STREQ(info[0].users[0].name, "first");
    EXPECT_STREQ(info[0].users[0].password, "nTBCS19C");
    // Only the rights that are set are listed, packed from slot 0: the flag at index 22 lands in
    // rights[0].
    ASSERT_EQ(info[0].users[0].rightCount, 1);
    EXPECT_STREQ(info[0].users[0].rights[0], "Monitor_01");
    // 32 entries of 480 bytes make 15360, which leaves no room for the count word, so the list is
    // refused with -1.
    EXPECT_EQ(ParseListInfo(kUserList, users.data(), 15360, info.data()), -1);
    // No data at all counts as an empty list and returns 0, apart from the -1 of a wrong length.
    EXPECT_EQ(ParseListInfo(kRightList, users.data(), 0, info.data()), 0);
    EXPECT_EQ(ParseListInfo(kGroupList, nullptr, kGroupListSize, info.data()), -1);
}

TEST(QueryReplies, AbilityListsAndBlocks)
{
    std::vector<uint8_t> record;
    int result = 0;
    // Sub-type 5: 32-byte names; announcing 3 and carrying 4 is no list.
    auto list = Reply(100, 4 * 32);
    WriteLe32(list.data() + 12, 3);
    // A count that disagrees with the bytes is no failure: the reply is taken and the list comes
    // out empty. The record has its full size all the same, 4 + 100 x 32 = 3204.
    ASSERT_TRUE(ConvertAbilityReply(5, list.data(), static_cast<int>(list.size()), record, result));
    EXPECT_EQ(record.size(), 3204u);
    EXPECT_EQ(ReadLe32(record.data()), 0u);
    WriteLe32(list.data() + 12, 4);
    PutText(list, 16 + 32 * 3, "LAST");
    ASSERT_TRUE(ConvertAbilityReply(5, list.data(), static_cast<int>(list.size()), record, result));
    EXPECT_EQ(ReadLe32(record.data()), 4u);
    EXPECT_STREQ(reinterpret_cast<char *>(record.data() + 4 + 32 * 3), "LAST");
    // Sub-type 10 keeps 3 of 5 names.
    auto standards = Reply(100, 5 * 64);
    WriteLe32(standards.data() + 12, 5);
    ASSERT_TRUE(
        ConvertAbilityReply(10, standards.data(), static_cast<int>(standards.size()), record, result));
    // A count and room for three 64-byte names make 4 + 3 x 64 = 196. The longer list is cut and
    // its count lowered to match.
    EXPECT_EQ(record.size(), 196u);
    EXPECT_EQ(ReadLe32(record.data()), 3u);
    // Fixed blocks: exact or refused.
    const auto block = Reply(100, 252);
    EXPECT_TRUE(ConvertAbilityReply(0, block.data(), static_cast<int>(block.size()), record, result));
    // The buffer really holds 268 bytes; only the length passed in is short, and that is what the
    // converter has to go by.
    EXPECT_FALSE(ConvertAbilityReply(0, block.data(), 250, record, result));
    EXPECT_FALSE(ConvertAbilityReply(13, block.data(), static_cast<int>(block.size()), record, result));
}

TEST(QueryReplies, RecordSearchesAndTheLog)
{
    // By name: 20 files.
    std::vector<uint8_t> reply = Reply(100, 4 + 64 * 184);
    WriteLe32(reply.data() + 16, 20);
    for (int i = 0; i < 20; ++i) {
        uint8_t *entry = reply.data() + 20 + 184 * i;
        // Each entry gets a size of its own, so the 119 expected of the last one shows that the
        // entries are read at the right stride.
        WriteLe32(entry + 8, 100 + i);
        const std::string name =
            "/mnt/sd/2014-05-01/003/10.00.00-10.30.00[R][@1f][" + std::to_string(i) + "].h264";
        // Copied without a terminator; the zeros of the slot end the name.
        std::memcpy(entry + 12, name.data(), name.size());
        WriteLe32(entry + 120, 2014);
    }
    std::vector<NET_SDK_FILE_DATA> files;
    int announced = 0, result = 0;
    ConvertFindByNameReply(reply.data(), static_cast<int>(reply.size()), files, announced, result);
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(announced, 20);
    EXPECT_EQ(files[19].size, 119);
    // Nothing but the name tells the channel here: the directory 003 gives 2, counted from 0.
    EXPECT_EQ(files[19].channel, 2);
    EXPECT_EQ(files[19].start.year, 2014);
    // A refusal keeps its result; another length counts as no files.
    const auto refused = Reply(109, 0);
    // files still holds 20 entries from the call above and has to be emptied.
    ConvertFindByNameReply(refused.data(), 16, files, announced, result);
    EXPECT_EQ(result, 109);
    EXPECT_TRUE(files.empty());
    // One byte short turns 20 files into none with result 100. By result and files alone, a caller
    // sees the same as after a search that found nothing.
    ConvertFindByNameReply(reply.data(), static_cast<int>(reply.size()) - 1, files, announced, result);
    EXPECT_EQ(result, 100);
    EXPECT_TRUE(files.empty());

    // By time: the count must match the entries.
    std::vector<uint8_t> maps = Reply(100, 2 * 724);
    WriteLe32(maps.data() + 12, 2);
    NET_SDK_SearchByTimeResult byTime;
    ConvertFindByTimeReply(maps.data(), static_cast<int>(maps.size()), byTime, result);
    EXPECT_EQ(byTime.count, 2);
    WriteLe32(maps.data() + 12, 3);
    // With 3 announced and 2 carried, the count drops to 0; the two maps that did arrive are not
    // offered.
    ConvertFindByTimeReply(maps.data(), static_cast<int>(maps.size()), byTime, result);
    EXPECT_EQ(byTime.count, 0);

    // Log: texts to GBK, the count held to 128.
    std::vector<uint8_t> log = Reply(100, sizeof(NET_SDK_LogList));
    WriteLe32(log.data() + 16, 1000);
    // The head takes 16 bytes and the count 4; the text lies 56 bytes into the first entry.
    PutText(log, 16 + 4 + 56, kUtf8);
    std::vector<NET_SDK_LogList> list(1);
    ConvertLogReply(log.data(), static_cast<int>(log.size()), list[0], result);
    // Unlike the search by time, a count too high is cut to the capacity here and the entries are
    // kept.
    EXPECT_EQ(list[0].count, 128);
    EXPECT_STREQ(list[0].entries[0].text, kGbk);
}

TEST(RecordFileName, NamesParseWithBoundedFields)
{
    // The channel is the directory number less one: 003 gives 2. A video name holds two times; a
    // picture name holds one, which also serves as the end, so 08.15.30 gives end minute 15. Type
    // and extension keep at most 7 characters, and the number after @ is read as hexadecimal.
    // Names are refused when bracket groups are missing, the extension is empty, no directory
    // stands ahead of the date, or the year has five digits.
    struct Case {
        const char *name;
        int parsed;
        int channel;
        int startHour, endMinute;
        int kind;
        const char *type, *extension;
        unsigned hex;
    } cases[] = {
        {"/mnt/sd/2014-05-01/003/10.00.00-10.30.00[R][@1f][0].h264", 1, 2, 10, 30, 0, "R", "h264", 0x1f},
        {"/mnt/sd/2014-05-01/003/10.00.00-10.30.00[R].h264", 0, 0, 0, 0, 0, "", "", 0},
        {"/mnt/sd/2014-05-01/001/08.15.30[A][@2][7].jpg", 1, 0, 8, 15, 1, "A", "jpg", 2},
        {"/mnt/sd/2014-05-01/001/08.15.30[A][@2][7].", 0, 0, 0, 0, 0, "", "", 0},
        {"2014-05-01/001/10.00.00-10.30.00[R][@1][0].h264", 0, 0, 0, 0, 0, "", "", 0},
        {"/x/2014-05-01/001/10.00.00-10.30.00[RRRRRRRRRRRRRRR][@1][0].h264extension", 1, 0, 10, 30, 0,
         "RRRRRRR", "h264ext", 1},
        {"/x/20140-05-01/001/10.00.00-10.30.00[R][@1][0].h264", 0, 0, 0, 0, 0, "", "", 0},
        {"/mnt/sd/no/record/here.avi", 0, 0, 0, 0, 0, "", "", 0},
    };
    for (const Case &c : cases) {
        MediaFileInfo info;
        EXPECT_EQ(getInfo(c.name, info), c.parsed) << c.name;
        if (!c.parsed)
            continue;
        EXPECT_EQ(info.channel, c.channel) << c.name;
        EXPECT_EQ(info.start.hour, c.startHour) << c.name;
        EXPECT_EQ(info.end.minute, c.endMinute) << c.name;
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_STREQ(info.type, c.type) << c.name;
        EXPECT_STREQ(info.extension, c.extension) << c.name;
        EXPECT_EQ(info.hexValue, c.hex) << c.name;
    }
    // A name filling its whole field, unterminated, is read within it.
    char field[108];
    // None of the 108 bytes is zero, so a parser that waited for a terminator would run out of the
    // array.
    std::memset(field, '9', sizeof field);
    MediaFileInfo info;
    EXPECT_EQ(getInfo(field, info), 0);
}

TEST(ConfigIds, SizesAndDirections)
{
    uint16_t command = 0;
    uint32_t subType = 0;
    // Id 19 stands for sub-type 0 and takes its two sizes, 396 for one channel and 12672 for all.
    // Refusals come in two kinds: -10002 for a good id with the wrong size, -1 where the id itself
    // cannot be used.
    EXPECT_EQ(CheckConfigMsg(19, 396, 3, command, subType, false), 0);
    EXPECT_EQ(command, 1042);
    EXPECT_EQ(subType, 0u);
    EXPECT_EQ(CheckConfigMsg(19, 12672, -1, command, subType, false), 0);
    EXPECT_EQ(CheckConfigMsg(19, 400, 3, command, subType, false), -10002);
    for (unsigned long id : {45ul, 91ul, 94ul, 0ul})
        EXPECT_EQ(CheckConfigMsg(id, 32, -1, command, subType, false), -1) << id;
    EXPECT_EQ(CheckConfigMsg(17, 396, -1, command, subType, true), -1);
    EXPECT_EQ(CheckAbilityMsg(10, 3028, command, subType), 0);
    EXPECT_EQ(command, 1360);
    EXPECT_EQ(subType, 1u);
    EXPECT_EQ(CheckAbilityMsg(10, 3000, command, subType), -10002);
    // Abilities have ids of their own: 19 with 396 bytes was good as a configuration id above and
    // is unknown here.
    EXPECT_EQ(CheckAbilityMsg(19, 396, command, subType), -1);
    // Every plain record of the id table has the size of its sub-type.
    for (unsigned long id = 1; id <= 93; ++id) {
        // The ids 1 to 93 all have a row, even 45 and 91, which CheckConfigMsg refused above.
        // Finding a row is therefore not enough to call an id usable.
        const ConfigIdInfo *info = FindConfigId(id);
        ASSERT_NE(info, nullptr);
        // Both directions are held against the sub-type table, so a size changed in only one of
        // the two tables fails here. Other routes and commands are passed over.
        for (const ConfigDirection *d : {&info->read, &info->write}) {
            if (d->route != ConfigRoute::Command || (d->command != 1040 && d->command != 1042))
                continue;
            const ConfigSubTypeInfo *sub = FindConfigSubType(d->subType);
            ASSERT_NE(sub, nullptr) << id;
            EXPECT_EQ(sub->one, info->one) << id;
            EXPECT_EQ(sub->all, info->all) << id;
        }
    }
}

TEST(PlayBackSeek, TimesMoveOnWithTheCalendar)
{
    // The second and third cases differ by the leap year: a minute after 23:59:30 on 28 February
    // is 1 March in 2023 but 29 February in 2024. The last case puts 7 and 9 in the fourth and
    // eighth fields, which must come through unchanged even when the year turns.
    struct Case {
        NET_SDK_SYSTEM_TIME from;
        int64_t seconds;
        NET_SDK_SYSTEM_TIME to;
    } cases[] = {
        {{2014, 5, 1, 0, 10, 0, 0, 0}, 1800, {2014, 5, 1, 0, 10, 30, 0, 0}},
        {{2023, 2, 28, 0, 23, 59, 30, 0}, 60, {2023, 3, 1, 0, 0, 0, 30, 0}},
        {{2024, 2, 28, 0, 23, 59, 30, 0}, 60, {2024, 2, 29, 0, 0, 0, 30, 0}},
        {{2023, 12, 31, 7, 23, 0, 0, 9}, 3600, {2024, 1, 1, 7, 0, 0, 0, 9}},
    };
    for (const Case &c : cases) {
        const NET_SDK_SYSTEM_TIME t = AddSeconds(c.from, c.seconds);
        // Comparing all 32 bytes also covers the fields that the calendar does not touch. It
        // relies on the eight values filling the struct without padding.
        EXPECT_EQ(std::memcmp(&t, &c.to, sizeof t), 0) << c.to.year << "-" << c.to.month << "-" << c.to.day;
    }
    // Two seconds up to midnight and two after it make 4, across the end of the year. The earlier
    // time is the first argument.
    EXPECT_EQ(SpanSeconds({2023, 12, 31, 0, 23, 59, 58, 0}, {2024, 1, 1, 0, 0, 0, 2, 0}), 4);
    EXPECT_EQ(SpanSeconds({2014, 5, 1, 0, 10, 0, 0, 0}, {2014, 5, 1, 0, 11, 0, 0, 0}), 3600);
}
