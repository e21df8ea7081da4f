// The playback page's local record search panel on its own, wired to a real
// result table as the page wires it: the tree of every registered device,
// the record types, the search of the real local recording index (rows
// written as the live page's local recording writes them), its messages, and
// the option panel no page shows.

#include "AppMsgDispatch.h"
#include "DataCenter.h"
#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LocalFileOpener.h"
#include "LocalRecordSearchWidget.h"
#include "LogicBootstrap.h"
#include "PictureButton.h"
#include "PlaybackHandle.h"
#include "PlaybackOption.h"
#include "PlaybackRig.h"
#include "PlayWndInfo.h"
#include "SearchResultFrame.h"
#include "SearchSource.h"
#include "StoredDevice.h"
#include "StoryageManager.h"
#include "ui_PlaybackOption.h"
#include "ui_RecordSearchPanel.h"
#include "UiHarness.h"
#include "WindowTokens.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int64_t kTopGroup = 1;
constexpr int64_t kEastGroup = 2;
constexpr int64_t kDvr = 31; // "dvr1", eight channels, in the top group
constexpr int64_t kCam = 32; // no name, in the group "east"
// Every recording and search window in these tests lies on this one day. SetWindow selects it in
// the calendar and At builds its seconds from it, so both must use this constant for the overlaps
// to hold.
const QDate kDay(2024, 3, 5);

// Gives a time of day on kDay as seconds since the epoch. The QDateTime is in local time, so the
// value depends on the machine's zone. The rows and the expected query times both come from here
// and therefore shift together.
int64_t At(int hour, int minute, int second = 0)
{
    return QDateTime(kDay, QTime(hour, minute, second)).toSecsSinceEpoch();
}

// strnlen bounds the read, so a name that fills the whole array with no terminating zero still
// ends at the array's edge.
QString FileName(const RQ_RECORD_INFO &record)
{
    return QString::fromUtf8(record.fileName, static_cast<int>(strnlen(record.fileName, sizeof record.fileName)));
}

// Collects the file names as a set, so a comparison ignores the order in which the index returns
// rows. The loop stops at the smaller of count and the vector's size, and a result without records
// gives an empty set.
std::set<QString> Names(const RQ_Record_Result_Info &result)
{
    std::set<QString> names;
    if (result.records)
        for (int i = 0; i < result.count && i < static_cast<int>(result.records->size()); ++i)
            names.insert(FileName((*result.records)[static_cast<size_t>(i)]));
    return names;
}

