// Device configuration by id through the public API against the simulator:
// sizes, refusals, write-then-read of every record, text conversion, the
// composite records, device users and groups, device commands.

#include "ApiDevice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the public configuration calls against a simulated device and judges them by what comes
// back and by what the simulator says it received. Tables give the accepted sizes and directions
// of each id, and Pattern builds from them a record that can be written and compared byte for
// byte. The fixture's Get and Set wrap the calls, taking the size from the vector they are given.
// Tests that expect a refusal also compare the count of received requests, since a refused call
// must not reach the device.
constexpr uint32_t kAny = 0xFFFFFFFF;

// The configuration ids the library knows: read and write, size for one channel
// and for all (0: one size for every channel). `pair`: a write is read back
// by the same id.
struct Id {
    unsigned long id;
    bool read, write;
    // The size for channel -1 where it differs. Id 19 takes 396 bytes for one channel and 12672,
    // which is 32 times 396, for all.
    uint32_t one, all;
    // False also for ids that go both ways but are not compared after a write, such as 56 and 63.
    bool pair;
};

// Where the size is kAny no wrong-size check is made, and a size of 0 stands for ids without a
// record. A new id needs its row here to be covered by the loops below.
const Id kIds[] = {
    {1, true, false, 466228, 0, false},  {2, false, true, 4232, 0, false},
    {3, false, true, 4264, 0, false},    {4, false, true, 4232, 0, false},
    {5, false, true, 4164, 0, false},    {6, false, true, 4196, 0, false},
    {7, false, true, 4164, 0, false},    {8, false, true, 96, 0, false},
    {9, true, false, kAny, 0, false},    {10, true, false, 3028, 0, false},
    {11, true, false, 3204, 0, false},   {12, true, false, 3204, 0, false},
    {13, true, false, kAny, 0, false},   {14, true, false, kAny, 0, false},
    {15, true, false, kAny, 0, false},   {16, true, false, kAny, 0, false},
    {17, true, false, 396, 0, false},    {18, true, true, 192, 0, true},
    {19, true, true, 396, 12672, true},  {20, true, true, 144, 0, true},
    {21, true, true, 60, 1920, true},    {22, true, true, 52, 104, true},
    {23, true, true, 1360, 87040, true}, {24, true, true, 1688, 54016, true},
    {25, true, true, 1560, 49920, true}, {26, true, true, 1556, 49792, true},
    {27, true, true, 1560, 49920, true}, {28, true, true, 8, 256, true},
    {29, true, true, 24, 0, true},       {30, true, true, 348, 11136, true},
    {31, true, true, 2048, 0, true},     {32, true, true, 12, 0, true},
    {33, true, true, 40, 0, true},       {34, true, false, 2500, 0, false},
    {35, false, false, 0, 0, false},     {36, true, true, 516, 0, true},
    {37, true, true, 144, 0, true},      {38, true, true, 1680, 0, true},
    {39, true, true, 524, 0, true},      {40, true, true, 208, 0, true},
    {41, true, true, 216, 0, true},      {42, true, true, 212, 0, true},
    {43, true, true, 8, 0, true},        {44, true, true, 472, 0, true},
    {45, false, true, 32, 0, false},     {46, false, false, 0, 0, false},
    {47, false, false, 0, 0, false},     {48, true, false, 8196, 0, false},
    {49, false, false, 0, 0, false},     {50, true, true, 396, 792, true},
    {51, true, false, kAny, 0, false},   {52, false, true, kAny, 0, false},
    {53, true, false, kAny, 0, false},   {54, true, true, 4, 8, true},
    {55, true, false, 276, 0, false},    {56, true, true, 8196, 0, false},
    {57, true, true, 1720, 0, true},     {58, true, true, 1356, 43392, true},
    {59, true, true, 268, 0, true},      {60, true, true, 208, 0, true},
    {61, true, false, 200, 0, false},    {62, true, true, 6784, 0, true},
    {63, true, true, 196, 0, false},     {64, true, false, 196, 0, false},
    {65, true, true, 16, 0, true},       {66, true, true, 284, 0, true},
    {67, true, false, 1404, 0, false},   {68, true, true, 88, 2816, true},
    {69, true, true, 1380, 0, true},     {70, true, true, 1556, 49792, true},
    {71, false, false, 0, 0, false},     {72, true, true, 128, 0, true},
    {73, true, true, 412, 0, true},      {74, true, true, 68, 0, true},
    {75, true, true, 48, 0, true},       {76, false, false, 0, 0, false},
    {77, true, true, 120, 3840, true},   {78, true, true, 80, 2560, true},
    {79, true, true, 2296, 73472, true}, {80, false, true, 32, 0, false},
    {81, true, true, 60, 0, true},       {82, true, true, 64, 0, true},
    {83, true, true, 60, 1920, true},    {84, true, false, 3204, 0, false},
    {85, true, true, 2184, 0, true},     {86, true, true, 108, 0, true},
    {87, true, true, 264, 0, true},      {88, true, false, 32, 0, false},
    {89, true, true, 4220, 33760, true}, {90, true, true, 36, 288, true},
    {91, false, true, 0, 0, false},      {92, true, true, 520, 0, true},
    {93, true, false, 1028, 0, false},
};

