// The storage plan page over a real store and real backup files: loading and
// saving both files, channels added from the shared device tree, the week's
// bars in pixels of a grab, and the day dialog of the configuration library
// opened from the week.

#include "CameraItem.h"
#include "DataCenter.h"
#include "DeviceTreeRows.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicMsg.h"
#include "MyDeviceListModel.h"
#include "MyFilterTreeView.h"
#include "PictureButton.h"
#include "StoredDevice.h"
#include "StorePlanPage.h"
#include "StorePlanTable.h"
#include "TimeSections.h"
#include "UiHarness.h"
#include "ui_StorePlanPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace store_plan_test {

// Channels are counted from 0 in the store and from 1 on screen, so this device's channel 2
// appears as "Lobby_3".
constexpr int64_t kLobby = 11;    // type 1, named
constexpr int64_t kNameless = 12; // type 1, no name
constexpr int64_t kCamera = 13;   // type 2, one channel

// Looks up the expected text by its key, so the checks do not depend on the wording.
QString T(const char *key)
{
    return ui::TestText(QString::fromUtf8(key));
}

// A failed assertion leaves only this helper: the failure is recorded, but the caller runs on. The
// group with id 1 has to be stored beforehand, as SetUp does.
void StoreDevice(int64_t id, const char *name, int devType, int channels)
{
    ASSERT_TRUE(wdtest::StoredDevice(id).Group(1).Name(name).OnTestNet().Port(9000).Type(devType).Channels(channels).Store());
}

// A section as the plan page holds one, switched off.
RQ_TSECT Sect(int bh, int bm, int bs, int eh, int em, int es)
{
    return wdtest::Section(false, bh, bm, bs, eh, em, es);
}

// Columns of row y where two grabs differ, as [first, last] runs.
std::vector<std::pair<int, int>> ChangedRuns(const QImage &a, const QImage &b, int y)
{
    // Both grabs must have the same size, since the width of the first also bounds the reads from
    // the second.
    return wdtest::ColumnRuns(a.width(), [&](int x) { return a.pixel(x, y) != b.pixel(x, y); });
}