// Fixture that fills the store with two groups and two devices, then builds the panel and the
// result table on top of it. A test usually adds rows with Index, picks a channel with Choose,
// narrows the time with SetWindow and clicks Search. It then reads what the signals carried from
// the spies and what arrived in the table from m_frame.
class LocalRecordSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        // The top group names itself as its parent; "east" hangs below it. Groups are stored
        // before the devices that refer to them.
        StoreGroup(kTopGroup, kTopGroup, "top");
        StoreGroup(kEastGroup, kTopGroup, "east");
        StoreDevice(kDvr, kTopGroup, "dvr1", "127.0.0.1", 8);
        StoreDevice(kCam, kEastGroup, "", "10.0.0.5", 2);

        // The store has to be filled by now: the tests expect the stored devices in the tree
        // without ever inserting them into the panel.
        m_panel = std::make_unique<CLocalRecordSearchWidget>();
        m_frame = std::make_unique<CSearchResultFrame>(nullptr);
        // As the playback page connects them.
        QObject::connect(m_panel.get(), &CLocalRecordSearchWidget::sig_ClearResult, m_frame.get(),
                         &CSearchResultFrame::slot_ClearResult);
        QObject::connect(m_panel.get(), &CLocalRecordSearchWidget::sig_InsertRecords, m_frame.get(),
                         &CSearchResultFrame::slot_InsertRecords);
        QObject::connect(m_panel.get(), &CLocalRecordSearchWidget::sig_Searched, m_frame.get(),
                         &CSearchResultFrame::slot_onSearched);
        ASSERT_TRUE(ui::ShowAt(*m_panel));
        // The spies start after the panel is built and shown, so signals from those steps are not
        // counted against a test's first search.
        m_clear = std::make_unique<QSignalSpy>(m_panel.get(), &CLocalRecordSearchWidget::sig_ClearResult);
        m_insert = std::make_unique<QSignalSpy>(m_panel.get(), &CLocalRecordSearchWidget::sig_InsertRecords);
        m_searched = std::make_unique<QSignalSpy>(m_panel.get(), &CLocalRecordSearchWidget::sig_Searched);
        m_show = std::make_unique<QSignalSpy>(m_panel.get(), &CLocalRecordSearchWidget::sig_showSearchResult);
        // The default window is the whole day, so a row indexed on kDay is found unless the test
        // narrows the window itself.
        SetWindow(QTime(0, 0, 0), QTime(23, 59, 59));
    }

    static void StoreGroup(int64_t id, int64_t parent, const char *name) { wdtest::StoreGroup(id, parent, name); }
    static void StoreDevice(int64_t id, int64_t group, const char *name, const char *address, int channels)
    {
        ASSERT_TRUE(wdtest::StoredDevice(id).Group(group).Name(name).Address(address).Channels(channels).Store());
    }

    // A file of the live page's local recording (type 4) or snapshot (type
    // 14) and its index row, the row filled as that page fills it.
    QString Index(int64_t devId, int channel, int64_t start, int64_t end, bool picture = false, int type = 4)
    {
        // The running number keeps two files apart even when device, channel and start agree. The
        // first file of a test on channel 2 of kDvr is named "31_2_", then the start in seconds,
        // then "_1.h264".
        const QString path = m_files.filePath(QStringLiteral("%1_%2_%3_%4.%5")
                                                  .arg(devId)
                                                  .arg(channel)
                                                  .arg(start)
                                                  .arg(++m_made)
                                                  .arg(picture ? QStringLiteral("jpg") : QStringLiteral("h264")));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2048, 'x')) == 2048);
        file.close();
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        EXPECT_TRUE(device);
        const QByteArray utf8 = path.toUtf8();
        // Zeroing the record first supplies the end of the file name, since the copy below brings
        // no terminating zero. The path must be shorter than the fileName array.
        RQ_RECORD_INFO record{};
        record.deviceId = static_cast<uint64_t>(devId);
        record.flag = picture ? 1 : 0;
        record.recordType = static_cast<uint8_t>(type);
        record.channel = static_cast<uint8_t>(channel);
        record.startTime = start;
        record.endTime = end;
        std::memcpy(record.fileName, utf8.constData(), static_cast<size_t>(utf8.size()));
        // Copies the whole 64-byte field rather than a string, so the address fields on both sides
        // must be at least that long.
        std::memcpy(record.address, device->address, 64);
        // The size is kept in units of 1024 bytes, rounded down: the 2048 bytes written above give
        // 2.
        record.fileSize = QFileInfo(path).size() / 1024;
        EXPECT_TRUE(CStoryageManager::Instance()->WriteRecordFile(record));
        return path;
    }

    // A null item is allowed and leaves the tree with no current item, which the message test uses
    // for its "nothing current" case.
    void Choose(QTreeWidgetItem *item) { m_panel->Form().m_deviceTree->setCurrentItem(item); }
    // Channels count from 0, although their default labels count from 1: channel 7 is shown with
    // the number 8. A missing item marks the test failed but returns only from this helper, so the
    // caller runs on.
    void Choose(int64_t devId, int channel)
    {
        QTreeWidgetItem *item = m_panel->ChannelItem(devId, channel);
        ASSERT_NE(item, nullptr);
        Choose(item);
    }
    void SetWindow(QTime from, QTime to)
    {
        m_panel->Form().m_calendar->setSelectedDate(kDay);
        m_panel->Form().m_timeBeg->setTime(from);
        m_panel->Form().m_timeEnd->setTime(to);
    }
    // A radio button reacts only over its indicator and text, and the middle of a stretched one
    // can lie beyond them. The click therefore lands 8 pixels from the left edge. Clicking the
    // button that is already checked leaves it checked, so this can be called in either state.
    void Pictures(bool on)
    {
        QRadioButton *radio = on ? m_panel->Form().m_radioPicture : m_panel->Form().m_radioRecord;
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        ASSERT_TRUE(radio->isChecked());
    }
    // The click is delivered before mouseClick returns, and the tests read the spies and the table
    // right after it without waiting.
    void Search() { QTest::mouseClick(m_panel->Form().m_btnSearch, Qt::LeftButton); }
    // The records of the one result the last search handed on.
    RQ_Record_Result_Info Inserted() const
    {
        EXPECT_EQ(m_insert->count(), 1);
        return m_insert->isEmpty() ? RQ_Record_Result_Info() : m_insert->last().at(0).value<RQ_Record_Result_Info>();
    }
    // Message boxes are recorded outside the fixture, so they are emptied together with the spies;
    // otherwise a box from an earlier search would count for the next one.
    void ClearSpies()
    {
        for (QSignalSpy *spy : {m_clear.get(), m_insert.get(), m_searched.get(), m_show.get()})
            spy->clear();
        ui::Seams().boxes.clear();
    }
    QStringList ComboTexts() const
    {
        QStringList texts;
        for (int i = 0; i < m_panel->Form().m_cmbsearchtype->count(); ++i)
            texts << m_panel->Form().m_cmbsearchtype->itemText(i);
        return texts;
    }
    // Passes the keys through the test translation, so that the expected texts are compared in the
    // same form as those the widgets show.
    static QStringList Texts(std::initializer_list<const char *> keys)
    {
        QStringList texts;
        for (const char *key : keys)
            texts << ui::TestText(QLatin1String(key));
        return texts;
    }
    // Lists the direct children only, in tree order. A null item gives an empty list, so a failed
    // lookup shows up as a mismatch and not as a crash.
    QStringList Children(QTreeWidgetItem *item) const
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

    // Declared before the widgets, so it is destroyed after them and the recorded files exist for
    // as long as the panel does.
    QTemporaryDir m_files;
    int m_made = 0;
    std::unique_ptr<CLocalRecordSearchWidget> m_panel;
    std::unique_ptr<CSearchResultFrame> m_frame;
    // Declared after the panel they watch, so they are destroyed first.
    std::unique_ptr<QSignalSpy> m_clear, m_insert, m_searched, m_show;
};

