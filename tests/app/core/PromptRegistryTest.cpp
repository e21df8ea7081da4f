/*
 * Checks how a registry of prompts hands out records and takes them back. Create gives a released
 * record again before it makes a new one, and the record keeps its id. An id alone therefore can't
 * tell an old entry from a newer one, which is why MarkDealed and Erase also accept a copy of the
 * entry.
 */
#include "PromptRegistry.h"

#include <gtest/gtest.h>
#include <vector>

TEST(PromptRegistry, ReleasedRecordsAreReusedOldestFirstWithTheirIdAndContents)
{
    CPromptRegistry registry;
    std::vector<Prompt_Info *> made;
    for (uint32_t i = 1; i <= 8; ++i) {
        Prompt_Info *info = registry.Create();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nInfoID, i);
        EXPECT_EQ(info->lDeviceID, 0u);
        // Marks each record with 100 plus its id, so that its old contents can be recognised on
        // reuse.
        info->lDeviceID = 100 + i;
        made.push_back(info);
    }
    // 7 is released before 3, so it comes back first although 3 is lower. The unknown id 99 adds
    // nothing to reuse: after 7 and 3, the next id is 9.
    registry.Erase(7);
    registry.Erase(3);
    registry.Erase(99);
    EXPECT_EQ(made[6]->bDealed, 1);
    EXPECT_EQ(registry.Get(7), nullptr);
    EXPECT_EQ(registry.Get(8), made[7]);

    Prompt_Info *again = registry.Create();
    EXPECT_EQ(again, made[6]);
    EXPECT_EQ(again->nInfoID, 7u);
    EXPECT_EQ(again->lDeviceID, 107u);
    EXPECT_EQ(registry.Get(7), again);
    EXPECT_EQ(registry.Create(), made[2]);
    Prompt_Info *fresh = registry.Create();
    EXPECT_EQ(fresh->nInfoID, 9u);
}

// A record reused under its old id is a newer entry: calls that carry what
// the entry was made for leave it alone.
TEST(PromptRegistry, CallsByWhatAnEntryWasMadeForSkipAReusedRecord)
{
    CPromptRegistry registry;
    Prompt_Info values;
    values.lDeviceID = 7;
    values.nChannel = 2;
    values.nAlarmType = 1;
    values.tTime = 1000;
    Prompt_Info made;
    made.nInfoID = registry.Create(values);
    ASSERT_TRUE(registry.Copy(made.nInfoID, made));
    EXPECT_EQ(made.lDeviceID, 7u);

    registry.Erase(made.nInfoID);
    EXPECT_FALSE(registry.Copy(made.nInfoID, values));
    // Only the time differs from the first entry, and that is enough for the old copy to be
    // refused.
    values.tTime = 2000;
    ASSERT_EQ(registry.Create(values), made.nInfoID);

    EXPECT_FALSE(registry.MarkDealed(made));
    EXPECT_FALSE(registry.Erase(made));
    ASSERT_NE(registry.Get(made.nInfoID), nullptr);
    EXPECT_EQ(registry.Get(made.nInfoID)->bDealed, 0);

    Prompt_Info newer;
    ASSERT_TRUE(registry.Copy(made.nInfoID, newer));
    EXPECT_TRUE(registry.MarkDealed(newer));
    EXPECT_EQ(registry.Get(made.nInfoID)->bDealed, 1);
    EXPECT_TRUE(registry.Erase(newer));
    EXPECT_EQ(registry.Get(made.nInfoID), nullptr);
}
