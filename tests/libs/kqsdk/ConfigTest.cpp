// Configuration codes through the plug-in against libLinkCore and the
// simulator: each code's read, its write and the read that follows, with
// the record conversions on the way.

#include "KqDevice.h"

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <functional>
#include <mutex>

using kqtest::CountTrace;

namespace {

using Bytes = std::vector<unsigned char>;

// Copies instead of casting, since an offset into a byte block need not be aligned. Nothing checks
// the range: at + 4 must lie within the block.
int32_t I32(const Bytes &b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetI32(Bytes &b, size_t at, int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
int64_t I64(const Bytes &b, size_t at)
{
    int64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
void SetI64(Bytes &b, size_t at, int64_t v)
{
    std::memcpy(b.data() + at, &v, 8);
}
// strnlen stops at the field's width, so a text that fills its field without a terminator does not
// run on into the next field.
std::string Text(const Bytes &b, size_t at, size_t width)
{
    return std::string(reinterpret_cast<const char *>(b.data() + at), strnlen(reinterpret_cast<const char *>(b.data() + at), width));
}
// Clears the whole field first, so nothing of a longer old text stays behind. At most width - 1
// bytes are copied, which always leaves a terminator; the cut is by bytes and may split a UTF-8
// character. Tests that need a completely filled field copy the bytes themselves.
void SetText(Bytes &b, size_t at, size_t width, const std::string &text)
{
    std::memset(b.data() + at, 0, width);
    std::memcpy(b.data() + at, text.data(), std::min(text.size(), width - 1));
}

// Guard bytes that Get puts behind each block, filled with a value that differs from the zeros of
// the block itself.
constexpr size_t kGuard = 64;
constexpr unsigned char kCanary = 0xA5;

// Get and Set both work on the member `login`, so a test that logs in by itself must store its
// handle there before it uses them. The counters work on the simulator's trace: a test takes a
// count before an action and compares the difference afterwards.
class ConfigTest : public kqtest::KqDeviceTest {
protected:
    // Reads a code into a block of `size` bytes followed by a guard that must
    // stay untouched.
    bool Get(int64_t code, int channel, Bytes &block, size_t size, uint64_t selector = 0, void *in = nullptr)
    {
        // assign zeroes the block, and the resize gives the canary only to the bytes it adds, so
        // the first `size` bytes stay zero.
        block.assign(size, 0);
        block.resize(size + kGuard, kCanary);
        // An ordinary read is not told how large the block is, only where it starts, so the guard
        // is what shows a record longer than expected.
        const bool ok = KQRv_GetDevConfig(login, code, channel, in, block.data(), 0, selector, false);
        for (size_t i = size; i < size + kGuard; ++i)
            EXPECT_EQ(block[i], kCanary) << "code " << code << " wrote past its " << size << " bytes";
        // Drops the guard again, also after a failed read, so that whole blocks can be compared
        // and handed back to Set.
        block.resize(size);
        return ok;
    }
    // For ordinary writes `size` is not a byte count: the round trips pass their selector in it,
    // and code 41 uses 0 or 1 to choose how much is written.
    bool Set(int64_t code, int channel, Bytes &block, uint64_t size = 0)
    {
        return KQRv_SetDevConfig(login, code, channel, block.data(), size, false);
    }
    // Commands numbered 1040 are the writes; the space after the number keeps longer numbers with
    // the same beginning out of the count.
    int Writes() const { return CountTrace(sim, "RX", "cmd=1040 "); }
    // Counts the messages the device received, apart from command 1006, so an unchanged number
    // means that a call was answered or refused without asking the device.
    int DeviceTraffic() const
    {
        int n = 0;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const std::string &line : sim.TraceLines())
            n += line.rfind("RX ", 0) == 0 && line.find(" cmd=1006 ") == std::string::npos;
        return n;
    }
};

// A read-write round trip: change the plug-in block, write it, read it again.
struct RoundTrip {
    int64_t code;
    int channel;
    size_t size;
    // Goes to the read as its selector and to the write as its size argument.
    uint64_t selector;
    std::function<void(Bytes &)> change;
    // Gets both blocks, because rows that flip bits can only work out the expected value from what
    // the device held before.
    std::function<void(const Bytes &before, const Bytes &after)> check;
};

} // namespace

TEST_F(ConfigTest, EveryWritableCodeRoundTrips)
{
    Start({"--channels", "8"});
    const RoundTrip rows[] = {
        // Channel titles: the name crosses GBK both ways.
        {42, 1, 5384, 0, [](Bytes &b) { SetText(b, 8 + 168 + 4, 32, "前门 east"); b[8 + 168 + 164] = 1; },
         [](const Bytes &, const Bytes &a) {
             // The block is an 8-byte head and 32 records of 168 bytes, 8 + 32 * 168 = 5384.
             // Channel 1's record starts at 176, so its name is at 180 and its flag at 340.
             EXPECT_EQ(Text(a, 8 + 168 + 4, 32), "前门 east");
             EXPECT_EQ(a[8 + 168 + 164], 1);
             EXPECT_EQ(I32(a, 4), 1);
         }},
        {43, 2, 9096, 0, [](Bytes &b) { SetText(b, 8 + 2 * 284 + 4, 32, "pelco-d"); SetI32(b, 8 + 2 * 284 + 260, 9600); },
         [](const Bytes &, const Bytes &a) {
             EXPECT_EQ(Text(a, 8 + 2 * 284 + 4, 32), "pelco-d");
             EXPECT_EQ(I32(a, 8 + 2 * 284 + 260), 9600);
             // The head reads back as the channel that was asked for and 32, the number of
             // 284-byte records in the block: 8 + 32 * 284 = 9096.
             EXPECT_EQ(I32(a, 0), 2);
             EXPECT_EQ(I32(a, 4), 32);
         }},
        {44, -1, 9096, 0, [](Bytes &b) { SetI32(b, 8 + 5 * 284 + 280, 77); },
         [](const Bytes &, const Bytes &a) { EXPECT_EQ(I32(a, 8 + 5 * 284 + 280), 77); }},
        {49, 0, 274952, 0, [](Bytes &b) { SetI32(b, 8 + 40, 3); SetI64(b, 8 + 16, 12345); },
         [](const Bytes &, const Bytes &a) {
             // The first eight bytes hold the size of the block itself.
             EXPECT_EQ(I64(a, 0), 274952);
             EXPECT_EQ(I32(a, 8 + 40), 3);
             EXPECT_EQ(I64(a, 8 + 16), 12345);
             EXPECT_EQ(I32(a, 8 + 8560), 2024) << "the device's build year";
         }},
        {50, 3, 12672, 0, [](Bytes &b) { b[3 * 396 + 20] ^= 0x5A; },
         [](const Bytes &before, const Bytes &a) { EXPECT_EQ(a[3 * 396 + 20], before[3 * 396 + 20] ^ 0x5A); }},
        // Alarm inputs: masks become flags and back; a cleared mask clears the device's.
        {61, 1, 43784, 0,
         [](Bytes &b) {
             // Records are 1368 bytes, 8 + 32 * 1368 = 43784, so channel 1's starts at 1376. Each
             // mask is 32 bytes in the block, one per flag.
             unsigned char *e = b.data() + 8 + 1368;
             std::memset(e + 1187, 0, 32);
             e[1187 + 3] = 1;
             std::memset(e + 1233, 0, 32);
             e[5] = 1;
             e[8] = 1;
             SetI64(b, 8 + 1368 + 1224, 42);
         },
         [](const Bytes &, const Bytes &a) {
             const unsigned char *e = a.data() + 8 + 1368;
             // Every flag is compared, not just the one that was set, so a write that only added
             // bits to the device's mask would fail here.
             for (int i = 0; i < 32; ++i) {
                 EXPECT_EQ(e[1187 + i], i == 3 ? 1 : 0) << i;
                 EXPECT_EQ(e[1233 + i], 0) << i;
             }
             EXPECT_EQ(e[5], 1);
             EXPECT_EQ(e[8], 1);
             EXPECT_EQ(I64(a, 8 + 1368 + 1224), 42);
             EXPECT_EQ(I32(a, 0), 1);
         }},
        // Detection, selector 2: the second set.
        {62, 2, 285712, 2,
         [](Bytes &b) {
             // Three sets of 32 records of 2976 bytes follow a 16-byte head: 16 + 3 * 95232 =
             // 285712. Set number 1 starts at 95248, and channel 2's record in it at 95248 + 5952
             // = 101200.
             unsigned char *e = b.data() + 16 + 95232 + 2 * 2976;
             std::memset(e + 2795, 0, 32);
             e[2795 + 7] = 1;
             SetI64(b, 16 + 95232 + 2 * 2976 + 2960, -5);
         },
         [](const Bytes &, const Bytes &a) {
             EXPECT_EQ(I32(a, 8), 1) << "set number";
             const unsigned char *e = a.data() + 16 + 95232 + 2 * 2976;
             for (int i = 0; i < 32; ++i)
                 EXPECT_EQ(e[2795 + i], i == 7 ? 1 : 0) << i;
             EXPECT_EQ(I64(a, 16 + 95232 + 2 * 2976 + 2960), -5);
         }},
        // Detection, selector 0: the grid adds its set cells to the device's rows.
        {62, 1, 285712, 0,
         [](Bytes &b) {
             // Channel 1 in set number 0. The grid has 32 rows of 32 cells, one byte each; the
             // cell set below is row 4, column 9, at 32 * 4 + 9 = 137 in the grid.
             unsigned char *e = b.data() + 16 + 2976;
             std::memset(e + 16, 0, 1024);
             e[16 + 32 * 4 + 9] = 1;
         },
         [](const Bytes &before, const Bytes &a) {
             // The change cleared the whole grid, yet row 5 must come back as it was before: cells
             // that are 0 in the block do not switch anything off on the device.
             const unsigned char *e = a.data() + 16 + 2976;
             EXPECT_EQ(e[16 + 32 * 4 + 9], 1);
             EXPECT_EQ(std::memcmp(e + 16 + 32 * 5, before.data() + 16 + 2976 + 16 + 32 * 5, 32), 0)
                 << "clear cells leave the device's bits";
         }},
        {101, 40, 87040, 0, [](Bytes &b) { b[40 * 1360 + 12] = 2; },
         [](const Bytes &, const Bytes &a) { EXPECT_EQ(a[40 * 1360 + 12], 2); }},
        // Network service blocks, copied both ways; texts libLinkCore converts stay UTF-8 here.
        {111, -1, 516, 0, [](Bytes &b) { SetI32(b, 4, 1); }, [](const Bytes &, const Bytes &a) { EXPECT_EQ(I32(a, 4), 1); }},
        {113, -1, 1680, 0, [](Bytes &b) { std::fill(b.begin(), b.end(), 0); SetText(b, 66, 64, "中文用户"); },
         [](const Bytes &, const Bytes &a) { EXPECT_EQ(Text(a, 66, 64), "中文用户"); }},
        {114, -1, 524, 0, [](Bytes &b) { SetText(b, 401, 64, "主题"); },
         [](const Bytes &, const Bytes &a) { EXPECT_EQ(Text(a, 401, 64), "主题"); }},
        {115, -1, 1720, 0, [](Bytes &b) { b[100] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[100], x[100] ^ 1); }},
        {116, -1, 16, 0, [](Bytes &b) { b[0] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[0], x[0] ^ 1); }},
        {117, -1, 208, 0, [](Bytes &b) { b[8] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[8], x[8] ^ 1); }},
        {118, -1, 268, 0, [](Bytes &b) { b[8] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[8], x[8] ^ 1); }},
        {119, -1, 284, 0, [](Bytes &b) { b[0] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[0], x[0] ^ 1); }},
        {121, -1, 216, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {122, -1, 212, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {123, -1, 208, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {124, -1, 412, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {125, -1, 472, 0, [](Bytes &b) { SetText(b, 208, 64, "录像"); },
         [](const Bytes &, const Bytes &a) { EXPECT_EQ(Text(a, 208, 64), "录像"); }},
        {126, -1, 1380, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {127, -1, 68, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {128, -1, 60, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
        {129, -1, 64, 0, [](Bytes &b) { b[4] ^= 1; }, [](const Bytes &x, const Bytes &a) { EXPECT_EQ(a[4], x[4] ^ 1); }},
    };
    // All rows run against one device, so a row starts from whatever the earlier rows left there.
    // That is why the checks compare with the block just read and not with fixed defaults.
    for (const RoundTrip &row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code) + " channel " + std::to_string(row.channel));
        Bytes before, changed, after;
        ASSERT_TRUE(Get(row.code, row.channel, before, row.size, row.selector));
        // The change goes into a copy, so `before` keeps what the device held.
        changed = before;
        row.change(changed);
        ASSERT_TRUE(Set(row.code, row.channel, changed, row.selector));
        ASSERT_TRUE(Get(row.code, row.channel, after, row.size, row.selector));
        row.check(before, after);
    }

    // Channel names (code 1) show the title written through code 42.
    Bytes names;
    ASSERT_TRUE(Get(1, -1, names, 4224));
    // Entries are 132 bytes, a 4-byte number and a 128-byte name, and 32 of them make 4224. Entry
    // 1 starts at 132.
    EXPECT_EQ(I32(names, 132), 1);
    EXPECT_EQ(Text(names, 132 + 4, 128), "前门 east");
}

TEST_F(ConfigTest, NetworkSettingsWholeOrAddressOnly)
{
    Start();
    Bytes net;
    ASSERT_TRUE(Get(41, -1, net, 112));
    EXPECT_EQ(Text(net, 0, 20), "127.0.0.1");
    EXPECT_EQ(I32(net, 92), sim.Port("dvr1"));
    EXPECT_EQ(I32(net, 104), 1);

    // Size 1: only the address and the service port.
    Bytes changed = net;
    // Four fields are changed so that the write can be seen to take two of them, at 0 and 92, and
    // to leave the other two, at 20 and 96, as the device has them.
    SetText(changed, 0, 20, "10.1.2.3");
    SetText(changed, 20, 20, "255.255.0.0");
    SetI32(changed, 92, 4000);
    SetI32(changed, 96, 81);
    ASSERT_TRUE(Set(41, -1, changed, 1));
    Bytes after;
    ASSERT_TRUE(Get(41, -1, after, 112));
    EXPECT_EQ(Text(after, 0, 20), "10.1.2.3");
    EXPECT_EQ(I32(after, 92), 4000);
    EXPECT_EQ(Text(after, 20, 20), Text(net, 20, 20));
    EXPECT_EQ(I32(after, 96), I32(net, 96));

    // Size 0: everything, the flags too.
    SetText(changed, 40, 20, "10.1.0.1");
    SetText(changed, 60, 32, "00:11:22:33:44:55");
    changed[108] = 1;
    changed[111] = 1;
    ASSERT_TRUE(Set(41, -1, changed, 0));
    ASSERT_TRUE(Get(41, -1, after, 112));
    // The mask and the value 81 were already in `changed` for the first write and ignored there;
    // now they arrive.
    EXPECT_EQ(Text(after, 20, 20), "255.255.0.0");
    EXPECT_EQ(Text(after, 40, 20), "10.1.0.1");
    EXPECT_EQ(Text(after, 60, 32), "00:11:22:33:44:55");
    EXPECT_EQ(I32(after, 96), 81);

    // An address that is not dotted IPv4 text is refused before any write.
    const int writes = Writes();
    // 999 is out of range for one part of an address, and the second text has only three parts.
    // One is tried with each size, since both kinds of write carry the address.
    SetText(changed, 0, 20, "10.1.2.999");
    EXPECT_FALSE(Set(41, -1, changed, 0));
    SetText(changed, 0, 20, "10.1.2");
    EXPECT_FALSE(Set(41, -1, changed, 1));
    EXPECT_EQ(Writes(), writes);
}

TEST_F(ConfigTest, EncodeWritesFollowTheDevicesFirmware)
{
    // Older firmware takes the whole block at once, newer one channel per
    // write; each device is asked for its own.
    ASSERT_TRUE(sim.Start({"--device", "old", "--firmware", "V2.62.R06", "--device", "edge", "--firmware",
                           "V2.62.R07", "--device", "new", "--firmware", "V3.00"}))
        << sim.LastError();
    // Several devices run in one simulator, so the test logs in to each in turn and replaces
    // `login`, which Get and Set then use.
    ASSERT_TRUE(KQRv_InitSDK(7));
    struct Row {
        const char *device;
        int allWrites;
    };
    // "old" and "edge" are one release apart and lie on either side of the change. "old" comes
    // again at the end: a firmware answer kept from the device before it would give 32 writes
    // instead of 1.
    for (const Row row : {Row{"old", 1}, Row{"edge", 32}, Row{"new", 32}, Row{"old", 1}}) {
        SCOPED_TRACE(row.device);
        login = KQRv_LoginDevice("127.0.0.1", sim.Port(row.device), "admin", "123456", &info, 0);
        ASSERT_NE(login, 0);
        Bytes block;
        ASSERT_TRUE(Get(50, -1, block, 12672));
        // Each channel gets its own value, 1 to 32, so a record written to the wrong channel shows
        // up when the blocks are compared.
        for (int c = 0; c < 32; ++c)
            block[size_t(c) * 396 + 30] = static_cast<unsigned char>(c + 1);
        const int before = Writes();
        ASSERT_TRUE(Set(50, -1, block));
        EXPECT_EQ(Writes() - before, row.allWrites);
        Bytes after;
        ASSERT_TRUE(Get(50, -1, after, 12672));
        EXPECT_TRUE(after == block);
        // One channel: one write either way.
        block[396 * 4 + 31] ^= 1;
        const int one = Writes();
        // The block still carries all 32 channels, but the channel argument limits the write to
        // record 4.
        ASSERT_TRUE(Set(50, 4, block));
        EXPECT_EQ(Writes() - one, 1);
        ASSERT_TRUE(Get(50, 4, after, 12672));
        EXPECT_EQ(after[396 * 4 + 31], block[396 * 4 + 31]);
        EXPECT_TRUE(KQRv_Logout(login));
    }
}

TEST_F(ConfigTest, NewerFirmwareWritesEveryChannelAndSucceedsWhenAnyWriteDid)
{
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "new", "--firmware", "V3.00"})) << sim.LastError();
    ASSERT_TRUE(KQRv_InitSDK(7));
    login = KQRv_LoginDevice("127.0.0.1", sim.Port("new"), "admin", "123456", &info, 0);
    ASSERT_NE(login, 0);
    Bytes block;
    ASSERT_TRUE(Get(50, -1, block, 12672));
    struct Row {
        const char *what;
        int refused; // of the 32 writes, the first ones the device refuses
        bool answer;
    };
    // A full save sends 32 writes. With 5 refused, 27 still get through and the save counts as
    // done; with 32 refused none does.
    for (const Row row : {Row{"the first writes refused", 5, true}, Row{"all refused", 32, false}}) {
        SCOPED_TRACE(row.what);
        // Adding the row's count makes the values differ between rows: channel 0 gets 5 in the
        // first and 32 in the second. With equal values the refused second save would look as if
        // it had been stored.
        for (int c = 0; c < 32; ++c)
            block[size_t(c) * 396 + 30] = static_cast<unsigned char>(c + row.refused);
        // Encode records are the device's sub-type 0.
        const int taken = CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("new refuse-writes 0 " + std::to_string(row.refused)));
        // The simulator takes commands from its standard input at its own pace, so the save must
        // wait until the trace shows that the refusal is in force.
        ASSERT_TRUE(sim.WaitForTrace(" taken", taken + 1));
        const int before = Writes();
        EXPECT_EQ(Set(50, -1, block), row.answer);
        EXPECT_EQ(Writes() - before, 32) << "every channel is written";
        Bytes after;
        ASSERT_TRUE(Get(50, -1, after, 12672));
        EXPECT_EQ(after == block, row.answer) << "the last write carries every channel";
    }
    EXPECT_TRUE(KQRv_Logout(login));
}