// What a successful read of a read-only id returns (the record's size where
// the id takes any size).
uint32_t ReadSize(const Id &id)
{
    // The ids listed are the readable ones marked kAny, whose row holds no size to compare with. A
    // new readable kAny id needs a case here, or the caller would allocate a buffer of 0xFFFFFFFF
    // bytes.
    switch (id.id) {
    case 9:
        return 252;
    case 13:
        return 8;
    case 14:
        return 4;
    case 15:
        return 324;
    case 16:
        return 256;
    case 51:
        return 64;
    case 53:
        return 48;
    default:
        return id.one;
    }
}

// Converted texts: in each entry (entrySize apart; entries 0: one per
// channel of the record) a field at offset of `bound` bytes.
struct TextField {
    unsigned long id;
    // An entries value of 0 is worked out from the record size: id 30 gives 348 / 348 = 1 entry
    // for one channel and 11136 / 348 = 32 for all.
    uint32_t entrySize, entries, offset, bound;
    // False for id 30 because its text is converted on writing only, so GBK would come back as
    // UTF-8. Plain ASCII has the same bytes in both encodings and survives either way.
    bool gbk; // the round trip may use a GBK text
};

const TextField kTexts[] = {
    {20, 0, 1, 0, 64, true},   {38, 336, 5, 66, 64, true}, {38, 336, 5, 132, 64, true},
    {39, 0, 1, 401, 64, true}, {44, 0, 1, 208, 260, true}, {30, 348, 0, 280, 64, false},
    {18, 0, 1, 44, 64, false},
};

const char kGbkText[] = "\xB2\xE2\xCA\xD4"; // two characters, 6 bytes in UTF-8
const char kUtf8Text[] = "\xE6\xB5\x8B\xE8\xAF\x95";

// Fills the record with bytes that depend on position and id, then overwrites the places where
// arbitrary bytes would not do: converted texts must be valid strings, and a time must be a real
// one.
std::vector<char> Pattern(unsigned long id, uint32_t size)
{
    std::vector<char> record(size);
    // For id 32 the first bytes are 225 and then 100 (356 mod 256). Since 131 is odd, 256 bytes in
    // a row all differ, so a shifted record does not compare equal.
    for (uint32_t i = 0; i < size; ++i)
        record[i] = static_cast<char>((i * 131 + id * 7 + 1) & 0xFF);
    for (const TextField &t : kTexts) {
        if (t.id != id)
            continue;
        // Three cases: a count from the table, a count derived from the size, or a single field
        // when entrySize is 0.
        const uint32_t entries = t.entries ? t.entries : (t.entrySize ? size / t.entrySize : 1);
        for (uint32_t e = 0; e < entries; ++e) {
            // For id 38, entry 1, offset 66 this is byte 336 + 66 = 402, and the text ends in
            // "T38-1", so swapped entries would show.
            char *field = record.data() + e * t.entrySize + t.offset;
            // The whole field is cleared first, so the text is terminated and no pattern bytes
            // follow it; the comparison after reading covers those bytes too.
            std::memset(field, 0, t.bound);
            const std::string text = (t.gbk ? std::string(kGbkText) : std::string()) + "T" +
                std::to_string(id) + "-" + std::to_string(e);
            std::memcpy(field, text.data(), text.size());
        }
    }
    if (id == 31) {
        // Channel names: the device's 4 channels in GBK, the others plain.
        for (int n = 0; n < 32; ++n) {
            char *field = record.data() + 64 * n;
            std::memset(field, 0, 64);
            const std::string text =
                (n < 4 ? std::string(kGbkText) : std::string()) + "CH" + std::to_string(n);
            std::memcpy(field, text.data(), text.size());
        }
    }
    if (id == 45) {
        // Eight ints are 32 bytes, the full size of record 45, so nothing of the pattern remains.
        const int time[8] = {2023, 12, 31, 0, 23, 59, 58, 0};
        std::memcpy(record.data(), time, sizeof time);
    }
    return record;
}

