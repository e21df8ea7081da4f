/*
 * Checks the store that keeps groups and devices in an XML file, through the files it writes and
 * the files it is given. The fixture makes a temporary folder per test and a store that has tried
 * to load a file that does not exist yet. Tests then add, change or remove records, write them
 * with saveFile, Heartbeat or the save thread, and often read them back with a second store, so
 * that the data must come from disk. Others write a document by hand to check how the store treats
 * ids, ranges, gaps and damage. Full record mode is set before loading wherever whole devices are
 * needed, since a store left at its default keeps only the id.
 */
#include "AppPaths.h"
#include "FixedText.h"
#include "XMLDeviceInfo.h"

#include "XmlFileTestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>

using namespace xmltest;

namespace {

// Leaves the id unset, as adding the record in full record mode fills it in. The password holds a
// space, a quote and XML's special characters, so a round trip also tests that it survives
// encoding and escaping.
_DEVICE_INFO Device(int64_t group, const char *address, int64_t port)
{
    _DEVICE_INFO info;
    info.groupId = group;
    FixedText::Copy(info.address, address);
    FixedText::Copy(info.name, QByteArray("cam ") + address);
    FixedText::Copy(info.userName, "admin");
    FixedText::Copy(info.password, "pa ss\"<&>");
    FixedText::Copy(info.mac, "00:11:22:33:44:55");
    info.port = port;
    info.loginType = 1;
    info.channelCount = 16;
    info.digitalChannels = 8;
    info.alarmInputs = 4;
    info.vendor = 3;
    info.devType = 5;
    return info;
}

// The id is left for the store to assign. A test that needs a given id, such as the renaming one,
// sets it afterwards.
ORGINFO Group(int64_t parent, const char *name)
{
    ORGINFO org;
    org.parentId = parent;
    FixedText::Copy(org.name, name);
    return org;
}

// The attribute of the first element with that name anywhere in the file.
QByteArray AttributeInFile(const QString &path, const char *element, const char *attribute)
{
    tinyxml2::XMLDocument doc;
    const QByteArray data = ReadAll(path);
    // A file that doesn't parse gives its own text, because an empty result already stands for an
    // element or attribute that was not found.
    if (doc.Parse(data.constData(), data.size()) != tinyxml2::XML_SUCCESS)
        return "<unparsable>";
    std::vector<const tinyxml2::XMLElement *> pending;
    // The file has several top-level elements and no single root, so the search starts from all of
    // them.
    for (auto *e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        pending.push_back(e);
    // The list is used as a queue: elements are taken from the front and their children added at
    // the end. The search goes level by level, so of two elements with one name the less deeply
    // nested is found.
    while (!pending.empty()) {
        const tinyxml2::XMLElement *e = pending.front();
        pending.erase(pending.begin());
        if (std::strcmp(e->Name(), element) == 0)
            return e->Attribute(attribute);
        for (auto *c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.push_back(c);
    }
    return QByteArray();
}

// Gives each test its own folder and store, with no file on disk yet. The failed load in SetUp
// still matters, because it tells the store the path that a later saveFile without arguments
// writes to.
class DeviceFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.filePath(QStringLiteral("admin"));
        // The folder exists before the load, so the expected -102 comes from the missing file
        // alone.
        QDir().mkpath(m_folder);
        m_path = m_folder + QStringLiteral("/data.xml");
        // Without this the store would write and read nothing of a device but its id, as the
        // id-only test shows.
        m_file.SetFullRecordMode(true);
        EXPECT_EQ(m_file.loadFile(m_path), -102); // a new operator has no file
    }

    // Declared before the store, so it is destroyed after it and the folder outlives m_file.
    QTemporaryDir m_tmp;
    QString m_folder;
    QString m_path;
    XMLDeviceInfo m_file;
};

} // namespace