TEST_F(ConfigTest, ReadOnlyCodesAndTheirRecords)
{
    Start({"--firmware", "V9.9 固件", "--type", "3", "--remote-devices", "3"});
    // Taken after the login, so only what the following read sends can change it.
    const int traffic = DeviceTraffic();
    Bytes talk;
    ASSERT_TRUE(Get(2, -1, talk, 1092));
    EXPECT_EQ(DeviceTraffic(), traffic) << "no device call";
    EXPECT_EQ(I32(talk, 0), 1);
    EXPECT_EQ(std::vector<int32_t>({I32(talk, 4), I32(talk, 8), I32(talk, 12)}), (std::vector<int32_t>{2, 16, 8000}));

    Bytes version;
    ASSERT_TRUE(Get(31, -1, version, 576));
    EXPECT_EQ(Text(version, 0, 16), "HVR");
    EXPECT_EQ(Text(version, 272, 256), "V9.9 固件");
    EXPECT_EQ(Text(version, 528, 32).size(), 19u) << Text(version, 528, 32);
    EXPECT_EQ(I32(version, 568), 4);

    Bytes services;
    ASSERT_TRUE(Get(48, -1, services, 128));
    Bytes remote;
    ASSERT_TRUE(Get(52, -1, remote, 9220));
    // The number given to the simulator with --remote-devices.
    EXPECT_EQ(I32(remote, 0), 3);
    Bytes users;
    ASSERT_TRUE(Get(130, -1, users, 466228));
    // The list holds a group count at 4100, 50 groups of 4164 bytes from 4104, a user count at
    // 212304 and 60 users of 4232 bytes from 212308, which adds up to 466228.
    EXPECT_GE(I32(users, 212304), 1);
    EXPECT_EQ(Text(users, 212308 + 4164, 32), "admin");
    for (int64_t code : {45, 46}) {
        Bytes b;
        EXPECT_TRUE(Get(code, -1, b, 3204)) << code;
    }
    for (const auto &pair : std::vector<std::pair<int64_t, size_t>>{{112, 324}, {120, 1404}, {138, 2500}, {47, 192}}) {
        Bytes b;
        EXPECT_TRUE(Get(pair.first, -1, b, pair.second)) << pair.first;
    }

    Bytes ability;
    ASSERT_TRUE(Get(110, 0, ability, 24));
    // Byte 6 is compared with itself, which leaves its value open while the nine around it are
    // fixed.
    EXPECT_EQ(Bytes(ability.begin(), ability.begin() + 10), (Bytes{1, 1, 1, 1, 1, 0, ability[6], 1, 1, 0}));
    Bytes encodeAbility;
    EXPECT_TRUE(Get(110, 2, encodeAbility, 3028));
    // For this code the channel argument chooses which ability is read: 0 and 2 give records of
    // different sizes, and 1 is refused.
    Bytes none;
    EXPECT_FALSE(Get(110, 1, none, 24));

    // Codes and directions the table does not have: false, no device call.
    const int before = DeviceTraffic();
    Bytes big(300000);
    for (int64_t code : {0, 5, 6, 10, 51, 3, 200, -1})
        EXPECT_FALSE(Get(code, -1, none, 64)) << code;
    for (int64_t code : {1, 2, 31, 45, 46, 48, 52, 110, 112, 120, 130, 138, 0, 51})
        EXPECT_FALSE(Set(code, -1, big)) << code;
    EXPECT_FALSE(Set(139, 3, big)) << "disk control needs channel -1";
    // This block has 32 entries, so 40 is past its end. Code 101 takes channel 40 in the round
    // trips because its block has room for 64: 87040 / 1360.
    EXPECT_FALSE(Get(43, 40, none, 9096)) << "no such entry";
    EXPECT_FALSE(Get(62, -1, none, 285712, 3)) << "no such set";
    // None of the calls above may reach the device: the plug-in has to turn them down from its own
    // table and argument checks.
    EXPECT_EQ(DeviceTraffic(), before);
}