class DevConfigTest : public ApiDeviceTest {
protected:
    // The last argument is a wait of 1, which is enough although the device needs longer: a read
    // does not use the caller's value unless it is 0.
    int Get(unsigned long id, int channel, std::vector<char> &buffer, unsigned long *returned = nullptr)
    {
        unsigned long got = 0;
        const int result = NET_SDK_GetDevConfig(handle, id, channel, buffer.data(), buffer.size(), &got, 1);
        if (returned)
            *returned = got;
        return result;
    }
    int Set(unsigned long id, int channel, std::vector<char> record)
    {
        // An empty vector becomes a null pointer with size 0, which is how the id without a record
        // is written.
        return NET_SDK_SetDevConfig(handle, id, channel, record.empty() ? nullptr : record.data(),
                                    record.size(), 30000);
    }
};

} // namespace

TEST_F(DevConfigTest, EveryIdReadsAndWritesItsRecordOrIsRefused)
{
    Start({"--channels", "4"});
    // Taken after Start, so that requests made by the login are not counted.
    const size_t before = ReceivedCount();

    // Refusals and wrong sizes send nothing.
    std::vector<char> big(100000);
    for (unsigned long id : {0ul, 94ul, 1000ul}) {
        // Starts at 1 so that a call which clears the count can be told from one that leaves it
        // alone; the check below for unreadable ids relies on this.
        unsigned long got = 1;
        // An unknown id gives -1, while a known id with a wrong size gives -10002. The loops below
        // keep the two apart.
        EXPECT_EQ(NET_SDK_GetDevConfig(handle, id, -1, big.data(), 16, &got, 1), -1) << id;
        EXPECT_EQ(NET_SDK_SetDevConfig(handle, id, -1, big.data(), 16, 1000), -1) << id;
    }
    for (const Id &id : kIds) {
        SCOPED_TRACE("id " + std::to_string(id.id));
        const uint32_t size = id.one == kAny ? 16 : id.one;
        if (!id.read) {
            // Four bytes more than the size, so the pointer is not null even for ids whose size is
            // 0.
            std::vector<char> buffer(size + 4, 'x');
            unsigned long got = 1;
            EXPECT_EQ(NET_SDK_GetDevConfig(handle, id.id, 0, buffer.data(), size, &got, 1), -1);
            EXPECT_EQ(got, 0u);
        } else if (id.one != kAny) {
            // Get passes the vector's own size, so resizing is what makes the size wrong. Id 32,
            // with 12 bytes, is tried with 13 and then 11.
            std::vector<char> buffer(size + 1);
            EXPECT_EQ(Get(id.id, 0, buffer), -10002) << "a byte too many";
            buffer.resize(size - 1);
            EXPECT_EQ(Get(id.id, 0, buffer), -10002) << "a byte too few";
            if (id.all) {
                // The one-channel size is right for channel 0 but not for -1: id 19 with 396 bytes
                // is refused because all channels take 12672.
                buffer.resize(id.one);
                EXPECT_EQ(Get(id.id, -1, buffer), -10002) << "all channels need the larger record";
            }
        }
        if (!id.write) {
            // At least one byte, because Set would turn an empty record into a null pointer and
            // the refusal could then have another cause.
            EXPECT_EQ(Set(id.id, 0, std::vector<char>(std::max<uint32_t>(size, 1))), -1);
        } else if (id.one != kAny && id.one != 0) {
            EXPECT_EQ(Set(id.id, 0, std::vector<char>(size + 1)), -10002);
            if (id.all) {
                EXPECT_EQ(Set(id.id, -1, std::vector<char>(id.one)), -10002);
            }
        }
    }
    // A marker read, then nothing else came before it.
    std::vector<char> marker(12);
    // The marker must be a call that does reach the device: had any refused call sent a request,
    // the total would be more than one above the starting count.
    ASSERT_EQ(Get(32, 0, marker), 1);
    EXPECT_EQ(ReceivedCount(), before + 1) << "refused calls reached the device";

    // Write-then-read gives the written bytes, in each channel form.
    for (const Id &id : kIds) {
        if (!id.pair)
            continue;
        for (int channel : {0, -1}) {
            // Channel -1 is skipped where the table has no separate size for all channels, except
            // for 85 and 18, which take the same size in both forms.
            if (channel == -1 && id.all == 0 && id.id != 85 && id.id != 18)
                continue;
            SCOPED_TRACE("id " + std::to_string(id.id) + " channel " + std::to_string(channel));
            // For id 22 this is 52 bytes with channel 0 and 104 with -1.
            const uint32_t size = channel == -1 && id.all ? id.all : id.one;
            const std::vector<char> record = Pattern(id.id, size);
            ASSERT_EQ(Set(id.id, channel, record), 1) << NET_SDK_GetLastError();
            // Filled with 'x' so that a read which reports success but copies nothing does not
            // compare equal.
            std::vector<char> back(size, 'x');
            unsigned long got = 0;
            ASSERT_EQ(Get(id.id, channel, back, &got), 1) << NET_SDK_GetLastError();
            EXPECT_EQ(got, size);
            const uint32_t from = id.id == 18 ? 32 : 0; // 18's first 32 bytes are the device time
            EXPECT_TRUE(std::equal(record.begin() + from, record.end(), back.begin() + from));
        }
    }

    // Read-only ids and the rest of the write-only ones.
    for (const Id &id : kIds) {
        SCOPED_TRACE("id " + std::to_string(id.id));
        // Id 1 is left out here because its user and group record has a test of its own. The ids
        // that go both ways without being a pair are read here and then written below.
        if (id.read && !id.pair && id.id != 1) {
            std::vector<char> buffer(ReadSize(id));
            unsigned long got = 0;
            EXPECT_EQ(Get(id.id, -1, buffer, &got), 1) << NET_SDK_GetLastError();
            EXPECT_EQ(got, ReadSize(id));
        }
        // Ids 2 to 8 change users, groups and passwords and need meaningful records, so they are
        // left to the user test. An id of any size is written with 40 bytes.
        if (id.write && !id.pair && (id.id < 2 || id.id > 8)) {
            EXPECT_EQ(Set(id.id, -1, Pattern(id.id, id.one == kAny ? 40 : id.one)), 1)
                << NET_SDK_GetLastError();
        }
    }

    // The time written with id 45 is the time id 18 reads.
    std::vector<char> general(192);
    // This depends on the loop above having written id 45 after the pair loop wrote id 18, whose
    // pattern would otherwise be the last thing sent.
    ASSERT_EQ(Get(18, -1, general), 1);
    EXPECT_EQ(std::memcmp(general.data(), Pattern(45, 32).data(), 32), 0);

    // The command without data, and blocks written as they are.
    const auto config = [this](const std::string &needle) {
        // The first test accepts only lines that begin with CONFIG. The second looks for the text
        // anywhere in the line, so data that continues after the needle also matches.
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("CONFIG", 0) == 0 && line.find(needle) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(config("cmd=1632 sub=0 data="));
    EXPECT_TRUE(config("cmd=1590 sub=0 data="));
}

TEST_F(DevConfigTest, TextsAreUtf8OnTheDeviceAndGbkHere)
{
    Start({"--channels", "4"});
    // The device's channel names are UTF-8; read, they are GBK; the fifth
    // name and on are names of channels the device does not have.
    std::vector<char> names(2048);
    ASSERT_EQ(Get(31, -1, names), 1);
    // The literal is split because a hex escape takes in every hex digit that follows: written as
    // one, \xC0 would swallow the 01.
    EXPECT_STREQ(names.data(),
                 "\xCD\xA8\xB5\xC0"
                 "01");
    // Entry 31 is the last of 32 names of 64 bytes, and carries the number 32 because names count
    // from 1.
    EXPECT_STREQ(names.data() + 64 * 31,
                 "\xCD\xA8\xB5\xC0"
                 "32");

    // Channel titles are converted when written only: the device keeps (and
    // sends back) the UTF-8 form.
    std::vector<char> titles(348);
    // sizeof includes the terminating zero, so 5 bytes are copied.
    std::memcpy(titles.data() + 280, kGbkText, sizeof kGbkText);
    ASSERT_EQ(Set(30, 1, titles), 1);
    std::vector<char> back(348);
    ASSERT_EQ(Get(30, 1, back), 1);
    // Coming back as UTF-8 proves both halves: the write converted the text and the read did not.
    EXPECT_STREQ(back.data() + 280, kUtf8Text);

    // A name longer than the device's 64 bytes in UTF-8 is refused before
    // anything is sent: 23 characters of 3 bytes.
    std::vector<char> network(144);
    ASSERT_EQ(Get(20, -1, network), 1);
    // In GBK the name takes 46 bytes and would fit in the 64-byte field; in UTF-8 it takes 69. So
    // the limit has to be applied after the conversion.
    std::string longName;
    for (int i = 0; i < 23; ++i)
        longName += "\xB2\xE2";
    std::memcpy(network.data(), longName.data(), longName.size());
    const size_t before = ReceivedCount();
    EXPECT_EQ(Set(20, -1, network), -11200);
    // Cleared first, because the shorter text would otherwise be followed by the last 4 bytes of
    // the long one.
    std::memset(network.data(), 0, 64);
    std::memcpy(network.data(), longName.data(), 42); // 63 bytes in UTF-8: fits
    EXPECT_EQ(Set(20, -1, network), 1);
    // Two writes were made since the count was taken and only one arrived, so the refused one sent
    // nothing.
    EXPECT_EQ(ReceivedCount(), before + 1);
    // Not GBK at all: refused too.
    std::memcpy(network.data(), "\xFF\xFF", 3);
    EXPECT_EQ(Set(20, -1, network), -11200);
}

TEST_F(DevConfigTest, SavingANameLeavesEveryOtherNameAsItWas)
{
    // The device has 4 channels but names all 32, in Chinese.
    Start({"--channels", "4"});
    std::vector<char> before(2048);
    ASSERT_EQ(Get(31, -1, before), 1);
    // Starts from what the device holds, because id 31 writes all 32 names at once and there is no
    // way here to send just one.
    std::vector<char> edited = before;
    // The new text is shorter than the field, and without this the old name's tail would stay
    // behind its terminator.
    std::memset(edited.data() + 64, 0, 64);
    std::memcpy(edited.data() + 64, kGbkText, sizeof kGbkText);
    ASSERT_EQ(Set(31, -1, edited), 1);

    std::vector<char> after(2048);
    ASSERT_EQ(Get(31, -1, after), 1);
    EXPECT_STREQ(after.data() + 64, kGbkText);
    for (int n = 0; n < 32; ++n)
        if (n != 1) {
            // Compares all 64 bytes, not just the string, so changes after the terminator count as
            // well.
            EXPECT_EQ(std::memcmp(after.data() + 64 * n, before.data() + 64 * n, 64), 0) << "channel " << n;
        }
}

TEST_F(DevConfigTest, RecordsLongerThanTheBufferFailAndFillNothing)
{
    Start();
    // Ids of any size: the device's record must fit.
    std::vector<char> small(100, 'x');
    unsigned long got = 7;
    // The device's record for id 9 is 252 bytes and the buffer holds 100. Unlike an id of fixed
    // size, this can be known only once the answer has come.
    EXPECT_EQ(NET_SDK_GetDevConfig(handle, 9, -1, small.data(), small.size(), &got, 1), -10002);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](char c) { return c == 0; }));
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);

    // Wait 0 sends the read and returns with the buffer zeroed.
    std::vector<char> info(396, 'x');
    // Success here means only that the request was sent, which is why the returned length is 0.
    EXPECT_EQ(NET_SDK_GetDevConfig(handle, 17, -1, info.data(), info.size(), &got, 0), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](char c) { return c == 0; }));
    // The call did not wait for an answer, so the request may still be on its way and the trace
    // has to be waited for.
    EXPECT_TRUE(sim.WaitForTrace("cmd=1020"));

    // Null pointers and an unknown handle.
    EXPECT_EQ(NET_SDK_GetDevConfig(handle, 17, -1, nullptr, 396, &got, 1), -10002);
    EXPECT_EQ(NET_SDK_GetDevConfig(handle, 17, -1, info.data(), 396, nullptr, 1), -10002);
    EXPECT_EQ(NET_SDK_GetDevConfig(handle + 1000, 17, -1, info.data(), 396, &got, 1), -10003);
    // A null record gives -1 when writing, whereas a null buffer gives -10002 when reading.
    EXPECT_EQ(NET_SDK_SetDevConfig(handle, 32, -1, nullptr, 12, 1000), -1);
    EXPECT_EQ(NET_SDK_SetDevConfig(handle + 1000, 32, -1, info.data(), 12, 1000), -10003);
    EXPECT_EQ(NET_SDK_GetLastError(), -10003);
}