QImage Grab(QWidget *w)
{
    // One fixed pixel format makes the values of two grabs comparable.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The files as the backup program reads them.
struct PlanFiles
{
    std::string main;                     // Maininfo's attributes, "k=v;"
    std::vector<std::string> channels;    // "DevID/ChannelNo/Name/channeltype"
    std::vector<std::string> periods;     // "week:start-end/status"
};

// The plan file is read with the XML parser itself, so the attributes appear exactly as written
// and in their order. The periods go through a fresh manager, separate from the store's own. A
// missing list simply leaves its vector empty.
PlanFiles ReadPlanFiles(const QString &dir)
{
    PlanFiles files;
    tinyxml2::XMLDocument plan;
    EXPECT_EQ(plan.LoadFile(QDir(dir).filePath(QStringLiteral("backup.xml")).toUtf8().constData()), tinyxml2::XML_SUCCESS);
    if (const tinyxml2::XMLElement *root = plan.FirstChildElement("BackupManager")) {
        if (const tinyxml2::XMLElement *main = root->FirstChildElement("Maininfo"))
            for (const tinyxml2::XMLAttribute *a = main->FirstAttribute(); a; a = a->Next())
                files.main += std::string(a->Name()) + "=" + a->Value() + ";";
        if (const tinyxml2::XMLElement *list = root->FirstChildElement("ChannelS"))
            for (const tinyxml2::XMLElement *c = list->FirstChildElement("Channel"); c;
                 c = c->NextSiblingElement("Channel"))
                files.channels.push_back(std::string(c->Attribute("DevID")) + "/" + c->Attribute("ChannelNo") + "/" +
                                         c->Attribute("Name") + "/" + c->Attribute("channeltype"));
    }
    CXmlBackupPeriodTimeManager periods;
    EXPECT_EQ(periods.loadFile(QDir(dir).filePath(QStringLiteral("backupPeriod.xml")).toUtf8().constData()), 0);
    // Times are seconds since midnight: an hour from noon on week day 3 with status 2 reads
    // "3:43200-46800/2".
    for (const auto &week : periods.weeks())
        for (const auto &p : week->periods())
            files.periods.push_back(std::to_string(week->m_weekNo) + ":" + std::to_string(p->m_startTime) + "-" +
                                    std::to_string(p->m_endTime) + "/" + std::to_string(p->m_status));
    return files;
}

// Order matters in these tests: devices first, then the files, then the page, since the page shows
// what the store holds when it is opened.
class StorePlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The group comes first because the devices below are stored into it.
        wdtest::StoreGroup(1, 1, "site");
        StoreDevice(kLobby, "Lobby", 1, 4);
        StoreDevice(kNameless, "", 1, 4);
        StoreDevice(kCamera, "cam", 2, 1);
        ASSERT_TRUE(m_dir.isValid());
        // Drops the shared device tree, so the next page builds one from the devices stored above
        // and not from an earlier test's.
        CMyDeviceListModel::UnInstance();
        Inner_Msg stale;
        // Removes messages left by earlier tests, which LogLines would otherwise count.
        while (CGlobalAppData::Instance()->PopFronInnerMsg(stale) == 0) {
        }
    }
    void TearDown() override
    {
        // The page goes before the device tree that its view shows.
        m_page.reset();
        CMyDeviceListModel::UnInstance();
    }

    QString FilePath(const char *name) const { return QDir(m_dir.path()).filePath(QLatin1String(name)); }

    // Writes the two files and loads them into the store's models, as a login does.
    void WriteFiles(const char *plan, const char *periods)
    {
        // Each file object ends with its pass through the loop, which closes and flushes the file
        // before the store loads it below.
        for (const auto &[name, text] : {std::pair{"backup.xml", plan}, std::pair{"backupPeriod.xml", periods}}) {
            QFile file(FilePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        CDataCenter *store = CDataCenter::Instance();
        // The store's models are loaded from the temporary folder, and the page's Save writes back
        // there; ReadPlanFiles relies on that.
        store->m_backUpManager.loadFile(FilePath("backup.xml").toUtf8().constData());
        store->m_backupPeriod.loadFile(FilePath("backupPeriod.xml").toUtf8().constData());
    }
    void WriteEmptyFiles()
    {
        // The main settings are present, but there is no channel and no week, so whatever a test
        // finds later was added by the test.
        WriteFiles("<BackupManager><Maininfo PacketTime=\"15\" Cover=\"0\" Linkpackettime=\"10\"/></BackupManager>",
                   "<BackupManager/>");
    }

    // The page fills itself from the store's models, so the files have to be written and loaded
    // before this call. The fixture keeps ownership: the pointer is good until the page is reset
    // or opened again.
    CStorePlanPage *Open()
    {
        m_page = std::make_unique<CStorePlanPage>();
        m_page->resize(1000, 700);
        EXPECT_TRUE(ui::ShowAt(*m_page, 0, 0));
        return m_page.get();
    }

    QListWidget *List() const { return m_page->form().CameraList; }
    // The texts are sorted so that no check depends on the order of the list. Capitals sort before
    // small letters, which puts "Lobby_3" ahead of "cam_2" in the expected lists.
    QStringList ItemTexts() const
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i) {
            texts << List()->item(i)->text();
            // Each row carries both a text and an entry widget on top of it, and the two have to
            // name the same channel.
            auto *entry = qobject_cast<CCameraItem *>(List()->itemWidget(List()->item(i)));
            EXPECT_TRUE(entry && entry->cameraName() == texts.back()) << texts.back().toStdString();
        }
        texts.sort();
        return texts;
    }

    // The tree row of a node (kind, device, channel), searched everywhere.
    QModelIndex Row(int kind, int64_t device, int channel = 0) const
    {
        // Kind 0 is a group, 1 a device and 2 a channel. A group row belongs to no device and is
        // looked up with -1.
        return wdtest::DeviceTreeRow(*m_page->form().m_TreeDevice->model(), kind, kind == 0 ? -1 : device, channel);
    }
    void DoubleClick(const QModelIndex &index)
    {
        QTreeView *tree = m_page->form().m_TreeDevice;
        // A row under a closed parent has no rectangle, and one outside the view cannot be hit, so
        // the tree is opened and scrolled before the position is taken.
        tree->expandAll();
        tree->scrollTo(index);
        const QPoint at = tree->visualRect(index).center();
        // The press makes the row the pressed one, as a real double click's first press does.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Save, answering the restart question (or the failure notice) with answer.
    void Save(int answer)
    {
        // Clearing first means that boxes[0] afterwards is the box of this save.
        ui::Seams().boxes.clear();
        // The answer has to be ready before the click, as the page asks its question while it
        // handles the click.
        ui::Seams().boxAnswers = {answer};
        QTest::mouseClick(m_page->form().m_btnSavePlan, Qt::LeftButton);
    }
    std::vector<QString> LogLines()
    {
        std::vector<QString> lines;
        Inner_Msg msg;
        while (CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0) {
            // Messages that do not match are dropped, and the queue is empty afterwards, so the
            // next call sees only newer lines.
            if (msg.type == MSG_PROMPT_INFO && msg.kind == LOGIC_MSG_NOTIFY && msg.param == PROMPT_PARAM_OPERATION_LOG) {
                // The log message carries its time in seconds, taken from the clock that the tests
                // control.
                EXPECT_EQ(msg.value, ui::Seams().now.toSecsSinceEpoch());
                lines.push_back(QString::fromUtf8(msg.text));
            }
        }
        return lines;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CStorePlanPage> m_page;
};

TEST_F(StorePlan, LoadsBothFilesAndSaveWritesThemBackWithTheLogLine)
{
    // The shown index agrees with a whole division by 15: 20 gives 1, 60 gives 3, while 64 gives 4
    // and -16 gives -1, for which the box has no entry.
    const struct {
        int packetTime;
        int shownIndex; // -1: no entry
    } cases[] = {{30, 1}, {20, 1}, {0, 0}, {15, 0}, {45, 2}, {60, 3}, {64, -1}, {-16, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packetTime);
        // The packet time varies while all else stays fixed. The names "x" and "y" differ from the
        // store's on purpose, to show which of them the page uses.
        const QByteArray plan = "<BackupManager><Maininfo Name=\"night\" PacketTime=\"" + QByteArray::number(c.packetTime) +
                                "\" Cover=\"1\" Reservetime=\"7\" Linkpackettime=\"12\"><Disk Diskid=\"3\"/></Maininfo>"
                                "<ChannelS>"
                                "<Channel DevID=\"11\" ChannelNo=\"2\" Name=\"x\" channeltype=\"2\"/>"
                                // A device the store no longer has.
                                "<Channel DevID=\"99\" ChannelNo=\"0\" Name=\"gone\" channeltype=\"2\"/>"
                                "<Channel DevID=\"13\" ChannelNo=\"1\" Name=\"y\" channeltype=\"3\"/>"
                                "</ChannelS></BackupManager>";
        // Monday: an empty period skipped, then seven more of which six fit.
        WriteFiles(plan.constData(),
                   "<BackupManager><Weeks><Week WeekNo=\"1\">"
                   "<Period Status=\"1\" StartTime=\"100\" EndTime=\"100\"/>"
                   "<Period Status=\"1\" StartTime=\"0\" EndTime=\"3600\"/>"
                   "<Period Status=\"1\" StartTime=\"3600\" EndTime=\"7200\"/>"
                   "<Period Status=\"1\" StartTime=\"7200\" EndTime=\"10800\"/>"
                   "<Period Status=\"1\" StartTime=\"10800\" EndTime=\"14400\"/>"
                   "<Period Status=\"1\" StartTime=\"14400\" EndTime=\"18000\"/>"
                   "<Period Status=\"1\" StartTime=\"43210\" EndTime=\"86399\"/>"
                   "<Period Status=\"1\" StartTime=\"86000\" EndTime=\"86300\"/>"
                   "</Week><Week WeekNo=\"6\"><Period Status=\"2\" StartTime=\"30000\" EndTime=\"20000\"/></Week></Weeks>"
                   "</BackupManager>");
        CStorePlanPage *page = Open();
        EXPECT_EQ(page->form().m_cmbPlanPackettime->currentIndex(), c.shownIndex);
        EXPECT_FALSE(page->form().m_cmbPlanPackettime->isVisible());
        EXPECT_EQ(page->form().m_EditAlarmPacketTime->text(), QStringLiteral("12"));
        EXPECT_TRUE(page->form().m_ckbOverWrite->isChecked());
        // The texts are built from the store's device names and the channel number plus one:
        // channel 2 of device 11 is "Lobby_3". The channel of device 99 is left out, as the store
        // has no such device.
        EXPECT_EQ(ItemTexts(), (QStringList{QStringLiteral("Lobby_3"), QStringLiteral("cam_2")}));
        // A selection holds the device, the channel counted from 0 and the channel type as read,
        // here 2 and 3.
        EXPECT_EQ(page->selection(),
                  (std::vector<CStorePlanPage::Selection>{{kLobby, 2, 2}, {kCamera, 1, 3}}));
        // The first index is the week number used in the file, so 1 is Monday.
        const RQ_TSECT *monday = page->weekTable()->m_week[1];
        // The empty period 100 to 100 takes no slot, so the first section is 0 to 3600, midnight
        // to one o'clock. The sixth starts at 43210, which is 12:00:10, and ends at 86399, which
        // is 23:59:59. The period from 86000 finds no slot left.
        EXPECT_EQ(std::vector<int>({monday[0].beginHour, monday[0].endHour, monday[5].beginHour, monday[5].beginMinute,
                                    monday[5].beginSecond, monday[5].endHour, monday[5].endMinute, monday[5].endSecond}),
                  (std::vector<int>{0, 1, 12, 0, 10, 23, 59, 59}));
        // Status 1 in the file does not switch a section on, and the save below writes each one
        // back with status 2.
        EXPECT_EQ(monday[0].enable, 0);

        // Refusing the restart does not undo the save: both files are written and the log line is
        // queued all the same.
        Save(QDialog::Rejected);
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.Restart the backup progress to use the configure?"));
        EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
        const PlanFiles files = ReadPlanFiles(m_dir.path());
        // The hidden combo's packet time goes back as read; name, reserve and disks stay.
        EXPECT_EQ(files.main, "Name=night;PacketTime=" + std::to_string(c.packetTime) +
                                  ";Cover=1;Reservetime=7;Linkpackettime=12;");
        // The file's names "x" and "y" are replaced by the channels' own names, while the type is
        // kept. The channel of the missing device is not written back.
        EXPECT_EQ(files.channels, (std::vector<std::string>{"11/2/Channel2/2", "13/1/Port1/3"}));
        // Saturday's reversed period is neither loaded nor saved.
        EXPECT_EQ(files.periods, (std::vector<std::string>{"1:0-3600/2", "1:3600-7200/2", "1:7200-10800/2",
                                                           "1:10800-14400/2", "1:14400-18000/2", "1:43210-86399/2"}));
        // One save gives one log line, whatever the answer to the restart question.
        EXPECT_EQ(LogLines(), std::vector<QString>{T("Tip.Edit backup configure!")});
        // The page is closed before the next case rewrites the files and reloads the models it was
        // opened on.
        m_page.reset();
    }
}

TEST_F(StorePlan, DoubleClickedTreeNodesAddTheirChannelOnce)
{
    WriteEmptyFiles();
    CStorePlanPage *page = Open();
    // A camera's device node stands for its only channel, number 0, and adds "cam_1". A recorder
    // has several channels, so its device node adds nothing, and neither does a group. A device
    // without a name shows its address instead.
    const struct {
        const char *what;
        int kind;
        int64_t device;
        int channel;
        const char *added; // null: nothing
    } cases[] = {
        {"named device's channel", 2, kLobby, 2, "Lobby_3"},
        {"nameless device's channel", 2, kNameless, 2, "10.0.0.12_3"},
        {"camera device node", 1, kCamera, 0, "cam_1"},
        {"recorder device node", 1, kLobby, 0, nullptr},
        {"group node", 0, 0, 0, nullptr},
    };
    // The list grows from case to case, so each check also shows that the channels added before
    // are still there.
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QModelIndex row = Row(c.kind, c.device, c.channel);
        ASSERT_TRUE(row.isValid());
        DoubleClick(row);
        if (c.added)
            expected << QString::fromUtf8(c.added);
        // Sorted like the result of ItemTexts, since a newly added name may belong in the middle.
        expected.sort();
        EXPECT_EQ(ItemTexts(), expected);
        EXPECT_TRUE(ui::Seams().boxes.empty());
    }
    for (int i = 0; i < List()->count(); ++i)
        EXPECT_EQ(List()->item(i)->sizeHint(), QSize(153, 28));

    // The same channel again: refused with a notice.
    ui::Seams().boxAnswers = {QDialog::Accepted};
    DoubleClick(Row(2, kLobby, 2));
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.This channel has been added!"));
    EXPECT_EQ(ui::Seams().boxes[0].title, T("Prompt"));
    EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
    // The refused double click added nothing: the three channels from the cases remain.
    EXPECT_EQ(page->selection().size(), 3u);

    // The clicked node is remembered as values: a tree rebuilt since (its
    // rows and records gone) leaves the button adding the same channel.
    page->slot_ClickDeviceTree(Row(2, kLobby, 3));
    // Refreshing the device between the click and the button replaces its rows, so a tree index
    // kept from the click would no longer be usable.
    CMyDeviceListModel::Instance()->slot_UpDateDevice(static_cast<long>(kLobby));
    page->on_addCamera_clicked();
    // Channel 3 is found under the device and channel numbers that the click had stored.
    EXPECT_TRUE(page->bExitChannel(kLobby, 3));
}

