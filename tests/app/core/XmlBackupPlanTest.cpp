/*
 * Checks the backup plan and its weekly periods by saving them to temporary XML files, comparing
 * the bytes with golden files and reading them back into fresh objects. Small hand-written
 * documents then pin down what the readers do with missing attributes, repeated entries and a
 * wrong root. A load comes before a save, because loadFile gives the object the path that saveFile
 * writes to, even when no file is there yet. The two helpers flatten the plan's channel and disk
 * lists into vectors, so that one comparison covers both content and order.
 */
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"
#include "XmlFileTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xmltest;

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The channels as "device:number:name:type" texts.
std::vector<std::string> PlanChannels(CXmlBackUpManager &plan)
{
    std::vector<std::string> out;
    // nextChannel takes no position, so the place in the walk is kept outside this loop; do not
    // start a second walk of the same plan inside it.
    for (const CXmlBackupChannel *c = plan.firstChannel(); c; c = plan.nextChannel())
        out.push_back(std::to_string(c->m_deviceId) + ':' + std::to_string(c->m_channelNo) + ':' + c->name()
                      + ':' + std::to_string(c->m_channelType));
    return out;
}

std::vector<int> Disks(CXmlBackUpManager &plan)
{
    std::vector<int> out;
    for (const CXmlBackupDisk *d = plan.firstDisk(); d; d = plan.nextDisk())
        out.push_back(d->m_diskId);
    return out;
}

} // namespace

TEST(XmlBackupPlan, PlanFileRoundTripsInTheGoldenLayout)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("backup.xml").toUtf8();
    CXmlBackUpManager plan;
    EXPECT_EQ(plan.saveFile(), -101) << "no path before loadFile";
    EXPECT_EQ(plan.loadFile(path), -102) << "no file yet; the path is remembered";

    // A fresh plan: the defaults, no channels.
    ASSERT_EQ(plan.saveFile(), 0);
    // Empty lists leave no element behind, so Maininfo is the only child. The reserve time of 5 is
    // not changed below and is expected again after reading back.
    EXPECT_EQ(ReadAll(path), QByteArray(kDeclaration) + "<BackupManager>\n"
              "    <Maininfo Name=\"\" PacketTime=\"15\" Cover=\"0\" Reservetime=\"5\" Linkpackettime=\"1\"/>\n"
              "</BackupManager>\n");

    // The ampersand and the angle brackets have to be escaped in the file and must come back as
    // the same text.
    plan.m_planName = "Plan & <1>";
    plan.m_packetTime = 30;
    plan.m_cover = true;
    plan.m_linkPacketTime = 2;
    plan.addDisk(1);
    plan.addDisk(3);
    plan.addChannel(4, 0, "Channel0", kBackupCamera);
    plan.addChannel(4, 1, "Port1", kBackupAlarmPort);
    ASSERT_EQ(plan.saveFile(), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("backup.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    // A separate object does the reading, since plan already holds these values and would pass
    // even if nothing were read.
    CXmlBackUpManager back;
    ASSERT_EQ(back.loadFile(path), 0);
    EXPECT_EQ(back.m_planName, "Plan & <1>");
    EXPECT_EQ(back.m_packetTime, 30);
    EXPECT_TRUE(back.m_cover);
    EXPECT_EQ(back.m_reserveTime, 5);
    EXPECT_EQ(back.m_linkPacketTime, 2);
    EXPECT_EQ(Disks(back), (std::vector<int>{1, 3}));
    EXPECT_EQ(PlanChannels(back), PlanChannels(plan));
    // Writing what was read must give the same bytes, so a value lost or reordered while reading
    // shows up here.
    ASSERT_EQ(back.saveFile(), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("backup.xml")));
}

