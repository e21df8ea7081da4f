// The simulator's live streams, P2P port, LAN responder and options, driven
// by a raw client with frames built by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DevSimProcess.h"
#include "MediaFixtures.h"
#include "RawClient.h"

namespace {

const char kDigestOf123456[] = "nTBCS19C";
// The check packet a P2P channel begins with unless --p2p-check says otherwise.
const unsigned char kCheck[16] = {0x57, 0x44, 0x50, 0x32, 0x50, 0x01, 0x00, 0x10,
                                  0x9C, 0x3E, 0x51, 0xA7, 0x0D, 0x62, 0xF4, 0x18};

// Claims channel ch's stream on a new connection and starts it on the main one.
void StartStream(RawClient &main, RawClient &stream, uint16_t port, uint32_t session, uint32_t ch,
                 const std::string &prefix = "")
{
    ASSERT_TRUE(stream.Connect(port));
    ASSERT_TRUE(stream.Send(prefix + MakeFrame(1413, session, 0, U32s({session, 0, ch, 2, ch, 0, 0, 0}))));
    RawFrame claimed;
    ASSERT_TRUE(stream.ReadFrame(claimed, 30000));
    ASSERT_EQ(claimed.cmd, 1414);
    ASSERT_EQ(claimed.Word(4), 100u);
    ASSERT_TRUE(main.Send(MakeFrame(1410, session, 41, U32s({session, 0, ch, 0, ch, 0, 0, 0}))));
    RawFrame started;
    ASSERT_TRUE(main.ReadFrame(started, 30000));
    EXPECT_EQ(started.cmd, 1411);
    EXPECT_EQ(started.req, 42u) << "control answers carry the request id plus one";
    EXPECT_EQ(started.Word(4), 100u);
}

}  // namespace

TEST(DevSimMedia, LiveStreamsComeInPacketsABitBelowTheP2PWorkBuffer)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "d", "--stream", wdtest::FixturePath("v8m_alaw_A.frm"), "--p2p-port", "0"}))
        << sim.LastError();
    for (bool p2p : {false, true}) {
        SCOPED_TRACE(p2p ? "P2P" : "TCP");
        const uint16_t port = p2p ? sim.P2PPort("d") : sim.Port("d");
        const std::string check = p2p ? std::string(reinterpret_cast<const char *>(kCheck), 16) : "";
        RawClient main, stream;
        ASSERT_TRUE(main.Connect(port));
        ASSERT_TRUE(main.Send(check));
        const uint32_t session = main.Login("admin", kDigestOf123456);
        ASSERT_NE(session, 0u);
        StartStream(main, stream, port, session, 2, check);
        size_t bytes = 0, largest = 0;
        while (bytes < 1000000) {
            RawFrame data;
            ASSERT_TRUE(stream.ReadFrame(data, 30000));
            ASSERT_EQ(data.cmd, 1412);
            EXPECT_EQ(data.ch, 2);
            EXPECT_EQ(data.session, session);
            bytes += data.payload.size();
            largest = std::max(largest, data.payload.size());
        }
        EXPECT_EQ(largest, 32768u) << "key frames of the 8 Mbit/s stream are cut";
        EXPECT_LT(largest + 20, 36864u);
    }
}

