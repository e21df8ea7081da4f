// The alarm and event panel over a logged-in operator's real log database:
// rows by tab, log writes, the click mark, the trim and the log search.

#include "AlarmNoticeWidget.h"
#include "AppTree.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "StoredDevice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Feeds an alarm panel widget directly, without a main window, and checks the outcome in three
// places: the table's rows, the shared entry registry of CGlobalAppData and the log database. An
// entry is first registered, and the id it gets is then passed to one of the panel's slots, which
// look the entry up by that id. Live rows appear on the tab being shown, while switching to
// another tab and back rebuilds the rows from the panel's list. The search tests write to the log
// database themselves and query it through the panel's filters. Times are offsets from this fixed
// morning, so they don't depend on the day of the run.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(9, 0, 0));

// Gives each test a logged-in administrator and two stored devices that differ in name, channel
// count and alarm input count, so that a mix-up between them shows in texts and lists.
class AlarmPanel : public ::testing::Test
{
protected:
    // The account must exist before the login, and the login must succeed before a test uses the
    // log database. Device 1 has a name, four channels and two inputs; device 2 has an empty name,
    // eight channels and four inputs, so its rows fall back to the address.
    void SetUp() override
    {
        ASSERT_TRUE(InstallAdmin());
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
        AddDevice(1, "Gate", 4, 2);
        AddDevice(2, "", 8, 4);
    }
    static void AddDevice(int64_t id, const char *name, int channels, int inputs)
    {
        ASSERT_TRUE(wdtest::StoredDevice(id)
                        .Name(name)
                        .Address("10.0.0." + QByteArray::number(static_cast<qlonglong>(id)))
                        .Channels(channels)
                        .AlarmInputs(inputs)
                        .Store());
    }
    // Registers an entry and returns its id, but does not show it: the test still has to hand the
    // id to a panel slot. The channel is a zero-based index, so 1 is displayed as channel 2.
    // Operation lines are stored with bAlarm 0, other types with 1.
    static uint32_t Entry(int device, int channel, int type, qint64 t = kMorning.toSecsSinceEpoch())
    {
        Prompt_Info values;
        values.lDeviceID = static_cast<quint64>(device);
        values.nChannel = static_cast<quint8>(channel);
        values.nAlarmType = static_cast<quint8>(type);
        values.bAlarm = type == PROMPT_OPERATION_LINE ? 0 : 1;
        values.tTime = t;
        return CGlobalAppData::Instance()->CreatePromptInfo(values);
    }
    static QTableWidget *Table(CAlarmNoticeWidget &panel) { return ui::Find<QTableWidget>(&panel, "m_tableAlarm"); }
    static void ClickTab(CAlarmNoticeWidget &panel, const char *button)
    {
        QTest::mouseClick(ui::Find<QToolButton>(&panel, QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Texts from the top row down, which puts the newest entry first. Each row needs an item in
    // the column, because the pointer is used unchecked.
    static QStringList Column(CAlarmNoticeWidget &panel, int column)
    {
        QStringList out;
        for (int row = 0; row < Table(panel)->rowCount(); ++row)
            out << Table(panel)->item(row, column)->text();
        return out;
    }
    // Looks at column 0 only; a test that cares about the whole row has to check column 1 itself.
    static QColor RowColour(CAlarmNoticeWidget &panel, int row)
    {
        return Table(panel)->item(row, 0)->foreground().color();
    }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the table. The tests that use it wait for the panel to be exposed first, so that the rows
    // have been laid out.
    static void ClickCell(CAlarmNoticeWidget &panel, int row, int column)
    {
        QTableWidget *table = Table(panel);
        const QRect cell = table->visualItemRect(table->item(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Counts the logged alarms of one device and type. The range reaches a day to either side of
    // kMorning, which takes in entries made with the default time as well as those offset by
    // seconds. The buffer size and nMaxCount are kept equal at 1000.
    static int LoggedAlarms(int device, int type)
    {
        __QueryLogParam param;
        param.nDevID = device;
        param.nAlarmType = type;
        param.tBegin = kMorning.addDays(-1).toSecsSinceEpoch();
        param.tEnd = kMorning.addDays(1).toSecsSinceEpoch();
        param.nMaxCount = 1000;
        std::vector<Prompt_Info> out(1000);
        return CDataCenter::Instance()->LogDatabase().QueryAlarmInfo(param, out.data(), 1000);
    }
    // Counts the logged operation lines in the same two-day range, up to 50.
    static int LoggedOperations()
    {
        std::vector<Prompt_Info> entries(50);
        std::vector<SysInfo> out(50);
        // A SysInfo only points at its Prompt_Info, so each result slot is given a record of its
        // own here. The entries vector has to outlive the query.
        for (size_t i = 0; i < out.size(); ++i)
            out[i].pInfo = &entries[i];
        return CDataCenter::Instance()->LogDatabase().QueryOperInfo(
            QString(), kMorning.addDays(-1).toSecsSinceEpoch(), kMorning.addDays(1).toSecsSinceEpoch(), out.data(),
            50, 50);
    }
};

// The text of a motion row, with the channel as displayed, counted from 1: an entry made with
// channel index 1 for device 1 is expected as Motion("Gate", 2).
QString Motion(const QString &device, int channel)
{
    return ui::TestText(QStringLiteral("Alarm.Device")) + QStringLiteral("[%1].").arg(device) + ui::TestText(QStringLiteral("Alarm.Channel"))
           + QStringLiteral("[%1].").arg(channel) + ui::TestText(QStringLiteral("Alarm.Motion"));
}

} // namespace

// One entry of each of nine types is inserted while tab 0 is shown, then the list, the log and the
// tabs are compared.
TEST_F(AlarmPanel, EachKindLandsOnItsTabAndInTheAlarmLog)
{
    CAlarmNoticeWidget panel;
    panel.show();
    struct Case
    {
        int type;
        const char *tab; // nullptr: no tab lists it
    };
    // Types 2, 4, 5, 6 and 7 share one tab. Type 9 belongs to no tab, yet it is still counted in
    // the panel's list and written to the alarm log.
    const Case cases[] = {{1, "m_btnDyDetect"},   {0, "m_btnOutAlarm"},   {3, "m_btnvideoLose"},
                          {2, "m_btnOtherAlarm"}, {4, "m_btnOtherAlarm"}, {5, "m_btnOtherAlarm"},
                          {6, "m_btnOtherAlarm"}, {7, "m_btnOtherAlarm"}, {9, nullptr}};
    for (const Case &c : cases)
        panel.slot_InsertOneAlarmToTalbe(Entry(1, 1, c.type));
    // Tab 0 is shown: its motion entry got a live row, the others none.
    EXPECT_EQ(Column(panel, 1), QStringList{Motion(QStringLiteral("Gate"), 2)});
    EXPECT_EQ(panel.AlarmListCount(), 9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(LoggedAlarms(1, c.type), 1);
    }
    ClickTab(panel, "m_btnOtherAlarm");
    // The five entries of types 2, 4, 5, 6 and 7.
    EXPECT_EQ(Table(panel)->rowCount(), 5);
    // The top row is the last one inserted for this tab, type 7. A disconnect concerns the device
    // as a whole, so its text has no channel part.
    EXPECT_EQ(Column(panel, 1).first(), ui::TestText(QStringLiteral("Alarm.Device")) + QStringLiteral("[Gate].") + ui::TestText(QStringLiteral("Alarm.Disconnect")));
    ClickTab(panel, "m_btnvideoLose");
    EXPECT_EQ(Table(panel)->rowCount(), 1);

    // A device without a name is shown by its address; an unknown id does nothing.
    ClickTab(panel, "m_btnDyDetect");
    panel.slot_InsertOneAlarmToTalbe(Entry(2, 0, 1));
    panel.slot_InsertOneAlarmToTalbe(987654);
    EXPECT_EQ(Column(panel, 1).first(), Motion(QStringLiteral("10.0.0.2"), 1));
    // The nine entries from before plus the one of device 2; the unregistered id added none.
    EXPECT_EQ(panel.AlarmListCount(), 10);
}

// The type of the entry, not the slot it came through, decides whether an operation line is
// written to the operation log.
TEST_F(AlarmPanel, OperationLinesLandOnTabFourAndOnlyCodeTenInTheOperationLog)
{
    CAlarmNoticeWidget panel;
    panel.show();
    ClickTab(panel, "m_btnSysInfo");
    panel.slot_InsertOneSysInfo(Entry(1, 0, PROMPT_OPERATION_LINE), QStringLiteral("Device login: Gate"));
    panel.slot_InsertOneSysInfo(Entry(1, 0, 7), QStringLiteral("Device disconnected: Gate"));
    // A long text of two-byte characters is kept cut at a character boundary.
    panel.slot_InsertOneSysInfo(Entry(1, 0, PROMPT_OPERATION_LINE), QString(300, QChar(0x00e9)));
    EXPECT_EQ(Table(panel)->rowCount(), 3);
    // Three rows but two log records: the line with type 7 is shown on the tab and left out of the
    // operation log.
    EXPECT_EQ(LoggedOperations(), 2);
    // Leaving the tab and coming back replaces the live rows with rebuilt ones, so the texts below
    // come from the panel's list.
    ClickTab(panel, "m_btnDyDetect");
    ClickTab(panel, "m_btnSysInfo");
    // Each U+00E9 takes two bytes in UTF-8, so 127 of them fill 254 bytes and one more would make
    // 256. Of the 300 given, 127 are kept, with no half character at the end.
    EXPECT_EQ(Column(panel, 1), (QStringList{QString(127, QChar(0x00e9)), QStringLiteral("Device disconnected: Gate"),
                                             QStringLiteral("Device login: Gate")}));
}

// Clicks one row in its text column and the other in its time column, and expects the same result
// from both.
TEST_F(AlarmPanel, AClickOnEitherColumnMarksTheEntryHandled)
{
    CAlarmNoticeWidget panel;
    panel.resize(700, 400);
    panel.show();
    // The clicks are aimed with item rectangles, which need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const uint32_t first = Entry(1, 0, 1);
    const uint32_t second = Entry(1, 1, 1);
    panel.slot_InsertOneAlarmToTalbe(first);
    panel.slot_InsertOneAlarmToTalbe(second);
    ASSERT_EQ(Table(panel)->rowCount(), 2);
    EXPECT_EQ(RowColour(panel, 0), CAlarmNoticeWidget::UnhandledRowColour());
    // The newest entry is on top, so row 0 is second and row 1 is first. Column 1 is clicked on
    // row 0 and column 0 on row 1, so each entry gets exactly one click.
    for (int column : {1, 0}) {
        const int row = column == 1 ? 0 : 1;
        ClickCell(panel, row, column);
        EXPECT_EQ(RowColour(panel, row), CAlarmNoticeWidget::HandledRowColour());
        // RowColour has covered column 0; this makes sure the click recoloured the other cell too.
        EXPECT_EQ(Table(panel)->item(row, 1)->foreground().color(), CAlarmNoticeWidget::HandledRowColour());
    }
    EXPECT_EQ(CGlobalAppData::Instance()->GetPromptInfo(first)->bDealed, 1);
    EXPECT_EQ(CGlobalAppData::Instance()->GetPromptInfo(second)->bDealed, 1);
    // A rebuild keeps them black.
    ClickTab(panel, "m_btnOutAlarm");
    ClickTab(panel, "m_btnDyDetect");
    EXPECT_EQ(RowColour(panel, 0), CAlarmNoticeWidget::HandledRowColour());
}

// Live rows and rebuilt rows treat a deleted device differently: a new arrival still gets a row
// with an empty text, while a rebuild of tab 0 skips the device's entries.
TEST_F(AlarmPanel, ARebuildLeavesADeletedDevicesEntriesToTabThree)
{
    CAlarmNoticeWidget panel;
    panel.show();
    panel.slot_InsertOneAlarmToTalbe(Entry(2, 0, 1));
    panel.slot_InsertOneAlarmToTalbe(Entry(2, 0, 7));
    panel.slot_InsertOneAlarmToTalbe(Entry(1, 0, 1));
    // Deletes the device from the store only. The panel isn't told, so the entries already in its
    // list stay there.
    ASSERT_EQ(CDataCenter::Instance()->DelDevInfo(2), 0);
    panel.slot_InsertOneAlarmToTalbe(Entry(2, 1, 1));
    EXPECT_EQ(Column(panel, 1).first(), QString()) << "a live row of a deleted device";
    ClickTab(panel, "m_btnOutAlarm");
    ClickTab(panel, "m_btnDyDetect");
    // Both motion entries of device 2 are gone, the one from before the deletion and the one after
    // it; Gate's remains.
    EXPECT_EQ(Column(panel, 1), QStringList{Motion(QStringLiteral("Gate"), 1)});
    ClickTab(panel, "m_btnOtherAlarm");
    // The disconnect entry of device 2 keeps its row on this tab, but without a text, since the
    // device can't be looked up any more.
    EXPECT_EQ(Column(panel, 1), QStringList{QString()});
}

// 500 entries with every seventh handled: the trim hands the handled ones
// back first and then the oldest, 250 in all; a row whose id names a newer
// entry afterwards changes nothing when clicked.
TEST_F(AlarmPanel, TheTrimAt500HandsBackHandledEntriesFirst)
{
    // Stops one entry short of the limit to show that nothing is trimmed yet, then adds the 500th
    // and checks entry by entry which ones the registry still knows.
    CAlarmNoticeWidget panel;
    panel.resize(700, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const qint64 t0 = kMorning.toSecsSinceEpoch();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 499; ++i) {
        // Times rise by one second per entry, so the order of age is the order of insertion.
        ids.push_back(Entry(1, 0, 3, t0 + i));
        // Marks indices 3, 10, 17 and so on up to 493, before the insertion, so those rows are
        // drawn as handled from the start.
        if (i % 7 == 3)
            CGlobalAppData::Instance()->GetPromptInfo(ids.back())->bDealed = 1;
        panel.slot_InsertOneAlarmToTalbe(ids.back());
    }
    // The tab shown (0) lists no video loss; tab 2's oldest row stays on screen.
    ClickTab(panel, "m_btnvideoLose");
    ASSERT_EQ(Table(panel)->rowCount(), 499);
    // The trim runs on its own thread, so the count is read only after waiting for it. With 499
    // entries nothing is handed back.
    panel.WaitTrimmed();
    EXPECT_EQ(panel.AlarmListCount(), 499);
    ids.push_back(Entry(1, 0, 3, t0 + 499));
    panel.slot_InsertOneAlarmToTalbe(ids.back());
    panel.WaitTrimmed();
    EXPECT_EQ(panel.AlarmListCount(), 250);
    // Comes to 71 for the indices 0 to 499.
    int handled = 0;
    for (size_t i = 0; i < ids.size(); ++i)
        handled += i % 7 == 3;
    int kept = 0;
    int unhandledSeen = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool wasHandled = i % 7 == 3;
        // unhandledSeen is read before it is raised, so it is the entry's zero-based rank among
        // the unhandled ones. The 71 handled entries go first, which leaves 250 - 71 = 179 of the
        // oldest unhandled to go: ranks 0 to 178. The first survivor is index 209, as 30 handled
        // and 179 unhandled entries come before it.
        const bool expected = !wasHandled && unhandledSeen >= 250 - handled;
        unhandledSeen += !wasHandled;
        Prompt_Info *info = CGlobalAppData::Instance()->GetPromptInfo(ids[i]);
        EXPECT_EQ(info != nullptr, expected) << i;
        kept += info != nullptr;
    }
    EXPECT_EQ(kept, 250);

    // The oldest entry (bottom row) went back; its id now names a newer entry.
    const uint32_t reused = Entry(1, 5, 1, t0 + 1000);
    // Index 3 is the oldest handled entry and so the first one handed back. The rest of the test
    // needs its id to be in use again, hence the ASSERT.
    ASSERT_EQ(reused, ids[3]) << "the registry reuses the longest-released record";
    // The newest row is on top and the last row belongs to ids[0], so the row of ids[3] is three
    // above it. The table hasn't been rebuilt since the trim, which is why this row still exists.
    const int bottom = Table(panel)->rowCount() - 1 - 3;
    // Column 0 keeps the entry's id under Qt::UserRole + 1 and its event time under Qt::UserRole +
    // 2.
    ASSERT_EQ(Table(panel)->item(bottom, 0)->data(Qt::UserRole + 1).toLongLong(), ids[3]);
    ClickCell(panel, bottom, 1);
    // The row was made for the event at t0 + 3, while the id now names the one at t0 + 1000. The
    // click must not mark that newer entry as handled.
    EXPECT_EQ(CGlobalAppData::Instance()->GetPromptInfo(reused)->bDealed, 0);
    EXPECT_EQ(RowColour(panel, bottom), CAlarmNoticeWidget::HandledRowColour()) << "handled before the trim";
}

namespace {

// Adds a panel with its search page open and helpers that work its filters, on top of the login
// and devices of AlarmPanel.
class AlarmSearch : public AlarmPanel
{
public:
    // The base part has to run first: the panel is created after the devices are stored, and its
    // device list then holds both without slot_addDevice. The range set last covers kMorning,
    // where the tests log their alarms.
    void SetUp() override
    {
        AlarmPanel::SetUp();
        m_panel = std::make_unique<CAlarmNoticeWidget>();
        m_panel->show();
        ClickTab(*m_panel, "m_btnSearch");
        SetRange(kMorning.addDays(-1), kMorning.addDays(1));
    }
    template <class W>
    W *Get(const char *name)
    {
        return ui::Find<W>(m_panel.get(), QString::fromLatin1(name));
    }
    void SetRange(const QDateTime &from, const QDateTime &to)
    {
        Get<QDateTimeEdit>("m_timeBeg")->setDateTime(from);
        Get<QDateTimeEdit>("m_timeEnd")->setDateTime(to);
    }
    // Runs a search; returns the message it showed, or an empty text.
    QString Search()
    {
        // The number of boxes before the click tells whether this search showed one. The answer is
        // queued ahead because a modal box would otherwise wait inside the click.
        const size_t before = ui::Seams().boxes.size();
        ui::Seams().boxAnswers.push_back(QDialog::Accepted);
        QTest::mouseClick(Get<QToolButton>("m_btSearch"), Qt::LeftButton);
        if (ui::Seams().boxes.size() == before) {
            // No box used the queued answer, so it is dropped; left in place, it would answer a
            // later box.
            ui::Seams().boxAnswers.clear();
            return QString();
        }
        return ui::Seams().boxes.back().text;
    }
    // Writes straight to the log database, past the registry and the panel's list, so these alarms
    // can be found only by a search. The same nInfoID is used for each record, and the records
    // still count separately.
    static void LogAlarm(int device, int channel, int type, qint64 t)
    {
        Prompt_Info info;
        info.nInfoID = 1;
        info.lDeviceID = static_cast<quint64>(device);
        info.nChannel = static_cast<quint8>(channel);
        info.nAlarmType = static_cast<quint8>(type);
        info.tTime = t;
        ASSERT_TRUE(CDataCenter::Instance()->LogDatabase().InsertAlarmInfo(info));
    }
    QStringList Channels()
    {
        QStringList out;
        QComboBox *box = Get<QComboBox>("m_cmbChannel");
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    std::unique_ptr<CAlarmNoticeWidget> m_panel;
};

} // namespace

// The cases run in order on one panel, and each changes only what differs from the one before.
// "operations, equal times" needs the range left by "equal times", so the rows can't be reordered
// or run alone.
TEST_F(AlarmSearch, ValidationsAndMessages)
{
    // The single record that "a match" finds; the other cases end in a message.
    LogAlarm(1, 0, 1, kMorning.toSecsSinceEpoch());
    CDataCenter::Instance()->LogDatabase().SetUserName(QStringLiteral("admin"));
    struct Case
    {
        const char *what;
        std::function<void(AlarmSearch &)> prepare;
        const char *message; // nullptr: rows, no message
    };
    const Case cases[] = {
        {"a match", [](AlarmSearch &t) { t.Get<QComboBox>("m_cmbAlarmType")->setCurrentIndex(1); }, nullptr},
        {"no match", [](AlarmSearch &t) { t.Get<QComboBox>("m_cmbAlarmType")->setCurrentIndex(3); },
         "Tip.No log info!"},
        {"no type", [](AlarmSearch &t) { t.Get<QComboBox>("m_cmbAlarmType")->setCurrentIndex(-1); },
         "Tip.Please select the search alarm type!"},
        {"equal times",
         [](AlarmSearch &t) {
             t.Get<QComboBox>("m_cmbAlarmType")->setCurrentIndex(1);
             t.SetRange(kMorning, kMorning);
         },
         "Tip.Please make sure the search time is right!"},
        {"operations, equal times", [](AlarmSearch &t) { t.Get<QRadioButton>("m_radioOperate")->click(); },
         "Tip.Please make sure the search time is right!"},
        {"operations, none",
         [](AlarmSearch &t) { t.SetRange(kMorning.addDays(-1), kMorning.addDays(1)); }, "Tip.No log info!"},
        {"no device",
         [](AlarmSearch &t) {
             t.Get<QRadioButton>("m_radioAlarm")->click();
             t.Get<QComboBox>("m_cmbDevice")->setCurrentIndex(-1);
         },
         "Tip.Please select one device!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(*this);
        EXPECT_EQ(Search(), c.message ? ui::TestText(QString::fromLatin1(c.message)) : QString());
        // A search that ends in a message also leaves the table empty, so the row found by the
        // first case must be gone in the second.
        EXPECT_EQ(Get<QTableWidget>("m_tableAlarm")->rowCount(), c.message ? 0 : 1);
        if (c.message) {
            EXPECT_EQ(ui::Seams().boxes.back().title, ui::TestText(QStringLiteral("System.Prompt")));
        }
    }

    // A missing User folder empties the user list after its message.
    const QString users = CAppPaths::UserDir();
    // With the folder renamed, ReadAllUser finds nothing to list. The name is put back before the
    // results are checked, so a failed expectation doesn't leave the folder away.
    ASSERT_TRUE(QDir().rename(users, users + QStringLiteral(".away")));
    ui::Seams().boxAnswers.push_back(QDialog::Accepted);
    m_panel->ReadAllUser();
    ASSERT_TRUE(QDir().rename(users + QStringLiteral(".away"), users));
    EXPECT_EQ(ui::Seams().boxes.back().text, ui::TestText(QStringLiteral("Tip.Can't find the user!")));
    EXPECT_EQ(Get<QComboBox>("m_cmbUser")->count(), 0);
}

// Logs 300 matching alarms, more than a search shows, and compares the table with a direct query
// that uses the same filters.
TEST_F(AlarmSearch, AtMost200RowsTheLastOnTop)
{
    const qint64 t0 = kMorning.toSecsSinceEpoch();
    for (int i = 0; i < 300; ++i)
        LogAlarm(1, 1, 1, t0 + i);
    Get<QComboBox>("m_cmbAlarmType")->setCurrentIndex(1);
    // Index 1 is the entry "2", which stands for the zero-based channel 1 used in the log records.
    Get<QComboBox>("m_cmbChannel")->setCurrentIndex(1);
    ASSERT_EQ(Search(), QString());
    QTableWidget *table = Get<QTableWidget>("m_tableAlarm");
    ASSERT_EQ(table->rowCount(), 200);

    // Which 200 of the 300 come back, and in what order, is left to the database: the same query
    // is run here and its last record is expected in the top row.
    __QueryLogParam param;
    param.nDevID = 1;
    param.nChannel = 1;
    param.nAlarmType = 1;
    param.tBegin = kMorning.addDays(-1).toSecsSinceEpoch();
    param.tEnd = kMorning.addDays(1).toSecsSinceEpoch();
    param.nMaxCount = 200;
    std::vector<Prompt_Info> out(200);
    ASSERT_EQ(CDataCenter::Instance()->LogDatabase().QueryAlarmInfo(param, out.data(), 200), 200);
    EXPECT_EQ(table->item(0, 0)->text(),
              QDateTime::fromSecsSinceEpoch(out.back().tTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    EXPECT_EQ(table->item(0, 0)->foreground().color(), CAlarmNoticeWidget::UnhandledRowColour());
    EXPECT_EQ(table->item(0, 1)->text(), Motion(QStringLiteral("Gate"), 2));
    // A click on a result row changes nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
    EXPECT_EQ(table->item(0, 0)->foreground().color(), CAlarmNoticeWidget::UnhandledRowColour());
}

// The channel list depends on both other filters: alarm inputs are offered for type 0 and video
// channels for the other types tried, with the counts of the chosen device.
TEST_F(AlarmSearch, TheChannelFilterFollowsTheTypeAndTheDevice)
{
    QComboBox *types = Get<QComboBox>("m_cmbAlarmType");
    QComboBox *channel = Get<QComboBox>("m_cmbChannel");
    // Device 1 ("Gate"): four video channels, two alarm inputs.
    EXPECT_EQ(Channels(), (QStringList{"1", "2"}));
    struct Case
    {
        int type;
        QStringList channels;
        bool shown;
    };
    // Types 4 and 7 hide the channel box, though its list is still filled with the four video
    // channels. Type 0 comes after type 4, so the list has to shrink from four to two and then
    // grow again.
    const Case cases[] = {
        {1, {"1", "2", "3", "4"}, true},
        {3, {"1", "2", "3", "4"}, true},
        {4, {"1", "2", "3", "4"}, false},
        {0, {"1", "2"}, true},
        {7, {"1", "2", "3", "4"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        channel->setCurrentIndex(1);
        types->setCurrentIndex(c.type);
        EXPECT_EQ(Channels(), c.channels);
        // isVisibleTo asks whether the box would be seen if the panel were, so the check concerns
        // the filter logic and not the state of the window.
        EXPECT_EQ(channel->isVisibleTo(m_panel.get()), c.shown);
    }
    // The operation log hides the alarm filters.
    Get<QRadioButton>("m_radioOperate")->click();
    EXPECT_FALSE(types->isVisibleTo(m_panel.get()));
    EXPECT_FALSE(Get<QComboBox>("m_cmbDevice")->isEnabled());
    Get<QRadioButton>("m_radioAlarm")->click();
    EXPECT_TRUE(channel->isVisibleTo(m_panel.get()));

    // Choosing the other device rebuilds the list by its counts.
    types->setCurrentIndex(1);
    QComboBox *devices = Get<QComboBox>("m_cmbDevice");
    ASSERT_EQ(devices->itemText(1), QStringLiteral("10.0.0.2"));
    devices->setCurrentIndex(1);
    // The slot is called directly, so the check below holds whether or not the index change has
    // already run it.
    m_panel->slot_cmbDevChange(1);
    // Device 2 has eight video channels and four alarm inputs; with type 1 selected the video
    // channels count.
    EXPECT_EQ(Channels().size(), 8);
}

// ReadAllUser fills the list according to who is logged in at the moment of the call, so it is
// called again after each change of accounts or login.
TEST_F(AlarmSearch, TheAdministratorSeesTheUserListOthersNone)
{
    XMLUser user;
    FixedText::Copy(user.UserName, QByteArray("Night"));
    ASSERT_GT(CDataCenter::Instance()->Accounts().List().AddUser(user), 0);
    XMLUser other;
    FixedText::Copy(other.UserName, QByteArray("day"));
    ASSERT_GT(CDataCenter::Instance()->Accounts().List().AddUser(other), 0);
    m_panel->ReadAllUser();
    QComboBox *users = Get<QComboBox>("m_cmbUser");
    QStringList names;
    for (int i = 0; i < users->count(); ++i)
        names << users->itemText(i);
    EXPECT_EQ(names.first(), QStringLiteral("admin"));
    EXPECT_TRUE(names.contains(QStringLiteral("Night")) && names.contains(QStringLiteral("day")));
    // The pattern ignores case and matches the whole name, so the administrator must appear
    // exactly once, whatever the spelling.
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^admin$"), QRegularExpression::CaseInsensitiveOption))
                  .size(),
              1);
    EXPECT_TRUE(users->isVisibleTo(m_panel.get()));

    ASSERT_TRUE(AddOperator(QStringLiteral("guard"), 0, QStringLiteral("pw-guard")));
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("guard"), QStringLiteral("pw-guard")),
              USER_PASSWORD_OK);
    // The same panel is kept across the change of login: the names listed for the administrator
    // have to be cleared, and both the box and its label hidden.
    m_panel->ReadAllUser();
    EXPECT_EQ(users->count(), 0);
    EXPECT_FALSE(users->isVisibleTo(m_panel.get()));
    EXPECT_FALSE(Get<QLabel>("m_lbUser")->isVisibleTo(m_panel.get()));
}

// Calls the panel's device slots directly and checks both the device list and the log records
// behind it.
TEST_F(AlarmSearch, DeletingADeviceDropsItAndItsAlarmRows)
{
    LogAlarm(2, 0, 1, kMorning.toSecsSinceEpoch());
    LogAlarm(1, 0, 1, kMorning.toSecsSinceEpoch());
    AddDevice(3, "Yard", 2, 1);
    m_panel->slot_addDevice(3);
    m_panel->slot_addDevice(3);
    QComboBox *devices = Get<QComboBox>("m_cmbDevice");
    // Two devices from the fixture plus device 3; adding the same id a second time made no second
    // entry.
    ASSERT_EQ(devices->count(), 3);
    m_panel->slot_delDevice(2, 0);
    m_panel->slot_delDevice(99, 0);
    // Only device 2 was removed; the unknown id 99 changed nothing.
    EXPECT_EQ(devices->count(), 2);
    EXPECT_EQ(m_panel->FindDevice(2), -1);
    // Removing a device through the panel also deletes its alarm records from the log, while those
    // of device 1 stay.
    EXPECT_EQ(LoggedAlarms(2, 1), 0);
    EXPECT_EQ(LoggedAlarms(1, 1), 1);
}

// Arrivals go on while the trim thread runs: whatever the interleaving, an
// entry handed back is out of the list, so a rebuild shows only registered
// entries, and a trim that ran holds the list near its bound.
TEST_F(AlarmPanel, ArrivalsDuringATrimLeaveOnlyRegisteredEntriesListed)
{
    CAlarmNoticeWidget panel;
    panel.show();
    const qint64 t0 = kMorning.toSecsSinceEpoch();
    for (int i = 0; i < 1500; ++i)
        panel.slot_InsertOneAlarmToTalbe(Entry(1, i % 4, 1, t0 + i));
    // Without this wait a trim could still be removing entries between the count below and the
    // rebuild.
    panel.WaitTrimmed();
    const int listed = panel.AlarmListCount();
    // Fewer than 1500 proves that at least one trim ran. The lower bound is the 250 entries that a
    // trim at 500 keeps.
    EXPECT_LT(listed, 1500);
    EXPECT_GE(listed, 250);
    ClickTab(panel, "m_btnOutAlarm");
    ClickTab(panel, "m_btnDyDetect");
    QTableWidget *table = Table(panel);
    // The entries are all motion alarms of a stored device, so the rebuilt tab must have one row
    // for each entry in the list.
    ASSERT_EQ(table->rowCount(), listed);
    for (int row = 0; row < table->rowCount(); ++row) {
        const Prompt_Info *info = CGlobalAppData::Instance()->GetPromptInfo(
            static_cast<uint32_t>(table->item(row, 0)->data(Qt::UserRole + 1).toLongLong()));
        ASSERT_NE(info, nullptr) << row;
        // A released id can be given to a newer entry, so finding a record isn't enough. The times
        // differ for each arrival, t0 + i, and an equal time shows that the row and the record are
        // the same event.
        EXPECT_EQ(info->tTime, table->item(row, 0)->data(Qt::UserRole + 2).toLongLong()) << row;
    }
}
