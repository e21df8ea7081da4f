/*
 * Drives the store's preset, tour and station calls through channel keys, each made from a device
 * id and a channel number. Small builders fill zeroed records, and TourNumbers reduces a tour to
 * its preset numbers, so one comparison covers order and repeats. The two deletion tests keep a
 * second channel or device beside the one that changes, so a deletion that reaches too far shows
 * as well as one that stops short.
 */
#include "StoreFixture.h"

// The store's PTZ calls as the logic engine makes them; the caches themselves
// are tested in PresetCacheTest.cpp, CruiseCacheTest.cpp and ChannelCacheTest.cpp.

#include <cstring>
#include <memory>

namespace {

// Number and speed are cut down to one byte, so a number above 255 wraps: 261 would be stored as
// 5.
RQ_PRESET_INFO Preset(int number, const char *name = "", int speed = 5)
{
    RQ_PRESET_INFO p {};
    p.preset = static_cast<uint8_t>(number);
    p.speed = static_cast<uint8_t>(speed);
    FixedText::Copy(p.name, name);
    return p;
}

RQ_PTZ_TOUR_PRESET Point(int tour, int number)
{
    RQ_PTZ_TOUR_PRESET point {};
    point.tour = static_cast<uint16_t>(tour);
    point.preset = Preset(number);
    return point;
}

std::vector<int> TourNumbers(CDataCenter *store, const std::string &key, int tour)
{
    std::vector<RQ_PRESET_INFO *> entries;
    store->GetTourPreset(key, tour, entries);
    std::vector<int> numbers;
    for (const RQ_PRESET_INFO *p : entries)
        numbers.push_back(p->preset);
    return numbers;
}

const std::string kKey = ChannelKey(12, 0);

} // namespace

TEST_F(StoreTest, DeletingAPresetRemovesItFromEveryCruiseOfItsChannel)
{
    const std::string otherChannel = ChannelKey(12, 1);
    for (const std::string &key : {kKey, otherChannel}) {
        RQ_PRESET_INFO five = Preset(5);
        m_store->AddPreset(key, &five);
        // Tour 1 gets presets 5 and 6, tour 2 gets 5 twice. Deleting 5 must leave {6} in tour 1
        // and nothing in tour 2; a removal that stopped at the first match would leave one 5
        // there.
        const std::pair<int, int> points[] = {{1, 5}, {1, 6}, {2, 5}, {2, 5}};
        for (auto [tour, number] : points) {
            RQ_PTZ_TOUR_PRESET point = Point(tour, number);
            m_store->AddTourPreset(key, &point);
        }
    }
    RQ_PRESET_INFO five = Preset(5);
    m_store->DelPreset(kKey, &five);
    // The record names a preset but no tour, so the removal has to go through all tours of the
    // channel.
    m_store->DelTourPreset(kKey, &five);
    EXPECT_EQ(m_store->GetPresetInfo(kKey, 5), nullptr);
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), std::vector<int>{6});
    EXPECT_TRUE(TourNumbers(m_store, kKey, 2).empty());
    EXPECT_NE(m_store->GetPresetInfo(otherChannel, 5), nullptr);
    EXPECT_EQ(TourNumbers(m_store, otherChannel, 2), (std::vector<int>{5, 5}));
}

TEST_F(StoreTest, PtzStationIsStoredWhole)
{
    _PTZ_Station station;
    station.state = 7;
    // A failed read returns -1 and leaves the caller's record as it was, so the 7 set beforehand
    // must survive.
    EXPECT_EQ(m_store->GetPtzStation(kKey, station), -1);
    EXPECT_EQ(station.state, 7);
    station = _PTZ_Station{3, 1, 0, 12, 0x1234};
    EXPECT_EQ(m_store->SetPtzStation(kKey, station), 0);
    _PTZ_Station back;
    ASSERT_EQ(m_store->GetPtzStation(kKey, back), 0);
    EXPECT_EQ(back.state, 3);
    EXPECT_EQ(back.toggle, 1);
    EXPECT_EQ(back.devId, 12);
    EXPECT_EQ(back.user, 0x1234u);
}

TEST_F(StoreTest, ARemovedDeviceLeavesEveryPtzCacheOfItsChannels)
{
    const int64_t group = AddGroup(0, "Site");
    const int64_t gone = AddDevice(group, "10.0.0.1", 80);
    const int64_t kept = AddDevice(group, "10.0.0.2", 80);
    for (int64_t id : {gone, kept}) {
        // Channels 0 and 3 leave a gap: a clean-up that counted up from 0 and stopped at the first
        // unused channel would miss 3.
        for (int channel : {0, 3}) {
            const std::string key = ChannelKey(id, channel);
            RQ_PRESET_INFO five = Preset(5);
            m_store->AddPreset(key, &five);
            RQ_PTZ_TOUR_PRESET point = Point(1, 5);
            m_store->AddTourPreset(key, &point);
            m_store->SetPtzStation(key, _PTZ_Station{3, 1, 0, id, 0});
        }
    }
    m_store->AddPreset(ChannelKey(gone, 0), nullptr); // ignored, as every null record is
    m_store->DelDevInfo(gone);

    for (int channel : {0, 3}) {
        _PTZ_Station station;
        EXPECT_FALSE(m_store->IsPresetGet(ChannelKey(gone, channel)));
        EXPECT_FALSE(m_store->IsTourGet(ChannelKey(gone, channel)));
        EXPECT_EQ(m_store->GetPtzStation(ChannelKey(gone, channel), station), -1);
        EXPECT_NE(m_store->GetPresetInfo(ChannelKey(kept, channel), 5), nullptr);
        EXPECT_EQ(TourNumbers(m_store, ChannelKey(kept, channel), 1), std::vector<int>{5});
        EXPECT_EQ(m_store->GetPtzStation(ChannelKey(kept, channel), station), 0);
    }
}
