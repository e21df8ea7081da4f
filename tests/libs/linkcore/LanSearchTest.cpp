// LAN search, network setting by broadcast and the DDNS lookup. On one host a
// datagram to an address reaches only one of the sockets bound to its port,
// so the search is tested two ways: simulated devices in network namespaces
// of their own, joined by a bridge (the real port 34569; needs root), and on
// loopback with ports of the test's choosing.

#include <LinkCore.h>

#include "protocol/LanDatagram.h"
#include "session/DdnsLookup.h"
#include "session/LanSearch.h"

#include "DevSimProcess.h"
#include "LiveApiSupport.h"
#include "LoopbackPeer.h"
#include "NetNamespaces.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using livetest::CountLines;

namespace {

// Reads the four address bytes at record offset 64, which are in network order. If the conversion
// fails, the zeroed buffer yields an empty string.
std::string Dotted(const char *record)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, record + 64, text, sizeof text);
    return text;
}

// Copies the bytes out, so a record inside a char buffer can be read without regard to alignment.
// The value is taken in the host's byte order.
uint32_t Word(const char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The MAC is kept as text in a 32-byte field at offset 109. The length is bounded because a full
// field need not have a terminator; Name does the same for the 64 bytes at the start.
std::string Mac(const char *record)
{
    return std::string(record + 109, strnlen(record + 109, 32));
}

std::string Name(const char *record)
{
    return std::string(record, strnlen(record, 64));
}

// A UDP peer that plays a device with replies written by hand.
class FakeDevice {
public:
    // The port is left at 0 so that the system picks a free one, which getsockname then reads
    // back. Binding to one address also fixes the source address of the answers, on which the
    // set-network test depends.
    explicit FakeDevice(const char *address)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, address, &sa.sin_addr);
        socklen_t len = sizeof sa;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~FakeDevice() { ::close(m_fd); }
    int Port() const { return m_port; }

    // Waits for one request and answers it with the given datagrams.
    std::thread AnswerOnce(std::vector<std::string> answers)
    {
        // The thread uses this object's socket through the captured pointer, so it has to be
        // joined before the FakeDevice is destroyed. The answers are copied into it and may be
        // temporaries of the caller.
        return std::thread([this, answers] {
            pollfd p{m_fd, POLLIN, 0};
            // Gives up after 30 seconds, so a request that is never sent fails the test and does
            // not hang the join.
            if (::poll(&p, 1, 30000) <= 0)
                return;
            char request[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // A request must have at least the 20-byte header; anything shorter gets no answer.
            // The sender's address is kept, and the answers go back to it in the order given.
            if (::recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &len) < 20)
                return;
            for (const std::string &a : answers)
                ::sendto(m_fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
        });
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A datagram: FF 00 00 <mark>, zeros, command, length, payload.
std::string Datagram(uint16_t command, const std::string &payload, uint8_t mark = 0x58, int lengthField = -1)
{
    // Command and length are little-endian at offsets 14 and 16: command 1531 (0x05FB) is sent as
    // FB 05 and length 312 as 38 01 00 00. A lengthField of 0 or more replaces the true payload
    // size, which lets a test send a header that lies.
    std::string d(20, '\0');
    d[0] = char(0xFF);
    d[3] = char(mark);
    d[14] = char(command & 0xFF);
    d[15] = char(command >> 8);
    const uint32_t length = lengthField < 0 ? uint32_t(payload.size()) : uint32_t(lengthField);
    for (int i = 0; i < 4; ++i)
        d[16 + i] = char((length >> (8 * i)) & 0xFF);
    return d + payload;
}

// A 312-byte search record with only the address at offset 64 and the MAC at 109 filled in; all
// else is zero.
std::string Record(const std::string &mac, const char *ip = "192.168.1.20")
{
    std::string r(312, '\0');
    inet_pton(AF_INET, ip, &r[64]);
    std::memcpy(&r[109], mac.data(), mac.size());
    return r;
}

// A 16-byte acknowledgement with the device's result at offset 4. 100 means success, other values
// are device error codes.
std::string Ack(uint32_t result)
{
    std::string a(16, '\0');
    std::memcpy(&a[4], &result, 4);
    return a;
}

// A search on loopback against one simulator's LAN responder.
LanEndpoints Loopback(int devicePort, const char *target = "127.0.0.1")
{
    LanEndpoints e;
    e.localAddress = "127.0.0.1";
    // Port 0 lets the system choose, so a search does not compete for a fixed local port.
    e.localPort = 0;
    e.target = target;
    e.targetPort = devicePort;
    return e;
}

} // namespace

TEST(LanSearch, FindsEverySimulatedDeviceUpToTheCallersCapacity)
{
    DevSimProcess sim;
    std::vector<std::string> args = {"--lan-port", "0"};
    // The types run through 0 to 5, which is why the type word at record offset 304 is expected
    // below 6.
    for (int i = 1; i <= 100; ++i)
        args.insert(args.end(), {"--device", "d" + std::to_string(i), "--type", std::to_string(i % 6)});
    ASSERT_TRUE(sim.Start(args, 30000)) << sim.LastError();
    ASSERT_NE(sim.LanPort(), 0);
    CLanSearch search(Loopback(sim.LanPort()));

    // One byte short of room for a 101st record. The 'x' filling shows whether anything was
    // written behind the 31,200 bytes of the hundred records.
    std::vector<char> all(100 * 312 + 311, 'x');
    int bytes = -1;
    ASSERT_EQ(search.SearchDevice(all.data(), int(all.size()), &bytes, 3000), 0);
    ASSERT_EQ(bytes, 100 * 312);
    EXPECT_EQ(all[size_t(bytes)], 'x') << "written past the records";
    std::map<std::string, uint32_t> ports;
    for (int i = 0; i < 100; ++i) {
        const char *record = all.data() + 312 * i;
        // Keyed by name, so a device reported twice would leave fewer than 100 entries. The word
        // at offset 80 is the device's port.
        ports[Name(record)] = Word(record + 80);
        EXPECT_LT(Word(record + 304), 6u);
    }
    ASSERT_EQ(ports.size(), 100u) << "every device once";
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(ports["d" + std::to_string(i)], sim.Port("d" + std::to_string(i)));

    // A buffer for 10 records takes 10, whole.
    std::vector<char> ten(10 * 312 + 100);
    ASSERT_EQ(search.SearchDevice(ten.data(), int(ten.size()), &bytes, 3000), 0);
    EXPECT_EQ(bytes, 10 * 312);
    EXPECT_EQ(search.SearchDevice(nullptr, 10, &bytes, 10), NET_SDK_ERR_INVALID_ARG);
}

TEST(LanSearch, DropsRepliesWhoseHeaderOrLengthIsWrong)
{
    FakeDevice fake("127.0.0.1");
    std::string good = Datagram(1531, Record("02:00:00:00:00:01"));
    // The header announces 312 bytes but 313 follow. The truncated one below is the opposite: 200
    // bytes in all leave 180 of payload.
    std::string longer = good + "!";
    std::string truncated = good.substr(0, 200);
    // The good reply is sent last, so finding it proves that none of the bad ones ended the
    // search. The acknowledgement 1533 is well formed but belongs to another request.
    ScopedThread answers([&] {
        fake.AnswerOnce({Datagram(1531, Record("02:00:00:00:00:02"), 0x00), // no broadcast mark
                         Datagram(1531, std::string(300, '\0')),            // 300-byte record
                         Datagram(1531, Record("02:00:00:00:00:03"), 0x58, 300), // length field wrong
                         truncated, longer, Datagram(1533, Ack(100)), good})
            .join();
    });
    CLanSearch search(Loopback(fake.Port()));
    std::vector<char> buffer(10 * 312);
    int bytes = 0;
    ASSERT_EQ(search.SearchDevice(buffer.data(), int(buffer.size()), &bytes, 1500), 0);
    answers.Join();
    // Exactly one record, so none of the six datagrams before the good one was counted.
    ASSERT_EQ(bytes, 312);
    EXPECT_EQ(Mac(buffer.data()), "02:00:00:00:00:01");
}

TEST(LanSearch, SetNetworkCountsOnlyTheAddressedDevicesAcknowledgement)
{
    // A search finds the device 02:..:07 at 127.0.0.1.
    FakeDevice device("127.0.0.1");
    {
        // Runs beside the search because SearchDevice blocks until its time is over. The inner
        // block joins the thread before the same device is used again.
        ScopedThread answer([&] { device.AnswerOnce({Datagram(1531, Record("02:00:00:00:00:07"))}).join(); });
        std::vector<char> buffer(312);
        int bytes = 0;
        ASSERT_EQ(CLanSearch(Loopback(device.Port())).SearchDevice(buffer.data(), 312, &bytes, 1000), 0);
        ASSERT_EQ(bytes, 312);
    }
    // The search object was a temporary and is gone, so the address found for a MAC is remembered
    // outside the instance. SetConfigOverNet uses it to tell whose acknowledgement counts.
    EXPECT_EQ(CLanSearch::AddressOfMac("02:00:00:00:00:07"), "127.0.0.1");
    // The first 144 bytes of a search record serve as the network record. It has the same MAC but
    // a new address, 127.0.0.3.
    std::string record = Record("02:00:00:00:00:07", "127.0.0.3").substr(0, 144);

    // Another host acknowledges: it is not the device addressed.
    FakeDevice other("127.0.0.2");
    {
        ScopedThread answer([&] { other.AnswerOnce({Datagram(1533, Ack(100))}).join(); });
        EXPECT_EQ(CLanSearch(Loopback(other.Port(), "127.0.0.2")).SetConfigOverNet(20, record.data(), 144, 800),
                  NET_SDK_ERR_TIMEOUT);
    }
    // The device: a malformed acknowledgement, then its refusal.
    {
        // The first datagram has a matching length field but only 12 bytes of payload, too few for
        // an acknowledgement. It must be passed over so that the refusal behind it is the one
        // reported, 203 as -11301.
        ScopedThread answer(
            [&] { device.AnswerOnce({Datagram(1533, Ack(100).substr(0, 12)), Datagram(1533, Ack(203))}).join(); });
        EXPECT_EQ(CLanSearch(Loopback(device.Port())).SetConfigOverNet(20, record.data(), 144, 30000), -11301);
    }
    // From the record's new address.
    FakeDevice moved("127.0.0.3");
    {
        ScopedThread answer([&] { moved.AnswerOnce({Datagram(1533, Ack(100))}).join(); });
        // A device that has already switched answers from its new address, so that one must be
        // accepted as well as the address found by the search.
        EXPECT_EQ(CLanSearch(Loopback(moved.Port(), "127.0.0.3")).SetConfigOverNet(20, record.data(), 144, 30000), 0);
    }

    // Refused before anything is sent.
    CLanSearch search(Loopback(device.Port()));
    // Each call breaks one condition: a selector other than 20, no record, and a record of 140
    // bytes where 144 are needed. The wrong size has an error of its own.
    EXPECT_EQ(search.SetConfigOverNet(21, record.data(), 144, 10), NET_SDK_ERR_INVALID_ARG);
    EXPECT_EQ(search.SetConfigOverNet(20, nullptr, 144, 10), NET_SDK_ERR_INVALID_ARG);
    EXPECT_EQ(search.SetConfigOverNet(20, record.data(), 140, 10), NET_SDK_ERR_BROADCAST);
    // 22 GBK characters of 2 bytes become 66 UTF-8 bytes: longer than the field.
    std::string longName = record;
    // The name takes 44 bytes in GBK and fits the 64-byte field. In UTF-8 each character takes 3
    // bytes, 66 in all, so the length has to be tested after the conversion.
    for (int i = 0; i < 22; ++i)
        longName.replace(size_t(2 * i), 2, "\xC9\xE3");
    longName[44] = '\0';
    EXPECT_EQ(search.SetConfigOverNet(20, longName.data(), 144, 10), NET_SDK_ERR_INVALID_ARG);
}

TEST(LanSearch, SetNetworkChangesTheSimulatorsAddress)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.Start({"--lan-port", "0", "--device", "a", "--device", "b"})) << sim.LastError();
    CLanSearch search(Loopback(sim.LanPort()));
    std::vector<char> buffer(2 * 312);
    int bytes = 0;
    ASSERT_EQ(search.SearchDevice(buffer.data(), int(buffer.size()), &bytes, 2000), 0);
    ASSERT_EQ(bytes, 2 * 312);
    // Replies may arrive in either order, so the record is picked by its name and not by its
    // position.
    const char *b = Name(buffer.data()) == "b" ? buffer.data() : buffer.data() + 312;
    // A copy, because the buffer is overwritten by the second search while the record is still
    // needed for comparison.
    std::string record(b, 144);
    inet_pton(AF_INET, "10.20.30.40", &record[64]);
    // The name in GBK ("摄像" and "b"): it goes out in UTF-8.
    std::memset(&record[0], 0, 64);
    // The literal is split before the b because it is a hex digit and would otherwise become part
    // of the \xF1 escape. Two characters of 2 bytes and the b make 5 bytes.
    std::memcpy(&record[0], "\xC9\xE3\xCF\xF1" "b", 5);
    ASSERT_EQ(search.SetConfigOverNet(20, record.data(), 144, 30000), 0);
    EXPECT_EQ(livetest::LastField(sim, "SETNET", "ip", "dev=b"), "10.20.30.40");
    // The simulator logs the name percent-encoded: E6 91 84 and E5 83 8F are the UTF-8 forms of
    // the two characters.
    EXPECT_EQ(livetest::LastField(sim, "SETNET", "name", "dev=b"), "%E6%91%84%E5%83%8Fb");
    EXPECT_EQ(CountLines(sim, "SETNET", "dev=a"), 0);

    ASSERT_EQ(search.SearchDevice(buffer.data(), int(buffer.size()), &bytes, 2000), 0);
    std::map<std::string, std::string> addresses;
    for (int i = 0; i < bytes / 312; ++i)
        addresses[Mac(buffer.data() + 312 * i)] = Dotted(buffer.data() + 312 * i);
    // The MAC stays the same while the address changes, so it identifies the device across both
    // searches. Two entries in the map show that no second device appeared in place of the moved
    // one.
    EXPECT_EQ(addresses[Mac(record.data())], "10.20.30.40");
    EXPECT_EQ(addresses.size(), 2u);

    // A configuration read of the network record sees what set-network wrote.
    ASSERT_EQ(NET_SDK_Init(nullptr, 0), 1);
    int error = 0;
    const long login =
        NET_SDK_Login("127.0.0.1", sim.Port("b"), "admin", "123456", nullptr, 0, &error, 30000, 1);
    std::vector<char> network(144);
    unsigned long returned = 0;
    // Without a login the read is skipped and counts as failed. Both results are kept and checked
    // only after the cleanup, because a failing ASSERT returns at once and would leave the SDK
    // initialised for later tests.
    const int read = login ? NET_SDK_GetDevConfig(login, 20, -1, network.data(), 144, &returned, 1) : 0;
    NET_SDK_Cleanup();
    ASSERT_NE(login, 0) << error;
    ASSERT_EQ(read, 1);
    EXPECT_EQ(Dotted(network.data()), "10.20.30.40");
    // The device received the name in UTF-8, so reading it back as GBK shows that the
    // configuration read converts in the other direction.
    EXPECT_EQ(Name(network.data()),
              "\xC9\xE3\xCF\xF1"
              "b");
}

