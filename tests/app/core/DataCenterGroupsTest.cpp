/*
 * Tests the store's group tree against a fixed XML file that is written and loaded before each
 * test. Groups are added, renamed and removed through the store, and the effect is then read from
 * the group walk, the parents' children lists and the XML document or the saved file. Devices
 * belong to groups, so removals and listings have to follow the tree down to them. Several tests
 * check that memory and file part ways only where the call asks for it.
 */
#include "StoreFixture.h"

namespace {

// A file as an administrator's store holds it: root group 0 with two levels
// below, a group beside the root, devices at every level.
const char kTree[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<GlobalID ID=\"30\"/>"
    "<OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\">"
    "<Org ID=\"1\" OrgID=\"0\" OrgName=\"A\"><Org ID=\"2\" OrgID=\"1\" OrgName=\"A1\"/></Org>"
    "<Org ID=\"3\" OrgID=\"0\" OrgName=\"B\"/>"
    "</Org></OrgInfo>"
    "<DeviceInfo>"
    "<Device ID=\"10\" bIp=\"0\" Adress=\"10.0.0.10\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\""
    " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"0\"/>"
    "<Device ID=\"11\" bIp=\"0\" Adress=\"10.0.0.11\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\""
    " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"1\"/>"
    "<Device ID=\"12\" bIp=\"0\" Adress=\"10.0.0.12\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\""
    " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"2\"/>"
    "<Device ID=\"13\" bIp=\"0\" Adress=\"10.0.0.13\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\""
    " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"3\"/>"
    "<Device ID=\"14\" bIp=\"0\" Adress=\"10.0.0.14\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\""
    " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"2\"/>"
    "</DeviceInfo>";

// Each test starts with group 0 holding 1 and 3, and group 1 holding 2. Device 10 is in group 0,
// 11 in group 1, 12 and 14 in group 2, and 13 in group 3.
class GroupTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QFile file(DataXml());
        // A failed assertion here makes GoogleTest skip the test body, so no test runs on an empty
        // store.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTree);
        // Closed before loading, so that buffered text is on disk when the store reads the file.
        file.close();
        LoadStoreFromFile();
    }

    std::vector<int64_t> DeviceIds()
    {
        std::vector<int64_t> ids;
        for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo()) {
            // The id is copied out first, because the record may not be used once its reference is
            // given back.
            ids.push_back(d->id);
            ReleaseDevInfo(d);
        }
        return ids;
    }

    std::vector<int64_t> GroupIds()
    {
        std::vector<int64_t> ids;
        ORGINFO org;
        // Each call copies a group into org and returns 0 while there is one, so unlike the device
        // walk nothing has to be released.
        for (int r = m_store->ReadFirstOrgInfo(org); r == 0; r = m_store->ReadNextOrgInfo(org))
            ids.push_back(org.id);
        return ids;
    }
};

} // namespace

TEST_F(GroupTest, AddNestsUnderAKnownParentOnly)
{
    ORGINFO child;
    child.parentId = 2;
    FixedText::Copy(child.name, "A1a");
    // 30 is the GlobalID in kTree: the file keeps the next id to hand out, not the last one used.
    ASSERT_EQ(m_store->AddOrgInfo(child), 30);
    EXPECT_EQ(child.id, 30);
    ORGINFO parent;
    ASSERT_EQ(m_store->GetOrgInfo(2, parent), 0);
    EXPECT_EQ(parent.children, std::vector<int64_t>{30});
    std::vector<ORGINFO> inFile;
    // Asks the XML document itself, which must know the new child before any save.
    m_store->m_userDevXml.GetSubOrgID(2, inFile, false);
    ASSERT_EQ(inFile.size(), 1u);
    EXPECT_EQ(inFile[0].id, 30);

    // An unknown parent: stored, but its element sits beside the root.
    ORGINFO orphan;
    orphan.parentId = 999;
    FixedText::Copy(orphan.name, "Orphan");
    ASSERT_EQ(m_store->AddOrgInfo(orphan), 31);
    ORGINFO stored;
    EXPECT_EQ(m_store->GetOrgInfo(31, stored), 0);
    ORGINFO top;
    // The first group at the top of the document is still the old root; the next one is the orphan
    // with id 31.
    ASSERT_EQ(m_store->m_userDevXml.ReadFirstOrgInfo(top), 0);
    ASSERT_EQ(m_store->m_userDevXml.ReadNextOrgInfo(top), 0);
    EXPECT_EQ(top.id, 31);
    EXPECT_TRUE(m_store->GroupFindByName(QStringLiteral("Orphan")));
    EXPECT_FALSE(m_store->GroupFindByName(QStringLiteral("orphan")));
}

TEST_F(GroupTest, RenamingTouchesTheFileOnlyWhenTheNameChanges)
{
    ORGINFO org;
    ASSERT_EQ(m_store->GetOrgInfo(2, org), 0);
    const TreeItemToken item = TreeItemToken::New();
    // Only the tree item token differs, and the document stays unmarked, so this edit must reach
    // the store without causing a save.
    org.treeItemToken = item;
    EXPECT_EQ(m_store->EditOrgInfo(org), 0);
    EXPECT_FALSE(m_store->m_userDevXml.IsChanged());
    ORGINFO stored;
    m_store->GetOrgInfo(2, stored);
    EXPECT_EQ(stored.treeItemToken, item);

    FixedText::Copy(org.name, "A1 renamed");
    EXPECT_EQ(m_store->EditOrgInfo(org), 0);
    EXPECT_TRUE(m_store->m_userDevXml.IsChanged());
    ASSERT_EQ(m_store->SoonSaveDevInfo(), 0);
    EXPECT_TRUE(ReadAll(DataXml()).contains("OrgName=\"A1 renamed\""));
    EXPECT_TRUE(m_store->GroupFindByName(QStringLiteral("A1 renamed")));
    ORGINFO unknown;
    unknown.id = 999;
    FixedText::Copy(unknown.name, "x");
    // The result is 0 for an unknown id too, so the lookup that follows is what shows that no
    // group was made.
    EXPECT_EQ(m_store->EditOrgInfo(unknown), 0);
    EXPECT_NE(m_store->GetOrgInfo(999, unknown), 0);
}

