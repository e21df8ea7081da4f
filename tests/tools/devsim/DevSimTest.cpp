// The device simulator driven over loopback by a raw client: start-up lines,
// login, keep-alive, sessions, replies, trace, malformed input, shutdown.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "DevSimProcess.h"
#include "RawClient.h"

namespace {

// Password digests worked out by hand from MD5 for the passwords used here.
const char kDigest123456[] = "nTBCS19C";
const char kDigestAbc[] = "LkM7s2Ht";
const char kDigestEmpty[] = "tlJwpbo6";
const char kDigestWrong[] = "D7LFce9G";  // of "wrong"
const char kDigestPaSs[] = "tdnTFsml";   // of "pa ss"

// In the third word of a read this selects all channels instead of one. A configuration read of
// sub-type 0 then answers 32 records of 396 bytes, 12672 in all, where a read of channel 2 alone
// answers 396.
constexpr uint32_t kAll = 0xFFFFFFFF;

// Matches the needle anywhere in a line and takes the trace as it stands, without waiting. The
// simulator writes from another process, so a caller first waits with WaitForTrace for the line it
// needs, or for a later one when it wants to show that a line is absent.
std::vector<std::string> LinesWith(const DevSimProcess &sim, const std::string &needle)
{
    std::vector<std::string> out;
    for (const std::string &line : sim.TraceLines()) {
        if (line.find(needle) != std::string::npos)
            out.push_back(line);
    }
    return out;
}

TEST(DevSim, PrintsOnePortPerDeviceThenReady)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "a", "--device", "b-2", "--device", "c_3"})) << sim.LastError();
    std::set<uint16_t> ports;
    for (const char *name : {"a", "b-2", "c_3"}) {
        uint16_t port = sim.Port(name);
        ASSERT_NE(port, 0) << name;
        ports.insert(port);
        RawClient client;
        EXPECT_TRUE(client.Connect(port)) << name;
    }
    // A set drops duplicates, so three entries mean that no two devices share a port.
    EXPECT_EQ(ports.size(), 3u);
    // Port answers 0 for a name the simulator did not announce. The default device is thus left
    // out as soon as one is named on the command line.
    EXPECT_EQ(sim.Port("dvr1"), 0);

    // Without any device: one default device named dvr1.
    ASSERT_TRUE(sim.Start({})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("dvr1")));
    EXPECT_NE(client.Login(DevSimProcess::kDefaultUser, kDigest123456), 0u);
}

// One login attempt and the result code expected in word 8 of its reply, where 100 means accepted.
// The text in what labels the case in failure messages and, with its punctuation replaced, becomes
// part of the test's name.
struct LoginCase {
    const char *what;
    std::string user;
    std::string digest;
    uint32_t result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoginCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const LoginCase &c, std::ostream *os)
{
    *os << c.what;
}

// Holds no state of its own: each case starts its own simulator in the test body, so the trace it
// reads contains one login and nothing from other cases.
class DevSimLogin : public ::testing::TestWithParam<LoginCase> {};

// 32 is also the longest name the command line takes; RefusesCommandLinesItCannotUse expects one
// of 33 to be turned away. It is defined above the instantiation because the case list uses it.
const std::string kLongUser(32, 'u');  // fills the field: no NUL on the wire

