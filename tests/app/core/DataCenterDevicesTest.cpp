/*
 * Exercises the store's device records from adding through lookup, editing and walking to deletion
 * and saving as XML. Records are reference counted: the store holds one reference, each successful
 * lookup or walk step hands out another, and CDeviceRef or ReleaseDevInfo gives it back. An edit
 * puts a new record in the store and a deletion drops the old one, while earlier holders keep what
 * they were given. The tests therefore compare three views: the held record, a new lookup and the
 * text of the file.
 */
#include "StoreFixture.h"

#include <QFileInfo>
#include <tinyxml2.h>

namespace {

// Reads the count without taking a reference. On a held record, 2 means the store and one holder,
// and 1 means the store has let go of it.
int Count(_DEVICE_INFO *info)
{
    return info->refCount.load();
}

} // namespace

TEST_F(StoreTest, AddedDevicesAreFoundByEveryKey)
{
    const int64_t group = AddGroup(0, "Site");
    _DEVICE_INFO ip = Device(group, "192.168.1.20", 34567);
    const int64_t ipId = m_store->AddDevInfo(&ip);
    ASSERT_GT(ipId, 0);
    // AddDevInfo also writes the new id into the caller's record.
    EXPECT_EQ(ip.id, ipId);
    // Login type 2 keys a device by its serial, and login type 3 by the cloud id, which is kept in
    // the address field.
    const int64_t serialId = AddDevice(group, "", 0, 2, "SN-0001");
    const int64_t cloudId = AddDevice(group, "CLOUD123", 0, 3);
    // A device whose MAC holds a serial is found by serial only with login type 2.
    const int64_t macId = AddDevice(group, "192.168.1.21", 80, 0, "SN-0002");

    {
        CDeviceRef byId(m_store->GetDevcInfo((ipId)));
        ASSERT_TRUE(byId);
        EXPECT_EQ(Count(byId.get()), 2); // the map's and ours
        EXPECT_STREQ(byId->address, "192.168.1.20");
    }
    // What a login reports goes through the store, never into a shared record.
    ASSERT_EQ(m_store->UpdateDevFields(ipId, [](DeviceInfoFields &f) { f.loginHandle = 0x7f00aa; }), 0);
    // An unknown id is reported as -1, as there is no record to hand to the callback.
    EXPECT_EQ(m_store->UpdateDevFields(9999, [](DeviceInfoFields &) {}), -1);
    CDeviceRef byId(m_store->GetDevcInfo((ipId)));
    EXPECT_EQ(Count(byId.get()), 2); // the earlier holder gave its reference back

    struct Lookup
    {
        const char *what;
        _DEVICE_INFO *found;
        int64_t id;
    };
    // The lookups run while this table is being built, so each pointer in it that is not null
    // already carries a reference that the loop below must give back.
    const Lookup lookups[] = {
        {"ip:port", m_store->GetDevcInfobyIPPort(QStringLiteral("192.168.1.20:34567")), ipId},
        {"handle", m_store->GetDevcInfobyLoginID(0x7f00aa), ipId},
        {"serial", m_store->GetDevcInfobySerioID(QStringLiteral("SN-0001")), serialId},
        {"cloud id", m_store->GetDevcInfobyLTP2PID(QStringLiteral("CLOUD123")), cloudId},
        {"port text must match", m_store->GetDevcInfobyIPPort(QStringLiteral("192.168.1.20:034567")), 0},
        {"no port", m_store->GetDevcInfobyIPPort(QStringLiteral("192.168.1.20")), 0},
        {"serial of a type 0 device", m_store->GetDevcInfobySerioID(QStringLiteral("SN-0002")), 0},
        {"cloud id by serial", m_store->GetDevcInfobySerioID(QStringLiteral("CLOUD123")), 0},
        {"unknown handle", m_store->GetDevcInfobyLoginID(1), 0},
    };
    for (const Lookup &l : lookups) {
        // Takes over the reference from the table and releases it at the end of the pass, even
        // when the id does not match.
        CDeviceRef ref(l.found);
        EXPECT_EQ(ref ? ref->id : 0, l.id) << l.what;
    }
    EXPECT_EQ(m_store->GetDevcInfo(9999), nullptr);
    // Shows that the type 0 device really was added, so its failed serial lookup is not down to a
    // missing device.
    EXPECT_GT(macId, 0);
}