// Each row is one backup.xml: the result and what the plan holds afterwards,
// read into a plan whose settings were changed from the defaults first.
TEST(XmlBackupPlan, PlanReadingRules)
{
    // The loop sets 60, 9 and 9 before loading. A row that expects them says that the settings
    // were left alone; a 0 says that Maininfo was found without that attribute. The long channel
    // name has 40 characters, of which 35 are kept.
    const struct {
        const char *name;
        const char *xml;
        int result;
        int packet, reserve, link;
        bool cover;
        const char *planName;
        std::vector<std::string> channels;
    } cases[] = {
        {"absent numbers read 0, a Cover of 7 is true",
         R"(<BackupManager><Maininfo Cover="7" PacketTime="45"/></BackupManager>)",
         0, 45, 0, 0, true, "kept", {}},
        {"no Maininfo keeps the settings and the name",
         R"(<BackupManager><ChannelS><Channel DevID="1" ChannelNo="2" Name="Channel2"/></ChannelS></BackupManager>)",
         0, 60, 9, 9, false, "kept", {"1:2:Channel2:0"}},
        {"a Channel without Name stops the reading",
         R"(<BackupManager><Maininfo Name="P" PacketTime="15" Cover="0" Reservetime="5" Linkpackettime="1"/>
            <ChannelS><Channel DevID="1" ChannelNo="0" Name="Channel0" channeltype="2"/>
            <Channel DevID="1" ChannelNo="1" channeltype="2"/>
            <Channel DevID="1" ChannelNo="2" Name="Channel2" channeltype="2"/></ChannelS></BackupManager>)",
         -202, 15, 5, 1, false, "P", {"1:0:Channel0:2"}},
        {"over-long names are cut to their fields",
         R"(<BackupManager><ChannelS><Channel DevID="1" ChannelNo="0" Name="0123456789012345678901234567890123456789"
            channeltype="2"/></ChannelS></BackupManager>)",
         0, 60, 9, 9, false, "kept", {"1:0:01234567890123456789012345678901234:2"}},
        {"no root", R"(<Backup/>)", -201, 60, 9, 9, false, "kept", {}},
    };
    QTemporaryDir tmp;
    const QString path = tmp.filePath("backup.xml");
    for (const auto &c : cases) {
        WriteAll(path, c.xml);
        CXmlBackUpManager plan;
        plan.m_packetTime = 60;
        plan.m_reserveTime = 9;
        plan.m_linkPacketTime = 9;
        plan.m_planName = "kept";
        // This channel and the disk below must be gone after each load, even when the root is
        // wrong or the reading stops midway, while the settings may survive.
        plan.addChannel(9, 9, "gone", 2);
        plan.addDisk(9);
        EXPECT_EQ(plan.loadFile(path.toUtf8()), c.result) << c.name;
        EXPECT_EQ(plan.m_packetTime, c.packet) << c.name;
        EXPECT_EQ(plan.m_reserveTime, c.reserve) << c.name;
        EXPECT_EQ(plan.m_linkPacketTime, c.link) << c.name;
        EXPECT_EQ(plan.m_cover, c.cover) << c.name;
        EXPECT_EQ(plan.m_planName, c.planName) << c.name;
        EXPECT_EQ(PlanChannels(plan), c.channels) << c.name;
        EXPECT_FALSE(plan.isDiskExist(9)) << c.name;
    }

    // A true cover is written back as 1; a plan name longer than its field is cut.
    CXmlBackUpManager plan;
    WriteAll(path, R"(<BackupManager><Maininfo Cover="7"/></BackupManager>)");
    ASSERT_EQ(plan.loadFile(path.toUtf8()), 0);
    plan.m_planName = std::string(300, 'n');
    ASSERT_EQ(plan.saveFile(), 0);
    const QByteArray written = ReadAll(path);
    EXPECT_TRUE(written.contains("Cover=\"1\""));
    // Of the 300 characters 255 are written; the quotes on both sides make this an exact length.
    EXPECT_TRUE(written.contains("Name=\"" + QByteArray(255, 'n') + "\""));
    EXPECT_FALSE(written.contains(QByteArray(256, 'n')));
}

TEST(XmlBackupPlan, PlanListsAndFailedSaves)
{
    CXmlBackUpManager plan;
    plan.addDisk(1);
    plan.addDisk(2);
    plan.addDisk(1);
    // Deleting removes only the first match: 1, 2, 1 becomes 2, 1, so disk 1 still exists
    // afterwards.
    EXPECT_EQ(plan.deleteDisk(1), 0);
    EXPECT_EQ(Disks(plan), (std::vector<int>{2, 1}));
    // An unknown disk also gives 0, so the result does not tell whether anything was removed.
    EXPECT_EQ(plan.deleteDisk(7), 0);
    EXPECT_TRUE(plan.isDiskExist(1));
    plan.clearDisks();
    EXPECT_EQ(plan.firstDisk(), nullptr);

    plan.addChannel(1, 0, "Channel0", kBackupCamera);
    plan.addChannel(1, 0, "Channel0", kBackupCamera);
    EXPECT_EQ(PlanChannels(plan).size(), 2u) << "no duplicate check";
    EXPECT_TRUE(plan.isChannelExist(1, 0));
    // The device comes first and the channel number second; the same numbers swapped find nothing.
    EXPECT_FALSE(plan.isChannelExist(0, 1));

    QTemporaryDir tmp;
    EXPECT_EQ(plan.loadFile(nullptr), -101);
    // The path is kept although its folder is missing, so the save below fails on the file with
    // -102 and not with -101 for having no path.
    EXPECT_EQ(plan.loadFile(UnwritablePath(tmp)), -102);
    EXPECT_EQ(plan.saveFile(), -102);
}