TEST_F(ConfigTest, AccountsLogAndDeviceControls)
{
    Start({"--log-entries", "20"});
    // A group and a user with names beyond ASCII.
    Bytes group(4164, 0);
    SetText(group, 4, 32, "夜班");
    SetText(group, 36, 32, "值班组");
    ASSERT_TRUE(Set(134, -1, group));
    Bytes user(4232, 0);
    // The user names its group by text at 4100, the same text the group record has at 36. The
    // group is therefore added first, and below it is removed after its user.
    SetText(user, 4100, 32, "值班组");
    SetText(user, 4164, 32, "张三");
    SetText(user, 4196, 32, "pw123");
    ASSERT_TRUE(Set(131, -1, user));
    Bytes list;
    ASSERT_TRUE(Get(130, -1, list, 466228));
    bool foundUser = false, foundGroup = false;
    // Searches the whole list, so the test does not depend on where the device puts a new account.
    for (int i = 0; i < I32(list, 212304); ++i)
        foundUser = foundUser || (Text(list, 212308 + 4232 * size_t(i) + 4164, 32) == "张三" &&
                                  Text(list, 212308 + 4232 * size_t(i) + 4100, 32) == "值班组");
    for (int i = 0; i < I32(list, 4100); ++i)
        foundGroup = foundGroup || Text(list, 4104 + 4164 * size_t(i) + 36, 32) == "值班组";
    EXPECT_TRUE(foundUser);
    EXPECT_TRUE(foundGroup);
    ASSERT_TRUE(Set(133, -1, user));
    ASSERT_TRUE(Set(136, -1, group));
    ASSERT_TRUE(Get(130, -1, list, 466228));
    for (int i = 0; i < I32(list, 212304); ++i)
        EXPECT_NE(Text(list, 212308 + 4232 * size_t(i) + 4164, 32), "张三");

    // The device log: a page, then cleared.
    NET_SDK_LogSearchCondition condition{};
    // A range wide enough to take in all 20 entries the simulator was started with.
    condition.start = NET_SDK_SYSTEM_TIME{2000, 1, 1, 0, 0, 0, 0, 0};
    condition.end = NET_SDK_SYSTEM_TIME{2037, 1, 1, 0, 0, 0, 0, 0};
    Bytes log;
    ASSERT_TRUE(Get(32, -1, log, 20484, 0, &condition));
    EXPECT_EQ(I32(log, 0), 20);
    EXPECT_FALSE(Get(32, -1, log, 20484)) << "needs its condition";
    // The same code clears the log when it is written, and needs no block for it.
    ASSERT_TRUE(KQRv_SetDevConfig(login, 32, -1, nullptr, 0, false));
    EXPECT_TRUE(sim.WaitForTrace("cleared"));

    // General record: the device's clock block is set from the computer's.
    ASSERT_TRUE(KQRv_SetDevConfig(login, 47, -1, nullptr, 0, false));
    ASSERT_TRUE(KQRv_SetDevConfig(login, 140, -1, nullptr, 0, false));
    Bytes disk(24, 0);
    EXPECT_TRUE(Set(139, -1, disk));
    EXPECT_TRUE(KQRv_SynDeviceTime(login));

    // Pass-through: libLinkCore's ids and exact sizes; a refusal is false.
    Bytes raw(144);
    EXPECT_TRUE(KQRv_GetDevConfig(login, 20, -1, nullptr, raw.data(), 0, 144, true));
    // With the last argument true, the number before it is the record's byte count and no longer a
    // selector, and it has to match exactly: 144 is taken, 100 is not.
    EXPECT_FALSE(KQRv_GetDevConfig(login, 20, -1, nullptr, raw.data(), 0, 100, true));
    EXPECT_TRUE(KQRv_SetDevConfig(login, 20, -1, raw.data(), 144, true));
    EXPECT_FALSE(KQRv_SetDevConfig(login, 20, -1, raw.data(), 100, true));
}