// The two refusals have different results: -1 for a group that does not exist and 0 for a device
// that is already there. Neither may change the group's device list or the file.
TEST_F(StoreTest, AddRefusesUnknownGroupsAndDuplicates)
{
    const int64_t group = AddGroup(0, "Site");
    ASSERT_GT(AddDevice(group, "10.0.0.1", 80), 0);
    ASSERT_GT(AddDevice(group, "10.0.0.2", 0, 2, "SERIAL-A"), 0);
    // The two good devices are saved first, so any later difference in the file could come only
    // from the refused ones.
    ASSERT_EQ(m_store->SoonSaveDevInfo(), 0);
    const QByteArray before = ReadAll(DataXml());

    struct Case
    {
        const char *what;
        _DEVICE_INFO device;
        int64_t result;
    };
    const Case cases[] = {
        {"unknown group", Device(group + 100, "10.0.0.3", 80), -1},
        {"same address and port", Device(group, "10.0.0.1", 80), 0},
        {"same serial, other address", Device(group, "10.9.9.9", 0, 2, "SERIAL-A"), 0},
    };
    for (const Case &c : cases) {
        // AddDevInfo writes to the record it is given, and the table is const, so each row passes
        // a copy.
        _DEVICE_INFO device = c.device;
        EXPECT_EQ(m_store->AddDevInfo(&device), c.result) << c.what;
    }
    EXPECT_EQ(m_store->SoonSaveDevInfo(), 0);
    EXPECT_EQ(ReadAll(DataXml()), before);
    std::vector<int64_t> ids;
    m_store->GetDevVecByOrgID(group, ids);
    EXPECT_EQ(ids.size(), 2u);

    // Login type 2 is decided by the serial alone: same address, other serial is new.
    EXPECT_GT(AddDevice(group, "10.0.0.2", 0, 2, "SERIAL-B"), 0);
}

TEST_F(StoreTest, EditChecksTheConnectionKeyAndWritesAtOnce)
{
    const int64_t group = AddGroup(0, "Site");
    const int64_t five = AddDevice(group, "10.0.0.5", 80);
    const int64_t seven = AddDevice(group, "10.0.0.7", 80);
    const int64_t serial = AddDevice(group, "", 0, 2, "SN-1");
    AddDevice(group, "", 0, 2, "SN-2");
    // Held for the whole test, so the record as first stored can be compared with what the store
    // has after each edit.
    CDeviceRef holder(m_store->GetDevcInfo((five)));

    _DEVICE_INFO edit = *holder.get();
    FixedText::Copy(edit.address, "10.0.0.7");
    EXPECT_EQ(m_store->EditDevInfo(five, &edit), -1);
    EXPECT_STREQ(holder->address, "10.0.0.5");

    // Start again from the held record, because edit still carries the refused address.
    edit = *holder.get();
    FixedText::Copy(edit.name, "Front door");
    EXPECT_EQ(m_store->EditDevInfo(five, &edit), 0);
    // The holder keeps the record it was handed, whole; the store holds the
    // edited one.
    EXPECT_STREQ(holder->name, "cam 10.0.0.5");
    // The count fell from 2 to 1 because the store gave up its reference to the old record when
    // the edited one took its place.
    EXPECT_EQ(Count(holder.get()), 1);
    {
        CDeviceRef edited(m_store->GetDevcInfo(five));
        ASSERT_TRUE(edited);
        EXPECT_STREQ(edited->name, "Front door");
        EXPECT_EQ(Count(edited.get()), 2);
        CDeviceRef byKey(m_store->GetDevcInfobyIPPort(QStringLiteral("10.0.0.5:80")));
        // The address lookup has to lead to the same new object; the replaced record would still
        // carry the old name.
        EXPECT_EQ(byKey.get(), edited.get());
    }
    // Written at once, without waiting for the save thread.
    EXPECT_TRUE(ReadAll(DataXml()).contains("DevName=\"Front door\""));

    // The lookups follow a new address at once.
    edit = *holder.get();
    // The held record is the one from before the rename, so this edit carries the old name along
    // with the new address.
    FixedText::Copy(edit.address, "10.0.0.55");
    EXPECT_EQ(m_store->EditDevInfo(five, &edit), 0);
    // A null result carries no reference, so nothing has to be released here.
    EXPECT_EQ(m_store->GetDevcInfobyIPPort(QStringLiteral("10.0.0.5:80")), nullptr);
    {
        CDeviceRef moved(m_store->GetDevcInfobyIPPort(QStringLiteral("10.0.0.55:80")));
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->id, five);
    }

    CDeviceRef serialRecord(m_store->GetDevcInfo((serial)));
    _DEVICE_INFO serialEdit = *serialRecord.get();
    // SN-2 belongs to the other serial device. For login type 2 the serial in mac is the
    // connection key, so taking it is refused.
    FixedText::Copy(serialEdit.mac, "SN-2");
    EXPECT_EQ(m_store->EditDevInfo(serial, &serialEdit), -1);
    EXPECT_GT(seven, 0);
}