TEST_F(LocalRecordSearch, ManualRecordingsArePreselectedAndTheTypesListAsATable)
{
    QComboBox *combo = m_panel->Form().m_cmbsearchtype;
    EXPECT_EQ(ComboTexts(), Texts({"Playback.Normal", "Playback.Manual", "Playback.Alarm", "Playback.Motion"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(m_panel->RecordTypeCode(), 4);
    EXPECT_TRUE(m_panel->Form().m_btnSearchResult->isHidden());

    // The code depends on the list and the index together: index 1 means 4 among recordings but 11
    // among pictures, whose list has no "Normal" entry and is one shorter.
    const struct
    {
        bool pictures;
        int index;
        int code;
    } rows[] = {
        {false, 0, 3}, {false, 1, 4}, {false, 2, 1}, {false, 3, 2},
        {true, 0, 14}, {true, 1, 11}, {true, 2, 12},
    };
    // Neighbouring rows often ask for the kind already shown. Pictures then clicks a checked
    // button, and the list must still go back to its first entry: after row 1 set index 1, row 2
    // expects 0 again before it sets 2.
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << (row.pictures ? "pictures " : "recordings ") << row.index);
        Pictures(row.pictures);
        EXPECT_EQ(combo->currentIndex(), 0) << "switching lists the first entry";
        EXPECT_EQ(m_panel->RecordTypeCode(), row.pictures ? 14 : 3);
        EXPECT_EQ(ComboTexts(), row.pictures ? Texts({"Playback.Manual", "Playback.Alarm", "Playback.Motion"})
                                             : Texts({"Playback.Normal", "Playback.Manual", "Playback.Alarm",
                                                      "Playback.Motion"}));
        combo->setCurrentIndex(row.index);
        EXPECT_EQ(m_panel->RecordTypeCode(), row.code);
    }
    // An index outside the table.
    m_panel->slot_OnChangeType(7);
    EXPECT_EQ(m_panel->RecordTypeCode(), 14);
    Pictures(false);
    m_panel->slot_OnChangeType(-1);
    EXPECT_EQ(m_panel->RecordTypeCode(), 3);
}

TEST_F(LocalRecordSearch, ASearchListsTheChannelsOverlappingRecordingsOfItsType)
{
    // The three rows that must be found cover the ways to overlap the window from 10:00 to 11:00:
    // wholly inside, running into its start (09:50 to 10:02) and running past its end (10:55 to
    // 11:30). Touching a limit exactly is not among the cases.
    const QString inside = Index(kDvr, 2, At(10, 5), At(10, 20));
    const QString overlapsStart = Index(kDvr, 2, At(9, 50), At(10, 2));
    const QString overlapsEnd = Index(kDvr, 2, At(10, 55), At(11, 30));
    Index(kDvr, 2, At(8, 0), At(9, 0));                 // before the window
    Index(kDvr, 2, At(12, 0), At(12, 30));              // after it
    // The rows from here on lie inside the window, so it is the channel, the device or the type
    // that keeps them out.
    Index(kDvr, 3, At(10, 10), At(10, 20));             // another channel
    Index(kCam, 2, At(10, 10), At(10, 20));             // another device
    Index(kDvr, 2, At(10, 10), At(10, 20), false, 1);   // an alarm recording
    Index(kDvr, 2, At(10, 10), At(10, 10), true, 14);   // a snapshot
    SetWindow(QTime(10, 0, 0), QTime(11, 0, 0));
    Choose(kDvr, 2);
    Search();

    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_EQ(m_clear->count(), 1);
    const RQ_Record_Result_Info result = Inserted();
    EXPECT_EQ(Names(result), (std::set<QString>{inside, overlapsStart, overlapsEnd}));
    ASSERT_TRUE(result.records);
    // The origin is not set when a row is written by Index, so finding it here shows that it is
    // filled in on the way out of the search.
    for (const RQ_RECORD_INFO &record : *result.records) {
        EXPECT_EQ(record.localOrigin, SEARCH_SOURCE_LOCAL);
        EXPECT_EQ(record.deviceId, static_cast<uint64_t>(kDvr));
    }
    const RQ_QUERY_RECORD &query = m_panel->LastQuery();
    EXPECT_EQ(query.recordType, 4);
    EXPECT_EQ(query.snapshots, 0);
    EXPECT_EQ(query.maxResults, 128);
    EXPECT_EQ(query.beginTime, At(10, 0));
    EXPECT_EQ(query.endTime, At(11, 0));

    // This signal carries the device, the channel, the window as text and the source of the
    // search. The window's text repeats the full date on both sides of the dash.
    ASSERT_EQ(m_searched->count(), 1);
    const QList<QVariant> searched = m_searched->first();
    EXPECT_EQ(searched.at(0).value<long>(), kDvr);
    EXPECT_EQ(searched.at(1).toInt(), 2);
    EXPECT_EQ(searched.at(2).toString(), QStringLiteral("2024.03.05 10:00:00-2024.03.05 11:00:00"));
    EXPECT_EQ(searched.at(3).toInt(), SEARCH_SOURCE_LOCAL);
    EXPECT_EQ(m_show->count(), 1);
    EXPECT_EQ(m_frame->table()->rowCount(), 3);

    // The snapshot, searched as a picture.
    ClearSpies();
    // The channel and the window stay as they were. The switch puts the type on its first entry,
    // code 14, which is the type of the snapshot indexed at 10:10.
    Pictures(true);
    Search();
    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_EQ(Inserted().count, 1);
    EXPECT_EQ(m_panel->LastQuery().recordType, 14);
    EXPECT_EQ(m_panel->LastQuery().snapshots, 1);
}

TEST_F(LocalRecordSearch, AtMost128RowsAreFetchedAndADeletedFileDropsOut)
{
    // Rows start a minute apart and last 50 seconds, so none overlap. The last one starts 129
    // minutes after 01:00, at 03:09, well within the day. With 130 matches and a limit of 128, two
    // must be left out.
    QStringList paths;
    for (int i = 0; i < 130; ++i)
        paths << Index(kDvr, 0, At(1, 0) + i * 60, At(1, 0) + i * 60 + 50);
    Choose(kDvr, 0);
    Search();
    EXPECT_EQ(Inserted().count, 128);
    EXPECT_EQ(Inserted().records->size(), 128u);
    EXPECT_EQ(m_frame->table()->rowCount(), 128);

    // Two recordings left on another channel; one's file is deleted.
    const QString kept = Index(kDvr, 5, At(2, 0), At(2, 10));
    const QString gone = Index(kDvr, 5, At(3, 0), At(3, 10));
    // Only the file goes; its index row is still there when the search runs, so the search itself
    // has to notice the missing file.
    ASSERT_TRUE(QFile::remove(gone));
    ClearSpies();
    Choose(kDvr, 5);
    Search();
    EXPECT_EQ(Names(Inserted()), std::set<QString>{kept});
    EXPECT_EQ(m_frame->table()->rowCount(), 1);
    // Its row left the index.
    std::vector<RQ_RECORD_INFO> rows;
    // Asks the index directly with the panel's own query. One row instead of two shows that the
    // stale row was removed from the index and not merely hidden from the result.
    ASSERT_EQ(CStoryageManager::Instance()->Procedure().QueryRecordInfo(m_panel->LastQuery(), rows, 128), 1);
    EXPECT_EQ(FileName(rows.front()), kept);
}

TEST_F(LocalRecordSearch, MessagesTellWhyNothingIsListed)
{
    // This row makes the later cases meaningful: a recording does exist on the channel, so "no
    // recording" depends on the window from 11:00 to 12:00 and "no picture" on the type.
    Index(kDvr, 1, At(10, 0), At(10, 10));
    const struct
    {
        const char *name;
        std::function<void()> prepare;
        const char *message; // null: none
        // True where the query really runs, even if it finds nothing. A bad window, no chosen
        // channel or a missing device stops the search before that signal.
        bool searched;
    } rows[] = {
        {"start after end", [&] { SetWindow(QTime(12, 0), QTime(11, 0)); Choose(kDvr, 1); },
         "Tip.The set time is error!", false},
        {"start equals end", [&] { SetWindow(QTime(12, 0), QTime(12, 0)); Choose(kDvr, 1); },
         "Tip.The set time is error!", false},
        {"a group current", [&] { Choose(m_panel->RootItem()); }, "Tip.Please select one channel to search!", false},
        {"a device current", [&] { Choose(m_panel->DeviceItem(kDvr)); }, "Tip.Please select one channel to search!",
         false},
        {"nothing current", [&] { Choose(nullptr); }, "Tip.Please select one channel to search!", false},
        {"no recording", [&] { SetWindow(QTime(11, 0), QTime(12, 0)); Choose(kDvr, 1); }, "Tip.There is no record!",
         true},
        {"no picture", [&] { Pictures(true); Choose(kDvr, 1); }, "Tip.There is no picture!", true},
        {"device gone from the store", [&] { Choose(kCam, 0); CDataCenter::Instance()->DelDevInfo(kCam); }, nullptr,
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the full day and from recordings, because earlier rows change both.
        // The spies are cleared after the row's preparation, so that only the search itself is
        // counted.
        SetWindow(QTime(0, 0), QTime(23, 59, 59));
        Pictures(false);
        row.prepare();
        ClearSpies();
        // An answer is queued only where a message box is expected.
        if (row.message)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        Search();
        EXPECT_EQ(m_clear->count(), 1) << "the table is cleared first";
        EXPECT_EQ(m_insert->count(), 0);
        EXPECT_EQ(m_show->count(), 0);
        EXPECT_EQ(m_searched->count(), row.searched ? 1 : 0);
        EXPECT_EQ(m_frame->table()->rowCount(), 0);
        if (!row.message) {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            continue;
        }
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QLatin1String(row.message)));
        EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
        EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
    }
}