TEST_F(DeviceFileTest, NestedGroupsAndDevicesComeBackAsSaved)
{
    ORGINFO root = Group(0, "Site");
    // Adding a group writes its new id into the record. The next group uses that id as its parent,
    // so parents have to be added before their children.
    ASSERT_TRUE(m_file.AddXmlORGNode(root));
    ORGINFO floor = Group(root.id, "Floor 1");
    ASSERT_TRUE(m_file.AddXmlORGNode(floor));
    ORGINFO room = Group(floor.id, "Room 101");
    ASSERT_TRUE(m_file.AddXmlORGNode(room));
    ORGINFO hall = Group(root.id, "Hall");
    ASSERT_TRUE(m_file.AddXmlORGNode(hall));
    // The devices are listed in a different order from the groups, and one hangs directly on the
    // root. The port 4294967295 is beyond a signed 32-bit number.
    std::vector<_DEVICE_INFO> devices = {Device(room.id, "10.0.0.1", 34567), Device(hall.id, "cam.example.net", 80),
                                         Device(root.id, "10.0.0.3", 4294967295LL)};
    // Goes by reference, because the assigned ids are written into these records and compared with
    // the reloaded ones below.
    for (_DEVICE_INFO &d : devices)
        ASSERT_TRUE(m_file.AddXmlDeviceNode(d));
    ASSERT_EQ(m_file.saveFile(), 0);
    EXPECT_FALSE(m_file.IsChanged());

    // At rest: owner-only, password not in the clear.
    EXPECT_EQ(QFileInfo(m_path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The part searched for has no character that XML escapes, so a password stored as plain text
    // would be found.
    EXPECT_FALSE(ReadAll(m_path).contains("pa ss"));
    const QByteArray text = ReadAll(m_path);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // A file started by adding a group: GlobalID, OrgInfo, then DeviceInfo.
    EXPECT_LT(text.indexOf("<GlobalID"), text.indexOf("<OrgInfo"));
    EXPECT_LT(text.indexOf("<OrgInfo"), text.indexOf("<DeviceInfo"));

    // A second store, so the records below can only come from the file and not from what m_file
    // still has in memory.
    XMLDeviceInfo reloaded;
    reloaded.SetFullRecordMode(true);
    ASSERT_EQ(reloaded.loadFile(m_path), 0);
    ORGINFO readRoot;
    ASSERT_EQ(reloaded.ReadFirstOrgInfo(readRoot), 0);
    EXPECT_EQ(readRoot.id, root.id);
    EXPECT_STREQ(readRoot.name, "Site");
    std::vector<ORGINFO> below;
    // With true the call returns the whole tree below the group, without the group itself. With
    // false, as for the floor below, it returns only the direct children.
    reloaded.GetSubOrgID(root.id, below, true);
    ASSERT_EQ(below.size(), 3u); // pre-order: Floor 1, Room 101, Hall
    EXPECT_EQ(below[0].id, floor.id);
    EXPECT_EQ(below[1].id, room.id);
    EXPECT_EQ(below[1].parentId, floor.id);
    EXPECT_STREQ(below[1].name, "Room 101");
    EXPECT_EQ(below[2].id, hall.id);
    std::vector<ORGINFO> underFloor;
    reloaded.GetSubOrgID(floor.id, underFloor, false);
    ASSERT_EQ(underFloor.size(), 1u);
    EXPECT_EQ(underFloor[0].id, room.id);

    _DEVICE_INFO read;
    size_t n = 0;
    // Devices come back in the order they were added, whatever their group, so the running number
    // picks the record to compare with.
    for (int r = reloaded.ReadFirstDeviceInfo(read); r == 0; r = reloaded.ReadNextDeviceInfo(read), ++n) {
        // Stops before the index runs past the list if the file held more devices than were added.
        // The check after the loop covers the opposite case.
        ASSERT_LT(n, devices.size());
        const _DEVICE_INFO &want = devices[n];
        EXPECT_EQ(read.id, want.id);
        EXPECT_STREQ(read.name, want.name);
        EXPECT_STREQ(read.address, want.address);
        EXPECT_STREQ(read.userName, want.userName);
        EXPECT_STREQ(read.password, want.password);
        EXPECT_STREQ(read.mac, want.mac);
        EXPECT_EQ(read.port, want.port);
        EXPECT_EQ(read.groupId, want.groupId);
        EXPECT_EQ(read.loginType, want.loginType);
        EXPECT_EQ(read.channelCount, want.channelCount);
        EXPECT_EQ(read.digitalChannels, want.digitalChannels);
        EXPECT_EQ(read.alarmInputs, want.alarmInputs);
        EXPECT_EQ(read.vendor, want.vendor);
        EXPECT_EQ(read.devType, want.devType);
        EXPECT_EQ(read.refCount.load(), 0);
    }
    EXPECT_EQ(n, devices.size());
}

TEST_F(DeviceFileTest, IdsAreNeverReused)
{
    struct Case
    {
        const char *file;
        int64_t nextId;
    };
    // Groups and devices draw their ids from one counter. The next id is the larger of the stored
    // counter and the highest id in the file plus one, with 1 for a file that has neither.
    const Case cases[] = {
        // GlobalID says 7 while the devices have ids 1 to 6.
        {"<GlobalID ID=\"7\"/><DeviceInfo><Device ID=\"1\"/><Device ID=\"6\"/></DeviceInfo>", 7},
        // A counter behind the ids in the file: the highest id (a nested group) wins.
        {"<GlobalID ID=\"3\"/><OrgInfo><Org ID=\"1\" OrgID=\"0\"><Org ID=\"9\" OrgID=\"1\"/></Org></OrgInfo>"
         "<DeviceInfo><Device ID=\"6\"/></DeviceInfo>",
         10},
        // No GlobalID at all.
        {"<DeviceInfo><Device ID=\"4\"/></DeviceInfo>", 5},
        {"<DeviceInfo/>", 1},
    };
    for (const Case &c : cases) {
        WriteAll(m_path, c.file);
        XMLDeviceInfo file;
        file.SetFullRecordMode(true);
        ASSERT_EQ(file.loadFile(m_path), 0) << c.file;
        int64_t counter = 0;
        // Looking at the counter must not use up an id, since the group added next still has to
        // get the expected one.
        file.ReadGlobalID(counter);
        ORGINFO group = Group(0, "g");
        ASSERT_TRUE(file.AddXmlORGNode(group));
        EXPECT_EQ(group.id, c.nextId) << c.file;
        _DEVICE_INFO device = Device(group.id, "10.1.1.1", 80);
        ASSERT_TRUE(file.AddXmlDeviceNode(device));
        EXPECT_EQ(device.id, c.nextId + 1) << c.file;
        ASSERT_EQ(file.saveFile(), 0);
        // The saved counter is the next free id. In the second case the file says 3 but holds a
        // group with id 9, so the new group gets 10, the device 11, and 12 is written.
        EXPECT_EQ(AttributeInFile(m_path, "GlobalID", "ID"), QByteArray::number(c.nextId + 2)) << c.file;
    }
}

TEST_F(DeviceFileTest, FirstDeviceOfANewFileGetsIdOneAndTheCounterPersists)
{
    _DEVICE_INFO first = Device(0, "10.0.0.1", 80);
    ASSERT_TRUE(m_file.AddXmlDeviceNode(first));
    EXPECT_EQ(first.id, 1);
    ASSERT_EQ(m_file.saveFile(), 0);
    // The counter is written even though no group was added, so the next run goes on at 2 and does
    // not have to work it out from the devices.
    EXPECT_EQ(AttributeInFile(m_path, "GlobalID", "ID"), "2");

    XMLDeviceInfo restarted;
    restarted.SetFullRecordMode(true);
    ASSERT_EQ(restarted.loadFile(m_path), 0);
    int64_t counter = 0;
    ASSERT_EQ(restarted.ReadGlobalID(counter), 0);
    _DEVICE_INFO second = Device(0, "10.0.0.2", 80);
    restarted.AddXmlDeviceNode(second);
    EXPECT_EQ(second.id, 2);
}

TEST_F(DeviceFileTest, AChangeIsWrittenOnTheThirtiethTickAndSaveSoonOnTheNext)
{
    _DEVICE_INFO device = Device(0, "10.0.0.1", 80);
    m_file.AddXmlDeviceNode(device);
    // The save thread is not started in this test, so the ticks are counted by hand and no time
    // has to pass. The file must not appear during the first 29.
    for (int tick = 1; tick < 30; ++tick) {
        EXPECT_EQ(m_file.Heartbeat(), 1);
        ASSERT_FALSE(QFileInfo::exists(m_path)) << "written on tick " << tick;
    }
    EXPECT_EQ(m_file.Heartbeat(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_path));
    EXPECT_FALSE(m_file.IsChanged());
    EXPECT_EQ(m_file.Heartbeat(), 1); // nothing pending

    // Removing a device counts as a change, which SaveSoon then writes without waiting for thirty
    // ticks.
    ASSERT_EQ(m_file.DealXmlDeviceNode(device.id), 0);
    m_file.SaveSoon();
    // Returns 1 although this tick writes the file. The 0 above came from the thirtieth-tick save,
    // so the return value doesn't tell whether something was written; IsChanged does.
    EXPECT_EQ(m_file.Heartbeat(), 1);
    EXPECT_FALSE(m_file.IsChanged());
    // The space after the name matters: without it the search would also match the DeviceInfo
    // element, which may stay when its last device is gone.
    EXPECT_FALSE(ReadAll(m_path).contains("<Device "));
}

TEST_F(DeviceFileTest, ASaveIntoAnUnwritableFolderIsRetriedThenWritten)
{
    _DEVICE_INFO device = Device(0, "10.0.0.1", 80);
    m_file.AddXmlDeviceNode(device);
    m_file.SaveSoon();

    // A plain file in place of the folder stops every write, even for root.
    const QString moved = m_folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(m_folder, moved));
    WriteAll(m_folder, "not a folder");
    // The store still uses the old path, which now leads through a plain file, so neither this
    // save nor the two ticks after it can succeed.
    EXPECT_EQ(m_file.saveFile(), -102);
    EXPECT_EQ(m_file.Heartbeat(), 1);
    EXPECT_EQ(m_file.Heartbeat(), 1);
    // Both flags have to outlast the failed attempts, because they make the next tick try again.
    // Clearing them before the write has succeeded would lose the change.
    EXPECT_TRUE(m_file.IsChanged());
    EXPECT_TRUE(m_file.IsSaveSoon());

    // The plain file has to go first, as the folder can't take its name back while that is in use.
    ASSERT_TRUE(QFile::remove(m_folder));
    ASSERT_TRUE(QDir().rename(moved, m_folder));
    // No new change and no new SaveSoon call come before this tick: the request kept from the
    // failed saves is enough to write the file.
    EXPECT_EQ(m_file.Heartbeat(), 1);
    EXPECT_FALSE(m_file.IsChanged());
    EXPECT_FALSE(m_file.IsSaveSoon());
    // The attribute is spelled Adress in the file, and files already written depend on that
    // spelling.
    EXPECT_EQ(AttributeInFile(m_path, "Device", "Adress"), "10.0.0.1");
}

TEST_F(DeviceFileTest, TheSaveThreadWritesAndStopsPromptly)
{
    // On the heap: ThreadSanitizer keeps stale lock state for reused stack addresses.
    auto file = std::make_unique<XMLDeviceInfo>(10);
    file->SetFullRecordMode(true);
    file->loadFile(m_path);
    // The mode and the path are set before the thread starts. From here on the store is used by
    // two threads at once, this one and the one that saves.
    file->start();
    _DEVICE_INFO device = Device(0, "10.0.0.9", 80);
    file->AddXmlDeviceNode(device);
    file->SaveSoon();
    QElapsedTimer waited;
    waited.start();
    // Polls for the file and goes on as soon as it exists. The ten seconds are only a limit for a
    // slow machine, not a time the test normally takes.
    while (!QFileInfo::exists(m_path) && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_TRUE(QFileInfo::exists(m_path));
    // The thread must be finished when this returns, as the next line checks, since the store it
    // works on is destroyed at the end of the test.
    EXPECT_EQ(file->StopSaveThread(), 0);
    EXPECT_FALSE(file->isRunning());
}

TEST_F(DeviceFileTest, AnUnreadableFileIsSetAsideAndNeverWrittenOver)
{
    ORGINFO group = Group(0, "Site");
    m_file.AddXmlORGNode(group);
    _DEVICE_INFO device = Device(group.id, "10.0.0.1", 80);
    m_file.AddXmlDeviceNode(device);
    ASSERT_EQ(m_file.saveFile(), 0);
    const QByteArray whole = ReadAll(m_path);

    // One case is a valid file cut in half, as an interrupted write would leave it, and the other
    // is bytes that are not XML at all.
    const QByteArray cases[] = {whole.left(whole.size() / 2), QByteArray("\xff\xfe<junk")};
    for (const QByteArray &broken : cases) {
        WriteAll(m_path, broken);
        XMLDeviceInfo file;
        file.SetFullRecordMode(true);
        EXPECT_EQ(file.loadFile(m_path), -102);
        // The path is read from the store because the copy's name is chosen while loading. The
        // checks below need it to show that the copy holds the same bytes and that the original
        // name is free again.
        const QString aside = file.SetAsidePath();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(ReadAll(aside), broken);
        EXPECT_FALSE(QFileInfo::exists(m_path));
        _DEVICE_INFO info;
        // Nothing of the broken file may reach the store, not even the records that come before
        // the cut.
        EXPECT_EQ(file.ReadFirstDeviceInfo(info), -1);

        // A new device then starts a fresh file; the broken copy stays.
        _DEVICE_INFO fresh = Device(0, "10.9.9.9", 80);
        file.AddXmlDeviceNode(fresh);
        ASSERT_EQ(file.saveFile(), 0);
        EXPECT_EQ(AttributeInFile(m_path, "Device", "Adress"), "10.9.9.9");
        EXPECT_EQ(ReadAll(aside), broken);
    }
}

// Numbers outside their field's range are refused like missing attributes,
// never cut to fit: the element is skipped by the lookups.
TEST_F(DeviceFileTest, NumbersOutsideTheirFieldAreRefused)
{
    // The rows sit on both sides of the limits. 2147483647 is the largest signed 32-bit number and
    // the next one is refused. For 64-bit fields the unsigned range is accepted as well, up to
    // 18446744073709551615.
    const struct { const char *attribute, *value; bool accepted; } cases[] = {
        {"TotalChannel", "2147483647", true},
        {"TotalChannel", "2147483648", false},
        {"DevFac", "-2147483649", false},
        {"Port", "18446744073709551615", true},   // written unsigned: reads as -1
        {"Port", "18446744073709551616", false},
        {"ID", "9223372036854775808", true},      // an id written unsigned
        {"OrgID", "99999999999999999999", false},
    };
    for (const auto &c : cases) {
        QByteArray element = "<Device ID=\"1\" bIp=\"0\" Adress=\"10.0.0.1\" Port=\"80\" TotalChannel=\"4\""
                             " DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"2\" OrgID=\"0\"/>";
        // The leading space keeps the short name ID from matching inside OrgID, whose last letters
        // are the same.
        const QByteArray attribute = QByteArray(" ") + c.attribute + "=\"";
        const int at = element.indexOf(attribute) + attribute.size();
        // Replaces what stands between the quotes of that attribute. For Port the 80 becomes the
        // value of the row, and the other attributes stay valid.
        element.replace(at, element.indexOf('"', at) - at, c.value);
        WriteAll(m_path, "<DeviceInfo>" + element + "</DeviceInfo>");
        XMLDeviceInfo file;
        file.SetFullRecordMode(true);
        ASSERT_EQ(file.loadFile(m_path), 0);
        _DEVICE_INFO info;
        // Reading still returns 0 for a refused element, but its text fields stay empty. The empty
        // address is therefore the sign that a number was refused.
        const QByteArray address = c.accepted ? "10.0.0.1" : "";
        ASSERT_EQ(file.ReadFirstDeviceInfo(info), 0);
        EXPECT_EQ(QByteArray(info.address), address) << c.attribute << "=" << c.value;
        int64_t port = 80;
        if (QByteArray(c.attribute) == "Port" && c.accepted)
            port = -1;
        EXPECT_EQ(file.ISDeviceExistByIPPORT("10.0.0.1", port), c.accepted) << c.attribute << "=" << c.value;
    }
}

// Nothing to keep: an empty or blank file reads as a missing one, and the
// store's save at session close leaves a file that loads again.
TEST_F(DeviceFileTest, AnEmptyOrBlankFileReadsAsMissing)
{
    for (const QByteArray &blank : {QByteArray(), QByteArray(" \n\t\r\n")}) {
        WriteAll(m_path, blank);
        XMLDeviceInfo file;
        EXPECT_EQ(file.loadFile(m_path), -102);
        // A blank file has no content worth keeping, so it is not moved aside as a damaged one
        // would be, although loading gives the same -102.
        EXPECT_TRUE(file.SetAsidePath().isEmpty());
        // Nothing was added to this store. Saving must still replace the blank file with one that
        // parses and holds a counter of 1, as the second store checks.
        ASSERT_EQ(file.saveFile(), 0);
        XMLDeviceInfo again;
        EXPECT_EQ(again.loadFile(m_path), 0) << ReadAll(m_path).constData();
        int64_t counter = 0;
        EXPECT_EQ(again.ReadGlobalID(counter), 0);
        EXPECT_EQ(counter, 1);
    }
    // The pattern covers the whole folder, so it would also find a copy made by one of the later
    // loads or by the save.
    const QStringList aside = QFileInfo(m_path).dir().entryList({QStringLiteral("*.broken-*")});
    EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
}

TEST_F(DeviceFileTest, ElementsWithMissingAttributesAreSkippedByLookupsButCanBeRemoved)
{
    // The second device lacks "DevFac"; numbers read before the gap are kept.
    WriteAll(m_path,
             "<DeviceInfo>"
             "<Device ID=\"1\" bIp=\"0\" MAC=\"m1\" DevName=\"ok\" Adress=\"10.0.0.1\" Port=\"80\" UserName=\"u\""
             " PassWord=\"plainpw\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"1\" DevFac=\"1\""
             " DevType=\"2\" OrgID=\"0\"/>"
             "<Device ID=\"2\" bIp=\"0\" DevName=\"bad\" Adress=\"10.0.0.2\" Port=\"81\" TotalChannel=\"8\""
             " DigitChannel=\"2\" AlarmChannel=\"3\" DevType=\"2\" OrgID=\"5\"/>"
             "</DeviceInfo>");
    // This load on the fixture's store succeeds, unlike the one in SetUp, so its content now comes
    // from the hand-written file.
    ASSERT_EQ(m_file.loadFile(m_path), 0);
    EXPECT_TRUE(m_file.IsChanged()); // the plain password is to be rewritten encrypted
    _DEVICE_INFO good;
    ASSERT_EQ(m_file.ReadFirstDeviceInfo(good), 0);
    EXPECT_STREQ(good.password, "plainpw"); // plain text of an older file
    _DEVICE_INFO bad;
    // The element lacks a required number, yet the call returns 0 so that the walk can go on. The
    // caller gets the id, the port and the counts read before the gap, while the name and address
    // stay empty.
    ASSERT_EQ(m_file.ReadNextDeviceInfo(bad), 0);
    EXPECT_EQ(bad.id, 2);
    EXPECT_EQ(bad.port, 81);
    EXPECT_EQ(bad.channelCount, 8);
    EXPECT_EQ(bad.alarmInputs, 3);
    EXPECT_STREQ(bad.name, "");
    EXPECT_STREQ(bad.address, "");
    EXPECT_EQ(m_file.ReadNextDeviceInfo(bad), -1);

    EXPECT_TRUE(m_file.ISDeviceExistByIPPORT("10.0.0.1", 80));
    // The device is in the file with this address and port, but the lookups pass over incomplete
    // elements. The name lookup below has to miss it for the same reason.
    EXPECT_FALSE(m_file.ISDeviceExistByIPPORT("10.0.0.2", 81));
    EXPECT_FALSE(m_file.ISDeviceExistByName("bad"));
    EXPECT_TRUE(m_file.ISDeviceExistByMacSerial("m1"));

    // Removal goes by id alone, so an element the lookups can't see can still be deleted. The
    // second call finds nothing left and returns -1.
    EXPECT_EQ(m_file.DealXmlDeviceNode(2), 0);
    EXPECT_EQ(m_file.DealXmlDeviceNode(2), -1);
    ASSERT_EQ(m_file.saveFile(), 0);
    EXPECT_FALSE(ReadAll(m_path).contains("bad"));
    EXPECT_FALSE(ReadAll(m_path).contains("plainpw")); // rewritten encrypted
}

TEST_F(DeviceFileTest, TextsLongerThanTheirFieldsAreCutAtACharacterBoundary)
{
    QByteArray longName;
    for (int i = 0; i < 40; ++i)
        longName += "é"; // two bytes each
    WriteAll(m_path, "<DeviceInfo><Device ID=\"1\" bIp=\"0\" DevName=\"" + longName + "\" Adress=\""
                         + QByteArray(400, 'a') + "\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\""
                         " AlarmChannel=\"0\" DevFac=\"1\" DevType=\"1\" OrgID=\"0\"/></DeviceInfo>");
    ASSERT_EQ(m_file.loadFile(m_path), 0);
    _DEVICE_INFO info;
    ASSERT_EQ(m_file.ReadFirstDeviceInfo(info), 0);
    // The name is 80 bytes long, 40 characters of two bytes. 31 whole characters take 62 bytes and
    // the next one no longer fits, so the cut falls between characters and not inside one.
    EXPECT_EQ(std::strlen(info.name), 62u);
    EXPECT_EQ(QString::fromUtf8(info.name), QString(31, QChar(0xE9)));
    // The address is plain ASCII, so each byte is a character and the text is cut at 255 bytes,
    // followed by the terminator.
    EXPECT_EQ(std::strlen(info.address), 255u);
}

TEST_F(DeviceFileTest, GroupEditsWorkAtAnyDepth)
{
    WriteAll(m_path,
             "<GlobalID ID=\"20\"/><OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\">"
             "<Org ID=\"1\" OrgID=\"0\" OrgName=\"A\"><Org ID=\"2\" OrgID=\"1\" OrgName=\"B\">"
             "<Org ID=\"3\" OrgID=\"2\" OrgName=\"C\"/></Org></Org>"
             "<Org ID=\"4\" OrgID=\"0\" OrgName=\"D\"/></Org></OrgInfo>"
             "<DeviceInfo><Device ID=\"10\"/><Device ID=\"11\"/><Device ID=\"12\"/><Device ID=\"13\"/></DeviceInfo>");
    // Full records, so each device carries its group.
    XMLDeviceInfo file;
    file.SetFullRecordMode(true);
    ASSERT_EQ(file.loadFile(m_path), 0);
    // One group id per device: the root, the group three levels below it, the root's other child,
    // and a group that is not in the tree.
    const int64_t groups[] = {0, 3, 4, 99};
    for (int i = 0; i < 4; ++i) {
        _DEVICE_INFO d = Device(groups[i], "10.0.0.1", 80 + i);
        // The records replace the bare elements with ids 10 to 13, so the id is set by hand here
        // and not taken from the counter. The ports differ, although the address is the same.
        d.id = 10 + i;
        ASSERT_TRUE(file.UpDataXmlDeviceNode(d.id, d));
    }

    ORGINFO renamed = Group(2, "C renamed");
    renamed.id = 3;
    // The group is found by its id, 3, two levels below A, and is still listed under its parent B
    // afterwards.
    ASSERT_TRUE(file.UpDataXmlORGNode(renamed));
    std::vector<ORGINFO> underB;
    file.GetSubOrgID(2, underB, false);
    ASSERT_EQ(underB.size(), 1u);
    EXPECT_STREQ(underB[0].name, "C renamed");

    // Removing group 0 without itself: the root stays, alone; devices of the
    // root and below go, the device of an unknown group stays.
    ASSERT_EQ(file.DealXmlORGNode(0, false), 0);
    ASSERT_EQ(file.saveFile(), 0);
    const QByteArray text = ReadAll(m_path);
    // The trailing space keeps the OrgInfo element out of the count, and the one in the device
    // count below does the same for DeviceInfo.
    EXPECT_EQ(text.count("<Org "), 1);
    EXPECT_TRUE(text.contains("OrgName=\"Root\""));
    EXPECT_EQ(text.count("<Device "), 1);
    EXPECT_TRUE(text.contains("OrgID=\"99\""));
}

TEST_F(DeviceFileTest, IdOnlyModeWritesAndReadsOnlyTheId)
{
    XMLDeviceInfo file;
    file.loadFile(m_path);
    _DEVICE_INFO device = Device(0, "10.0.0.1", 80);
    // In this mode the id given by the caller is written as it is, where the full record tests let
    // the store assign one.
    device.id = 42;
    file.AddXmlDeviceNode(device);
    ASSERT_EQ(file.saveFile(), 0);
    EXPECT_TRUE(ReadAll(m_path).contains("<Device ID=\"42\"/>"));
    // Starts as a filled record, so the empty address and the zero port show that reading clears
    // old values and doesn't just leave out what the file lacks.
    _DEVICE_INFO read = device;
    ASSERT_EQ(file.ReadFirstDeviceInfo(read), 0);
    EXPECT_EQ(read.id, 42);
    EXPECT_STREQ(read.address, "");
    EXPECT_EQ(read.port, 0);
}

// Element and attribute names, their order and the number forms, as later
// versions and the user pages read them.
TEST_F(DeviceFileTest, WritesTheGoldenLayout)
{
    // No Config.ini in this tree: the password is encoded under the built-in key.
    QDir(m_tmp.path()).mkpath(QStringLiteral("bin"));
    // The application folder is a process-wide setting. It points into the temporary tree so that
    // a configuration file on the test machine can't change the encoded password, and it is set
    // back to empty after the save for the tests that follow.
    CAppPaths::SetAppDir(m_tmp.filePath(QStringLiteral("bin")));
    ORGINFO root = Group(0, "Site");
    ASSERT_TRUE(m_file.AddXmlORGNode(root));
    // The quotes, the ampersand and the angle brackets fix how the writer escapes text in
    // attributes.
    ORGINFO floor = Group(root.id, "Floor \"1\" & <2>");
    ASSERT_TRUE(m_file.AddXmlORGNode(floor));
    _DEVICE_INFO camera = Device(floor.id, "cam.example.net", 4294967295LL);
    ASSERT_TRUE(m_file.AddXmlDeviceNode(camera));
    // The second device covers the forms the first does not: an empty address and password, port
    // 0, login type 2 and a negative device type.
    _DEVICE_INFO recorder = Device(root.id, "", 0);
    recorder.loginType = 2;
    FixedText::Copy(recorder.mac, "SN0042");
    FixedText::Copy(recorder.password, "");
    recorder.devType = -1;
    ASSERT_TRUE(m_file.AddXmlDeviceNode(recorder));
    ASSERT_EQ(m_file.saveFile(), 0);
    CAppPaths::SetAppDir(QString());

    // Three top-level elements and no single root: read with TinyXML, not by
    // a strict XML parser.
    EXPECT_EQ(ReadAll(m_path), ReadAll(QStringLiteral(WD_SOURCE_DIR "/tests/app/core/data/data.xml")));
}