TEST_F(StorePlan, RemovingAndRenamingFollowTheItemsAndCancelShowsTheFiles)
{
    WriteFiles("<BackupManager><Maininfo PacketTime=\"30\"/><ChannelS>"
               "<Channel DevID=\"11\" ChannelNo=\"0\" Name=\"a\" channeltype=\"2\"/>"
               "<Channel DevID=\"11\" ChannelNo=\"1\" Name=\"b\" channeltype=\"2\"/>"
               "</ChannelS></BackupManager>",
               "<BackupManager><Weeks><Week WeekNo=\"2\"><Period Status=\"2\" StartTime=\"43200\" EndTime=\"46800\"/></Week></Weeks>"
               "</BackupManager>");
    // Both channels belong to one device, so the removal has to go by channel and the renaming has
    // to reach every entry of the device.
    CStorePlanPage *page = Open();
    ASSERT_EQ(ItemTexts(), (QStringList{QStringLiteral("Lobby_1"), QStringLiteral("Lobby_2")}));

    QListWidgetItem *first = nullptr;
    // The row is searched by its text because the order of the list is not fixed.
    for (int i = 0; i < List()->count(); ++i)
        if (List()->item(i)->text() == QStringLiteral("Lobby_1"))
            first = List()->item(i);
    ASSERT_NE(first, nullptr);
    auto *entry = qobject_cast<CCameraItem *>(List()->itemWidget(first));
    QTest::mouseClick(ui::Find<QPushButton>(entry, QStringLiteral("closeBtn")), Qt::LeftButton);
    // The removed entry is deleted through a posted event. No event loop runs here, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only channel 0 left the plan; channel 1 of the same device stays.
    EXPECT_EQ(page->selection(), (std::vector<CStorePlanPage::Selection>{{kLobby, 1, 2}}));

    // This changes the store alone. The page shows the new name after it has been told about the
    // device in the slot call below.
    ASSERT_EQ(CDataCenter::Instance()->UpdateDevFields(kLobby, [](DeviceInfoFields &d) {
        FixedText::Copy(d.name, "Hall");
    }), 0);
    page->slot_UpdateDevice(static_cast<long>(kLobby));
    EXPECT_EQ(ItemTexts(), QStringList{QStringLiteral("Hall_2")});

    // An added channel, a removed one and an edited day all go with Cancel.
    DoubleClick(Row(2, kNameless, 0));
    // Written straight into the table's week, as an edit that was not saved; day 3 has no period
    // in the file.
    page->weekTable()->m_week[3][0] = Sect(1, 0, 0, 2, 0, 0);
    QTest::mouseClick(page->form().m_btnCancel, Qt::LeftButton);
    // The removed channel is back and the added one is gone. Both entries say "Hall" because names
    // come from the store's device, and Cancel does not take back a change made there.
    EXPECT_EQ(ItemTexts(), (QStringList{QStringLiteral("Hall_1"), QStringLiteral("Hall_2")}));
    // Day 3 is empty again, while day 2 below still has its hour from 12 as in the file.
    EXPECT_EQ(page->weekTable()->m_week[3][0].endHour, 0);
    EXPECT_EQ(page->weekTable()->m_week[2][0].beginHour, 12);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

TEST_F(StorePlan, ConfirmingAsksForTheRestartAndAFailedWriteOffersNone)
{
    WriteEmptyFiles();
    CStorePlanPage *page = Open();
    // The spy has to exist before the save, since the signal is sent while the click is handled.
    QSignalSpy restart(page, &CStorePlanPage::sig_SendBackUpProgressInfo);
    Save(QDialog::Accepted);
    ASSERT_EQ(restart.count(), 1);
    EXPECT_EQ(restart.at(0).at(0).toInt(), 4);
    EXPECT_EQ(LogLines().size(), 1u);

    // A folder where backupPeriod.xml goes: reported, no restart offered.
    ASSERT_TRUE(QFile::remove(FilePath("backupPeriod.xml")));
    // A folder of that name cannot be opened as a file for writing, so the save fails without any
    // change to access rights.
    ASSERT_TRUE(QDir().mkpath(FilePath("backupPeriod.xml")));
    Save(QDialog::Accepted);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    // The notice takes the place of the restart question and, having nothing to decide, shows no
    // cancel button.
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.Save backup plan failed!"));
    EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
    // The answer was again an acceptance, yet no second signal follows: a failed save does not
    // reach the restart.
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(StorePlan, WeekBarsInPixelsAndShortSectionsDropped)
{
    WriteEmptyFiles();
    CStorePlanPage *page = Open();
    CStorePlanTable *table = page->weekTable();
    EXPECT_EQ(table->size(), QSize(650, 265));
    // The rows are 30 pixels apart, and the buttons follow the same step as the bars, which start
    // at y 27.
    for (int d = 0; d < CStorePlanTable::kDays; ++d)
        EXPECT_EQ(table->DayButton(d)->pos(), QPoint(582, 35 + 30 * d)) << d;
    // Taken before any section is set; what differs from it later is the painted bars.
    const QImage empty = Grab(table);

    // The scale has 538 pixels for 24 hours, from x 36 to 573. Noon is therefore at 36 + 269, an
    // hour takes 22 whole pixels of about 22.4, and ten o'clock lies at 36 + 224. A single minute
    // still gets one pixel.
    const struct {
        const char *what;
        int day;
        RQ_TSECT sect;
        QRect bar; // empty: none
        // A section shorter than a minute is closed by moving its end back to its begin: 10:00:10
        // to 10:00:40 ends with second 10, and 10:59:50 to 11:00:20 with second 50. The reversed
        // section is left as it is.
        int endSecondAfter;
    } cases[] = {
        {"whole day", 0, Sect(0, 0, 0, 23, 59, 59), QRect(QPoint(36, 27), QPoint(573, 56)), 59},
        {"noon hour", 3, Sect(12, 0, 0, 13, 0, 0), QRect(36 + 269, 27 + 90, 22, 30), 0},
        {"a minute", 4, Sect(10, 0, 0, 10, 1, 0), QRect(36 + 224, 27 + 120, 1, 30), 0},
        {"thirty seconds", 5, Sect(10, 0, 10, 10, 0, 40), QRect(), 10},
        {"thirty seconds across a minute", 1, Sect(10, 0, 50, 10, 1, 20), QRect(), 50},
        {"thirty seconds across an hour", 2, Sect(10, 59, 50, 11, 0, 20), QRect(), 50},
        {"reversed", 6, Sect(13, 0, 0, 12, 0, 0), QRect(), 0},
    };
    // Each case has a day to itself, so one grab can show them all.
    for (const auto &c : cases)
        table->m_week[c.day][0] = c.sect;
    // Works out the bars and closes the short sections, so it has to run after the week is filled
    // and before the grab.
    table->SetPaintRect();
    const QImage filled = Grab(table);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table->BarRect(c.day, 0), c.bar);
        EXPECT_EQ(table->m_week[c.day][0].endSecond, c.endSecondAfter);
        // The middle of the day's row: day 3 starts at 27 + 90 and is read at y 132.
        const int y = 27 + 30 * c.day + 15;
        // Compares what was really painted with the calculated rectangle. The bar must be one
        // unbroken run with the same first and last column.
        const auto runs = ChangedRuns(empty, filled, y);
        if (c.bar.isEmpty())
            EXPECT_TRUE(runs.empty());
        else
            EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{c.bar.left(), c.bar.right()}}));
    }

    // Only the sections that still have begin before end are saved.
    Save(QDialog::Rejected);
    // The three short sections and the reversed one are missing. The others appear as seconds of
    // the day: ten o'clock is 36000, and a minute later 36060.
    EXPECT_EQ(ReadPlanFiles(m_dir.path()).periods,
              (std::vector<std::string>{"0:0-86399/2", "3:43200-46800/2", "4:36000-36060/2"}));
}