TEST_F(LocalRecordSearch, TheTreeHoldsEveryDeviceAndFollowsTheStore)
{
    QTreeWidget *tree = m_panel->Form().m_deviceTree;
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_EQ(tree->columnCount(), 1);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = m_panel->RootItem();
    ASSERT_EQ(root, tree->topLevelItem(0));
    // Devices not logged in are there, in the store's order, the nameless one
    // by its address.
    EXPECT_EQ(Children(root), (QStringList{QStringLiteral("dvr1"), QStringLiteral("east")}));
    QTreeWidgetItem *dvr = m_panel->DeviceItem(kDvr);
    ASSERT_NE(dvr, nullptr);
    ASSERT_EQ(dvr->childCount(), 8);
    EXPECT_EQ(dvr->child(7)->text(0), ui::TestText(QStringLiteral("Channel")) + QStringLiteral("8"));
    EXPECT_EQ(Children(m_panel->DeviceItem(kCam)).size(), 2);
    EXPECT_EQ(m_panel->DeviceItem(kCam)->text(0), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(m_panel->DeviceItem(kCam)->parent()->text(0), QStringLiteral("east"));

    // Renamed, then nameless; eight channels down to four, named now.
    Choose(kDvr, 2);
    // The item pointers are kept to prove that an update reuses items and does not rebuild them.
    // Only the first four are taken, because channels 4 to 7 disappear when the count drops to
    // four.
    QTreeWidgetItem *kept[4];
    for (int i = 0; i < 4; ++i)
        kept[i] = dvr->child(i);
    RQ_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    // All entries are named, beyond the four channels in use next, so that the later growth to six
    // channels finds "gate 5" and "gate 6" ready.
    for (int i = 0; i < RQ_CHANNELNAME_MAX; ++i)
        std::snprintf(names.entries[i].name, sizeof names.entries[i].name, "gate %d", i + 1);
    CDataCenter::Instance()->SetDevChannelName(kDvr, names);
    CDataCenter::Instance()->UpdateDevFields(kDvr, [](DeviceInfoFields &f) {
        FixedText::Copy(f.name, "hall");
        f.channelCount = 4;
    });
    // The panel is given only the id and takes the new name and count from the store, so the store
    // must be changed before this call.
    m_panel->UpDateDevice(kDvr);
    ASSERT_EQ(m_panel->DeviceItem(kDvr), dvr);
    EXPECT_EQ(dvr->text(0), QStringLiteral("hall"));
    EXPECT_EQ(Children(dvr), (QStringList{QStringLiteral("gate 1"), QStringLiteral("gate 2"), QStringLiteral("gate 3"),
                                          QStringLiteral("gate 4")}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dvr->child(i), kept[i]) << "channel " << i << " keeps its item";
    EXPECT_EQ(tree->currentItem(), kept[2]);
    CDataCenter::Instance()->UpdateDevFields(kDvr, [](DeviceInfoFields &f) {
        FixedText::Copy(f.name, "");
        f.channelCount = 6;
    });
    // An empty name makes the item show the device's address again, and the two added channels are
    // appended after the four kept ones.
    m_panel->UpDateDevice(kDvr);
    EXPECT_EQ(dvr->text(0), QStringLiteral("127.0.0.1"));
    ASSERT_EQ(dvr->childCount(), 6);
    EXPECT_EQ(dvr->child(5)->text(0), QStringLiteral("gate 6"));
    // The item carries its channel number counted from 0, so the one labelled "gate 6" holds 5.
    EXPECT_EQ(dvr->child(5)->data(0, CLocalRecordSearchWidget::kRoleId).toInt(), 5);
    // A search of a channel kept through the update.
    const QString file = Index(kDvr, 2, At(9, 0), At(9, 5));
    // No channel is chosen again here: the search relies on the item for channel 2 that stayed
    // current through both updates.
    Search();
    EXPECT_EQ(Names(Inserted()), std::set<QString>{file});

    // A device added in a new group under "east" brings the group with it, once.
    StoreGroup(3, kEastGroup, "north");
    StoreDevice(33, 3, "dome", "10.0.0.9", 1);
    m_panel->InsertDevice(33);
    // The repeated insert must change nothing; the check below finds a single "dome" in its group.
    m_panel->InsertDevice(33);
    QTreeWidgetItem *dome = m_panel->DeviceItem(33);
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(dome->parent()->text(0), QStringLiteral("north"));
    // Comparing the items themselves shows that "north" was hung under the existing "east" and
    // that no second "east" was made.
    EXPECT_EQ(dome->parent()->parent(), m_panel->DeviceItem(kCam)->parent());
    EXPECT_EQ(Children(dome->parent()), QStringList{QStringLiteral("dome")});

    // Removing it takes "north" along but leaves "east", which holds another
    // device; removing that one too leaves the top group only.
    m_panel->DelDevice(33, 3);
    EXPECT_EQ(m_panel->DeviceItem(33), nullptr);
    EXPECT_EQ(Children(m_panel->DeviceItem(kCam)->parent()), QStringList{QStringLiteral("10.0.0.5")});
    m_panel->DelDevice(kCam, kEastGroup);
    m_panel->DelDevice(kDvr, kTopGroup);
    // The top item stays even when nothing is left below it, so RootItem remains valid on an empty
    // tree.
    EXPECT_EQ(m_panel->RootItem(), tree->topLevelItem(0));
    EXPECT_EQ(m_panel->RootItem()->childCount(), 0);
}

// A local file in playback pane 2, played on its decode port through the
// staged play plug-in as the page plays a chosen file, then paused and moved
// to its end, where it stays (a file that plays to its end closes its pane).
class LocalPosition : public LocalRecordSearch
{
protected:
    static constexpr int kPane = 2;

    void SetUp() override
    {
        // The logic as the main window starts it, before the store holds a
        // device, so that none logs in; no renderer, nothing is looked at.
        ASSERT_TRUE(wdtest::StageSdk());
        CLogicBootstrap::Steps steps;
        steps.createRenderer = [] {};
        steps.stopWaitMs = -1;
        m_logic = std::make_unique<CLogicBootstrap>(m_dispatch, nullptr, std::move(steps));
        ASSERT_NE(m_logic->Start(), nullptr);
        // A fatal failure in the base set-up returns only from that function. The wrapper turns it
        // into a return here as well, before a file is opened on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(LocalRecordSearch::SetUp());
        Series_Play_Info file;
        ASSERT_TRUE(CLocalFileOpener::MakeSeries(QString::fromStdString(wdtest::FixturePath("vcif_10s.h264")),
                                                 kPane, WindowToken(), 0, file));
        CPlaybackHandle *handle = CPlaybackHandle::Instance();
        ASSERT_TRUE(handle->StartLocSeriesPlayback(file, true));
        // TearDown runs even when SetUp stops early, so this flag tells it whether there is a pane
        // to close.
        m_opened = true;
        handle->PausePlayback(kPane);
        // The place is given in thousandths of the file, so 1000 is its end. The pane is paused
        // first, so that it does not play on from there.
        handle->SeekPlayback(kPane, 1000);
        m_positions = std::make_unique<QSignalSpy>(m_panel.get(), &CLocalRecordSearchWidget::sig_setWndPose);
    }
    void TearDown() override
    {
        if (m_opened) {
            // A test may have left the pane idle or marked as a device's playback. It is put back
            // to file playback so that closing it treats it as what it really is.
            SetState(CPlayWndInfo::STATE_FILE_PLAYBACK);
            CPlaybackHandle::Instance()->ClosePlaybackByWnd(kPane);
        }
        // The pane is closed before the playback handle goes, and the logic that was started first
        // is taken down last.
        CPlaybackHandle::Uninstace();
        m_logic.reset();
    }
    // Changes only the recorded state of kPane, under the pane's lock; the file opened in SetUp
    // stays open behind it.
    static void SetState(int32_t state)
    {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlaybackWndInfo(kPane);
        auto lock = pane->Lock();
        pane->state = state;
    }
    // Looks through all reports received, since the timer may have sent several. One counts only
    // if the pane and the place match and the third argument is false.
    bool Reported(ulong position) const
    {
        for (const QList<QVariant> &args : *m_positions)
            if (args.at(0).toInt() == kPane && args.at(1).value<ulong>() == position && !args.at(2).toBool())
                return true;
        return false;
    }

    // Where the pane's file stands, as the panel reads it.
    static bool AtEnd()
    {
        float fraction = 0.0f;
        // An exact comparison on purpose: a place just short of the end does not count. A pane
        // whose position can't be read counts as not there yet.
        return CPlaybackHandle::LocalFilePosition(kPane, fraction) && fraction == 1.0f;
    }

    // Declared before m_logic, which is built on it, so it outlives the logic when the fixture is
    // destroyed.
    CAppMsgDispatch m_dispatch;
    std::unique_ptr<CLogicBootstrap> m_logic;
    bool m_opened = false;
    std::unique_ptr<QSignalSpy> m_positions;
};

TEST_F(LocalPosition, TheTimerReportsTheActivePanesPlaceInALocalFileOnly)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    app->activePlaybackWnd = kPane;
    // Each case spoils one condition for a report: the state of the active pane, or which pane is
    // active. In the third case kPane does play a file, but pane 1 is the active one.
    const struct
    {
        const char *name;
        int active;
        int32_t state;
    } silent[] = {
        {"idle pane", kPane, CPlayWndInfo::STATE_IDLE},
        {"a device's recording", kPane, CPlayWndInfo::STATE_DEVICE_PLAYBACK},
        {"another pane active", 1, CPlayWndInfo::STATE_FILE_PLAYBACK},
        {"no such pane", 99, CPlayWndInfo::STATE_FILE_PLAYBACK},
    };
    for (const auto &row : silent) {
        SCOPED_TRACE(row.name);
        app->activePlaybackWnd = row.active;
        SetState(row.state);
        m_positions->clear();
        // Called directly, so the test need not wait to see that nothing comes. No events are
        // processed between the clear and the check, so the panel's timer can't add a report.
        m_panel->ReportLocalPosition();
        EXPECT_TRUE(m_positions->isEmpty());
    }

    // Once the port stands at the file's end, the panel's own timer reports
    // it in thousandths.
    ASSERT_TRUE(pbtest::WaitFor(AtEnd, 60000));
    app->activePlaybackWnd = kPane;
    SetState(CPlayWndInfo::STATE_FILE_PLAYBACK);
    // Reports from before this point are dropped, so the one found next was sent by the timer with
    // the pane active and in file playback.
    m_positions->clear();
    EXPECT_TRUE(pbtest::WaitFor([&] { return Reported(1000); }, 60000)) << "reports: " << m_positions->count();
}

TEST(LocalFileOpener, TheChosenFilePlaysInThePaneUnlessItsPathDoesNotFitARecord)
{
    QWidget surface;
    const WindowToken drawing = WindowTokens::Register(&surface);
    CLocalFileOpener opener;
    QSignalSpy started(&opener, &CLocalFileOpener::sig_startfilePlayback);
    const QString e = QString::fromUtf8("\xc3\xa9"); // two bytes in UTF-8
    // The limit is 255 bytes of UTF-8, not letters. "/tmp/" takes 5 bytes, so 250 plain letters
    // reach 255. So do 125 two-byte letters, with only 130 letters in all, and one more plain
    // letter makes 256. No files are created at these paths, so the rows test the length alone.
    const struct
    {
        const char *name;
        QString path;
        bool plays;
    } rows[] = {
        {"255 bytes", QStringLiteral("/tmp/") + QString(250, QLatin1Char('a')), true},
        {"256 bytes", QStringLiteral("/tmp/") + QString(251, QLatin1Char('a')), false},
        {"255 bytes in 130 letters", QStringLiteral("/tmp/") + e.repeated(125), true},
        {"256 bytes in 131 letters", QStringLiteral("/tmp/") + e.repeated(125) + QLatin1Char('b'), false},
        {"nothing chosen", QString(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        started.clear();
        ui::Seams().boxes.clear();
        ui::Seams().pickers.clear();
        ui::Seams().fileAnswers = {row.path};
        // An empty path stands for a picker closed without a choice. That is no refusal: nothing
        // plays, but no message appears either.
        const bool refused = !row.plays && !row.path.isEmpty();
        if (refused)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        EXPECT_EQ(opener.ChooseFile(&surface, 3, drawing, 77), row.plays);
        ASSERT_EQ(ui::Seams().pickers.size(), 1u);
        EXPECT_EQ(ui::Seams().pickers[0].kind, QStringLiteral("open"));
        EXPECT_EQ(ui::Seams().pickers[0].caption, ui::TestText(QStringLiteral("Select Files")));
        EXPECT_EQ(ui::Seams().pickers[0].filter, ui::TestText(QStringLiteral("records (*.dav *.h264 *.264 *.avi)")));
        if (refused) {
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The record path is too long!")));
            EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
            EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        } else {
            EXPECT_TRUE(ui::Seams().boxes.empty());
        }
        ASSERT_EQ(started.count(), row.plays ? 1 : 0);
        if (!row.plays)
            continue;
        // The pane, the token and the handle must come through just as they were passed to
        // ChooseFile; 77 is an arbitrary number that only has to arrive unchanged.
        const auto series = started.first().at(0).value<Series_Play_Info_t>();
        EXPECT_EQ(series.local, static_cast<uint32_t>(SEARCH_SOURCE_LOCAL));
        EXPECT_EQ(series.window, 3);
        EXPECT_EQ(series.windowToken, drawing);
        EXPECT_EQ(series.windowHandle, 77u);
        EXPECT_EQ(series.playId, 0u);
        EXPECT_EQ(series.picture, 0);
        EXPECT_EQ(series.snapshot, 0);
        ASSERT_EQ(series.files.size(), 1u);
        EXPECT_EQ(FileName(series.files[0]), row.path);
    }
}

TEST(PlaybackOption, BuildsItsSectionsWithTranslatedTexts)
{
    CPlaybackOption option;
    EXPECT_EQ(option.objectName(), QStringLiteral("CPlaybackOption"));
    // The titles stand in the order of the sections, and the loop below reads one per section, so
    // a new section needs its title added here.
    const char *titles[] = {"PlayBack.Record Search", "PlayBack.Timeline", "PlayBack.Key frame",
                            "PlayBack.Record list", "PlayBack.Download list"};
    for (int i = 0; i < CPlaybackOption::kSections; ++i) {
        ASSERT_NE(option.Section(i), nullptr);
        // The title is looked up inside its own section, so a title built under the wrong section
        // fails the check too.
        const auto *title = option.Section(i)->findChild<CEladticTitle *>();
        ASSERT_NE(title, nullptr) << i;
        const auto *label = title->findChild<QLabel *>();
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text(), ui::TestText(QLatin1String(titles[i])));
    }
    const Ui_CPlaybackOption &form = option.Form();
    // Checks where the form's parts ended up: the search options within the first section and the
    // key frame part within the third.
    EXPECT_TRUE(option.Section(0)->isAncestorOf(form.searchOption));
    EXPECT_TRUE(option.Section(2)->isAncestorOf(form.keyFrame));
    const QTreeWidgetItem *domainItem = form.treeWidget->topLevelItem(0);
    EXPECT_EQ(domainItem->text(0), ui::TestText(QStringLiteral("PlayBack.This domain")));
    EXPECT_EQ(domainItem->child(0)->text(0), ui::TestText(QStringLiteral("PlayBack.Region 0")));
    EXPECT_EQ(form.checkBox->text(), ui::TestText(QStringLiteral("PlayBack.Alarm recordings")));
    EXPECT_EQ(form.intervalLabel->text(), ui::TestText(QStringLiteral("PlayBack.Sample interval:")));
    // Only the presence of a background image is checked, not which image it is.
    EXPECT_TRUE(form.searchBtn->styleSheet().contains(QLatin1String("background-image:url(")));
}

} // namespace
