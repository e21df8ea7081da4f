/*
 * Checks a list that finds devices by id and by connection, where the login type decides what
 * counts as the connection. The first test runs a table of replacements in order, each on the list
 * the earlier ones left. The second removes devices during a walk and by group, while references
 * handed out before stay usable.
 */
#include "DeviceList.h"
#include "FixedText.h"

#include <gtest/gtest.h>

namespace {

DeviceInfoFields DeviceFields(int64_t id, int64_t group, const char *address, int64_t port, int loginType = 0,
                        const char *mac = "")
{
    DeviceInfoFields info;
    info.id = id;
    info.groupId = group;
    FixedText::Copy(info.address, address);
    info.port = port;
    info.loginType = loginType;
    FixedText::Copy(info.mac, mac);
    return info;
}

std::vector<int64_t> Walk(CDeviceList &list)
{
    std::vector<int64_t> ids;
    for (_DEVICE_INFO *d = list.First(); d; d = list.Next()) {
        ids.push_back(d->id);
        ReleaseDevInfo(d);
    }
    return ids;
}

} // namespace

TEST(DeviceList, AReplaceMayNotTakeAnotherDevicesConnection)
{
    CDeviceList list;
    ASSERT_TRUE(list.Insert(DeviceFields(1, 0, "10.0.0.1", 80)));
    ASSERT_TRUE(list.Insert(DeviceFields(2, 0, "10.0.0.2", 80)));
    ASSERT_TRUE(list.Insert(DeviceFields(3, 0, "", 0, 2, "SN-1")));
    ASSERT_TRUE(list.Insert(DeviceFields(4, 0, "CLOUD-1", 0, 3)));
    // Id 4 is taken, so a free address does not help: Insert refuses instead of overwriting.
    EXPECT_FALSE(list.Insert(DeviceFields(4, 0, "10.0.0.9", 80)));

    struct Case
    {
        const char *what;
        int64_t id;
        DeviceInfoFields record;
        bool replaced;
    };
    const Case cases[] = {
        {"another device's address and port", 2, DeviceFields(2, 0, "10.0.0.1", 80), false},
        {"its own address and port", 1, DeviceFields(1, 5, "10.0.0.1", 80), true},
        {"the same address, another port", 2, DeviceFields(2, 0, "10.0.0.1", 81), true},
        {"a domain login on an IP device's key", 4, DeviceFields(4, 0, "10.0.0.1", 80, 1), false},
        {"another device's serial", 2, DeviceFields(2, 0, "", 0, 2, "SN-1"), false},
        {"another device's cloud ID", 1, DeviceFields(1, 0, "CLOUD-1", 0, 3), false},
        {"a cloud ID as an IP address", 1, DeviceFields(1, 0, "CLOUD-1", 0, 0), true},
    };
    for (const Case &c : cases) {
        // Held across the replacement, so the old record cannot be freed and a new one placed at
        // the same address, which would make the pointer comparison below meaningless.
        CDeviceRef before(list.Get(c.id));
        EXPECT_EQ(list.Replace(c.id, c.record), c.replaced) << c.what;
        CDeviceRef after(list.Get(c.id));
        // A holder keeps the record it was handed; a change is a new record.
        EXPECT_EQ(after.get() != before.get(), c.replaced) << c.what;
    }
    // The third case moved device 2 to port 81, and the refused attempt to give it SN-1 must not
    // have disturbed that entry.
    CDeviceRef moved(list.ByConnection(QStringLiteral("10.0.0.1:81")));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, 2);
}

TEST(DeviceList, RemovalsReportWhatLeftAndTheWalkGoesOn)
{
    CDeviceList list;
    // Odd ids go to group 1 and even ids to group 0, so removing group 1 takes 1, 3 and 5.
    for (int64_t id = 1; id <= 5; ++id)
        list.Insert(DeviceFields(id, id % 2, QByteArray("10.0.0." + QByteArray::number(static_cast<qlonglong>(id))).constData(), 80));
    ASSERT_TRUE(list.Update(2, [](DeviceInfoFields &f) { f.treeItemToken.Store(TreeItemToken::New()); }));
    CDeviceRef held(list.Get(2));

    std::vector<int64_t> seen;
    for (_DEVICE_INFO *d = list.First(); d; d = list.Next()) {
        seen.push_back(d->id);
        if (d->id == 2) {
            EXPECT_TRUE(list.Remove(2));
        }
        // Released only after the removal: the walk's own reference keeps the record valid, and
        // Next must still go on from 2 to 3.
        ReleaseDevInfo(d);
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // Removal clears the token in the record itself, so a holder sees that the tree item no longer
    // applies.
    EXPECT_FALSE(held->treeItemToken.Load());
    EXPECT_FALSE(list.Remove(2));

    EXPECT_EQ(list.RemoveGroup(1), (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(Walk(list), std::vector<int64_t>{4});
    EXPECT_FALSE(list.Update(3, [](DeviceInfoFields &) {}));
    std::vector<int64_t> ids;
    EXPECT_FALSE(list.IdsInGroup(1, ids));
    EXPECT_TRUE(list.RemoveGroup(7).empty());
}
