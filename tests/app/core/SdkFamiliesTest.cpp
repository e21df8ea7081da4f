/*
 * Checks that SDK families stored by vendor number are walked in ascending order whatever order
 * they were set in, and that an absent number gives -1.
 */
#include "FixedText.h"
#include "SdkFamilies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(SdkFamilies, ListedInFamilyOrder)
{
    CSdkFamilies families;
    _SDK_ENABEL family;
    EXPECT_EQ(families.First(family), -1);
    for (int vendor : {7, 1, 3}) {
        _SDK_ENABEL info;
        info.enabled = true;
        info.vendor = vendor;
        FixedText::Copy(info.label, QByteArray("family ") + QByteArray::number(vendor));
        families.Set(vendor, info);
    }
    std::vector<int> vendors;
    for (int r = families.First(family); r == 0; r = families.Next(family))
        vendors.push_back(family.vendor);
    EXPECT_EQ(vendors, (std::vector<int>{1, 3, 7}));
    ASSERT_EQ(families.Get(3, family), 0);
    EXPECT_STREQ(family.label, "family 3");
    EXPECT_EQ(families.Get(4, family), -1);

    // Labels of every byte are cut to a text.
    _SDK_ENABEL full;
    // This fills the label to its last byte, with no terminating zero. The label read back must be
    // one character shorter to leave room for it.
    std::memset(full.label, 'l', sizeof full.label);
    families.Set(9, full);
    ASSERT_EQ(families.Get(9, family), 0);
    EXPECT_EQ(std::string(family.label), std::string(sizeof full.label - 1, 'l'));
}