TEST_P(DevSimLogin, AnswersByUserAndDigest)
{
    const LoginCase &c = GetParam();
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--user", "admin:123456", "--user", "op:abc", "--user", kLongUser + ":",
                           "--channels", "6"}))
        << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("dvr1")));
    RawFrame reply;
    // The returned session is 0 for a refused login, while reply keeps the whole answer, so that
    // refusals can be examined as closely as successes.
    uint32_t session = client.Login(c.user, c.digest, &reply);

    EXPECT_EQ(reply.cmd, 1001);
    // Six words: the analog channel count at 0, the result at 8, the session at 16 and the digital
    // channel count at 20. The size is asserted, not just expected, because the reads below go up
    // to the last of them.
    ASSERT_EQ(reply.payload.size(), 24u);
    EXPECT_EQ(reply.Word(8), c.result);
    // The session stands both in the frame header and in the payload, and the two must agree. For
    // a refused login both are 0.
    EXPECT_EQ(reply.session, reply.Word(16));
    if (c.result == 100) {
        EXPECT_NE(session, 0u);
        EXPECT_EQ(reply.Word(0), 6u);   // analog channels
        EXPECT_EQ(reply.Word(20), 0u);  // digital channels
    } else {
        EXPECT_EQ(reply.Word(16), 0u);
        EXPECT_EQ(reply.Word(0), 0u);
    }
    // The reply can reach the client before the trace line is seen here, so the test waits for the
    // line; at(0) would throw on an empty list.
    ASSERT_TRUE(sim.WaitForTrace("LOGIN "));
    const std::string line = LinesWith(sim, "LOGIN ").at(0);
    EXPECT_EQ(DevSimProcess::TraceField(line, "user"), c.user);
    EXPECT_EQ(DevSimProcess::TraceField(line, "result"), std::to_string(c.result));
    EXPECT_EQ(DevSimProcess::TraceField(line, "session"), std::to_string(reply.Word(16)));
    // The digest is a secret: it never reaches the trace.
    if (!c.digest.empty()) {
        // Looks through the whole trace, not only the LOGIN line, since the frame that carried the
        // digest is traced too. An empty needle would be found at position 0 of any line, hence
        // the condition around the loop.
        for (const std::string &l : sim.TraceLines())
            EXPECT_EQ(l.find(c.digest), std::string::npos) << l;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimLogin,
    ::testing::Values(LoginCase{"right", "admin", kDigest123456, 100},
                      LoginCase{"second account", "op", kDigestAbc, 100},
                      LoginCase{"name fills its field", kLongUser, kDigestEmpty, 100},
                      LoginCase{"wrong password", "admin", kDigestWrong, DevSimProcess::kResultWrongPassword},
                      LoginCase{"digest is case-sensitive", "admin", "ntbcs19c", DevSimProcess::kResultWrongPassword},
                      LoginCase{"no digest", "admin", "", DevSimProcess::kResultWrongPassword},
                      LoginCase{"other account's password", "op", kDigest123456, DevSimProcess::kResultWrongPassword},
                      LoginCase{"unknown user", "nobody", kDigest123456, DevSimProcess::kResultUnknownUser},
                      LoginCase{"user name is case-sensitive", "Admin", kDigest123456, DevSimProcess::kResultUnknownUser}),
    [](const ::testing::TestParamInfo<LoginCase> &info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "other
        // account's password" becomes "other_account_s_password". Names must also be unique: two
        // cases whose texts differ only in punctuation would collide. The cast is there because
        // isalnum is undefined for negative char values.
        std::string name;
        for (char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(DevSim, SessionsAreDistinctSharedAndEndWithTheirConnection)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.LastError();
    RawClient a, b;
    ASSERT_TRUE(a.Connect(sim.Port("dvr1")));
    ASSERT_TRUE(b.Connect(sim.Port("dvr1")));
    uint32_t sa = a.Login("admin", kDigest123456);
    uint32_t sb = b.Login("admin", kDigest123456);
    ASSERT_NE(sa, 0u);
    ASSERT_NE(sb, 0u);
    EXPECT_NE(sa, sb);

    // A session is valid on any connection to its device, as sub-connections
    // need it to be.
    RawFrame r;
    // Connection b sends the session that a logged in with, both in the frame header and in the
    // first payload word, and must get a normal answer with result 100.
    ASSERT_TRUE(b.Send(MakeFrame(1020, sa, 5, U32s({sa, 0, kAll}))));
    ASSERT_TRUE(b.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1021);
    EXPECT_EQ(r.Word(4), 100u);

    // Closing the connection that logged in ends the session: the device
    // ignores its requests, a request with a live session is still answered.
    a.Close();
    // The simulator has to have noticed the close before the old session is tried again; otherwise
    // request 6 might still be answered and the test would fail by chance.
    ASSERT_TRUE(sim.WaitForTrace("CLOSE "));
    ASSERT_TRUE(b.Send(MakeFrame(1020, sa, 6, U32s({sa, 0, kAll}))));
    ASSERT_TRUE(b.Send(MakeFrame(1020, sb, 7, U32s({sb, 0, kAll}))));
    // Silence is shown by order instead of by a time-out: requests 6 and 7 went out on one
    // connection, and the first answer to come back is that of 7, so 6 was passed over.
    ASSERT_TRUE(b.ReadFrame(r));
    EXPECT_EQ(r.req, 7u);

    // A request without any session before a login is ignored as well.
    RawClient c;
    ASSERT_TRUE(c.Connect(sim.Port("dvr1")));
    ASSERT_TRUE(c.Send(MakeFrame(1020, 0, 8, U32s({0, 0, kAll}))));
    ASSERT_TRUE(c.Send(MakeFrame(1000, 0, 0, LoginPayload("admin", kDigest123456))));
    // The same ordering trick: had the request without a session been answered, a 1021 frame would
    // come before the login reply 1001.
    ASSERT_TRUE(c.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1001);
}

TEST(DevSim, DeviceInformationCarriesTheDeviceSettings)
{
    // The same --channels 8 is counted as analog for type 0 and as digital for type 1. The login
    // reply and the device information must both put the 8 in the right field and 0 in the other.
    struct Kind {
        const char *type;
        uint32_t analog, digital;
    };
    for (const Kind &k : {Kind{"0", 8, 0}, Kind{"1", 0, 8}}) {
        SCOPED_TRACE(k.type);
        DevSimProcess sim;
        ASSERT_TRUE(sim.Start({"--device", "rec", "--channels", "8", "--alarm-in", "2", "--alarm-out",
                               "3", "--serial", "SN-0042", "--type", k.type, "--firmware",
                               "V1.21.R09", "--information", "QJ-4"}))
            << sim.LastError();
        RawClient client;
        ASSERT_TRUE(client.Connect(sim.Port("rec")));
        RawFrame login;
        uint32_t s = client.Login("admin", kDigest123456, &login);
        ASSERT_NE(s, 0u);
        EXPECT_EQ(login.Word(0), k.analog);
        EXPECT_EQ(login.Word(20), k.digital);

        ASSERT_TRUE(client.Send(MakeFrame(1020, s, 41, U32s({s, 0, kAll}))));
        RawFrame r;
        ASSERT_TRUE(client.ReadFrame(r));
        EXPECT_EQ(r.cmd, 1021);
        EXPECT_EQ(r.req, 41u);
        EXPECT_EQ(r.session, s);
        // A result block of 16 bytes comes first, with the result in its second word, then the
        // device record of 396 bytes. The offsets below are relative to the record, so d is 16.
        ASSERT_EQ(r.payload.size(), 16u + 396u);
        EXPECT_EQ(r.Word(4), 100u);
        const size_t d = 16;
        EXPECT_EQ(r.Text(d + 0, 64), "V1.21.R09");
        EXPECT_EQ(r.Word(d + 192), 2024u);  // build year
        EXPECT_EQ(r.Text(d + 224, 64), "SN-0042");
        EXPECT_EQ(r.Word(d + 288), k.analog);
        EXPECT_EQ(r.Word(d + 296), 2u);
        EXPECT_EQ(r.Word(d + 300), 3u);
        EXPECT_EQ(r.Word(d + 312), uint32_t(std::stoi(k.type)));
        EXPECT_EQ(r.Word(d + 324), k.digital);
        EXPECT_EQ(r.Text(d + 332, 64), "QJ-4");

        // A selector the device does not know: a bare result block.
        ASSERT_TRUE(client.Send(MakeFrame(1020, s, 42, U32s({s, 9, kAll}))));
        ASSERT_TRUE(client.ReadFrame(r));
        EXPECT_EQ(r.req, 42u);
        // An unknown selector is answered with the result block alone and the connection stays
        // open, unlike a request with too few words, which MalformedInputDropsOnlyThatConnection
        // expects to end it.
        ASSERT_EQ(r.payload.size(), 16u);
        EXPECT_NE(r.Word(4), 100u);
    }
}

TEST(DevSim, WirelessSearchListsTheAccessPoints)
{
    DevSimProcess sim;
    // The fields between the bars are name, a number, security and two attributes. The second
    // entry has no name and a number of -1, which must arrive as 0xFFFFFFFF. With the ten added
    // below, the device rec has 12 access points.
    std::vector<std::string> args = {"--device", "rec", "--wifi-ap", "Office|4|WPA2-PSK|attr-1|attr-2",
                                     "--wifi-ap", "|-1|OPEN||"};
    for (int i = 0; i < 10; ++i)
        args.insert(args.end(), {"--wifi-ap", "AP" + std::to_string(i) + "|1|WEP|x|y"});
    // This device is named after the access points and must report none of them: the options
    // belong to the device they follow.
    args.insert(args.end(), {"--device", "bare"});
    ASSERT_TRUE(sim.Start(args)) << sim.LastError();
    struct Expect {
        const char *device;
        uint32_t count;
    };
    for (const Expect &e : {Expect{"rec", 12}, Expect{"bare", 0}}) {
        SCOPED_TRACE(e.device);
        RawClient client;
        ASSERT_TRUE(client.Connect(sim.Port(e.device)));
        const uint32_t s = client.Login("admin", kDigest123456);
        ASSERT_NE(s, 0u);
        ASSERT_TRUE(client.Send(MakeFrame(1020, s, 7, U32s({s, 3, kAll}))));
        RawFrame r;
        ASSERT_TRUE(client.ReadFrame(r));
        EXPECT_EQ(r.cmd, 1021);
        // The count found, then 32 entries of 140 bytes.
        ASSERT_EQ(r.payload.size(), 16u + 4u + 32u * 140u);
        EXPECT_EQ(r.Word(4), 100u);
        EXPECT_EQ(r.Word(16), e.count);
        if (e.count == 0)
            continue;
        // Entries start at 20, after the result block and the count. The twelfth has index 11 and
        // so starts at 20 + 11 * 140 = 1560; the one after it must hold no name.
        const size_t first = 20, second = first + 140, last = first + 11 * 140;
        EXPECT_EQ(r.Text(first, 36), "Office");
        EXPECT_EQ(r.Word(first + 36), 4u);
        EXPECT_EQ(r.Text(first + 44, 32), "attr-1");
        EXPECT_EQ(r.Text(first + 76, 32), "attr-2");
        EXPECT_EQ(r.Text(first + 108, 32), "WPA2-PSK");
        EXPECT_EQ(r.Text(second, 36), "");
        EXPECT_EQ(r.Word(second + 36), 0xFFFFFFFFu);
        EXPECT_EQ(r.Text(second + 108, 32), "OPEN");
        EXPECT_EQ(r.Text(last, 36), "AP9");
        EXPECT_EQ(r.Text(last + 140, 36), "");
    }
}

// Unless told otherwise, a recorder reports the encode ability (sub-type 1)
// of its analog channels: power for each one's D1 main and CIF sub stream at
// 25 frames, the D1 family of resolutions, no even share.
TEST(DevSim, EncodeAbilityCoversTheAnalogChannels)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "d", "--channels", "8", "--digital", "2"})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("d")));
    const uint32_t s = client.Login("admin", kDigest123456);
    ASSERT_NE(s, 0u);
    RawFrame r;
    ASSERT_TRUE(client.Send(MakeFrame(1360, s, 20, U32s({s, 1, 0}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1361);
    ASSERT_EQ(r.payload.size(), 16u + 3028u);
    EXPECT_EQ(r.Word(4), 100u);
    // Eight channels of which two are digital leave six analog ones. Each needs 25 frames a second
    // of a D1 picture (704 x 576 = 405504 pixels) and a CIF picture (352 x 288 = 101376), which
    // makes 76032000 in all.
    EXPECT_EQ(r.Word(16), 6u * 25u * (405504u + 101376u));
    EXPECT_EQ(r.Word(16 + 4), 0u) << "no even share";
    EXPECT_EQ(r.Word(16 + 408), 0x1Fu);
}

TEST(DevSim, ConfigurationReadsBackWhatWasWritten)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "d", "--name", "Front door", "--mac", "02:11:22:33:44:55"}))
        << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("d")));
    uint32_t s = client.Login("admin", kDigest123456);
    ASSERT_NE(s, 0u);
    RawFrame r;

    // The network record tells where the device listens.
    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 10, U32s({s, 15, kAll}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1043);
    EXPECT_EQ(r.req, 10u);
    ASSERT_EQ(r.payload.size(), 16u + 144u);
    EXPECT_EQ(r.Word(4), 100u);
    EXPECT_EQ(r.Text(16, 64), "Front door");
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end. The device listens on loopback, and the port it reports next must be the one it
    // announced at start-up.
    EXPECT_EQ(r.payload.substr(16 + 64, 4), std::string("\x7f\x00\x00\x01", 4));
    EXPECT_EQ(r.Word(16 + 80), sim.Port("d"));
    EXPECT_EQ(r.Text(16 + 109, 32), "02:11:22:33:44:55");

    // Channel 2 of a per-channel record (396 bytes each, 32 channels).
    std::string record(396, '\0');
    // Multiplying by 7 makes neighbouring bytes differ, and the pattern repeats only after 256
    // bytes: byte 0 is 1, byte 1 is 8, byte 36 is 253 and byte 37 wraps to 4. A record stored
    // shifted or cut short would not compare equal.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = char(i * 7 + 1);
    // A write carries the same three words as a read (session, sub-type, channel) with the record
    // straight behind them.
    ASSERT_TRUE(client.Send(MakeFrame(1040, s, 11, U32s({s, 0, 2}) + record)));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1041);
    EXPECT_EQ(r.req, 11u);
    ASSERT_GE(r.payload.size(), 8u);
    EXPECT_EQ(r.Word(4), 100u);

    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 12, U32s({s, 0, 2}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.payload.substr(16), record);
    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 13, U32s({s, 0, kAll}))));
    ASSERT_TRUE(client.ReadFrame(r));
    ASSERT_EQ(r.payload.size(), 16u + 12672u);
    // In the answer for all channels the records lie in channel order, so channel 2 begins 792
    // bytes after the result block. The same bytes must show up here as in the read of that
    // channel alone.
    EXPECT_EQ(r.payload.substr(16 + 2 * 396, 396), record);
    // The encoding (sub-type 0) of a channel nothing wrote is the factory's
    // for each of the four analog channels: main stream D1 at 25 frames,
    // 1536 kbit/s, an I frame every 50, encoded; none beyond them.
    EXPECT_EQ(r.Word(16 + 4), 0u);
    // These offsets fall in channel 0's record, which this test has not written.
    EXPECT_EQ(r.Word(16 + 16), 25u);
    EXPECT_EQ(r.Word(16 + 20), 1536u);
    EXPECT_EQ(r.Word(16 + 24), 50u);
    EXPECT_EQ(r.payload[16 + 40], 1);
    // The sub stream's settings repeat the layout of the main stream's 132 bytes further into the
    // channel's record, so its flag is at 132 + 40.
    EXPECT_EQ(r.payload[16 + 132 + 40], 1) << "the sub stream";
    // Channel 4 is the first without an analog input, as a device started without --channels has
    // four, numbered 0 to 3.
    EXPECT_EQ(r.payload.substr(16 + 4 * 396, 396), std::string(396, '\0'));

    // Refused, with a result other than 100 and no data.
    struct Bad {
        const char *what;
        uint16_t cmd;
        std::string payload;
    } bad[] = {
        {"write of the wrong size", 1040, U32s({s, 0, 2}) + std::string(395, 'x')},
        {"write for a channel the record lacks", 1040, U32s({s, 0, 32}) + record},
        {"read of an unknown sub-type", 1042, U32s({s, 200, kAll})},
        {"read of a channel the record lacks", 1042, U32s({s, 0, 32})},
    };
    uint32_t req = 20;
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.what);
        ASSERT_TRUE(client.Send(MakeFrame(b.cmd, s, req, b.payload)));
        ASSERT_TRUE(client.ReadFrame(r));
        // A refusal still uses the answer command of its request, 1041 for a write and 1043 for a
        // read, and repeats the request id, so the client can match it. The channels run from 0 to
        // 31, which makes 32 the first one out of range.
        EXPECT_EQ(r.cmd, b.cmd + 1);
        EXPECT_EQ(r.req, req);
        EXPECT_EQ(r.payload.size(), 16u);
        EXPECT_NE(r.Word(4), 100u);
        ++req;
    }
    // The refused write changed nothing.
    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 30, U32s({s, 0, 2}))));
    // The write of 395 bytes was aimed at channel 2, so a device that copied the data before
    // checking its size would show up in this comparison.
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.payload.substr(16), record);
}