// A simulator held up (frozen here, as a loaded machine may hold it) past the
// end of device a's stream and past the time of device b's late answer
// answers b before it has caught a up, though a is served first in each pass:
// a stream behind its time catches up a picture a pass, so that what else
// falls due, a late answer or another device's picture, waits for no backlog.
TEST(DevSimMedia, AStreamBehindItsTimeCatchesUpAPictureAPassSoALateAnswerWaitsForNoBacklog)
{
    constexpr int kLimitMs = 2000, kLateMs = 2000;
    constexpr uint32_t kReq = 7, kAllChannels = 0xFFFFFFFF;
    for (;;) {
        DevSimProcess sim;
        ASSERT_TRUE(sim.Start({"--control", "stdin", "--device", "a", "--stream", wdtest::FixturePath("v704_alaw_A.frm"),
                               "--live-limit", std::to_string(kLimitMs), "--device", "b"}))
            << sim.LastError();
        ASSERT_TRUE(sim.CommandTaken("b late 1020 0 " + std::to_string(kLateMs)));
        RawClient a, stream, b;
        ASSERT_TRUE(a.Connect(sim.Port("a")));
        const uint32_t as = a.Login("admin", kDigestOf123456);
        ASSERT_NE(as, 0u);
        ASSERT_TRUE(b.Connect(sim.Port("b")));
        const uint32_t bs = b.Login("admin", kDigestOf123456);
        ASSERT_NE(bs, 0u);
        ASSERT_NO_FATAL_FAILURE(StartStream(a, stream, sim.Port("a"), as, 0));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(b.Send(MakeFrame(1020, bs, kReq, U32s({bs, 0, kAllChannels}))));
        ASSERT_TRUE(sim.WaitForTrace("LATE "));
        const auto asked = std::chrono::steady_clock::now();
        sim.Kill(SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(sim.Pid(), &status, WUNTRACED), sim.Pid());
        ASSERT_TRUE(WIFSTOPPED(status));
        const auto stopped = std::chrono::steady_clock::now();
        const auto traced = [&sim](const std::string &kind, const std::string &device) {
            const std::vector<std::string> lines = sim.TraceLines();
            return std::find_if(lines.begin(), lines.end(), [&](const std::string &line) {
                       return line.rfind(kind + " ", 0) == 0 && line.find(" dev=" + device + " ") != std::string::npos;
                   }) != lines.end();
        };
        if (traced("LIVEEND", "a") || traced("DUE", "b")) {
            // A machine slow enough for the stream to end, or the answer to
            // come, before the freeze: again on a new simulator.
            sim.Kill(SIGCONT);
            continue;
        }
        // The time itself is the condition: the stream's end and the answer
        // fall due while the simulator is frozen.
        std::this_thread::sleep_until(std::max(started + std::chrono::milliseconds(kLimitMs),
                                               asked + std::chrono::milliseconds(kLateMs)));
        // Well past what a pass may run over before it is traced as held up.
        const bool tracedFreeze = std::chrono::steady_clock::now() - stopped >= std::chrono::seconds(1);
        sim.Kill(SIGCONT);
        RawFrame answer;
        ASSERT_TRUE(b.ReadFrame(answer, 30000));
        EXPECT_EQ(answer.cmd, 1021);
        EXPECT_EQ(answer.req, kReq);
        ASSERT_TRUE(sim.WaitForTrace("LIVEEND "));
        // The freeze is in the trace, as a hold-up of a loaded machine is.
        if (tracedFreeze) {
            EXPECT_TRUE(sim.WaitForTrace("HELDUP "));
        }
        const std::vector<std::string> lines = sim.TraceLines();
        const auto at = [&lines](const std::string &start, const std::string &part) {
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].rfind(start, 0) == 0 && lines[i].find(part) != std::string::npos)
                    return i;
            return lines.size();
        };
        const size_t due = at("DUE ", " dev=b "), ended = at("LIVEEND ", " dev=a ");
        ASSERT_LT(due, lines.size());
        EXPECT_NE(lines[due].find(" cmd=1020 sub=0 req=" + std::to_string(kReq)), std::string::npos) << lines[due];
        ASSERT_LT(ended, lines.size());
        EXPECT_NE(lines[ended].find(" reason=limit "), std::string::npos) << lines[ended];
        EXPECT_LT(due, ended) << "the late answer waited for the whole backlog of a stream served before it";
        return;
    }
}

TEST(DevSimMedia, AP2PChannelMustBeginWithTheCheckPacket)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "d", "--p2p-port", "0"})) << sim.LastError();
    RawClient client;
    ASSERT_TRUE(client.Connect(sim.P2PPort("d")));
    std::string wrong(reinterpret_cast<const char *>(kCheck), 16);
    wrong[15] ^= 1;
    ASSERT_TRUE(client.Send(wrong + MakeFrame(1000, 0, 0, LoginPayload("admin", kDigestOf123456))));
    EXPECT_TRUE(client.WaitClosed(30000));
    EXPECT_TRUE(sim.WaitForTrace("reason=check"));
    // The main port wants no check packet.
    ASSERT_TRUE(client.Connect(sim.Port("d")));
    EXPECT_NE(client.Login("admin", kDigestOf123456), 0u);
}