TEST(XmlBackupPlan, PeriodFileRoundTripsInTheGoldenLayout)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("backupPeriod.xml").toUtf8();
    CXmlBackupPeriodTimeManager periods;
    EXPECT_EQ(periods.saveFile(), -101);
    EXPECT_EQ(periods.loadFile(path), -102);
    ASSERT_EQ(periods.saveFile(), 0);
    EXPECT_EQ(ReadAll(path), QByteArray(kDeclaration) + "<BackupManager/>\n");

    CXmlBackupWeek *monday = periods.addWeek(0);
    monday->addPeriod(1, 2, 0, 3600);
    monday->addPeriod(3, 2, 7200, 86399);
    // A week without periods must still be written and must come back as an empty week.
    periods.addWeek(1);
    ASSERT_EQ(periods.saveFile(), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("backupPeriod.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    // Period numbers are not stored: they read back as positions 0 and 1.
    CXmlBackupPeriodTimeManager back;
    ASSERT_EQ(back.loadFile(path), 0);
    ASSERT_EQ(back.weeks().size(), 2u);
    const CXmlBackupWeek *week = back.getWeek(0);
    ASSERT_NE(week, nullptr);
    ASSERT_EQ(week->periods().size(), 2u);
    // The period added as number 3 is now reached as 1, so a period number must not be kept across
    // a save and a load.
    EXPECT_EQ(week->getPeriod(1)->m_startTime, 7200);
    EXPECT_EQ(week->getPeriod(0)->m_endTime, 3600);
    EXPECT_EQ(week->getPeriod(3), nullptr);
    EXPECT_EQ(week->periods()[1]->m_status, 2);
    EXPECT_TRUE(back.getWeek(1)->periods().empty());
    // The changed numbers leave no trace in the file, so it still matches the golden one.
    ASSERT_EQ(back.saveFile(), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("backupPeriod.xml")));
}

TEST(XmlBackupPlan, PeriodReadingRules)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("backupPeriod.xml");
    CXmlBackupPeriodTimeManager periods;

    WriteAll(path, R"(<BackupManager><Weeks><Week WeekNo="2"><Period Status="1"/></Week>
        <Week WeekNo="2"><Period Status="5" StartTime="10" EndTime="20"/></Week><Week/></Weeks></BackupManager>)");
    ASSERT_EQ(periods.loadFile(path.toUtf8()), 0);
    ASSERT_EQ(periods.weeks().size(), 3u) << "a repeated WeekNo gives two weeks";
    // getWeek returns the first match; the second week numbered 2 can be reached only through
    // weeks().
    const CXmlBackupWeek *first = periods.getWeek(2);
    EXPECT_EQ(first, periods.weeks()[0].get());
    EXPECT_EQ(first->periods()[0]->m_status, 1);
    EXPECT_EQ(first->periods()[0]->m_startTime, 0);
    // A missing WeekNo reads as 0, the same as a week that is really numbered 0.
    EXPECT_EQ(periods.weeks()[2]->m_weekNo, 0);

    // The same object loads again, so an empty root has to clear the three weeks of the previous
    // load.
    WriteAll(path, R"(<BackupManager/>)");
    EXPECT_EQ(periods.loadFile(path.toUtf8()), 0);
    EXPECT_TRUE(periods.weeks().empty());
    WriteAll(path, R"(<Weeks/>)");
    EXPECT_EQ(periods.loadFile(path.toUtf8()), -201);
    EXPECT_EQ(periods.loadFile(nullptr), -101);
    EXPECT_EQ(periods.loadFile(UnwritablePath(tmp)), -102);
    // The last load replaced the earlier, writable path; with that one still in use this save
    // would return 0.
    EXPECT_EQ(periods.saveFile(), -102);
}