// A device that hangs on one kind of request: "hold COMMAND SUBTYPE" leaves
// those requests unanswered while the device answers every other, the same
// command's other sub-types included; a lift answers what was held. A slow
// one: "late COMMAND SUBTYPE MS" answers them no sooner than MS after they
// came; a lift answers what waits at once and ends the delay.
TEST(DevSim, HeldRequestsGoUnansweredUntilLiftedAndLateOnesWaitTheirDelayWhileTheRestIsAnswered)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "d"})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("d")));
    const uint32_t s = client.Login("admin", kDigest123456);
    ASSERT_NE(s, 0u);
    // For each command, one sub-type that is held and another that must still be answered
    // meanwhile, which shows that a hold goes by the pair and not by the command alone.
    const struct {
        const char *what;
        uint16_t command;
        uint32_t held, answered; // sub-types
    } kinds[] = {
        {"the channel names", 1048, 36, 0},
        {"a configuration read", 1042, 15, 0},
        {"the device information", 1020, 0, 1},
    };
    // WaitForTrace waits until a text has occurred a given number of times since the start, not
    // once more from now, so the commands taken so far have to be counted along.
    int commands = 0;
    uint32_t req = 100;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const std::string kind = std::to_string(k.command) + " " + std::to_string(k.held);
        ASSERT_TRUE(sim.Command("d hold " + kind));
        // Commands travel through standard input and requests through a socket, with no order
        // between the two. Without this wait the request could be read before the hold is in force
        // and be answered.
        ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
        const uint32_t heldReq = req++, answeredReq = req++;
        ASSERT_TRUE(client.Send(MakeFrame(k.command, s, heldReq, U32s({s, k.held, kAll}))));
        ASSERT_TRUE(client.Send(MakeFrame(k.command, s, answeredReq, U32s({s, k.answered, kAll}))));
        RawFrame r;
        ASSERT_TRUE(client.ReadFrame(r));
        // The held request was sent first, so the answer to the second arriving first shows that
        // the first was kept back; the silence after it shows that it was not merely delayed
        // behind the other.
        EXPECT_EQ(r.req, answeredReq) << "the held request was answered, or the other one not first";
        EXPECT_TRUE(client.Silent());

        ASSERT_TRUE(sim.Command("d lift " + kind));
        ASSERT_TRUE(client.ReadFrame(r));
        EXPECT_EQ(r.cmd, k.command + 1);
        EXPECT_EQ(r.req, heldReq);
        ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    }
    // A lift of a kind not held is refused; "lift all" answers what any hold kept.
    ASSERT_TRUE(sim.Command("d lift 1048 36"));
    ASSERT_TRUE(sim.WaitForTrace(" refused"));
    ASSERT_TRUE(sim.Command("d hold 1048 36"));
    ASSERT_TRUE(client.Send(MakeFrame(1048, s, 200, U32s({s, 36, kAll}))));
    ASSERT_TRUE(sim.WaitForTrace("HELD "));
    ASSERT_TRUE(sim.Command("d lift all"));
    RawFrame r;
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.req, 200u);
    // The hold and the "lift all" above were taken without being waited for. Three kinds with a
    // hold and a lift each made 6 and these two make 8, so the next wait is for the ninth.
    commands += 2;

    ASSERT_TRUE(sim.Command("d late 1020 0 400"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    // Read before the request goes out, so the measured time includes the whole delay and cannot
    // come out shorter than it.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Send(MakeFrame(1020, s, 210, U32s({s, 0, kAll}))));
    ASSERT_TRUE(client.Send(MakeFrame(1020, s, 211, U32s({s, 1, kAll}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.req, 211u) << "the late request was answered first";
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1021);
    EXPECT_EQ(r.req, 210u);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
    EXPECT_TRUE(sim.WaitForTrace("LATE "));
    // Far later than the test runs: only the lift answers it.
    ASSERT_TRUE(sim.Command("d late 1020 0 3600000"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    ASSERT_TRUE(client.Send(MakeFrame(1020, s, 212, U32s({s, 0, kAll}))));
    ASSERT_TRUE(sim.WaitForTrace("LATE ", 2));
    ASSERT_TRUE(sim.Command("d lift 1020 0"));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.req, 212u);
    // With the delay of an hour still in force this read would fail; the prompt answer shows that
    // the lift ended the delay for new requests and did not only release the waiting one.
    ASSERT_TRUE(client.Send(MakeFrame(1020, s, 213, U32s({s, 0, kAll}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.req, 213u);
    // Neither a delay of 0 nor a lift of what is no longer late is taken.
    ASSERT_TRUE(sim.Command("d late 1020 0 0"));
    ASSERT_TRUE(sim.Command("d lift 1020 0"));
    // The first of the three refusals is the earlier lift of 1048 36; the zero delay and the
    // second lift add the other two.
    ASSERT_TRUE(sim.WaitForTrace(" refused", 3));

    // However many come, a late kind answers every request after its delay;
    // a held kind keeps the first 64, and a lift answers those alone.
    ASSERT_TRUE(sim.Command("d late 1020 0 200"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    std::set<uint32_t> late;
    // A hundred requests, well above the 64 that a held kind keeps, so a limit applied to late
    // requests as well would leave some of them without an answer.
    for (uint32_t id = 300; id < 400; ++id)
        ASSERT_TRUE(client.Send(MakeFrame(1020, s, id, U32s({s, 0, kAll}))));
    // The loop ends when all have come or when a read fails, so lost answers show as a smaller
    // count instead of hanging the test. The set also keeps an answer sent twice from hiding a
    // missing one.
    while (late.size() < 100 && client.ReadFrame(r))
        late.insert(r.req);
    EXPECT_EQ(late.size(), 100u) << "late requests went unanswered";
    EXPECT_EQ(late.empty() ? 0 : *late.begin(), 300u);
    ASSERT_TRUE(sim.Command("d lift 1020 0"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    ASSERT_TRUE(sim.Command("d hold 1042 15"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    // Seventy requests, 400 to 469, against a limit of 64: those from 400 to 463 are kept, and the
    // last six get no answer even after the lift.
    for (uint32_t id = 400; id < 470; ++id)
        ASSERT_TRUE(client.Send(MakeFrame(1042, s, id, U32s({s, 15, kAll}))));
    // Answered once the held ones before it were taken.
    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 500, U32s({s, 16, kAll}))));
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.req, 500u);
    ASSERT_TRUE(sim.Command("d lift 1042 15"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
    // Answered after what the lift answered.
    ASSERT_TRUE(client.Send(MakeFrame(1042, s, 501, U32s({s, 16, kAll}))));
    std::vector<uint32_t> lifted;
    // Request 501 marks the end of the lifted answers, so the loop need not wait for a read to
    // time out. The size is asserted before front and back are taken because both are undefined on
    // an empty vector.
    while (client.ReadFrame(r) && r.req != 501)
        lifted.push_back(r.req);
    ASSERT_EQ(lifted.size(), 64u) << "held requests answered by the lift";
    EXPECT_EQ(lifted.front(), 400u);
    EXPECT_EQ(lifted.back(), 463u);
}

namespace {

// Broken stands for whatever fits none of the others: a failed read, a wrong first byte, damaged
// junk or an oversized length.
enum class Piece { Junk, KeepAlive, Frame, Broken };

// The next thing a device sent: 32 bytes of junk, a keep-alive, or another
// frame (read into frame).
Piece NextPiece(RawClient &client, RawFrame &frame)
{
    std::string head;
    if (!client.ReadBytes(head, 1))
        return Piece::Broken;
    std::string rest;
    // The first byte decides the kind: 0x5A opens a block of junk, whose other 31 bytes must be
    // the same, and 0xFF opens a frame. Junk leaves the frame argument untouched.
    if (uint8_t(head[0]) == 0x5A)
        return client.ReadBytes(rest, 31) && rest == std::string(31, '\x5A') ? Piece::Junk : Piece::Broken;
    if (uint8_t(head[0]) != 0xFF || !client.ReadBytes(rest, 19))
        return Piece::Broken;
    head += rest;
    const auto u32 = [&](size_t o) {
        uint32_t v = 0;
        // Reads a little-endian word from its highest byte down: the bytes EE 03 00 00 give 0, 0,
        // 3 and then 0x03EE, which is 1006. The test comes before the decrement because the index
        // is unsigned and could not go below zero to end the loop.
        for (size_t i = 4; i-- > 0;)
            v = v << 8 | uint8_t(head[o + i]);
        return v;
    };
    frame.session = u32(4);
    frame.req = u32(8);
    // The command fills the upper half of the word at 12, that is bytes 14 and 15 of the header.
    frame.cmd = uint16_t(u32(12) >> 16);
    const uint32_t length = u32(16);
    // The bound keeps a header read out of step from asking for gigabytes that will not come; the
    // stream is then reported as broken at once.
    if (length > 1000000 || !client.ReadBytes(frame.payload, length))
        return Piece::Broken;
    return frame.cmd == 1006 && frame.payload.empty() ? Piece::KeepAlive : Piece::Frame;
}

}  // namespace

// A hung device that goes on sending: "junk-only" sends its logged-in
// connections bytes that are no frame, "keep-alive-only" keep-alive frames;
// neither answers anything until "behave".
TEST(DevSim, JunkAndKeepAliveOnlyDevicesSendThatAndAnswerNothingUntilTheyBehave)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "d"})) << sim.LastError();
    const struct {
        const char *mode;
        Piece sends;
    } modes[] = {{"junk-only", Piece::Junk}, {"keep-alive-only", Piece::KeepAlive}};
    int commands = 0;
    uint32_t req = 10;
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        RawClient client, notLoggedIn;
        ASSERT_TRUE(client.Connect(sim.Port("d")));
        ASSERT_TRUE(notLoggedIn.Connect(sim.Port("d")));
        const uint32_t s = client.Login("admin", kDigest123456);
        ASSERT_NE(s, 0u);
        ASSERT_TRUE(sim.Command(std::string("d ") + m.mode));
        ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));

        // Two ids tell the request made while the device misbehaves from the one made after it
        // behaves again.
        const uint32_t ignored = req++, answered = req++;
        ASSERT_TRUE(client.Send(MakeFrame(1020, s, ignored, U32s({s, 0, kAll}))));
        RawFrame r;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(NextPiece(client, r), m.sends) << "piece " << i;
        // Keep-alives must carry the session of the connection they are sent on. Junk fills in no
        // frame, so the session there stays as it was in the fresh r.
        EXPECT_EQ(r.session, m.sends == Piece::KeepAlive ? s : 0u);
        // Shows that the device did read the request and yet left it unanswered. The spaces around
        // the number keep it from matching a longer id that begins with the same digits.
        ASSERT_TRUE(sim.WaitForTrace(" req=" + std::to_string(ignored) + " "));
        EXPECT_TRUE(notLoggedIn.Silent()) << "a connection without a login was sent something";

        ASSERT_TRUE(sim.Command("d behave"));
        ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
        ASSERT_TRUE(client.Send(MakeFrame(1020, s, answered, U32s({s, 0, kAll}))));
        Piece piece;
        // Pieces sent before "behave" took effect may still be on their way, so they are skipped.
        // The first different piece must be the answer to the later request; the earlier one is
        // dropped, not queued for this moment.
        while ((piece = NextPiece(client, r)) == m.sends) {
        }
        ASSERT_EQ(piece, Piece::Frame);
        EXPECT_EQ(r.cmd, 1021);
        EXPECT_EQ(r.req, answered) << "the request made while the device chattered was answered";
    }
}

// A device told to stop reading reads nothing from the moment the command is
// traced as taken, even on a connection that was ready to read in the pass
// that took it: frozen, the simulator is sent a request and then the command,
// and thawed it reads both at once. The request is read only once the device
// behaves again.
TEST(DevSim, ADeviceThatStopsReadingReadsNothingOnceTheCommandIsTaken)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "d"})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("d")));
    const uint32_t s = client.Login("admin", kDigest123456);
    ASSERT_NE(s, 0u);

    sim.Kill(SIGSTOP);
    int status = 0;
    // Sending the signal does not mean the process has stopped yet. With WUNTRACED, waitpid
    // returns once it has, and only then is it certain that the request and the command both wait
    // for the same pass.
    ASSERT_EQ(::waitpid(sim.Pid(), &status, WUNTRACED), sim.Pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    constexpr uint32_t kReq = 7;
    ASSERT_TRUE(client.Send(MakeFrame(1020, s, kReq, U32s({s, 0, kAll}))));
    ASSERT_TRUE(sim.Command("d stop-reading"));
    sim.Kill(SIGCONT);
    ASSERT_TRUE(sim.WaitForTrace(" taken", 1));

    ASSERT_TRUE(sim.Command("d behave"));
    ASSERT_TRUE(sim.WaitForTrace(" taken", 2));
    RawFrame r;
    ASSERT_TRUE(client.ReadFrame(r, 30000));
    EXPECT_EQ(r.cmd, 1021);
    EXPECT_EQ(r.req, kReq);
    // In the trace, the request comes after both commands.
    const std::vector<std::string> lines = sim.TraceLines();
    std::vector<size_t> commands;
    // The number of lines stands for "not found", and the loop below keeps only the first line
    // with the request's id. The comparison with the second command would pass on this value too,
    // so the last check rules it out.
    size_t request = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("COMMAND ", 0) == 0)
            commands.push_back(i);
        else if (request == lines.size() && lines[i].find(" req=" + std::to_string(kReq) + " ") != std::string::npos)
            request = i;
    }
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_GT(request, commands[1]) << "the device read the request while it was not to read";
    EXPECT_LT(request, lines.size());
}

