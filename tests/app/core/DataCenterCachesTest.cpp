#include "StoreFixture.h"

#include <cstring>

namespace {

Qon_DevSearchInfo Found(int vendor, const char *ip, const char *name)
{
    Qon_DevSearchInfo info {};
    info.vendor = vendor;
    FixedText::Copy(info.ip, ip);
    FixedText::Copy(info.name, name);
    return info;
}

// "vendor:name" of every result, families ascending, lists in order.
std::vector<std::string> Listing(CDataCenter *store)
{
    std::vector<std::string> out;
    for (int vendor = 0; vendor < 10; ++vendor) {
        Qon_DevSearchInfo info {};
        for (int r = store->GetFirstSearchDevice(info, vendor); r == 0; r = store->GetNestSearchDevice(info, vendor))
            out.push_back(std::to_string(vendor) + ':' + info.name);
    }
    return out;
}

} // namespace

TEST_F(StoreTest, LanSearchResultsMergeByFamily)
{
    struct Case
    {
        const char *what;
        std::vector<Qon_DevSearchInfo> arrivals;
        std::vector<std::string> listed;
    };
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
    for (const Case &c : cases) {
        m_store->ClearSearchDevice();
        for (const Qon_DevSearchInfo &found : c.arrivals)
            m_store->AddSearchDevice(found);
        EXPECT_EQ(Listing(m_store), c.listed) << c.what;
    }
    Qon_DevSearchInfo info {};
    EXPECT_EQ(m_store->GetFirstSearchDevice(info, 7), -1);
    m_store->ClearSearchDevice();
    EXPECT_TRUE(Listing(m_store).empty());
}

TEST_F(StoreTest, NetworkChangesFollowTheSearchResult)
{
    Qon_DevSearchInfo found = Found(3, "192.168.1.20", "nvr");
    found.port = 80;
    found.net.tcpPort = 80;
    std::memset(found.net.reserved1, 0x5a, sizeof found.net.reserved1);
    m_store->AddSearchDevice(found);

    RQ_NET_CONFIGURE net {};
    FixedText::Copy(net.ip, "10.0.0.7");
    net.tcpPort = 34567;
    EXPECT_EQ(m_store->ChangeSearchDeviceNetInfo("192.168.1.99", net), -1);
    ASSERT_EQ(m_store->ChangeSearchDeviceNetInfo("192.168.1.20", net), 0);
    Qon_DevSearchInfo after = Found(0, "10.0.0.7", "");
    ASSERT_EQ(m_store->GetSearchDeviceByIP2(after), 0);
    EXPECT_STREQ(after.name, "nvr");
    EXPECT_EQ(after.port, 34567);
    EXPECT_EQ(after.net.tcpPort, 34567u);
    EXPECT_EQ(std::vector<int>(after.net.ip, after.net.ip + 4), (std::vector<int>{10, 0, 0, 7}));
    EXPECT_EQ(after.net.reserved1[3], 0x5a); // the device's own bytes stay

    RQ_CONFIG_NET_COMMON block = after.net;
    const uint8_t address[4] = {172, 16, 5, 254};
    std::memcpy(block.ip, address, 4);
    block.tcpPort = 9000;
    ASSERT_EQ(m_store->ChangeSearchDeviceOverNetInfo("10.0.0.7", &block), 0);
    Qon_DevSearchInfo moved = Found(0, "172.16.5.254", "");
    ASSERT_EQ(m_store->GetSearchDeviceByIP2(moved), 0);
    EXPECT_EQ(moved.net.tcpPort, 9000u);
    EXPECT_EQ(m_store->ChangeSearchDeviceOverNetInfo("10.0.0.7", &block), -1);

    // A text that is not a dotted address gives zero bytes where parts do not convert.
    FixedText::Copy(net.ip, "10.x.3");
    ASSERT_EQ(m_store->ChangeSearchDeviceNetInfo("172.16.5.254", net), 0);
    Qon_DevSearchInfo odd = Found(0, "10.x.3", "");
    ASSERT_EQ(m_store->GetSearchDeviceByIP2(odd), 0);
    EXPECT_EQ(std::vector<int>(odd.net.ip, odd.net.ip + 4), (std::vector<int>{10, 0, 3, 0}));
}

