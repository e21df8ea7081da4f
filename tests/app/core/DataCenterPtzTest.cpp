#include "StoreFixture.h"

#include <cstring>
#include <memory>

namespace {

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

TEST_F(StoreTest, PresetsAreKeptByNumber)
{
    EXPECT_FALSE(m_store->IsPresetGet(kKey));
    RQ_PRESET_INFO one = Preset(1, "door"), two = Preset(2, "gate"), oneAgain = Preset(1, "door2");
    m_store->AddPreset(kKey, &one);
    m_store->AddPreset(kKey, &two);
    m_store->AddPreset(kKey, &oneAgain);
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    ASSERT_TRUE(m_store->GetPresetInfo(kKey, *schedule));
    ASSERT_EQ(schedule->count, 2u);
    EXPECT_STREQ(schedule->presets[0].name, "door2");
    EXPECT_STREQ(schedule->presets[1].name, "gate");

    RQ_PRESET_INFO faster = Preset(2, "ignored", 9);
    faster.stayTime = 30;
    m_store->EditPreset(kKey, &faster);
    RQ_PRESET_INFO *cached = m_store->GetPresetInfo(kKey, 2);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->speed, 9);
    EXPECT_EQ(cached->stayTime, 30);
    EXPECT_STREQ(cached->name, "gate");
    EXPECT_EQ(m_store->GetPresetInfo(kKey, 3), nullptr);
    EXPECT_EQ(m_store->GetPresetInfo(kKey, 256 + 2), cached); // compared as a byte

    // An empty answer still marks the channel fetched.
    auto empty = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    const std::string other = ChannelKey(12, 1);
    m_store->AddPreset(other, *empty);
    EXPECT_TRUE(m_store->IsPresetGet(other));
    std::memset(schedule.get(), 0xee, sizeof *schedule);
    ASSERT_TRUE(m_store->GetPresetInfo(other, *schedule));
    EXPECT_EQ(schedule->count, 0u);

    // A device count beyond the schedule's 256 entries.
    auto big = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    big->count = 0x1'0000'1000ULL;
    for (int i = 0; i < RQ_PRESET_SCHEDULE_MAX; ++i)
        big->presets[i] = Preset(i % 255 + 1);
    m_store->AddPreset(ChannelKey(13, 0), *big);
    ASSERT_TRUE(m_store->GetPresetInfo(ChannelKey(13, 0), *schedule));
    EXPECT_EQ(schedule->count, 255u);

    auto untouched = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    untouched->count = 77;
    EXPECT_FALSE(m_store->GetPresetInfo(ChannelKey(14, 0), *untouched));
    EXPECT_EQ(untouched->count, 77u);
}

TEST_F(StoreTest, DeletingAPresetRemovesItFromEveryCruiseOfItsChannel)
{
    const std::string otherChannel = ChannelKey(12, 1);
    for (const std::string &key : {kKey, otherChannel}) {
        RQ_PRESET_INFO five = Preset(5);
        m_store->AddPreset(key, &five);
        const std::pair<int, int> points[] = {{1, 5}, {1, 6}, {2, 5}, {2, 5}};
        for (auto [tour, number] : points) {
            RQ_PTZ_TOUR_PRESET point = Point(tour, number);
            m_store->AddTourPreset(key, &point);
        }
    }
    RQ_PRESET_INFO five = Preset(5);
    m_store->DelPreset(kKey, &five);
    m_store->DelTourPreset(kKey, &five);
    EXPECT_EQ(m_store->GetPresetInfo(kKey, 5), nullptr);
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), std::vector<int>{6});
    EXPECT_TRUE(TourNumbers(m_store, kKey, 2).empty());
    EXPECT_NE(m_store->GetPresetInfo(otherChannel, 5), nullptr);
    EXPECT_EQ(TourNumbers(m_store, otherChannel, 2), (std::vector<int>{5, 5}));
}

TEST_F(StoreTest, CruisePointsAreRemovedByPositionOrByNumber)
{
    for (int number : {3, 7, 4, 7}) {
        RQ_PTZ_TOUR_PRESET point = Point(1, number);
        m_store->AddTourPreset(kKey, &point);
    }
    RQ_PTZ_TOUR_PRESET seven = Point(1, 7);
    m_store->DelTourPreset(kKey, &seven, 2); // the third entry, whatever it is
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), (std::vector<int>{3, 7, 7}));
    m_store->DelTourPreset(kKey, &seven, -1); // the first 7 only
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), (std::vector<int>{3, 7}));
    m_store->DelTourPreset(kKey, &seven, 9); // no such position
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), (std::vector<int>{3, 7}));

    m_store->DelTour(kKey, 1);
    EXPECT_TRUE(m_store->IsTourGet(kKey));
    m_store->DelChannelTour(kKey);
    EXPECT_FALSE(m_store->IsTourGet(kKey));
}

TEST_F(StoreTest, ACruiseAnswerReplacesTheChannelsCruises)
{
    RQ_PTZ_TOUR_PRESET stale = Point(9, 1);
    m_store->AddTourPreset(kKey, &stale);

    auto schedule = std::make_unique<RQ_PTZ_TOUR_SCHEDULE>();
    schedule->count = 2;
    schedule->tours[0].tour = 1;
    schedule->tours[0].count = 2;
    schedule->tours[0].presets[0] = Preset(4);
    schedule->tours[0].presets[1] = Preset(8);
    schedule->tours[1].tour = 2; // no presets
    m_store->AddTourPreset(kKey, schedule.get());
    EXPECT_TRUE(TourNumbers(m_store, kKey, 9).empty());
    EXPECT_EQ(TourNumbers(m_store, kKey, 1), (std::vector<int>{4, 8}));
    std::vector<RQ_PRESET_INFO *> none;
    EXPECT_EQ(m_store->GetTourPreset(kKey, 2, none), 0);

    RQ_TOUR_INFO tour {};
    m_store->GetTourPreset(kKey, 1, tour);
    EXPECT_EQ(tour.count, 2);
    EXPECT_EQ(tour.presets[1].preset, 8);

    // Counts from the device are bounded by the record's capacity.
    schedule->count = 1000;
    schedule->tours[0].count = 200;
    for (int i = 0; i < RQ_TOUR_PRESET_MAX; ++i)
        schedule->tours[0].presets[i] = Preset(i + 1);
    m_store->AddTourPreset(kKey, schedule.get());
    RQ_TOUR_INFO full {};
    m_store->GetTourPreset(kKey, 1, full);
    EXPECT_EQ(full.count, RQ_TOUR_PRESET_MAX);

    auto empty = std::make_unique<RQ_PTZ_TOUR_SCHEDULE>();
    m_store->AddTourPreset(ChannelKey(3, 3), empty.get());
    EXPECT_TRUE(m_store->IsTourGet(ChannelKey(3, 3)));
}

TEST_F(StoreTest, PtzStationIsStoredWhole)
{
    _PTZ_Station station;
    station.state = 7;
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