TEST(DevSim, KeepAliveIsAcceptedAndKeepsAConnectionOpen)
{
    DevSimProcess sim;
    // Idle for 2 s, a connection is dropped; the lively one sends far more often.
    ASSERT_TRUE(sim.Start({"--idle-timeout", "2000"})) << sim.LastError();
    RawClient lively, silent;
    ASSERT_TRUE(lively.Connect(sim.Port("dvr1")));
    ASSERT_TRUE(silent.Connect(sim.Port("dvr1")));
    uint32_t s = lively.Login("admin", kDigest123456);
    ASSERT_NE(s, 0u);
    ASSERT_NE(silent.Login("admin", kDigest123456), 0u);

    // Keep-alives until the device gives up on the silent connection.
    const std::string keepAlive = MakeFrame(1006, s, 0, "");
    ASSERT_EQ(keepAlive.size(), 20u);
    bool dropped = false;
    // Each round's short wait also paces the keep-alives, and the limit of 2000 rounds ends the
    // test if the silent connection is not dropped at all.
    for (int i = 0; i < 2000 && !dropped; ++i) {
        ASSERT_TRUE(lively.Send(keepAlive));
        dropped = sim.WaitForTrace("reason=idle", 1, 50);
    }
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(silent.WaitClosed());
    // Exactly one connection timed out, so the lively one, just as old, was kept open by its
    // keep-alives alone.
    EXPECT_EQ(LinesWith(sim, "reason=idle").size(), 1u);

    // The keep-alives were seen with their session and never answered.
    ASSERT_FALSE(LinesWith(sim, "cmd=1006 session=" + std::to_string(s)).empty());
    EXPECT_TRUE(lively.Silent());
    ASSERT_TRUE(lively.Send(MakeFrame(1020, s, 3, U32s({s, 0, kAll}))));
    RawFrame r;
    ASSERT_TRUE(lively.ReadFrame(r));
    EXPECT_EQ(r.cmd, 1021);
}

