/*
 * Exercises a cache keyed by "device:channel" strings, once with int values and once with vectors.
 * The table-driven test starts each row from the same four channels, applies one change and
 * compares the whole walk, so a change that leaks onto another channel shows up as clearly as one
 * that does nothing. The other two tests pin down that reads copy values out and that a First/Next
 * walk carries on when the entry it stands on is erased.
 */
#include "ChannelCache.h"
#include "StoreRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Cache = CChannelCache<int>;

// Every key with its value, in the cache's walk order.
std::vector<std::string> Listing(Cache &cache)
{
    // First and Next fill key and value by reference and return false at the end, so an empty
    // cache gives an empty list.
    std::vector<std::string> out;
    std::string key;
    int value = 0;
    for (bool more = cache.First(key, value); more; more = cache.Next(key, value))
        out.push_back(key + '=' + std::to_string(value));
    return out;
}

} // namespace

// Devices 1, 12 and 21 share digits, so a per-device call that compared
// prefixes loosely would touch the wrong channels. Listings are in byte
// order of the keys: "12:0" comes before "1:0".
TEST(ChannelCache, PerChannelAndPerDeviceChanges)
{
    struct Case
    {
        const char *what;
        std::function<void(Cache &)> change;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"nothing", [](Cache &) {}, {"12:0=3", "1:0=1", "1:3=2", "21:1=4"}},
        {"set replaces", [](Cache &c) { c.Set("1:3", 9); }, {"12:0=3", "1:0=1", "1:3=9", "21:1=4"}},
        {"edit makes an empty value first", [](Cache &c) { c.Edit("5:0", [](int &v) { v += 7; }); },
         {"12:0=3", "1:0=1", "1:3=2", "21:1=4", "5:0=7"}},
        {"edit if present leaves absent keys absent",
         [](Cache &c) { EXPECT_FALSE(c.EditIfPresent("5:0", [](int &v) { v = 1; })); },
         {"12:0=3", "1:0=1", "1:3=2", "21:1=4"}},
        {"edit one device", [](Cache &c) { c.EditDevice(1, [](int &v) { v = 0; }); },
         {"12:0=3", "1:0=0", "1:3=0", "21:1=4"}},
        {"erase one device", [](Cache &c) { c.EraseDevice(1); }, {"12:0=3", "21:1=4"}},
        {"erase a device without channels", [](Cache &c) { c.EraseDevice(2); },
         {"12:0=3", "1:0=1", "1:3=2", "21:1=4"}},
        {"erase one key", [](Cache &c) { c.Erase("12:0"); }, {"1:0=1", "1:3=2", "21:1=4"}},
        {"clear", [](Cache &c) { c.Clear(); }, {}},
    };
    for (const Case &c : cases) {
        // A new cache for each row keeps the rows independent of each other and of their order.
        Cache cache;
        cache.Set(ChannelKey(1, 0), 1);
        cache.Set(ChannelKey(1, 3), 2);
        cache.Set(ChannelKey(12, 0), 3);
        cache.Set(ChannelKey(21, 1), 4);
        c.change(cache);
        EXPECT_EQ(Listing(cache), c.listed) << c.what;
    }
}

TEST(ChannelCache, ReadsCopyOutAndTellAbsentFromEmpty)
{
    CChannelCache<std::vector<int>> cache;
    EXPECT_FALSE(cache.Has("3:0"));
    EXPECT_FALSE(cache.Get("3:0").has_value());
    cache.Edit("3:0", [](std::vector<int> &) {}); // fetched, nothing in it
    EXPECT_TRUE(cache.Has("3:0"));
    ASSERT_TRUE(cache.Get("3:0").has_value());
    EXPECT_TRUE(cache.Get("3:0")->empty());

    cache.Set("3:0", {4, 5});
    // Get hands back a copy: growing it to three items must leave the stored two, which View then
    // counts.
    std::vector<int> copy = *cache.Get("3:0");
    copy.push_back(6);
    size_t seen = 0;
    EXPECT_TRUE(cache.View("3:0", [&](const std::vector<int> &v) { seen = v.size(); }));
    EXPECT_EQ(seen, 2u);
    // For an absent key the callback must not run at all, so seen stays 2 instead of turning 99.
    EXPECT_FALSE(cache.View("3:1", [&](const std::vector<int> &) { seen = 99; }));
    EXPECT_EQ(seen, 2u);
}

TEST(ChannelCache, TheWalkSurvivesARemovalUnderItsCursor)
{
    Cache cache;
    for (int i = 0; i < 4; ++i)
        cache.Set(ChannelKey(7, i), i);
    std::string key;
    int value = 0;
    std::vector<std::string> seen;
    for (bool more = cache.First(key, value); more; more = cache.Next(key, value)) {
        seen.push_back(key);
        // The walk stands on 7:1 when it is erased, so Next has to find 7:2 without the entry it
        // last returned.
        if (key == "7:1")
            cache.Erase(key);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"7:0", "7:1", "7:2", "7:3"}));
    // Past the end, Next goes on returning false and does not start over.
    EXPECT_FALSE(cache.Next(key, value));
}