TEST(DevSimMedia, LanResponderAnswersOnlyWellFormedRequests)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--lan-port", "0", "--device", "a", "--device", "b"})) << sim.LastError();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(sim.LanPort());
    auto datagram = [](uint16_t cmd, uint8_t mark, const std::string &payload) {
        std::string d = MakeFrame(cmd, 0, 0, payload);
        d[3] = char(mark);
        return d;
    };
    const std::string bad[] = {datagram(1530, 0x00, ""), datagram(1530, 0x58, "x"), datagram(1532, 0x58, "short"),
                               std::string("\xFF\x00\x00\x58", 4)};
    for (const std::string &d : bad)
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    const std::string search = datagram(1530, 0x58, "");
    ::sendto(fd, search.data(), search.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    std::vector<std::string> replies;
    for (int i = 0; i < 2; ++i) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 30000), 1);
        char buffer[2048];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        replies.emplace_back(buffer, size_t(n));
    }
    ::close(fd);
    for (const std::string &r : replies) {
        ASSERT_EQ(r.size(), 332u);
        EXPECT_EQ(uint8_t(r[3]), 0x58);
        EXPECT_EQ(uint8_t(r[14]) | uint8_t(r[15]) << 8, 1531);
    }
    // Requests with a well-formed header but no valid body are traced as
    // ignored; datagrams that are no frame at all leave no trace.
    int ignored = 0, searches = 0;
    for (const std::string &line : sim.TraceLines()) {
        ignored += line.find(" ignored") != std::string::npos;
        searches += line.find("cmd=1530 answers=2") != std::string::npos;
    }
    EXPECT_EQ(ignored, 2);
    EXPECT_EQ(searches, 1);
}

TEST(DevSimMedia, RefusesMediaOptionsItCannotUse)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--live-limit", "-1"},
        {"--p2p-port", "70000"},
        {"--alarm-every", "x"},
        {"--lan-port", "70000"},
        {"--control", "file"},
        {"--p2p-check", "0011"},
        {"--netns", "a/b"},
        {"--stream", "/nonexistent/stream.frm"},
        {"--jpeg", "/nonexistent/snap.jpg"},
        {"--disk", "/nonexistent/disk"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        DevSimProcess sim;
        EXPECT_FALSE(sim.Start(args));
        ASSERT_TRUE(WIFEXITED(sim.ExitStatus()));
        EXPECT_NE(WEXITSTATUS(sim.ExitStatus()), 0);
    }
}

TEST(DevSimMedia, PtzPresetAndCruiseCommandsChangeWhatTheCameraKeeps)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", "d"})) << sim.LastError();
    RawClient main;
    ASSERT_TRUE(main.Connect(sim.Port("d")));
    const uint32_t session = main.Login("admin", kDigestOf123456);
    ASSERT_NE(session, 0u);
    // Each row: code, word 6 (preset), word 7 (cruise) on channel 1, then what the store trace shows.
    const struct
    {
        uint32_t code, preset, cruise;
        const char *presets, *cruises;
    } rows[] = {
        {17, 3, 0, "3", ""},
        {17, 5, 0, "3,5", ""},
        {17, 3, 0, "3,5", ""},          // setting a preset again keeps one
        {26, 3, 1, "3,5", "1:3"},
        {26, 5, 1, "3,5", "1:3/5"},
        {26, 3, 1, "3,5", "1:3/5/3"},   // a cruise may visit a preset twice
        {26, 5, 2, "3,5", "1:3/5/3;2:5"},
        {27, 3, 1, "3,5", "1:5/3;2:5"}, // only the first visit goes
        {27, 9, 1, "3,5", "1:5/3;2:5"}, // a preset the cruise lacks changes nothing
        {18, 5, 0, "3", "1:3"},         // a deleted preset leaves every cruise
        {30, 0, 1, "3", ""},
        {19, 3, 0, nullptr, nullptr},   // a call keeps nothing
    };
    uint32_t req = 100;
    size_t stores = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        std::string payload = U32s({session, 0, 1, row.code, 1, 0, row.preset, row.cruise, 0, 0, 0, 0});
        ASSERT_TRUE(main.Send(MakeFrame(1400, session, req++, payload, 1)));
        if (!row.presets) {
            // The PTZ line of the call comes after any store line of the rows before.
            ASSERT_TRUE(sim.WaitForTrace("code=19", 1));
            continue;
        }
        ++stores;
        ASSERT_TRUE(sim.WaitForTrace("PTZSTORE", static_cast<int>(stores)));
        std::string last;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("PTZSTORE ", 0) == 0)
                last = line;
        EXPECT_NE(last.find(" ch=1 presets=" + std::string(row.presets) + " cruises=" + row.cruises), std::string::npos)
            << last;
    }
    size_t total = 0;
    for (const std::string &line : sim.TraceLines())
        total += line.rfind("PTZSTORE ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(total, stores);
}