namespace {

// Warnings the plug-in writes to the debug output while one is installed.
class WarningCatcher {
public:
    // The list is emptied before the handler goes in, so no message can arrive in between and be
    // lost. The lines are shared by all objects of the class, so only one may exist at a time.
    WarningCatcher() { s_lines.clear(); m_previous = qInstallMessageHandler(&WarningCatcher::Handle); }
    // Puts back the handler that was there before, so messages after the scope go their usual way.
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    // Returns a copy made under the lock, since a message may arrive from another thread while the
    // caller looks at the lines.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }

private:
    // Messages of other kinds are dropped, not passed on to the previous handler.
    static void Handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (type == QtWarningMsg)
            s_lines.push_back(text.toStdString());
    }
    // Static because Qt takes a plain function pointer as handler, which leaves no way to hand it
    // an object.
    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_lines;
    QtMessageHandler m_previous;
};

// The device's channel names as libLinkCore hands them over, through a
// login of their own.
std::vector<char> DeviceNames(int64_t login)
{
    // Room for 32 names of 64 bytes. The buffer starts as zeros, so bytes the call leaves alone
    // are equal in two results.
    std::vector<char> names(2048);
    unsigned long returned = 0;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result does not allow.
    EXPECT_GT(NET_SDK_GetDevConfig(login, 31, -1, names.data(), names.size(), &returned, 2000), 0);
    return names;
}

} // namespace