TEST_F(StoreTest, ADeletedRecordLivesUntilItsLastHolderReleasesIt)
{
    const int64_t group = AddGroup(0, "Site");
    const int64_t id = AddDevice(group, "10.0.0.1", 80);
    m_store->SetDevStatus(id, DEV_STATUS_ONLINE);
    m_store->SetChnStatus(ChannelKey(id, 0), __CHANEL_STATUS{1, 0, 1, 1});
    // A raw pointer instead of a CDeviceRef, so that the test decides when the last reference
    // goes.
    _DEVICE_INFO *held = m_store->GetDevcInfo((id));
    ASSERT_NE(held, nullptr);
    // Set a token first, so that the check after the deletion proves it was cleared and not simply
    // never set.
    held->treeItemToken.Store(TreeItemToken::New());

    EXPECT_EQ(m_store->DelDevInfo(id), 0);
    EXPECT_EQ(m_store->GetDevcInfo((id)), nullptr);
    // The store has forgotten the device, but this reference keeps the record's memory readable.
    EXPECT_STREQ(held->address, "10.0.0.1");
    EXPECT_FALSE(held->treeItemToken.Load());
    EXPECT_EQ(Count(held), 1);
    EXPECT_EQ(m_store->GetDevStatus(id), DEV_STATUS_LOGGED_OUT);
    __CHANEL_STATUS state;
    EXPECT_FALSE(m_store->GetChnStatus(ChannelKey(id, 0), state));
    ReleaseDevInfo(held); // frees it; the sanitizer builds check there is no second free

    EXPECT_EQ(m_store->SoonSaveDevInfo(), 0);
    EXPECT_FALSE(ReadAll(DataXml()).contains("10.0.0.1"));
    EXPECT_EQ(m_store->DelDevInfo(id), 0); // unknown id: nothing to do
}

TEST_F(StoreTest, IterationSurvivesARemovalUnderTheCursor)
{
    const int64_t group = AddGroup(0, "Site");
    std::vector<int64_t> ids;
    for (int i = 1; i <= 4; ++i)
        ids.push_back(AddDevice(group, QByteArray("10.0.0." + QByteArray::number(i)).constData(), 80));

    std::vector<int64_t> seen;
    _DEVICE_INFO *info = m_store->GetFirstDevInfo();
    while (info) {
        seen.push_back(info->id);
        // The walk's reference keeps info usable after the deletion, and the cursor must go on to
        // the third device although the entry it stood on is gone.
        if (info->id == ids[1])
            m_store->DelDevInfo(info->id);
        // Release after the last use of info and before the pointer is overwritten, or the
        // reference is lost.
        ReleaseDevInfo(info);
        info = m_store->GetNextDevInfo();
    }
    EXPECT_EQ(seen, ids);
    EXPECT_EQ(m_store->GetNextDevInfo(), nullptr);
}

