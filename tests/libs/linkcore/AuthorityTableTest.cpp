// The user right table and the lookups in {name, value} tables.

#include "protocol/AuthorityTable.h"

#include <gtest/gtest.h>

// Pins both ways into the right table, index to name and name to index, and the searches in a
// caller's own {name, value} table. Indexes run from 0 to 85: the 32 Monitor rights fill 22 to 53
// and the 32 Replay rights 54 to 85. Names must match in case.
TEST(AuthorityTable, RightTableAndPairLookups)
{
    EXPECT_EQ(CAuthorityMaps::getAuthorityName(86), nullptr);
    EXPECT_EQ(CAuthorityMaps::getAuthorityName(-1), nullptr);
    EXPECT_STREQ(CAuthorityMaps::getAuthorityName(0), "ShutDown");
    EXPECT_STREQ(CAuthorityMaps::getAuthorityName(21), "DigitalManager");
    EXPECT_STREQ(CAuthorityMaps::getAuthorityName(22), "Monitor_01");
    EXPECT_STREQ(CAuthorityMaps::getAuthorityName(53), "Monitor_32");
    EXPECT_EQ(CAuthorityMaps::getAuthorityIndex("Replay_32"), 85);
    EXPECT_EQ(CAuthorityMaps::getAuthorityIndex("Replay_01"), 54);
    EXPECT_EQ(CAuthorityMaps::getAuthorityIndex("replay_32"), -1);
    EXPECT_EQ(CAuthorityMaps::getAuthorityIndex(nullptr), -1);

    const ConfigPair table[] = {{"a", 5}, {"b", 7}, {"b2", 7}, {nullptr, 0}};
    // Values may repeat: 7 stands in rows 1 and 2, and the search by value gives the earlier row.
    EXPECT_EQ(CAuthorityMaps::find(table, 7), &table[1]);
    EXPECT_EQ(CAuthorityMaps::find(table, "b2"), &table[2]);
    EXPECT_EQ(CAuthorityMaps::find(table, 9), nullptr);
    EXPECT_EQ(CAuthorityMaps::getIndex(table, "B"), -1);
    EXPECT_EQ(CAuthorityMaps::getIndex(table, 5), 0);
}