TEST(DevSim, TraceDescribesEveryFrameAndEvent)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "cam"})) << sim.LastError();
    {
        // The block limits the client's life: the connection ends with it, which gives the CLOSE
        // line awaited below. The unknown command is awaited inside the block, so that it is
        // traced before the connection goes.
        RawClient client;
        ASSERT_TRUE(client.Connect(sim.Port("cam")));
        uint32_t s = client.Login("admin", kDigest123456);
        ASSERT_NE(s, 0u);
        // A command the device does not know is still traced.
        ASSERT_TRUE(client.Send(MakeFrame(1234, s, 77, "abc", 5, 9)));
        ASSERT_TRUE(sim.WaitForTrace("cmd=1234"));
    }
    ASSERT_TRUE(sim.WaitForTrace("CLOSE "));
    const std::vector<std::string> lines = sim.TraceLines();
    // One line each for the opening, the login frame, the login's outcome, the unknown command and
    // the closing. An exact count also catches lines that should not be there.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("OPEN t_ms=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" dev=cam conn=1 peer=127.0.0.1:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" dev=cam conn=1 cmd=1000 session=0 req=0 ch=0 sub=0 len=72"),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("LOGIN ", 0), 0u) << lines[2];
    const std::string session = DevSimProcess::TraceField(lines[2], "session");
    EXPECT_NE(lines[3].find(" dev=cam conn=1 cmd=1234 session=" + session + " req=77 ch=5 sub=9 len=3"),
              std::string::npos)
        << lines[3];
    EXPECT_EQ(lines[4].rfind("CLOSE ", 0), 0u) << lines[4];
    // Starting below zero lets the first line have time 0. Later times may be equal, since two
    // events can fall in the same millisecond.
    long last = -1;
    for (const std::string &line : lines) {
        long t = std::stol(DevSimProcess::TraceField(line, "t_ms"));
        EXPECT_GE(t, last);
        last = t;
    }
}