// The result is a grade: 0 when nothing that matters for the connection differs, 1 when the
// address data or login does, and 2 when the vendor does. The vendor outranks the rest, so the row
// that also changes port and password still gives 2.
TEST(DataCenterStatic, CheckDeviceDifferent)
{
    // Builds equal records on each call, so a row differs only in what its change function
    // touches.
    const auto base = [] {
        _DEVICE_INFO d;
        FixedText::Copy(d.name, "a");
        FixedText::Copy(d.address, "10.0.0.1");
        d.port = 80;
        FixedText::Copy(d.userName, "admin");
        FixedText::Copy(d.password, "pw");
        FixedText::Copy(d.mac, "SN");
        d.vendor = 1;
        return d;
    };
    struct Case
    {
        const char *what;
        void (*change)(_DEVICE_INFO &);
        int result;
    };
    const Case cases[] = {
        {"same", [](_DEVICE_INFO &) {}, 0},
        {"name only", [](_DEVICE_INFO &d) { FixedText::Copy(d.name, "b"); }, 0},
        {"password", [](_DEVICE_INFO &d) { FixedText::Copy(d.password, "other"); }, 1},
        {"user", [](_DEVICE_INFO &d) { FixedText::Copy(d.userName, "root"); }, 1},
        {"port", [](_DEVICE_INFO &d) { d.port = 81; }, 1},
        {"login type", [](_DEVICE_INFO &d) { d.loginType = 1; }, 1},
        {"serial of an IP device", [](_DEVICE_INFO &d) { FixedText::Copy(d.mac, "SN2"); }, 0},
        {"vendor and everything else",
         [](_DEVICE_INFO &d) {
             d.vendor = 2;
             d.port = 1;
             FixedText::Copy(d.password, "x");
         },
         2},
    };
    for (const Case &c : cases) {
        _DEVICE_INFO a = base();
        c.change(a);
        EXPECT_EQ(CDataCenter::CheckDeviceDifferent(a, base()), c.result) << c.what;
    }
    // With login type 2 a different serial gives 1, whereas the same change on an IP device gives
    // 0 in the table above.
    _DEVICE_INFO serialA = base();
    serialA.loginType = 2;
    _DEVICE_INFO serialB = serialA;
    FixedText::Copy(serialB.mac, "SN2");
    FixedText::Copy(serialB.address, "elsewhere");
    EXPECT_EQ(CDataCenter::CheckDeviceDifferent(serialA, serialB), 1);
}