TEST_F(GroupTest, RemovingGroupZeroWithTheFileKeepsOnlyTheRoot)
{
    // Group 0 is emptied but not deleted: groups 1 to 3 and all five devices go, and the root
    // stays with no children.
    EXPECT_EQ(m_store->RemoveOrgInfo(0, true), 0);
    EXPECT_EQ(GroupIds(), std::vector<int64_t>{0});
    EXPECT_TRUE(DeviceIds().empty());
    ORGINFO root;
    ASSERT_EQ(m_store->GetOrgInfo(0, root), 0);
    EXPECT_TRUE(root.children.empty());
    ASSERT_EQ(m_store->SoonSaveDevInfo(), 0);
    const QByteArray text = ReadAll(DataXml());
    // The space after the tag name keeps <OrgInfo> out of the count.
    EXPECT_EQ(text.count("<Org "), 1);
    EXPECT_EQ(text.count("<Device "), 0);
}

TEST_F(GroupTest, RemovingAGroupInMemoryOnlyLeavesTheFile)
{
    // Device 12 is in group 2, one level below the group being removed, so losing its status shows
    // that the removal goes down the tree.
    m_store->SetDevStatus(12, DEV_STATUS_ONLINE);
    EXPECT_EQ(m_store->RemoveOrgInfo(1, false), 0);
    // Group 2 goes along with its parent, and devices 11, 12 and 14 go with the two groups.
    EXPECT_EQ(GroupIds(), (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(DeviceIds(), (std::vector<int64_t>{10, 13}));
    EXPECT_EQ(m_store->GetDevStatus(12), DEV_STATUS_LOGGED_OUT);
    ORGINFO root;
    m_store->GetOrgInfo(0, root);
    EXPECT_EQ(root.children, std::vector<int64_t>{3});
    // With false as the second argument the document is neither changed nor marked for saving, so
    // the file still holds the removed groups.
    EXPECT_FALSE(m_store->m_userDevXml.IsChanged());
    EXPECT_EQ(m_store->RemoveOrgInfo(1, false), 0); // gone already
}

TEST_F(GroupTest, DeviceListingsFollowTheTree)
{
    m_store->SetDevStatus(14, DEV_STATUS_DISCONNECTED);
    std::vector<__SIMPLE_DEV> all;
    ASSERT_EQ(m_store->GetAllGroupDevice(0, all), 0);
    std::vector<int64_t> order;
    for (const __SIMPLE_DEV &d : all)
        order.push_back(d.devId);
    // The group's own devices first, then each sub-group's in children order.
    EXPECT_EQ(order, (std::vector<int64_t>{10, 11, 12, 14, 13}));
    // Index 3 is device 14, the one given a status above, so the listing carries the current
    // status and the device's own group.
    EXPECT_EQ(all[3].status, DEV_STATUS_DISCONNECTED);
    EXPECT_EQ(all[3].groupId, 2);

    std::vector<int64_t> ids;
    EXPECT_EQ(m_store->GetDevVecByOrgID(2, ids), 0);
    EXPECT_EQ(ids, (std::vector<int64_t>{12, 14}));
    ORGINFO empty;
    empty.parentId = 3;
    m_store->AddOrgInfo(empty);
    ORGINFO sub;
    // AddOrgInfo has written the new id into empty, and sub needs it as its parent.
    sub.parentId = empty.id;
    m_store->AddOrgInfo(sub);
    _DEVICE_INFO d = Device(sub.id, "10.0.1.1", 80);
    ASSERT_GT(m_store->AddDevInfo(&d), 0);
    ids.clear();
    // The device is one level down in sub, and this call looks only at a group's own devices, so
    // it reports -1.
    EXPECT_EQ(m_store->GetDevVecByOrgID(empty.id, ids), -1);
    EXPECT_EQ(m_store->GetAllGroupDevice(12345, all), -1);
}

TEST_F(GroupTest, ACycleInChildrenListsDoesNotHang)
{
    ORGINFO a;
    m_store->GetOrgInfo(1, a);
    ORGINFO a1;
    m_store->GetOrgInfo(2, a1);
    // Group 2 is already a child of group 1 and now lists 1 as its own child, so following the
    // lists blindly would go 1, 2, 1 without end.
    a1.children.push_back(1); // as a malformed caller or file could leave it
    m_store->StoreLoadedGroup(a1);
    std::vector<__SIMPLE_DEV> all;
    EXPECT_EQ(m_store->GetAllGroupDevice(1, all), 0);
    // Devices 11, 12 and 14: group 1 is not counted a second time through the loop.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(m_store->RemoveOrgInfo(1, false), 0);
    // Removal has to cope with the same loop, and still takes both groups while leaving 0 and 3.
    EXPECT_EQ(GroupIds(), (std::vector<int64_t>{0, 3}));
}