// Fourteen Chinese characters are 28 bytes on the device's code page but 42
// in UTF-8, more than the title record's 32-byte field: saving the show flag
// alone must leave the name as the device holds it.
TEST_F(ConfigTest, TitleSaveKeepsAnUneditedNameByteForByte)
{
    const std::string longName = "东门停车场入口一号通道摄像机";
    ASSERT_EQ(QString::fromStdString(longName).size(), 14);
    // The simulator counts channels from 1 and the plug-in from 0, so "1:" names channel 0 below.
    Start({"--channels", "8", "--channel-name", "1:" + longName, "--channel-name", "2:后门"});
    // Read directly through libLinkCore, so the comparison does not pass through the plug-in's own
    // conversion and cutting.
    const std::vector<char> before = DeviceNames(login);
    WarningCatcher warnings;
    // The show flag of one channel, then of another.
    for (int channel : {0, 1}) {
        Bytes title;
        ASSERT_TRUE(Get(42, channel, title, 5384));
        // Only the flag is touched. The name in the record is already shortened to its field, and
        // the save must not take that shortened text for an edit.
        title[8 + 168 * size_t(channel) + 164] = 1;
        ASSERT_TRUE(Set(42, channel, title));
    }
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(warnings.Lines().empty()) << warnings.Lines().front();

    _Out_DevInfo secondInfo{};
    const int64_t second = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &secondInfo, 0);
    ASSERT_NE(second, 0);
    const std::vector<char> after = DeviceNames(second);
    // libLinkCore converts the names of the device's own channels only.
    for (size_t c = 0; c < 8; ++c)
        EXPECT_EQ(std::string(after.data() + 64 * c, 64), std::string(before.data() + 64 * c, 64)) << "channel " << c;
    Bytes names(4224, 0);
    // Get and Set are tied to `login`, so reads through the second login call the plug-in directly
    // and have no guard behind their blocks.
    ASSERT_TRUE(KQRv_GetDevConfig(second, 1, -1, nullptr, names.data(), 0, 0, false));
    // This record's name field is 128 bytes wide, so all 42 bytes fit and the full name can be
    // compared.
    EXPECT_EQ(Text(names, 4, 128), longName);
    EXPECT_EQ(Text(names, 132 + 4, 128), "后门");
    for (int channel : {0, 1}) {
        Bytes title(5384, 0);
        ASSERT_TRUE(KQRv_GetDevConfig(second, 42, channel, nullptr, title.data(), 0, 0, false));
        EXPECT_EQ(title[8 + 168 * size_t(channel) + 164], 1) << "channel " << channel;
    }
    KQRv_Logout(second);
}