TEST(LanSearch, FindsDevicesOnABridgeAndSetsTheirNetworkByBroadcast)
{
    wdtest::Namespaces network;
    // SetUp returns an empty string on success and otherwise the reason, which is shown in the
    // skip message.
    const std::string failed = network.SetUp(3);
    if (!failed.empty())
        GTEST_SKIP() << "LAN search over network namespaces needs root and 'ip netns' (" << failed
                     << "); the loopback tests cover the rest";
    std::vector<std::unique_ptr<DevSimProcess>> devices;
    for (int i = 1; i <= 3; ++i) {
        devices.push_back(std::make_unique<DevSimProcess>());
        // All three can listen on port 34569 because each runs in a network namespace of its own.
        ASSERT_TRUE(devices.back()->Start({"--netns", network.Device(i), "--bind", wdtest::Namespaces::Address(i),
                                           "--lan-port", "34569", "--device", "cam" + std::to_string(i)}))
            << devices.back()->LastError();
    }
    std::vector<char> buffer(31200);
    int bytes = 0;
    // The exported search returns 1 for success, while CLanSearch::SearchDevice returns 0.
    ASSERT_EQ(NET_SDK_SearchDevice(buffer.data(), int(buffer.size()), &bytes, 3000), 1) << NET_SDK_GetLastError();
    ASSERT_EQ(bytes, 3 * 312);
    std::map<std::string, std::string> found; // name -> address
    for (int i = 0; i < 3; ++i)
        found[Name(buffer.data() + 312 * i)] = Dotted(buffer.data() + 312 * i);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(found["cam" + std::to_string(i)], wdtest::Namespaces::Address(i));

    // cam2 moves to 10.77.0.50.
    const char *cam2 = nullptr;
    // cam2 points into the search buffer, so its 144 bytes are copied into record before the next
    // search overwrites them.
    for (int i = 0; i < 3; ++i)
        if (Name(buffer.data() + 312 * i) == "cam2")
            cam2 = buffer.data() + 312 * i;
    ASSERT_NE(cam2, nullptr);
    std::string record(cam2, 144);
    inet_pton(AF_INET, "10.77.0.50", &record[64]);
    // Here success is 0, unlike the exported search. The request goes out as a broadcast that all
    // three devices can receive, so the MAC in the record decides which one acts on it.
    EXPECT_EQ(NET_SDK_SetConfigOverNet(20, -1, record.data(), 144, 30000), 0) << NET_SDK_GetLastError();
    EXPECT_EQ(livetest::LastField(*devices[1], "SETNET", "ip"), "10.77.0.50");
    for (int i : {0, 2})
        EXPECT_EQ(CountLines(*devices[size_t(i)], "SETNET"), 0) << "only the device addressed changes";
    ASSERT_EQ(NET_SDK_SearchDevice(buffer.data(), int(buffer.size()), &bytes, 3000), 1);
    // Cleared so that an address left over from the first search cannot satisfy the check below.
    found.clear();
    for (int i = 0; i < bytes / 312; ++i)
        found[Name(buffer.data() + 312 * i)] = Dotted(buffer.data() + 312 * i);
    EXPECT_EQ(found["cam2"], "10.77.0.50");
    for (auto &device : devices)
        device->Kill(SIGTERM);
}