TEST(DevSim, MuteDeviceReadsButNeverAnswers)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--mute"})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("dvr1")));
    ASSERT_TRUE(client.Send(MakeFrame(1000, 0, 0, LoginPayload("admin", kDigest123456))));
    ASSERT_TRUE(client.Send(MakeFrame(1006, 0, 0, "")));
    // devsim answers a frame before it reads the next, so once the second
    // frame is traced any answer to the first would already be here.
    ASSERT_TRUE(sim.WaitForTrace("cmd=1006"));
    EXPECT_TRUE(client.Silent());
    // The login is not even judged: the frame is traced as received, but no LOGIN line follows.
    EXPECT_TRUE(LinesWith(sim, "LOGIN ").empty());
}

TEST(DevSim, MalformedInputDropsOnlyThatConnection)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.LastError();
    const uint16_t port = sim.Port("dvr1");
    std::string badStart = MakeFrame(1006, 0, 0, "");
    badStart[0] = char(0xFE);
    std::string hugeLength = MakeFrame(1006, 0, 0, "");
    // Replaces the length field, bytes 16 to 19 of the header. With the 20 header bytes the
    // announced frame is 256000 bytes long, which must already be refused.
    hugeLength.replace(16, 4, U32s({256000 - 20}));
    std::string wrappingLength = hugeLength;
    // In 32 bits 0xFFFFFFF0 + 20 wraps round to 4, which would look like a short frame to a check
    // made on the sum.
    wrappingLength.replace(16, 4, U32s({0xFFFFFFF0}));

    struct Case {
        const char *what;
        bool loginFirst;
        std::string bytes;
        const char *reason;  // nullptr: the client goes away instead
        bool reset;
    } cases[] = {
        {"start byte", false, badStart, "start", false},
        {"text instead of frames", false, "GET / HTTP/1.0\r\n\r\n", "start", false},
        {"frame too long", false, hugeLength, "length", false},
        {"length that would wrap", false, wrappingLength, "length", false},
        {"short login", false, MakeFrame(1000, 0, 0, std::string(40, 'a')), "login", false},
        {"short information read", true, "", "short", false},
        {"half a frame, then gone", false, MakeFrame(1000, 0, 0, LoginPayload("admin", "x")).substr(0, 30), nullptr, false},
        {"half a frame, then reset", false, MakeFrame(1000, 0, 0, LoginPayload("admin", "x")).substr(0, 50), nullptr, true},
    };
    // Each round adds two closings, one for the misbehaving client and one for the client after
    // it. Waiting for the running total keeps a closing of an earlier round from being mistaken
    // for a new one.
    int closes = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client;
        ASSERT_TRUE(client.Connect(port));
        std::string bytes = c.bytes;
        if (c.loginFirst) {
            uint32_t s = client.Login("admin", kDigest123456);
            ASSERT_NE(s, 0u);
            // Can only be built here, as it needs the session from the login. It holds one word
            // where the command takes three.
            bytes = MakeFrame(1020, s, 1, U32s({s}));
        }
        ASSERT_TRUE(client.Send(bytes));
        // With a reason, the device has to end the connection itself. Without one, the input is
        // merely unfinished and the client leaves, by an ordinary close or by a reset.
        if (c.reason) {
            EXPECT_TRUE(client.WaitClosed());
            EXPECT_TRUE(sim.WaitForTrace(std::string("reason=") + c.reason));
        } else if (c.reset) {
            client.Reset();
        } else {
            client.Close();
        }
        ASSERT_TRUE(sim.WaitForTrace("CLOSE ", ++closes));

        // The device lives on and serves the next client.
        RawClient next;
        ASSERT_TRUE(next.Connect(port));
        EXPECT_NE(next.Login("admin", kDigest123456), 0u);
        next.Close();
        ASSERT_TRUE(sim.WaitForTrace("CLOSE ", ++closes));
    }
    EXPECT_TRUE(sim.Running());
}