TEST_F(StoreTest, ChannelStatesAreKeptPerDevice)
{
    const __CHANEL_STATUS open {1, 0, 1, 1};
    for (const char *key : {"1:0", "1:3", "12:0", "21:0"})
        m_store->SetChnStatus(key, open);

    m_store->SetDevChanStatus(1, __CHANEL_STATUS{});
    __CHANEL_STATUS state;
    for (const char *key : {"1:0", "1:3"}) {
        ASSERT_TRUE(m_store->GetChnStatus(key, state));
        EXPECT_EQ(state.opened, 0) << key;
    }
    for (const char *key : {"12:0", "21:0"}) {
        ASSERT_TRUE(m_store->GetChnStatus(key, state));
        EXPECT_EQ(state.opened, 1) << key;
    }
    EXPECT_FALSE(m_store->GetChnStatus("1:1", state)); // no key was made

    m_store->DelDataInfoOnDev(1);
    EXPECT_FALSE(m_store->GetChnStatus("1:0", state));
    EXPECT_FALSE(m_store->GetChnStatus("1:3", state));
    EXPECT_TRUE(m_store->GetChnStatus("12:0", state));
    EXPECT_TRUE(m_store->GetChnStatus("21:0", state));

    __CHANEL_STATUS untouched {7, 7, 7, 7};
    EXPECT_FALSE(m_store->GetChnStatus("99:0", untouched));
    EXPECT_EQ(untouched.opened, 7);
}

TEST_F(StoreTest, StatusChannelNamesAndScreenDivisions)
{
    EXPECT_EQ(m_store->GetDevStatus(5), DEV_STATUS_LOGGED_OUT);
    EXPECT_TRUE(m_store->GetDevChannelName(5, 0).isEmpty());

    RQ_CHANNELNAME_CFG names {};
    for (int i = 0; i < RQ_CHANNELNAME_MAX; ++i) {
        names.entries[i].channel = 31 - i; // by position, not by this number
        FixedText::Copy(names.entries[i].name, QStringLiteral("Kanal %1 ü").arg(i).toUtf8());
    }
    std::memset(names.entries[31].name, 'x', sizeof names.entries[31].name); // no terminator
    m_store->SetDevChannelName(5, names);
    EXPECT_EQ(m_store->GetDevChannelName(5, 2), QStringLiteral("Kanal 2 ü"));
    EXPECT_EQ(m_store->GetDevChannelName(5, 31), QString(128, QLatin1Char('x')));
    EXPECT_TRUE(m_store->GetDevChannelName(5, 32).isEmpty());
    EXPECT_TRUE(m_store->GetDevChannelName(5, -1).isEmpty());
    RQ_CHANNELNAME_CFG copy {};
    ASSERT_EQ(m_store->GetDevChannelName(5, copy), 0);
    EXPECT_EQ(std::memcmp(&copy, &names, sizeof copy), 0);

    m_store->SetDisplaySplit(9, 16);
    const struct
    {
        DEV_STATUS status;
        int split;
    } splits[] = {{DEV_STATUS_LOGGED_OUT, 0}, {DEV_STATUS_ONLINE, 16}, {DEV_STATUS_DISCONNECTED, 0}, {DEV_STATUS_ONLINE, 16}};
    for (const auto &s : splits) {
        m_store->SetDevStatus(9, s.status);
        EXPECT_EQ(m_store->GetDisplaySplit(9), s.split) << s.status;
    }
    EXPECT_EQ(m_store->GetDisplaySplit(10), 0);
}

