/*
 * Checks how CLanSearchResults gathers the devices found in a network search, keyed by family (the
 * vendor number) and IP address. The first test adds answers in different orders and reads the
 * lists back through First() and Next(). The second changes a device's network settings and finds
 * it again under its new address, which is the key for every later call.
 */
#include "FixedText.h"
#include "LanSearchResults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

Qon_DevSearchInfo Found(int vendor, const char *ip, const char *name)
{
    // The braces zero the fields that are not set here, so no test depends on leftover bytes.
    Qon_DevSearchInfo info {};
    info.vendor = vendor;
    FixedText::Copy(info.ip, ip);
    FixedText::Copy(info.name, name);
    return info;
}

// "vendor:name" of every result, families ascending, lists in order.
std::vector<std::string> Found(CLanSearchResults &results)
{
    std::vector<std::string> out;
    for (int vendor = 0; vendor < 10; ++vendor) {
        Qon_DevSearchInfo info {};
        // First() starts the walk through one family and Next() continues it; any result other
        // than 0 ends it.
        for (int r = results.First(info, vendor); r == 0; r = results.Next(info, vendor))
            out.push_back(std::to_string(vendor) + ':' + info.name);
    }
    return out;
}

} // namespace

TEST(LanSearchResults, ResultsMergeByFamily)
{
    struct Case
    {
        const char *what;
        std::vector<Qon_DevSearchInfo> arrivals;
        std::vector<std::string> listed;
    };
    // Order of arrival matters for family 1: it is dropped when its IP is already known from
    // another family, but it stays when it came first. A replaced entry keeps its place, so "a2"
    // is listed before "c".
    const Case cases[] = {
        {"family 1 after another family: dropped",
         {Found(3, "192.168.1.20", "a"), Found(1, "192.168.1.20", "b")},
         {"3:a"}},
        {"family 1 first: both kept",
         {Found(1, "192.168.1.20", "b"), Found(3, "192.168.1.20", "a")},
         {"1:b", "3:a"}},
        {"same family, same IP: replaced",
         {Found(3, "192.168.1.20", "a"), Found(3, "192.168.1.21", "c"), Found(3, "192.168.1.20", "a2")},
         {"3:a2", "3:c"}},
        {"family 0 keeps every answer", {Found(0, "10.0.0.1", "x"), Found(0, "10.0.0.1", "y")}, {"0:x", "0:y"}},
        {"family 1 twice: one entry", {Found(1, "10.0.0.1", "x"), Found(1, "10.0.0.1", "y")}, {"1:x"}},
        {"different IPs", {Found(2, "10.0.0.1", "x"), Found(1, "10.0.0.2", "y")}, {"1:y", "2:x"}},
    };
    CLanSearchResults results;
    for (const Case &c : cases) {
        // One object serves all rows, so the results of the row before must go first.
        results.Clear();
        for (const Qon_DevSearchInfo &found : c.arrivals)
            results.Add(found);
        EXPECT_EQ(Found(results), c.listed) << c.what;
    }
    Qon_DevSearchInfo info {};
    // The last row left families 1 and 2 filled; a family without entries gives -1.
    EXPECT_EQ(results.First(info, 7), -1);
    results.Clear();
    EXPECT_TRUE(Found(results).empty());
}

TEST(LanSearchResults, NetworkChangesFollowTheResult)
{
    CLanSearchResults results;
    Qon_DevSearchInfo found = Found(3, "192.168.1.20", "nvr");
    found.port = 80;
    found.net.tcpPort = 80;
    // A pattern in bytes that the new settings do not carry, to show later that the change is made
    // field by field and not by overwriting the block.
    std::memset(found.net.reserved1, 0x5a, sizeof found.net.reserved1);
    results.Add(found);

    RQ_NET_CONFIGURE net {};
    FixedText::Copy(net.ip, "10.0.0.7");
    net.tcpPort = 34567;
    EXPECT_EQ(results.ChangeNet("192.168.1.99", net), -1);
    ASSERT_EQ(results.ChangeNet("192.168.1.20", net), 0);
    // The IP is the input of FindByIp(), which fills in the rest. The family in the probe does not
    // narrow the search: it asks with 0 and finds the device of family 3.
    Qon_DevSearchInfo after = Found(0, "10.0.0.7", "");
    ASSERT_EQ(results.FindByIp(after), 0);
    EXPECT_STREQ(after.name, "nvr");
    // The new port must reach both places, the device's own port and the one in its network block.
    EXPECT_EQ(after.port, 34567);
    EXPECT_EQ(after.net.tcpPort, 34567u);
    EXPECT_EQ(std::vector<int>(after.net.ip, after.net.ip + 4), (std::vector<int>{10, 0, 0, 7}));
    EXPECT_EQ(after.net.reserved1[3], 0x5a); // the device's own bytes stay

    RQ_CONFIG_NET_COMMON block = after.net;
    const uint8_t address[4] = {172, 16, 5, 254};
    std::memcpy(block.ip, address, 4);
    block.tcpPort = 9000;
    ASSERT_EQ(results.ChangeOverNet("10.0.0.7", &block), 0);
    Qon_DevSearchInfo moved = Found(0, "172.16.5.254", "");
    ASSERT_EQ(results.FindByIp(moved), 0);
    EXPECT_EQ(moved.net.tcpPort, 9000u);
    EXPECT_EQ(results.ChangeOverNet("10.0.0.7", &block), -1);

    // A text that is not a dotted address gives zero bytes where parts do not convert.
    FixedText::Copy(net.ip, "10.x.3");
    ASSERT_EQ(results.ChangeNet("172.16.5.254", net), 0);
    Qon_DevSearchInfo odd = Found(0, "10.x.3", "");
    ASSERT_EQ(results.FindByIp(odd), 0);
    // "10.x.3" has three parts: 10 converts, "x" gives 0, 3 converts, and the absent fourth part
    // gives 0. The text itself is kept as the key.
    EXPECT_EQ(std::vector<int>(odd.net.ip, odd.net.ip + 4), (std::vector<int>{10, 0, 3, 0}));
}
