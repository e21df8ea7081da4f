/*
 * Runs changes against a preset cache and compares what it then lists for a channel. Entries are
 * grouped by a key made of device and channel, and hold one entry per preset number. Add is
 * overloaded: a single preset is merged into the channel's list, a whole schedule takes the list's
 * place. Get copies the list out, while Find returns a pointer to one entry, or null.
 */
#include "FixedText.h"
#include "PresetCache.h"
#include "StoreRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Number and speed are cut to a byte, and fields not given here, such as the stay time, start at
// zero.
RQ_PRESET_INFO PresetInfo(int number, const char *name = "", int speed = 5)
{
    RQ_PRESET_INFO p {};
    p.preset = static_cast<uint8_t>(number);
    p.speed = static_cast<uint8_t>(speed);
    FixedText::Copy(p.name, name);
    return p;
}

// Device 12 is chosen with the case that forgets device 1 in mind: the two ids share their first
// digit and must still be told apart.
const std::string kPresetKey = ChannelKey(12, 0);

// "number:name:speed" of the channel's presets; "-" when never fetched.
std::vector<std::string> PresetListing(const CPresetCache &cache, const std::string &key = kPresetKey)
{
    // On the heap because the schedule holds its 256 entries inside the struct.
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    // Get's false keeps a channel that was never fetched, listed as "-", apart from one fetched
    // with no presets, listed as nothing.
    if (!cache.Get(key, *schedule))
        return {"-"};
    std::vector<std::string> out;
    for (uint64_t i = 0; i < schedule->count; ++i) {
        const RQ_PRESET_INFO &p = schedule->presets[i];
        out.push_back(std::to_string(p.preset) + ':' + p.name + ':' + std::to_string(p.speed));
    }
    return out;
}

} // namespace

// Each case names a situation, the calls that make it and the listing expected afterwards.
// PresetInfo's default name is empty and its default speed 5, which is why an unnamed preset 2 is
// listed as "2::5".
TEST(PresetCache, ChangesKeepOneEntryPerNumber)
{
    struct Case
    {
        const char *what;
        std::function<void(CPresetCache &)> change;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"never fetched", [](CPresetCache &) {}, {"-"}},
        {"in the order they came", [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(2, "gate")); c.Add(kPresetKey, PresetInfo(1, "door")); },
         {"2:gate:5", "1:door:5"}},
        {"the same number replaces in place",
         [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(1, "door")); c.Add(kPresetKey, PresetInfo(2, "gate")); c.Add(kPresetKey, PresetInfo(1, "door2", 7)); },
         {"1:door2:7", "2:gate:5"}},
        {"numbers compare as a byte", [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(1)); c.Remove(kPresetKey, 256 + 1); }, {}},
        {"an edit takes speed and stay time, not the name",
         [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(3, "hall")); c.Edit(kPresetKey, PresetInfo(3, "ignored", 9)); }, {"3:hall:9"}},
        {"an edit of an unknown preset adds nothing",
         [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(3, "hall")); c.Edit(kPresetKey, PresetInfo(4, "x", 9)); }, {"3:hall:5"}},
        {"an edit of an unfetched channel fetches nothing", [](CPresetCache &c) { c.Edit(kPresetKey, PresetInfo(4)); }, {"-"}},
        {"remove one", [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(1)); c.Add(kPresetKey, PresetInfo(2)); c.Remove(kPresetKey, 1); }, {"2::5"}},
        {"an empty answer marks the channel fetched",
         [](CPresetCache &c) { c.Add(kPresetKey, RQ_PTZ_PRESET_SCHEDULE{}); }, {}},
        {"a device's answer replaces what was cached, so presets deleted elsewhere go",
         [](CPresetCache &c) {
             // Two presets are cached, then an answer with only number 1 arrives. Number 2 must go
             // and number 1 takes the new name; merging would have kept "gone".
             c.Add(kPresetKey, PresetInfo(1, "old"));
             c.Add(kPresetKey, PresetInfo(2, "gone"));
             RQ_PTZ_PRESET_SCHEDULE answer{};
             answer.count = 1;
             answer.presets[0] = PresetInfo(1, "door");
             c.Add(kPresetKey, answer);
         },
         {"1:door:5"}},
        {"another channel is another list", [](CPresetCache &c) { c.Add(ChannelKey(12, 1), PresetInfo(1)); }, {"-"}},
        {"forgetting the device", [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(1)); c.ForgetDevice(12); }, {"-"}},
        {"forgetting another device", [](CPresetCache &c) { c.Add(kPresetKey, PresetInfo(1)); c.ForgetDevice(1); }, {"1::5"}},
    };
    for (const Case &c : cases) {
        // A new cache for each case, so that no case sees the presets of the one before.
        CPresetCache cache;
        c.change(cache);
        EXPECT_EQ(PresetListing(cache), c.listed) << c.what;
    }
}

TEST(PresetCache, DeviceCountsAndNamesAreBounded)
{
    CPresetCache cache;
    // A device count beyond the schedule's 256 entries, with 255 numbers.
    auto big = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    // Too large even when cut to 32 bits: the low half is 0x1000, or 4096, still above 256. A
    // bound applied after such a cut is therefore tested as well.
    big->count = 0x1'0000'1000ULL;
    // The numbers run from 1 to 255 for i = 0 to 254, and i = 255 gives 255 % 255 + 1 = 1 again.
    // So 256 entries hold 255 different numbers.
    for (int i = 0; i < RQ_PRESET_SCHEDULE_MAX; ++i)
        big->presets[i] = PresetInfo(i % 255 + 1);
    // The last entry replaces the first (both number 1); its name has no terminator.
    std::memset(big->presets[255].name, 'n', sizeof big->presets[255].name);
    cache.Add(kPresetKey, *big);
    auto schedule = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    ASSERT_TRUE(cache.Get(kPresetKey, *schedule));
    EXPECT_EQ(schedule->count, 255u);
    // The last entry's name ends up in the first place, cut to 31 characters so that a terminating
    // zero follows it.
    EXPECT_EQ(std::string(schedule->presets[0].name), std::string(31, 'n'));

    auto untouched = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
    // A marker: a failed Get must leave the caller's schedule as it was.
    untouched->count = 77;
    EXPECT_FALSE(cache.Get(ChannelKey(14, 0), *untouched));
    EXPECT_EQ(untouched->count, 77u);
}

TEST(PresetCache, AHandedOutEntryIsNeverWrittenByAnEdit)
{
    CPresetCache cache;
    cache.Add(kPresetKey, PresetInfo(2, "gate", 5));
    const RQ_PRESET_INFO *before = cache.Find(kPresetKey, 2);
    ASSERT_NE(before, nullptr);
    // The name is left empty on purpose: the edit carries speed and stay time over, and "gate" has
    // to survive it.
    RQ_PRESET_INFO faster = PresetInfo(2, "", 9);
    faster.stayTime = 30;
    cache.Edit(kPresetKey, faster);
    // Looked up again after the edit instead of reading through the earlier pointer.
    const RQ_PRESET_INFO *after = cache.Find(kPresetKey, 2);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->speed, 9);
    EXPECT_EQ(after->stayTime, 30);
    EXPECT_STREQ(after->name, "gate");
    EXPECT_EQ(cache.Find(kPresetKey, 3), nullptr);
    // 258 is 2 as a byte, so the same entry is returned.
    EXPECT_EQ(cache.Find(kPresetKey, 256 + 2), after);
}