// The devices sit at different depths, with Room inside Floor inside Site and Yard beside Floor,
// so a reload that flattened or mixed up the groups would show.
TEST_F(StoreTest, DevicesInNestedGroupsAreSavedAndReloadedEqual)
{
    const int64_t site = AddGroup(0, "Site");
    const int64_t floor = AddGroup(site, "Floor");
    const int64_t room = AddGroup(floor, "Room");
    const int64_t yard = AddGroup(site, "Yard");
    AddDevice(site, "10.0.0.1", 80);
    AddDevice(room, "10.0.0.2", 34567);
    AddDevice(room, "", 0, 2, "SN-9");
    AddDevice(yard, "cam.example.net", 8000, 1);

    ORGINFO rootBefore;
    ASSERT_EQ(m_store->GetOrgInfo(site, rootBefore), 0);
    std::vector<__SIMPLE_DEV> before;
    ASSERT_EQ(m_store->GetAllGroupDevice(site, before), 0);
    // Copied by value, because these have to outlast the store that is dropped below.
    std::vector<_DEVICE_INFO> recordsBefore;
    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo()) {
        recordsBefore.push_back(*d);
        ReleaseDevInfo(d);
    }
    // The new store is loaded from this file, so everything must be written before the old one
    // goes.
    ASSERT_EQ(m_store->SoonSaveDevInfo(), 0);

    // Replacing the singleton makes sure that the values compared below come from the file and not
    // from memory. m_store has to be set again, as it still points to the old instance.
    CDataCenter::UnInstance();
    m_store = CDataCenter::Instance();
    ASSERT_TRUE(m_store->SetUser(QStringLiteral("Admin"))); // the same folder
    m_store->m_userDevXml.SetFullRecordMode(true);
    LoadStoreFromFile();

    ORGINFO rootAfter;
    ASSERT_EQ(m_store->GetOrgInfo(site, rootAfter), 0);
    EXPECT_EQ(rootAfter.children, rootBefore.children);
    ORGINFO roomAfter;
    ASSERT_EQ(m_store->GetOrgInfo(room, roomAfter), 0);
    EXPECT_EQ(roomAfter.parentId, floor);
    EXPECT_STREQ(roomAfter.name, "Room");
    std::vector<__SIMPLE_DEV> after;
    ASSERT_EQ(m_store->GetAllGroupDevice(site, after), 0);
    ASSERT_EQ(after.size(), before.size());
    // Compared index by index, so the order of the listing has to survive the reload as well.
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].devId, before[i].devId);
        EXPECT_EQ(after[i].groupId, before[i].groupId);
    }
    size_t i = 0;
    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo(), ++i) {
        // Releases the record at the end of each pass, before the loop asks for the next one, and
        // also when the assertion below leaves the test early.
        CDeviceRef ref(d);
        ASSERT_LT(i, recordsBefore.size());
        const _DEVICE_INFO &b = recordsBefore[i];
        EXPECT_EQ(d->id, b.id);
        EXPECT_STREQ(d->name, b.name);
        EXPECT_STREQ(d->address, b.address);
        EXPECT_STREQ(d->password, b.password);
        EXPECT_STREQ(d->mac, b.mac);
        EXPECT_EQ(d->port, b.port);
        EXPECT_EQ(d->loginType, b.loginType);
        EXPECT_EQ(d->groupId, b.groupId);
        EXPECT_EQ(d->vendor, b.vendor);
        EXPECT_EQ(d->devType, b.devType);
        EXPECT_EQ(d->channelCount, b.channelCount);
    }
    // Catches devices missing at the end, which the loop alone would not notice.
    EXPECT_EQ(i, recordsBefore.size());

    // New ids continue after the highest one in the file.
    EXPECT_GT(AddGroup(site, "Annex"), recordsBefore.back().id);
}

TEST_F(StoreTest, UpdateDevXmlWritesTheSharedRecord)
{
    const int64_t group = AddGroup(0, "Site");
    const int64_t id = AddDevice(group, "10.0.0.1", 80);
    {
        CDeviceRef ref(m_store->GetDevcInfo((id)));
        ref->channelCount = 32; // as the login module writes what the device reported
    }
    // The call gets just the id, so the 32 in the file has to come from the store's own record,
    // the one ref pointed to.
    m_store->OnUpdateDevXml(id);
    EXPECT_TRUE(ReadAll(DataXml()).contains("TotalChannel=\"32\""));
    // For an unknown id it is enough that the call returns.
    m_store->OnUpdateDevXml(id + 1000);
}

TEST_F(StoreTest, SearchResultFillsADeviceRecord)
{
    Qon_DevSearchInfo found {};
    FixedText::Copy(found.name, "NVR");
    FixedText::Copy(found.ip, "192.168.1.30");
    FixedText::Copy(found.userName, "admin");
    FixedText::Copy(found.mac, "00:aa:bb:cc:dd:ee");
    found.port = 34567;
    found.deviceType = 4;
    found.vendor = 3;
    m_store->AddSearchDevice(found);

    _DEVICE_INFO info;
    FixedText::Copy(info.address, "192.168.1.30");
    // A search result has no group, so the 77 must still be there after the record is filled in.
    info.groupId = 77;
    // The address already in info is the search key; the other fields checked below are filled
    // from the result.
    ASSERT_EQ(m_store->GetSearchDeviceByIP(info), 0);
    EXPECT_STREQ(info.name, "NVR");
    EXPECT_STREQ(info.mac, "00:aa:bb:cc:dd:ee");
    EXPECT_EQ(info.port, 34567);
    EXPECT_EQ(info.devType, 4);
    EXPECT_EQ(info.vendor, 3);
    EXPECT_EQ(info.groupId, 77);
    FixedText::Copy(info.address, "192.168.1.31");
    EXPECT_EQ(m_store->GetSearchDeviceByIP(info), -1);
}