namespace {

NET_SearchMode Mode(bool byUser, const std::string &key, int port)
{
    // Zeroed first, and strncpy is given one byte less than each field, so server and key stay
    // terminated even when a long key is cut.
    NET_SearchMode mode{};
    mode.byUser = byUser ? 1 : 0;
    std::strncpy(mode.server, "127.0.0.1", sizeof mode.server - 1);
    mode.port = static_cast<unsigned short>(port);
    std::strncpy(mode.key, key.c_str(), sizeof mode.key - 1);
    return mode;
}

} // namespace

TEST(Ddns, LooksUpTheSimulatorsDevicesByUserAndById)
{
    DevSimProcess sim;
    // The options after a --device belong to that device. guard exists on two of them with
    // different passwords, and side has no user of its own.
    ASSERT_TRUE(sim.Start({"--ddns-port", "0", "--device", "front", "--serial", "SN-FRONT", "--user", "guard:pw1",
                           "--device", "back", "--serial", "SN-BACK", "--user", "guard:pw2", "--user", "boss:pw3",
                           "--device", "side", "--serial", "SN-SIDE"}))
        << sim.LastError();
    ASSERT_NE(sim.DdnsPort(), 0);
    NET_DDNS_INFO entries[4];
    int count = 0;
    NET_SearchMode byUser = Mode(true, "guard", sim.DdnsPort());
    ASSERT_EQ(NET_SDK_GetDDNSInfo(&byUser, entries, 4, &count), 1) << NET_SDK_GetLastError();
    // Both devices with the user guard are listed, each with its own password. Web and media port
    // are the same because the simulator serves both on one port.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(entries[0].deviceId, "SN-FRONT");
    EXPECT_STREQ(entries[0].deviceIp, "127.0.0.1");
    EXPECT_EQ(entries[0].webPort, sim.Port("front"));
    EXPECT_EQ(entries[0].mediaPort, sim.Port("front"));
    EXPECT_STREQ(entries[0].userName, "guard");
    EXPECT_STREQ(entries[0].password, "pw1");
    EXPECT_STREQ(entries[1].deviceId, "SN-BACK");
    EXPECT_STREQ(entries[1].password, "pw2");
    EXPECT_EQ(livetest::LastField(sim, "DDNS", "mode"), "user");

    // Entries go on from *count, up to the capacity.
    NET_SearchMode byId = Mode(false, "SN-SIDE", sim.DdnsPort());
    // count is still 2 from the lookup before, so the new entry goes to index 2. The capacity of 3
    // is that of the whole array and not the number of entries to add.
    ASSERT_EQ(NET_SDK_GetDDNSInfo(&byId, entries, 3, &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(entries[2].deviceId, "SN-SIDE");
    // A device started without --user is reported with the account admin.
    EXPECT_STREQ(entries[2].userName, "admin");
    count = 0;
    // Two devices match but there is room for one. The list is cut to the capacity and the call
    // still succeeds.
    ASSERT_EQ(NET_SDK_GetDDNSInfo(&byUser, entries, 1, &count), 1);
    EXPECT_EQ(count, 1);

    count = 0;
    NET_SearchMode nobody = Mode(true, "nobody", sim.DdnsPort());
    EXPECT_EQ(NET_SDK_GetDDNSInfo(&nobody, entries, 4, &count), 1) << "no device is no failure";
    EXPECT_EQ(count, 0);

    struct Case {
        const char *name;
        NET_SearchMode mode;
        // The error expected from NET_SDK_GetLastError, as the call itself only returns 0. -10002
        // stands for keys that are refused, -11307 for a server that cannot be reached.
        long expected;
    } cases[] = {
        {"a key that would change the XML", Mode(true, "guard</UserName >", sim.DdnsPort()), -10002},
        {"an empty key", Mode(true, "", sim.DdnsPort()), -10002},
        {"no server there", Mode(true, "guard", 1), -11307},
    };
    for (const Case &c : cases) {
        count = 0;
        EXPECT_EQ(NET_SDK_GetDDNSInfo(&c.mode, entries, 4, &count), 0) << c.name;
        EXPECT_EQ(NET_SDK_GetLastError(), c.expected) << c.name;
    }
    EXPECT_EQ(NET_SDK_GetDDNSInfo(nullptr, entries, 4, &count), 0);
}

TEST(Ddns, RepliesAreReadToTheirAnnouncedLengthWithinTheTime)
{
    // Two fields do not fit their place: the media port is far beyond 65,535 and must read as 0,
    // and the password has 40 characters where 31 are kept.
    const std::string block = "<Device>\r\n<DeviceID>X1</DeviceID>\r\n<DeviceIP>10.0.0.9</DeviceIP>\r\n"
                              "<WebPort>80</WebPort>\r\n<MediaPort>99999999999</MediaPort>\r\n<UserName>u</UserName>\r\n"
                              "<Password>" + std::string(40, 'p') + "</Password>\r\n</Device>\r\n";
    // The reply header is four 32-bit words, most significant byte first, unlike the little-endian
    // LAN datagrams. A length of 5000 (0x1388) is sent as 00 00 13 88.
    auto head = [](uint32_t length, uint32_t accepted) {
        std::string h;
        for (uint32_t v : {0xC9u, 0x415u, length, accepted})
            for (int shift = 24; shift >= 0; shift -= 8)
                h += char((v >> shift) & 0xFF);
        return h;
    };
    struct Case {
        const char *name;
        std::string reply;
        // Decides how a reply shorter than announced ends. If the server closes, what has arrived
        // is still read and gives one device; if the connection stays open, the lookup waits until
        // its time is up and returns -10005.
        bool close; // the server closes after the reply
        int expected;
        int devices;
    } cases[] = {
        {"whole, in the exact form", head(uint32_t(block.size()), 1) + block, true, 0, 1},
        {"cut short by the server", head(5000, 1) + block, true, 0, 1},
        {"announced but never sent", head(5000, 1) + block, false, -10005, 0},
        {"refused", head(uint32_t(block.size()), 0) + block, true, -11000, 0},
        {"announcing more than a reply may hold", head(200000, 1) + block, true, -11000, 0},
        {"nothing at all", "", false, -10005, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer server;
        NET_DDNS_INFO entries[2];
        int count = 0;
        int result = 1;
        // The lookup blocks, so it runs beside the test, which plays the server. result starts at
        // 1, a value no case expects, so a lookup that never stored its result would be noticed.
        ScopedThread lookup([&] { result = DdnsLookup(Mode(true, "u", server.Port()), entries, 2, &count, 1500); });
        const int conn = server.Accept(30000);
        ASSERT_GE(conn, 0);
        // The whole request: a peer that closes on unread bytes resets the connection.
        const std::vector<uint8_t> request = server.ReadExactly(conn, 16, 30000);
        ASSERT_EQ(request.size(), 16u);
        // Bytes 8 to 11 of the request header give the length of the body, most significant byte
        // first. Both header and body are read before any answer is sent.
        server.ReadExactly(conn, size_t(request[8]) << 24 | size_t(request[9]) << 16 | size_t(request[10]) << 8 |
                                     request[11], 30000);
        if (!c.reply.empty()) {
            ASSERT_TRUE(server.Write(conn, reinterpret_cast<const uint8_t *>(c.reply.data()), c.reply.size()));
        }
        if (c.close)
            server.CloseAll();
        // The thread writes result, count and entries, so they may be looked at only after the
        // join.
        lookup.Join();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(count, c.devices);
        if (c.devices > 0) {
            EXPECT_STREQ(entries[0].deviceId, "X1");
            EXPECT_EQ(entries[0].webPort, 80);
            EXPECT_EQ(entries[0].mediaPort, 0) << "a number that is no port";
            EXPECT_EQ(std::strlen(entries[0].password), 31u) << "cut to its field";
        }
    }
}
