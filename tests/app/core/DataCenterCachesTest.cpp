/*
 * Drives the store's per-channel and per-device calls through the shared fixture: channel states,
 * device status, channel names, talk formats, local recording flags and decode settings. Entries
 * for devices 1, 12 and 21 sit side by side, so resetting or removing device 1 must leave the
 * other two as they were. The results also fix what a caller sees when an entry is missing.
 */
#include "StoreFixture.h"

#include <cstring>

// The store's per-channel calls and what a removed device takes along; the
// parts are tested in ChannelCacheTest, DeviceReportsTest, DeviceLiveStateTest,
// SdkFamiliesTest and LanSearchResultsTest.

TEST_F(StoreTest, ChannelStatesAreKeptPerDevice)
{
    const __CHANEL_STATUS open {1, 0, 1, 1};
    for (const char *key : {"1:0", "1:3", "12:0", "21:0"})
        m_store->SetChnStatus(key, open);
    RQ_CHANNELNAME_CFG names {};
    RQ_TALKFORMAT_LIST formats {};
    for (uint64_t devId : {1, 12}) {
        m_store->SetDevStatus(static_cast<int64_t>(devId), DEV_STATUS_ONLINE);
        m_store->SetDevChannelName(devId, names);
        m_store->SetDevAccTalkFormat(devId, formats);
    }

    // One state is spread over the channels the device already has: 1:0 and 1:3 now read 0, while
    // 12:0 and 21:0 keep 1.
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
    // The device's other per-device data goes with it.
    EXPECT_EQ(m_store->GetDevStatus(1), DEV_STATUS_LOGGED_OUT);
    // -1 means the device has no entry, so the names are gone and not merely blank.
    EXPECT_EQ(m_store->GetDevChannelName(1, names), -1);
    EXPECT_EQ(m_store->GetDevAccTalkFormat(1, formats), -1);
    EXPECT_EQ(m_store->GetDevStatus(12), DEV_STATUS_ONLINE);
    EXPECT_EQ(m_store->GetDevChannelName(12, names), 0);
    EXPECT_EQ(m_store->GetDevAccTalkFormat(12, formats), 0);

    // A failed read must leave the caller's record alone, so the result has to be checked before
    // the record is used.
    __CHANEL_STATUS untouched {7, 7, 7, 7};
    EXPECT_FALSE(m_store->GetChnStatus("99:0", untouched));
    EXPECT_EQ(untouched.opened, 7);
}

TEST_F(StoreTest, LocalRecordsAndSvacSettingsPerChannel)
{
    bool recording = true;
    std::string key;
    // With nothing stored the walk ends at its first step; -1 means there is no entry to hand out.
    EXPECT_EQ(m_store->GetFirstLocalRecord(recording, key), -1);
    m_store->SetLocalRecord("2:1", true);
    m_store->SetLocalRecord("10:0", false);
    EXPECT_TRUE(m_store->GetLocalRecord("2:1"));
    // A channel that was never set reads as false, just like 10:0, which was set to false. The
    // walk does tell them apart: it lists 10:0 but not 3:0.
    EXPECT_FALSE(m_store->GetLocalRecord("3:0"));
    std::vector<std::string> keys;
    for (int r = m_store->GetFirstLocalRecord(recording, key); r == 0; r = m_store->GetNextLocalRecord(recording, key))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"10:0", "2:1"})); // byte order
    EXPECT_EQ(m_store->GetNextLocalRecord(recording, key), -1);

    __SVACREAL_DECODESET set;
    EXPECT_EQ(m_store->GetChannelSVACDecodeTye(5, 1, set), -1);
    // Each byte holds its own index, so a copy that was cut short or shifted would fail the
    // comparison below.
    for (size_t i = 0; i < sizeof set.data; ++i)
        set.data[i] = static_cast<unsigned char>(i);
    m_store->AddChannelSVACDecodeTye(5, 1, set);
    __SVACREAL_DECODESET back;
    ASSERT_EQ(m_store->GetChannelSVACDecodeTye(5, 1, back), 0);
    EXPECT_EQ(std::memcmp(back.data, set.data, sizeof set.data), 0);
}
