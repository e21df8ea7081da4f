// The address helpers of the network changes: the Internet checksum, the
// subnet test and a real echo to the loopback address.
#include "DeviceNetProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ChecksumCase {
    std::vector<unsigned char> bytes;
    unsigned char wire[2]; // the checksum as it lies in the packet
};

} // namespace

TEST(DeviceNetProbe, ChecksumMatchesTheRfcExamplesAndVerifiesToZero)
{
    const ChecksumCase cases[] = {
        // RFC 1071's example: one's complement sum 0xddf2.
        {{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}, {0x22, 0x0d}},
        // An odd count: the last byte is padded with a zero byte.
        {{0x00, 0x01, 0xf2}, {0x0d, 0xfe}},
        {{}, {0xff, 0xff}},
        // Carries folded more than once.
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, {0x00, 0x00}},
        {{0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
          0x00, 0x00, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7},
         {0xb8, 0x61}},
    };
    for (const ChecksumCase &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // Off an even address, as a packet field may lie.
        std::vector<unsigned char> buffer(c.bytes.size() + 1);
        if (!c.bytes.empty())
            std::memcpy(buffer.data() + 1, c.bytes.data(), c.bytes.size());
        const unsigned short sum =
            cal_chksum(reinterpret_cast<unsigned short *>(buffer.data() + 1), int(c.bytes.size()));
        unsigned char wire[2];
        std::memcpy(wire, &sum, sizeof wire);
        EXPECT_EQ(wire[0], c.wire[0]);
        EXPECT_EQ(wire[1], c.wire[1]);
        if (c.bytes.size() % 2 == 0 && !c.bytes.empty()) {
            // The checksum appended makes the whole verify.
            std::vector<unsigned char> whole = c.bytes;
            whole.insert(whole.end(), wire, wire + 2);
            const unsigned short check =
                cal_chksum(reinterpret_cast<unsigned short *>(whole.data()), int(whole.size()));
            EXPECT_TRUE(check == 0 || check == 0xffff) << check;
        }
    }
}

TEST(DeviceNetProbe, SubnetTestComparesOnlyUnderIpv4Masks)
{
    auto entry = [](const char *ip, const char *mask) {
        QNetworkAddressEntry e;
        e.setIp(QHostAddress(QLatin1String(ip)));
        if (mask)
            e.setNetmask(QHostAddress(QLatin1String(mask)));
        return e;
    };
    const QList<QNetworkAddressEntry> entries = {
        entry("fe80::1", "ffff:ffff:ffff:ffff::"),
        entry("192.168.7.20", nullptr),
        entry("10.77.0.1", "255.255.255.0"),
        entry("172.16.5.9", "255.255.0.0"),
    };
    const struct {
        const char *address;
        bool same;
    } cases[] = {
        {"10.77.0.200", true}, {"10.77.1.2", false}, {"172.16.200.1", true}, {"192.168.7.21", false},
        {"0.0.0.0", false},    {"10.77.0", false},   {"10.77.0.5 ", false},  {"host.example", false},
        {"", false},           {"fe80::2", false},   {"10.77.0.999", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckSameNetWork(entries, QString::fromLatin1(c.address)), c.same) << c.address;
    EXPECT_TRUE(CheckSameNetWork(QNetworkInterface::allInterfaces(), QStringLiteral("127.0.0.1")));
}

TEST(DeviceNetProbe, TheLoopbackAddressIsNeverReportedFree)
{
    const PingResult result = Ping("127.0.0.1");
    EXPECT_NE(result, PingResult::NoAnswer);
    EXPECT_EQ(Ping("not an address"), PingResult::CouldNotProbe);
    EXPECT_EQ(Ping(nullptr), PingResult::CouldNotProbe);
}
