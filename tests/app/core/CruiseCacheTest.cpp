/*
 * Exercises a cache that keeps, for each channel, numbered tours with an ordered list of preset
 * points. Add appends single points, Replace puts a device's whole answer in place of what the
 * channel had, and the Remove and Forget calls take away points, tours, channels or devices.
 * Results are read back through Get, while Fetched tells a channel known to have no tours from one
 * with no answer stored.
 */
#include "CruiseCache.h"
#include "FixedText.h"
#include "StoreRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The rest of the record is zeroed, and the cast keeps the low eight bits of the number.
RQ_PRESET_INFO CruisePreset(int number)
{
    RQ_PRESET_INFO p {};
    p.preset = static_cast<uint8_t>(number);
    return p;
}

// Device 12 shares its first digit with device 1, so forgetting device 1 in the table below shows
// that the whole device number is compared.
const std::string kCruiseKey = ChannelKey(12, 0);

// Get hands out pointers, so the numbers are copied out here before the cache can change. An
// unknown channel or tour adds no entries and gives an empty list.
std::vector<int> Points(const CCruiseCache &cache, int tour, const std::string &key = kCruiseKey)
{
    std::vector<RQ_PRESET_INFO *> entries;
    cache.Get(key, tour, entries);
    std::vector<int> numbers;
    for (const RQ_PRESET_INFO *p : entries)
        numbers.push_back(p->preset);
    return numbers;
}

} // namespace

// A position of 0 or more decides alone: position 2 of 3 7 4 7 drops the 4 although preset 7 was
// passed. With -1 the first 7 goes instead, leaving 3 4 7, and 9 or -2 change nothing. 256 + 3 =
// 259 has the low byte 3, so RemovePreset drops the 3.
TEST(CruiseCache, PointsAreRemovedByPresetByPositionOrByNumber)
{
    struct Case
    {
        const char *what;
        std::function<void(CCruiseCache &)> change;
        std::vector<int> tour1;
        std::vector<int> tour2;
    };
    // Before each case: cruise 1 holds 3 7 4 7, cruise 2 holds 7 7.
    const Case cases[] = {
        {"nothing", [](CCruiseCache &) {}, {3, 7, 4, 7}, {7, 7}},
        {"the point at a position, whatever it is", [](CCruiseCache &c) { c.RemovePoint(kCruiseKey, 1, 7, 2); }, {3, 7, 7}, {7, 7}},
        {"the first point of a number", [](CCruiseCache &c) { c.RemovePoint(kCruiseKey, 1, 7, -1); }, {3, 4, 7}, {7, 7}},
        {"no such position", [](CCruiseCache &c) { c.RemovePoint(kCruiseKey, 1, 7, 9); }, {3, 7, 4, 7}, {7, 7}},
        {"a negative position", [](CCruiseCache &c) { c.RemovePoint(kCruiseKey, 1, 7, -2); }, {3, 7, 4, 7}, {7, 7}},
        {"a preset leaves every cruise", [](CCruiseCache &c) { c.RemovePreset(kCruiseKey, 7); }, {3, 4}, {}},
        {"a preset number compares as a byte", [](CCruiseCache &c) { c.RemovePreset(kCruiseKey, 256 + 3); }, {7, 4, 7}, {7, 7}},
        {"one cruise", [](CCruiseCache &c) { c.RemoveTour(kCruiseKey, 2); }, {3, 7, 4, 7}, {}},
        {"another channel", [](CCruiseCache &c) { c.RemovePreset(ChannelKey(12, 1), 7); }, {3, 7, 4, 7}, {7, 7}},
        {"another device", [](CCruiseCache &c) { c.ForgetDevice(1); }, {3, 7, 4, 7}, {7, 7}},
        {"the device", [](CCruiseCache &c) { c.ForgetDevice(12); }, {}, {}},
    };
    for (const Case &c : cases) {
        CCruiseCache cache;
        for (int number : {3, 7, 4, 7})
            cache.Add(kCruiseKey, 1, CruisePreset(number));
        cache.Add(kCruiseKey, 2, CruisePreset(7));
        cache.Add(kCruiseKey, 2, CruisePreset(7));
        c.change(cache);
        // Both tours are checked in each row, because RemovePoint may touch just the tour it names
        // while RemovePreset covers the whole channel.
        EXPECT_EQ(Points(cache, 1), c.tour1) << c.what;
        EXPECT_EQ(Points(cache, 2), c.tour2) << c.what;
    }

    CCruiseCache cache;
    cache.Add(kCruiseKey, 1, CruisePreset(3));
    // Taking away the last tour leaves the channel marked as fetched, since having no tours is a
    // known answer; RemoveChannel drops that mark too.
    cache.RemoveTour(kCruiseKey, 1);
    EXPECT_TRUE(cache.Fetched(kCruiseKey));
    cache.RemoveChannel(kCruiseKey);
    EXPECT_FALSE(cache.Fetched(kCruiseKey));
}

TEST(CruiseCache, ADeviceAnswerReplacesTheChannelsCruises)
{
    CCruiseCache cache;
    cache.Add(kCruiseKey, 9, CruisePreset(1));

    auto schedule = std::make_unique<RQ_PTZ_TOUR_SCHEDULE>();
    schedule->count = 2;
    schedule->tours[0].tour = 1;
    schedule->tours[0].count = 2;
    schedule->tours[0].presets[0] = CruisePreset(4);
    schedule->tours[0].presets[1] = CruisePreset(8);
    schedule->tours[1].tour = 2; // no presets
    cache.Replace(kCruiseKey, *schedule);
    // Tour 9 was added before the answer came and is not part of it, so Replace must drop it.
    EXPECT_TRUE(Points(cache, 9).empty());
    EXPECT_EQ(Points(cache, 1), (std::vector<int>{4, 8}));
    std::vector<RQ_PRESET_INFO *> none;
    EXPECT_EQ(cache.Get(kCruiseKey, 2, none), 0);

    RQ_TOUR_INFO tour {};
    cache.Get(kCruiseKey, 1, tour);
    EXPECT_EQ(tour.count, 2);
    EXPECT_EQ(tour.presets[1].preset, 8);

    // Counts from the device are bounded by the record's capacity.
    schedule->count = 1000;
    // Both claimed counts are larger than the arrays they describe, so copying has to stop at the
    // array bounds.
    schedule->tours[0].count = 200;
    for (int i = 0; i < RQ_TOUR_PRESET_MAX; ++i)
        schedule->tours[0].presets[i] = CruisePreset(i + 1);
    cache.Replace(kCruiseKey, *schedule);
    // Get adds to the presets already counted in the record it is given, so a caller has to start
    // from a zeroed one.
    RQ_TOUR_INFO full {};
    cache.Get(kCruiseKey, 1, full);
    EXPECT_EQ(full.count, RQ_TOUR_PRESET_MAX);
    // A record already full takes no more.
    cache.Get(kCruiseKey, 1, full);
    EXPECT_EQ(full.count, RQ_TOUR_PRESET_MAX);

    // An answer without any tours still counts as an answer for a channel the cache has not seen
    // before.
    auto empty = std::make_unique<RQ_PTZ_TOUR_SCHEDULE>();
    cache.Replace(ChannelKey(3, 3), *empty);
    EXPECT_TRUE(cache.Fetched(ChannelKey(3, 3)));
}