TEST_F(StoreTest, TalkFormatFallsBackToTheFirstReported)
{
    RQ_TALKDECODE_INFO format;
    EXPECT_EQ(m_store->GetDevTalkTypeInfo(3, 2, format), -1);

    RQ_TALKFORMAT_LIST list {};
    list.count = 2;
    list.formats[0] = {1, 16, 8000, 0};
    list.formats[1] = {2, 16, 16000, 0};
    m_store->SetDevAccTalkFormat(3, list);
    ASSERT_EQ(m_store->GetDevTalkTypeInfo(3, 2, format), 0);
    EXPECT_EQ(format.sampleRate, 16000);
    ASSERT_EQ(m_store->GetDevTalkTypeInfo(3, 9, format), 0);
    EXPECT_EQ(format.codingType, 1);

    list.count = 0;
    m_store->SetDevAccTalkFormat(3, list);
    EXPECT_EQ(m_store->GetDevTalkTypeInfo(3, 1, format), -1);

    // A count beyond the list never reads past its 68 entries.
    list.count = 1000000;
    list.formats[67] = {5, 8, 8000, 0};
    m_store->SetDevAccTalkFormat(3, list);
    ASSERT_EQ(m_store->GetDevTalkTypeInfo(3, 5, format), 0);
    EXPECT_EQ(format.bitsPerSample, 8);
    RQ_TALKFORMAT_LIST copy {};
    EXPECT_EQ(m_store->GetDevAccTalkFormat(3, copy), 0);
    EXPECT_EQ(m_store->GetDevAccTalkFormat(4, copy), -1);
}

TEST_F(StoreTest, CursorsOfTheSmallCaches)
{
    bool recording = true;
    std::string key;
    EXPECT_EQ(m_store->GetFirstLocalRecord(recording, key), -1);
    m_store->SetLocalRecord("2:1", true);
    m_store->SetLocalRecord("10:0", false);
    EXPECT_TRUE(m_store->GetLocalRecord("2:1"));
    EXPECT_FALSE(m_store->GetLocalRecord("3:0"));
    std::vector<std::string> keys;
    for (int r = m_store->GetFirstLocalRecord(recording, key); r == 0; r = m_store->GetNextLocalRecord(recording, key))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"10:0", "2:1"})); // byte order
    EXPECT_EQ(m_store->GetNextLocalRecord(recording, key), -1);

    _SDK_ENABEL family;
    EXPECT_EQ(m_store->GetFirstSDKFac(family), -1);
    for (int vendor : {7, 1, 3}) {
        _SDK_ENABEL info;
        info.enabled = true;
        info.vendor = vendor;
        FixedText::Copy(info.label, QByteArray("family ") + QByteArray::number(vendor));
        m_store->SetSDKFacInfo(vendor, info);
    }
    std::vector<int> vendors;
    for (int r = m_store->GetFirstSDKFac(family); r == 0; r = m_store->GetNetxtSDKFac(family))
        vendors.push_back(family.vendor);
    EXPECT_EQ(vendors, (std::vector<int>{1, 3, 7}));
    ASSERT_EQ(m_store->GetSDKFacInfo(3, family), 0);
    EXPECT_STREQ(family.label, "family 3");
    EXPECT_EQ(m_store->GetSDKFacInfo(4, family), -1);

    __SVACREAL_DECODESET set;
    EXPECT_EQ(m_store->GetChannelSVACDecodeTye(5, 1, set), -1);
    for (size_t i = 0; i < sizeof set.data; ++i)
        set.data[i] = static_cast<unsigned char>(i);
    m_store->AddChannelSVACDecodeTye(5, 1, set);
    __SVACREAL_DECODESET back;
    ASSERT_EQ(m_store->GetChannelSVACDecodeTye(5, 1, back), 0);
    EXPECT_EQ(std::memcmp(back.data, set.data, sizeof set.data), 0);
}