TEST_F(DevConfigTest, UsersAndGroupsAreManagedByName)
{
    Start({"--user", "admin:123456", "--user", "viewer:secret", "--channels", "2"});
    // Held in a vector to keep the record, 466228 bytes by the table above, off the stack.
    std::vector<NET_SDK_USER_MANAGER_INFO> info(1);
    unsigned long got = 0;
    auto read = [&] {
        return NET_SDK_GetDevConfig(handle, 1, -1, reinterpret_cast<char *>(info.data()), sizeof info[0],
                                    &got, 1);
    };
    ASSERT_EQ(read(), 1);
    EXPECT_EQ(got, sizeof info[0]);
    // The vector is never resized, so this reference stays valid and shows new contents after each
    // call of read.
    const NET_SDK_USER_MANAGER_INFO &u = info[0];
    // 22 general rights, live view and playback of 2 channels.
    EXPECT_EQ(u.rightCount, 26);
    EXPECT_STREQ(u.rights[0], "ShutDown");
    // The 22 general rights fill indexes 0 to 21, so live view starts at 22 and the last of the
    // four channel rights is at 25.
    EXPECT_STREQ(u.rights[22], "Monitor_01");
    EXPECT_STREQ(u.rights[25], "Replay_02");
    ASSERT_EQ(u.groupCount, 2);
    EXPECT_STREQ(u.groups[0].name, "admin");
    EXPECT_STREQ(u.groups[0].memo, "\xB9\xDC\xC0\xED\xD4\xB1") << "converted to GBK";
    EXPECT_EQ(u.groups[1].rightCount, 4);
    ASSERT_EQ(u.userCount, 2);
    EXPECT_STREQ(u.users[1].name, "viewer");
    EXPECT_STREQ(u.users[1].group, "user");
    EXPECT_STREQ(u.users[1].password, "awAU3E4X") << "the device's digest of the password";

    // Add a group and a user with a GBK memo; rights the table does not know
    // are ignored.
    NET_SDK_GROUP_INFO group{};
    std::strcpy(group.name, "guards");
    std::strcpy(group.memo, kGbkText);
    group.rightCount = 2;
    std::strcpy(group.rights[0], "Monitor_01");
    std::strcpy(group.rights[1], "NoSuchRight");
    ASSERT_EQ(NET_SDK_SetDevConfig(handle, 5, -1, reinterpret_cast<char *>(&group), sizeof group, 30000), 1);
    NET_SDK_USER_INFO user{};
    std::strcpy(user.name, "night");
    std::strcpy(user.group, "guards");
    std::strcpy(user.password, "watch");
    user.flag1 = 1;
    user.rightCount = 1;
    std::strcpy(user.rights[0], "Monitor_01");
    ASSERT_EQ(NET_SDK_SetDevConfig(handle, 2, -1, reinterpret_cast<char *>(&user), sizeof user, 30000), 1);
    EXPECT_EQ(NET_SDK_SetDevConfig(handle, 2, -1, reinterpret_cast<char *>(&user), sizeof user, 30000),
              -10009)
        << "the device refuses a second user of that name";
    ASSERT_EQ(read(), 1);
    ASSERT_EQ(u.groupCount, 3);
    EXPECT_STREQ(u.groups[2].memo, kGbkText);
    // Two rights were sent and one is kept: the unknown name was dropped without failing the
    // write.
    ASSERT_EQ(u.groups[2].rightCount, 1);
    EXPECT_STREQ(u.groups[2].rights[0], "Monitor_01");
    ASSERT_EQ(u.userCount, 3);
    EXPECT_STREQ(u.users[2].password, "peyoji2V") << "the digest was sent, not the password";
    EXPECT_EQ(u.users[2].flag1, 1);

    // The new user logs in; a password change needs the old digest.
    int error = 0;
    const long night = NET_SDK_Login("127.0.0.1", port, "night", "watch", nullptr, 0, &error, 30000, 1);
    EXPECT_NE(night, 0) << error;
    NET_SDK_PASSWORD_CHANGE change{};
    std::strcpy(change.name, "night");
    std::strcpy(change.oldDigest, "wrongdig");
    std::strcpy(change.newDigest, "tlJwpbo6"); // the empty password
    // A wrong old digest is refused with an error of its own, and the correct one is accepted by
    // the next call with the same record.
    EXPECT_EQ(NET_SDK_SetDevConfig(handle, 8, -1, reinterpret_cast<char *>(&change), sizeof change, 30000),
              -11301);
    std::strcpy(change.oldDigest, "peyoji2V");
    EXPECT_EQ(NET_SDK_SetDevConfig(handle, 8, -1, reinterpret_cast<char *>(&change), sizeof change, 30000),
              1);
    // Logging in with the empty password shows that the change took effect.
    EXPECT_NE(NET_SDK_Login("127.0.0.1", port, "night", "", nullptr, 0, &error, 30000, 1), 0) << error;

    // Modify by old name (the digest travels as read), delete user and group.
    ASSERT_EQ(read(), 1);
    NET_SDK_USER_MODIFY modify{};
    std::strcpy(modify.oldName, "night");
    modify.user = u.users[2];
    std::strcpy(modify.user.name, "day");
    ASSERT_EQ(NET_SDK_SetDevConfig(handle, 3, -1, reinterpret_cast<char *>(&modify), sizeof modify, 30000),
              1);
    ASSERT_EQ(read(), 1);
    EXPECT_STREQ(u.users[2].name, "day");
    EXPECT_STREQ(u.users[2].password, "tlJwpbo6");
    // The renamed user is still in this group, since the modification copied the group along with
    // the rest. The user must be deleted before the group can go.
    EXPECT_EQ(NET_SDK_SetDevConfig(handle, 7, -1, reinterpret_cast<char *>(&group), sizeof group, 30000),
              -10009)
        << "a group with members stays";
    NET_SDK_USER_INFO gone{};
    std::strcpy(gone.name, "day");
    ASSERT_EQ(NET_SDK_SetDevConfig(handle, 4, -1, reinterpret_cast<char *>(&gone), sizeof gone, 30000), 1);
    ASSERT_EQ(NET_SDK_SetDevConfig(handle, 7, -1, reinterpret_cast<char *>(&group), sizeof group, 30000), 1);
    ASSERT_EQ(read(), 1);
    EXPECT_EQ(u.groupCount, 2);
    EXPECT_EQ(u.userCount, 2);
}