TEST(DevSim, ServesManyConnectionsAtOnce)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.LastError();
    constexpr int kClients = 200;
    std::vector<std::unique_ptr<RawClient>> clients;
    const std::string login = MakeFrame(1000, 0, 0, LoginPayload("admin", kDigest123456));
    // All logins are sent before any answer is read, and the clients stay in the vector, so the
    // 200 connections are open at the same time.
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(clients.back()->Connect(sim.Port("dvr1"))) << i;
        ASSERT_TRUE(clients.back()->Send(login)) << i;
    }
    std::set<uint32_t> sessions;
    for (auto &client : clients) {
        RawFrame r;
        ASSERT_TRUE(client->ReadFrame(r));
        EXPECT_EQ(r.Word(8), 100u);
        sessions.insert(r.Word(16));
    }
    EXPECT_EQ(sessions.size(), size_t(kClients));
    EXPECT_EQ(sessions.count(0), 0u);
}

TEST(DevSim, HostsSeveralDevicesFromAFileAndTheCommandLine)
{
    char dir[] = "/tmp/devsim-test-XXXXXX";
    // mkdtemp writes the name it chose over the X characters, which is why dir is an array of its
    // own and not a pointer to a literal.
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/devices.conf";
    {
        // The inner block closes the stream, so the text is flushed to disk before the simulator
        // is started and reads it.
        std::ofstream out(file);
        out << "# two recorders and a camera\n"
               "device=dvr1 channels=8 user=admin:123456\n"
               "\n"
               "device=nvr2 type=1 channels=16 user=\"boss:pa ss\"   # quoted: a space\n"
               "device=cam3 type=2 channels=1 mute\n";
    }
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--channels", "2", "--config", file, "--device", "extra"})) << sim.LastError();
    std::remove(file.c_str());
    ::rmdir(dir);

    RawFrame r;
    RawClient dvr, nvr, nvrAdmin, cam, extra;
    ASSERT_TRUE(dvr.Connect(sim.Port("dvr1")));
    ASSERT_NE(dvr.Login("admin", kDigest123456, &r), 0u);
    EXPECT_EQ(r.Word(0), 8u);

    ASSERT_TRUE(nvr.Connect(sim.Port("nvr2")));
    ASSERT_NE(nvr.Login("boss", kDigestPaSs, &r), 0u);
    // For type 1 the channels count as digital, so the 16 stands in word 20 and not in word 0.
    EXPECT_EQ(r.Word(20), 16u);
    ASSERT_TRUE(nvrAdmin.Connect(sim.Port("nvr2")));
    // An account given to a device replaces the default one instead of joining it: admin is known
    // to dvr1 but not to nvr2.
    EXPECT_EQ(nvrAdmin.Login("admin", kDigest123456, &r), 0u);
    EXPECT_EQ(r.Word(8), DevSimProcess::kResultUnknownUser);

    // Defaults given before the devices reach the device with no options.
    ASSERT_TRUE(extra.Connect(sim.Port("extra")));
    ASSERT_NE(extra.Login("admin", kDigest123456, &r), 0u);
    EXPECT_EQ(r.Word(0), 2u);

    ASSERT_TRUE(cam.Connect(sim.Port("cam3")));
    ASSERT_TRUE(cam.Send(MakeFrame(1000, 0, 0, LoginPayload("admin", kDigest123456))));
    // Connections are numbered per device, so this is number 1 although other devices have had
    // several by now.
    ASSERT_TRUE(sim.WaitForTrace("dev=cam3 conn=1 cmd=1000"));
    EXPECT_TRUE(cam.Silent());

    // The two logins at nvr2, one of them refused, and those at dvr1 and extra. The mute camera
    // traces the frame but no login.
    EXPECT_EQ(LinesWith(sim, "LOGIN t_ms").size(), 4u);
    EXPECT_EQ(LinesWith(sim, "dev=nvr2 conn=2 user=admin").size(), 1u);
}