TEST_F(StorePlan, DayButtonOpensTheDayDialogAndOnlyOkChangesTheWeek)
{
    WriteFiles("<BackupManager><Maininfo PacketTime=\"15\"/></BackupManager>",
               "<BackupManager><Weeks><Week WeekNo=\"2\"><Period Status=\"2\" StartTime=\"43200\" EndTime=\"46800\"/></Week></Weeks>"
               "</BackupManager>");
    CStorePlanPage *page = Open();
    CStorePlanTable *table = page->weekTable();
    RQ_TSECT before[CStorePlanTable::kDays][CStorePlanTable::kSections];
    // The whole week is copied as raw bytes, so the comparison below covers every field of every
    // section.
    std::memcpy(before, table->m_week, sizeof before);

    // Cancel on Monday: nothing changes.
    bool saw = false;
    // The click on the day button does not return until the dialog is closed. The timer is
    // therefore set first and fires in the dialog's own event loop.
    QTimer::singleShot(0, table, [&saw] {
        auto *dialog = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
        // A failed assertion leaves only the lambda and not the test; the flag set after it tells
        // the test that the dialog was really found.
        ASSERT_NE(dialog, nullptr);
        saw = true;
        auto *monday = dialog->findChild<QCheckBox *>(QStringLiteral("m_skMon"));
        ASSERT_NE(monday, nullptr);
        // The day the dialog was opened for is already ticked and cannot be unticked.
        EXPECT_TRUE(monday->isChecked());
        EXPECT_FALSE(monday->isEnabled());
        // The copy to all days is chosen before Cancel, so the check also shows that this choice
        // is dropped with the rest.
        dialog->findChild<QAbstractButton *>(QStringLiteral("m_copyall_checkbox"))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("m_btnCancel"))->click();
    });
    QTest::mouseClick(table->DayButton(1), Qt::LeftButton);
    ASSERT_TRUE(saw);
    EXPECT_EQ(std::memcmp(before, table->m_week, sizeof before), 0);

    // OK on Tuesday, copied to every day: each row gets Tuesday's bar.
    saw = false;
    QTimer::singleShot(0, table, [&saw] {
        auto *dialog = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        saw = true;
        // Ticks all days before OK, which applies Tuesday's hour from 12 to 13 to the whole week.
        dialog->findChild<QAbstractButton *>(QStringLiteral("m_copyall_checkbox"))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("m_btnOK"))->click();
    });
    QTest::mouseClick(table->DayButton(2), Qt::LeftButton);
    ASSERT_TRUE(saw);
    // The bars are checked along with the sections, so the table must have recalculated them after
    // the dialog without a call from the test.
    for (int d = 0; d < CStorePlanTable::kDays; ++d) {
        EXPECT_EQ(table->BarRect(d, 0), QRect(36 + 269, 27 + 30 * d, 22, 30)) << d;
        EXPECT_EQ(table->m_week[d][0].beginHour, 12) << d;
        EXPECT_EQ(table->m_week[d][0].endHour, 13) << d;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StorePlan, CameraEntryShowsItsNameAndItsCloseButtonTakesTheChannelOutOfThePlan)
{
    const char *longName = "Front gate camera above the loading bay, north side";
    // Stored on top of the fixture's devices and before the page opens. The name is long so that
    // label and tool tip are both checked for the full text.
    StoreDevice(21, longName, 2, 1);
    WriteFiles("<BackupManager><Maininfo PacketTime=\"15\"/><ChannelS>"
               "<Channel DevID=\"21\" ChannelNo=\"0\" Name=\"a\" channeltype=\"2\"/>"
               "<Channel DevID=\"13\" ChannelNo=\"0\" Name=\"b\" channeltype=\"2\"/>"
               "</ChannelS></BackupManager>",
               "<BackupManager/>");
    CStorePlanPage *page = Open();
    const QString longText = QString::fromUtf8(longName) + QStringLiteral("_1");
    // With no match value(0) gives a null pointer, which the next line catches.
    QListWidgetItem *longItem = List()->findItems(longText, Qt::MatchExactly).value(0);
    ASSERT_NE(longItem, nullptr);
    // A guarded pointer turns null when the entry is deleted, so the test can tell when that
    // happens.
    QPointer<CCameraItem> entry = qobject_cast<CCameraItem *>(List()->itemWidget(longItem));
    ASSERT_TRUE(entry);
    EXPECT_EQ(ui::Find<QLabel>(entry, QStringLiteral("name"))->text(), longText);
    EXPECT_EQ(entry->toolTip(), longText);

    // The page's slot finds the row still in its list; the entry goes later.
    QTest::mouseClick(ui::Find<QPushButton>(entry, QStringLiteral("closeBtn")), Qt::LeftButton);
    // The channel leaves the selection at once, during the click.
    EXPECT_EQ(page->selection(), (std::vector<CStorePlanPage::Selection>{{kCamera, 0, 2}}));
    EXPECT_EQ(List()->count(), 1);
    // The entry has to outlive the click, because its own button is still handling it; only the
    // posted deletion below removes it.
    EXPECT_TRUE(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(entry);

    // The remaining row is now the first. Removing it as well covers the change to an empty list.
    auto *last = qobject_cast<CCameraItem *>(List()->itemWidget(List()->item(0)));
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(ui::Find<QPushButton>(last, QStringLiteral("closeBtn")), Qt::LeftButton);
    EXPECT_EQ(List()->count(), 0);
    EXPECT_TRUE(page->selection().empty());
    // Saved, the plan has no channel left.
    Save(QDialog::Rejected);
    // An empty selection has to clear the two channels the file held before, not leave them
    // standing.
    EXPECT_TRUE(ReadPlanFiles(m_dir.path()).channels.empty());
}

} // namespace store_plan_test