TEST_F(DevConfigTest, InformationAndDeviceCommands)
{
    Start({"--channels", "4"});
    NET_SDK_WORKSTATE state;
    // Filled with a value that is neither zero nor plausible, so that fields the call leaves
    // unwritten fail the checks.
    std::memset(&state, 0x55, sizeof state);
    ASSERT_EQ(NET_SDK_GetDVRWorkState(handle, &state), 1);
    ASSERT_EQ(state.diskCount, 1);
    EXPECT_EQ(state.disks[0].partitionCount, 2);
    EXPECT_EQ(state.disks[0].partitions[0].totalMB, 900000u);
    EXPECT_EQ(state.disks[0].partitions[1].type, 4);
    NET_SDK_OEMInfo oem;
    EXPECT_EQ(NET_SDK_GetOEMInfo(handle, &oem), 1);

    // Recording on: the record mode word of every channel's schedule.
    ASSERT_EQ(NET_SDK_StartDVRRecord(handle, -1, 1), 1);
    // 87040 bytes are 64 schedules of 1360, although this device has 4 channels.
    std::vector<char> schedule(87040);
    ASSERT_EQ(Get(23, -1, schedule), 1);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(schedule[1360 * ch + 12], 1) << ch;
    EXPECT_EQ(schedule[1360 * 4 + 12], 0) << "a channel the device does not have";
    ASSERT_EQ(NET_SDK_StopDVRRecord(handle, 2), 1);
    ASSERT_EQ(Get(23, -1, schedule), 1);
    // Only channel 2 is stopped; the next line checks that its neighbour still records.
    EXPECT_EQ(schedule[1360 * 2 + 12], 0);
    EXPECT_EQ(schedule[1360 * 1 + 12], 1);
    // A channel out of range and, below, an unknown mode are both refused with 0.
    EXPECT_EQ(NET_SDK_StartDVRRecord(handle, 32, 1), 0);
    EXPECT_EQ(NET_SDK_GetLastError(), -10002);
    EXPECT_EQ(NET_SDK_StartDVRRecord(handle, 0, 3), 0);

    NET_SDK_SYSTEM_TIME now{2025, 6, 30, 0, 8, 15, 0, 0};
    ASSERT_EQ(NET_SDK_SetSystemDateTime(handle, &now), 1);
    std::vector<char> general(192);
    ASSERT_EQ(Get(18, -1, general), 1);
    // The time set by the command is read back through the start of the general record.
    EXPECT_EQ(std::memcmp(general.data(), &now, sizeof now), 0);

    EXPECT_EQ(NET_SDK_ClickKey(handle, 0x0102030405060708L), 1);
    EXPECT_EQ(NET_SDK_SendNetAlarmMsg(handle, 3), 1);
    EXPECT_EQ(NET_SDK_ControlDVR(handle, 0, 30000), 1);
    EXPECT_EQ(NET_SDK_ControlDVR(handle, 0, 0), 1) << NET_SDK_GetLastError() << ": a wait of 0 takes 5000 ms";
    EXPECT_EQ(NET_SDK_ControlDVR(handle, 9, 30000), 1) << "does nothing";
    NET_SDK_DISK_CONTROL format{3, 0, 1, 0, 0, 0};
    // A result of 0 is expected here even though the command arrives: reading id 29 below returns
    // the same six values.
    EXPECT_EQ(NET_SDK_StorageManage(handle, &format), 0);
    std::vector<char> disk(24);
    ASSERT_EQ(Get(29, -1, disk), 1);
    EXPECT_EQ(std::memcmp(disk.data(), &format, sizeof format), 0);
    // The key's bytes appear lowest first, so 0x0102030405060708 is traced as 0807060504030201.
    ASSERT_TRUE(sim.WaitForTrace("cmd=1550 sub=12 data=0807060504030201"));
    ASSERT_TRUE(sim.WaitForTrace("cmd=1506 sub=13 data=0300000000000000"));
    ASSERT_TRUE(sim.WaitForTrace("cmd=1450 sub=0 data=00000000"));
    EXPECT_EQ(Received(1450).size(), 3u) << "the time and device command 0 twice; what 9 sent nothing";
}