TEST(DevSim, SignalStopsItCleanly)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        DevSimProcess sim;
        ASSERT_TRUE(sim.Start({})) << sim.LastError();
        const uint16_t port = sim.Port("dvr1");
        RawClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_NE(client.Login("admin", kDigest123456), 0u);

        sim.Kill(sig);
        EXPECT_FALSE(sim.Running());
        // Ending by the signal itself would make this false, so the simulator must catch the
        // signal and exit on its own with status 0. The CLOSE line below shows that it also closed
        // its open connection in an orderly way.
        ASSERT_TRUE(WIFEXITED(sim.ExitStatus())) << sim.ExitStatus();
        EXPECT_EQ(WEXITSTATUS(sim.ExitStatus()), 0);
        EXPECT_TRUE(client.WaitClosed());
        EXPECT_EQ(LinesWith(sim, "CLOSE ").size(), 1u);
        RawClient late;
        EXPECT_FALSE(late.Connect(port));
    }
}

TEST(DevSim, FreezesAndThawsWithoutEnding)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.LastError();
    sim.Kill(SIGSTOP);
    // A stopped process still counts as running, unlike one that has ended. The login sent
    // meanwhile waits in the socket's buffer and is answered after the thaw.
    EXPECT_TRUE(sim.Running());
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.Port("dvr1")));  // the kernel still accepts
    ASSERT_TRUE(client.Send(MakeFrame(1000, 0, 0, LoginPayload("admin", kDigest123456))));
    sim.Kill(SIGCONT);
    RawFrame r;
    ASSERT_TRUE(client.ReadFrame(r));
    EXPECT_EQ(r.Word(8), 100u);
}

TEST(DevSim, RefusesCommandLinesItCannotUse)
{
    // Several entries stand just past a limit: 65 channels, a user name of 33 characters, a device
    // name of 32, a serial number of 64. Keep them one step beyond when a limit changes.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"stray"},
        {"--device"},
        {"--device", "bad name"},
        {"--device", std::string(32, 'n')},
        {"--device", "a", "--device", "a"},
        {"--device", "a", "--port", "40001", "--device", "b", "--port", "40001"},
        {"--port", "70000"},
        {"--channels", "0"},
        {"--channels", "65"},
        {"--channels", "4x"},
        {"--type", "6"},
        {"--user", "nocolon"},
        {"--user", ":nouser"},
        {"--user", std::string(33, 'u') + ":pw"},
        {"--serial", std::string(64, 's')},
        {"--channel-name", "0:zero"},
        {"--channel-name", "33:late"},
        {"--channel-name", "noname"},
        {"--channel-name", "1:" + std::string(64, 'c')},
        {"--config", "/nonexistent/devsim.conf"},
        {"--bind", "not-an-address"},
        {"--hdd", "0"},
        {"--hdd", "0+0:100:200"},
        {"--hdd", "0+0:100"},
        {"--hdd", "0+0:100:50+4:10:0+4:10:0"},
        {"--hdd", "0+0:100:50:0:2024-13-01.00.00.00~2024-03-05.23.59.59"},
        {"--hdd", "0+0:100:50:0:2024-03-01.00.00.00"},
        {"--hdd", "x+0:100:50"},
        {"--wifi-ap", "Office|3|WPA2"},
        {"--wifi-ap", "Office|high|WPA2|a|b"},
        {"--wifi-ap", std::string(36, 's') + "|3|WPA2|a|b"},
        {"--wifi-ap", "Office|3|" + std::string(32, 'w') + "|a|b"},
    };
    for (const auto &args : cases) {
        std::string shown;
        for (const std::string &a : args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        DevSimProcess sim;
        EXPECT_FALSE(sim.Start(args));
        // Requires a regular exit with a non-zero status, so that a crash on bad input is not
        // taken for a refusal.
        ASSERT_TRUE(WIFEXITED(sim.ExitStatus()));
        EXPECT_NE(WEXITSTATUS(sim.ExitStatus()), 0);
    }

    // A port already taken.
    DevSimProcess first, second;
    // The first simulator picks a port and the second is told to use the same one. The second must
    // give up and the first must go on running undisturbed.
    ASSERT_TRUE(first.Start({})) << first.LastError();
    EXPECT_FALSE(second.Start({"--port", std::to_string(first.Port("dvr1"))}));
    EXPECT_TRUE(first.Running());
}

}  // namespace