// An edited name goes to the device as edited; one that ends in part of a
// character (the record's field is cut by bytes) loses that part, with a
// warning.
TEST_F(ConfigTest, TitleSaveWritesAnEditedNameCutAtACharacter)
{
    Start({"--channels", "8", "--channel-name", "1:东门"});
    struct Row {
        std::string written; // the record's 32 bytes, as a page leaves them
        std::string stored;
        bool warned;
    };
    const std::string elevenChars = "一二三四五六七八九十甲"; // 33 bytes
    // The last row's 32 bytes are ten whole characters and two bytes of the eleventh, so 30 are
    // stored and a warning is due. The 32 letters of the second row fill the field as well but end
    // on a whole character, so they are kept in full.
    const Row rows[] = {
        {"北门 gate", "北门 gate", false},
        {std::string(32, 'x'), std::string(32, 'x'), false},
        {elevenChars.substr(0, 32), elevenChars.substr(0, 30), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        WarningCatcher warnings;
        Bytes title;
        ASSERT_TRUE(Get(42, 0, title, 5384));
        std::memset(title.data() + 8 + 4, 0, 32);
        // A plain copy, because SetText would keep only 31 bytes and neither full-width row would
        // reach the field's last byte.
        std::memcpy(title.data() + 8 + 4, row.written.data(), row.written.size());
        ASSERT_TRUE(Set(42, 0, title));
        Bytes names;
        ASSERT_TRUE(Get(1, -1, names, 4224));
        EXPECT_EQ(Text(names, 4, 128), row.stored);
        EXPECT_EQ(!warnings.Lines().empty(), row.warned);
    }
}

// Texts the device keeps longer than the plug-in's fields: saving another
// field leaves them as they are; an edited one is written cut at a
// character.
TEST_F(ConfigTest, DigitalChannelAndSerialSavesKeepUneditedTexts)
{
    Start({"--channels", "8"});
    // One remote device on digital channel 0, its texts as a device holds
    // them: UTF-8, longer than the plug-in's 32-byte fields.
    const std::string longName = "仓库北侧围墙摄像机二号机"; // 36 bytes
    // 33 bytes, one more than the plug-in's field holds.
    const std::string longUser = "operator_with_a_long_account_name";
    std::vector<char> digital(2296, 0);
    const int32_t one = 1;
    std::memcpy(digital.data() + 20, &one, 4);
    char *remote = digital.data() + 24;
    std::memcpy(remote + 212, longName.data(), longName.size());
    std::memcpy(remote + 1, longUser.data(), longUser.size());
    std::memcpy(remote + 65, "pw", 2);
    std::memcpy(remote + 129, "192.168.1.20", 12);
    // Stored through libLinkCore directly, since the plug-in's own record has no room for texts of
    // this length.
    ASSERT_GT(NET_SDK_SetDevConfig(login, 79, 0, digital.data(), digital.size(), 2000), 0);

    Bytes record;
    ASSERT_TRUE(Get(49, 0, record, 274952));
    // Start of the remote device's entry in the plug-in's record, at 120; its name follows at 124.
    const size_t s = 8 + 112;
    EXPECT_EQ(Text(record, s + 4, 32), longName.substr(0, 30)) << "cut at a character";
    // Changes a number away from the texts, so the save has something to write while the names
    // count as unedited.
    SetI32(record, 8 + 40, 5);
    {
        WarningCatcher warnings;
        ASSERT_TRUE(Set(49, 0, record));
        EXPECT_TRUE(warnings.Lines().empty());
    }
    std::vector<char> after(2296, 0);
    unsigned long returned = 0;
    ASSERT_GT(NET_SDK_GetDevConfig(login, 79, 0, after.data(), after.size(), &returned, 2000), 0);
    // Compares all 64 bytes of the field and not just the text, so leftovers behind the terminator
    // would show too.
    EXPECT_EQ(std::string(after.data() + 24 + 212, 64), std::string(remote + 212, 64));
    EXPECT_EQ(std::string(after.data() + 24 + 1, 64), std::string(remote + 1, 64));

    // Edited: the new name goes to the device; a field cut inside a
    // character loses that character.
    const std::string edited = "南门一号二号三号四号"; // 30 bytes
    std::memset(record.data() + s + 4, 0, 32);
    // 30 bytes and a 3-byte character make 33; the 32 copied end two bytes into that character, so
    // only the first 30 may be stored.
    std::memcpy(record.data() + s + 4, (edited + "五").data(), 32);
    {
        WarningCatcher warnings;
        ASSERT_TRUE(Set(49, 0, record));
        // Exactly one: the account name is also longer than its field, but it was not edited and
        // must not cause a second warning.
        EXPECT_EQ(warnings.Lines().size(), 1u);
    }
    ASSERT_GT(NET_SDK_GetDevConfig(login, 79, 0, after.data(), after.size(), &returned, 2000), 0);
    // Read up to the terminator. The old name was 36 bytes long, so without a terminator after the
    // new 30 its last 6 bytes would appear here.
    EXPECT_EQ(std::string(after.data() + 24 + 212), edited);

    // Serial ports: a protocol name that fills the device's 32 bytes.
    std::vector<char> serial(60, 0);
    // No terminator is left in the field, so the plug-in has to keep to the width when it reads
    // and compares the name.
    std::memset(serial.data(), 'P', 32);
    ASSERT_GT(NET_SDK_SetDevConfig(login, 21, 1, serial.data(), serial.size(), 2000), 0);
    Bytes ports;
    ASSERT_TRUE(Get(43, 1, ports, 9096));
    SetI32(ports, 8 + 284 + 260, 4800);
    ports[8 + 284 + 100] = 0x5A; // a byte the device does not keep
    // Set gets the block as writable memory, so a copy is needed to show that the save did not
    // alter it.
    const Bytes asked = ports;
    ASSERT_TRUE(Set(43, 1, ports));
    EXPECT_EQ(ports, asked) << "a save leaves the page's record as the page wrote it";
    std::vector<char> serialAfter(60, 0);
    ASSERT_GT(NET_SDK_GetDevConfig(login, 21, 1, serialAfter.data(), serialAfter.size(), &returned, 2000), 0);
    EXPECT_EQ(std::string(serialAfter.data(), 32), std::string(32, 'P'));
}

TEST_F(ConfigTest, RefusedReadsAndWritesFailUntilLifted)
{
    Start({"--channels", "8"}, {"--control", "stdin"});
    // Counts the marks before sending and waits for one more, so a line left by an earlier command
    // cannot satisfy the wait. An ASSERT in here ends only the lambda; the test itself goes on.
    const auto command = [this](const std::string &line, bool taken) {
        const std::string mark = taken ? " taken" : " refused";
        const int before = CountTrace(sim, "COMMAND", mark);
        ASSERT_TRUE(sim.Command("dvr1 " + line));
        ASSERT_TRUE(sim.WaitForTrace(mark, before + 1)) << line;
    };
    Bytes block;
    ASSERT_TRUE(Get(50, -1, block, 12672));
    // One flipped bit makes the block differ from the device's, so the later reads can tell
    // whether a write got through.
    block[30] ^= 1;

    // Encode records are sub-type 0: 1042 reads them, 1040 writes them.
    command("refuse 1042 0", true);
    command("refuse 1040 0", true);
    command("refuse 70000 0", false);
    Bytes after;
    EXPECT_FALSE(Get(50, -1, after, 12672));
    EXPECT_FALSE(Set(50, -1, block));
    EXPECT_TRUE(Get(31, -1, after, 576)) << "other reads go on";

    command("lift 1042 0", true);
    // Lifting the read refusal alone makes it possible to look at the device while its writes are
    // still refused.
    ASSERT_TRUE(Get(50, -1, after, 12672));
    EXPECT_NE(after[30], block[30]) << "the refused write changed nothing";
    EXPECT_FALSE(Set(50, -1, block)) << "writes stay refused until lifted";

    command("lift all", true);
    EXPECT_TRUE(Set(50, -1, block));
    ASSERT_TRUE(Get(50, -1, after, 12672));
    EXPECT_EQ(after[30], block[30]);
    // Nothing is left to lift after "lift all", so the simulator must turn this command down.
    command("lift 1042 0", false);
}
