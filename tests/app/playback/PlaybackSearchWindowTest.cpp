// The playback page's device record search panel against the device
// simulator and its test disk: the device tree follows the logged-in device,
// ticking, the record types sent, the 402 chain and the answers the page
// hands on to the result table, and the panel's messages.

#include "DevRecordSearchWidget.h"
#include "LiveWindow.h"
#include "LogicBootstrap.h"
#include "PlayBackDlg.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SearchResultFrame.h"
#include "SimDiskDay.h"
#include "ui_RecordSearchPanel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

using namespace apptest;

namespace {


// The disk's file names of a channel (0-based) on the busy day, recordings or
// pictures, of the type letters given ("" any).
std::set<std::string> DiskFiles(int channel, bool pictures, const std::string &letters)
{
    std::set<std::string> out;
    // The folder is the 1-based channel padded to three digits, so channel 0 reads folder 001 and
    // channel 4 folder 005.
    const QDir dir(QString::fromStdString(wdtest::FixturePath("simdisk")) +
                   QStringLiteral("/2024-03-05/%1").arg(channel + 1, 3, 10, QLatin1Char('0')));
    for (const QString &name : dir.entryList(QDir::Files)) {
        // A name ending in .jpg is a picture and every other name a recording; files of the kind
        // not asked for are passed over.
        if (name.endsWith(QLatin1String(".jpg")) != pictures)
            continue;
        // The type letter is the character right after the opening bracket. A name without a
        // bracket is skipped even when letters is empty, which otherwise accepts any type.
        const int open = name.indexOf(QLatin1Char('['));
        if (open < 0 || (!letters.empty() && letters.find(name.at(open + 1).toLatin1()) == std::string::npos))
            continue;
        // The paths are built as the device reports them, under /mnt/sd, and not as they lie on
        // the test machine, so that they compare directly with the names in a search result.
        out.insert(QStringLiteral("/mnt/sd/2024-03-05/%1/%2")
                       .arg(channel + 1, 3, 10, QLatin1Char('0'))
                       .arg(name)
                       .toStdString());
    }
    return out;
}

// The file name field may be filled to its last byte without a terminator, so the length is
// bounded by the field's size. A result without a record list gives an empty set.
std::set<std::string> Names(const RQ_Record_Result_Info &result)
{
    std::set<std::string> out;
    if (result.records)
        for (const RQ_RECORD_INFO &record : *result.records)
            out.insert(std::string(record.fileName, strnlen(record.fileName, sizeof record.fileName)));
    return out;
}

// The result table's rows as "<number> <file column>", and those the disk's
// files of a channel should give: the device's clock times and the size as
// the device lists it (kilobytes, rounded up), unscaled.
std::set<QString> TableRows(const CSearchResultFrame &frame)
{
    // The rows go into a set, yet their order still counts: each text starts with the row's number
    // column, so two swapped files give different texts and the comparison fails.
    std::set<QString> out;
    const QTableWidget *table = frame.table();
    for (int row = 0; row < table->rowCount(); ++row)
        out.insert(table->item(row, 0)->text() + QLatin1Char(' ') + table->item(row, 1)->text());
    return out;
}

// Works out the expected rows from the names and sizes of the files that DiskFiles picks, so it
// shares that function's filter but nothing with the table it is compared against.
std::set<QString> DiskRows(int channel, bool pictures, const std::string &letters)
{
    std::vector<std::pair<QString, QString>> files; // by start time: file column text
    const QString dir = QString::fromStdString(wdtest::FixturePath("simdisk")) +
                        QStringLiteral("/2024-03-05/%1/").arg(channel + 1, 3, 10, QLatin1Char('0'));
    for (const std::string &path : DiskFiles(channel, pictures, letters)) {
        const QString name = QString::fromStdString(path).section(QLatin1Char('/'), -1);
        const QString times = name.left(name.indexOf(QLatin1Char('[')));
        // File names write times with dots, the table with colons: a name starting
        // 09.00.10-09.10.00[ gives 09:00:10---09:10:00. A picture has one moment, which serves as
        // both begin and end.
        const QString begin = times.section(QLatin1Char('-'), 0, 0).replace(QLatin1Char('.'), QLatin1Char(':'));
        const QString end =
            pictures ? begin : times.section(QLatin1Char('-'), 1, 1).replace(QLatin1Char('.'), QLatin1Char(':'));
        // Adding 1023 before the division rounds up: 1 byte and 1024 bytes both give 1, and 1025
        // bytes give 2.
        files.emplace_back(begin, QStringLiteral("%1---%2(%3)").arg(begin, end).arg((QFileInfo(dir + name).size() + 1023) / 1024));
    }
    // Numbers are given after sorting by begin time, because the table is expected to count its
    // rows in that order; files with the same begin are ordered by their text.
    std::sort(files.begin(), files.end());
    std::set<QString> out;
    for (size_t i = 0; i < files.size(); ++i)
        out.insert(QString::number(i + 1) + QLatin1Char(' ') + files[i].second);
    return out;
}

// Puts itself between the panel and the window as the playback host: each query is noted in sent
// and then forwarded, so the tests see what left the panel and in which order while the real chain
// runs on unchanged.
class PlaybackSearch : public LiveWindow, public IPlaybackHost
{
protected:
    // One 402 as it went out. The query is copied at that moment because the store may drop its
    // entry later, as it does for a superseded search.
    struct Sent
    {
        unsigned int id;
        bool previousAnswered; // the query sent before had its result stored
        RQ_QUERY_RECORD query; // as stored when it went out
    };

    // Opens the window and shows the playback page with its panel, set to
    // the disk's busy day, once the panel lists the device.
    void SetUp() override
    {
        // A fatal assertion in a called function returns from that function alone. The wrapper
        // makes this one return as well, so the steps below never run on a window that did not
        // open.
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        // The order matters: PlaybackSearchOf34Channels overwrites element 3, the channel count. A
        // new argument placed before it would make that fixture change the wrong one.
        simArgs = {"--device", "dvr1", "--channels", "5", "--disk", wdtest::FixturePath("simdisk")};
        ASSERT_NO_FATAL_FAILURE(ArrangeAndOpen());
        // Channel 4 is the last of the five, counted from 0, so its item shows that the device's
        // list has been filled to the end.
        ASSERT_TRUE(WaitFor([&] { return Panel()->ChannelItem(devId, 4) != nullptr; }))
            << "the logged-in device is not in the panel";
        Page()->ShowNormalPlayback(QRect(0, 0, 800, 800), false);
        Panel()->setGeometry(0, 0, Panel()->width(), 790);
        Panel()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page()));
        // The calendar is set before this object becomes the host, and each test starts from this
        // day unless it picks another.
        Panel()->Form().m_calendar->setSelectedDate(kDiskDay);
        // Watch every 402 the panel sends, then pass it on.
        CPlaybackHandle::Instance()->SetHost(this);
    }

    void SendLogicMsg(Inner_Msg &msg) override
    {
        // For this message the channel field carries the id of the stored query and not a channel
        // number; the real channel is in the query kept under that id.
        if (msg.type == MSG_QUERY_RECORD) {
            RQ_Record_Result_Info before;
            // This has to be looked up before the new entry is pushed, while sent.back() is still
            // the query before. The first query has none before it and counts as not answered.
            const bool answered = !sent.empty() && CPlaybackDataCenter::Instance()->GetQueryRecordResult(
                                                        sent.back().id, before) == 0;
            Sent out{static_cast<unsigned int>(msg.channel), answered, {}};
            CPlaybackDataCenter::Instance()->GetQueryInfo(out.id, out.query);
            sent.push_back(out);
            // Queued before the query leaves, so it runs before its answer can.
            if (sent.size() == searchAgainAfter)
                QTimer::singleShot(0, Page(), [this] {
                    // The click sends the new search's first query before it returns, through this
                    // same host, so the size read next already includes it.
                    Search();
                    sentWhenSearchedAgain = sent.size();
                });
        }
        // Every message goes on to the window, also those that are not noted; without this no
        // query would reach the device and no answer would come.
        window->SendLogicMsg(msg);
    }

    CPlayBackDlg *Page() const { return window->PlayBackDlg(); }
    CDevRecordSearchWidget *Panel() const { return Page()->DevRecordSearch(); }
    std::set<QString> Rows() const { return TableRows(*Page()->SearchResultFrame()); }
    int RowCount() const { return Page()->SearchResultFrame()->table()->rowCount(); }
    QCheckBox *Box(int channel) const { return Panel()->ChannelCheckBox(devId, channel); }
    void ClickBox(int channel) const
    {
        // A channel scrolled out of the tree's view has no visible box to click, so its item is
        // brought into view first.
        Panel()->Form().m_deviceTree->scrollToItem(Panel()->ChannelItem(devId, channel));
        ASSERT_TRUE(Box(channel)->isVisible()) << channel;
        // On the indicator: the rest of the cell is no part of the button.
        QCheckBox *box = Box(channel);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }
    void ClickRow(int channel) const
    {
        QTreeWidget *tree = Panel()->Form().m_deviceTree;
        // The rectangle is in the coordinates of the tree's viewport, which is why the click goes
        // to the viewport and not to the tree itself.
        const QRect row = tree->visualItemRect(Panel()->ChannelItem(devId, channel));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    }
    void SetMulti(bool on) const
    {
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        if (Panel()->Form().m_checkMulti->isChecked() != on)
            QTest::mouseClick(Panel()->Form().m_checkMulti, Qt::LeftButton);
    }
    // Switching multi-channel mode off unticks everything.
    void ClearTicks() const
    {
        // Multi-channel mode is switched on first so that switching it off is a real change. With
        // the mode already off, SetMulti(false) alone would click nothing and a single tick would
        // stay.
        SetMulti(true);
        SetMulti(false);
    }
    void Search() const { QTest::mouseClick(Panel()->Form().m_btnSearch, Qt::LeftButton); }
    std::vector<int> TickedChannels() const
    {
        // The channels come in the order they were ticked, which is also the order a search asks
        // for them; CheckedBoxes gives the same channels in ascending order.
        std::vector<int> out;
        for (const auto &entry : Panel()->Ticked())
            out.push_back(entry.second);
        return out;
    }
    std::vector<int> CheckedBoxes() const
    {
        std::vector<int> out;
        for (int channel = 0; channel < 5; ++channel)
            if (Box(channel)->isChecked())
                out.push_back(channel);
        return out;
    }
    // Searches and waits until the chain has ended.
    void SearchToEnd()
    {
        // The spy is set up before the click, so an end signalled while the click is still being
        // handled is not missed.
        QSignalSpy ended(Panel(), &CDevRecordSearchWidget::sig_EnableSearch);
        Search();
        ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); })) << "the search did not end";
    }
    QStringList BoxTexts() const
    {
        QStringList out;
        for (const auto &box : ui::Seams().boxes)
            out << box.text;
        return out;
    }

    // Grows over the whole test and is not emptied between cases, so tests compare with an earlier
    // size or look at the last entry.
    std::vector<Sent> sent;
    // The operator searches again once this many queries went out (0: never).
    size_t searchAgainAfter = 0;
    // How many queries had gone out right after the second search was clicked; 0 means it has not
    // happened yet, which lets a test wait on it.
    size_t sentWhenSearchedAgain = 0;
};

// The panel in English, with the simulator taking commands.
class PlaybackSearchInEnglish : public PlaybackSearch
{
protected:
    void Arrange() override
    {
        ui::UseLanguage(QStringLiteral("English"));
        // SetUp has filled simArgs by now, so the option is put in front and the device options
        // after it stay together.
        simArgs.insert(simArgs.begin(), {"--control", "stdin"});
    }
};

// More channels than the device's name table holds.
class PlaybackSearchOf34Channels : public PlaybackSearch
{
protected:
    void Arrange() override { simArgs[3] = "34"; }
};

} // namespace

// The tree is counted item by item instead of asking the panel, so that a device listed twice
// under different groups would show. The second half ends the simulator to see the item and its
// tick go.
TEST_F(PlaybackSearch, ListsTheLoggedInDeviceOnceAndDropsItWhenTheDeviceGoesAway)
{
    QTreeWidgetItem *root = Panel()->RootItem();
    ASSERT_NE(root, nullptr);
    auto deviceItems = [&] {
        int found = 0;
        // Walks the whole tree with a list of items still to visit, counting those whose kind is
        // 1, the devices; groups and channels are passed through and not counted.
        std::vector<QTreeWidgetItem *> todo{root};
        while (!todo.empty()) {
            QTreeWidgetItem *item = todo.back();
            todo.pop_back();
            found += item->data(0, CDevRecordSearchWidget::kRoleKind).toInt() == 1 ? 1 : 0;
            for (int i = 0; i < item->childCount(); ++i)
                todo.push_back(item->child(i));
        }
        return found;
    };
    EXPECT_EQ(deviceItems(), 1);
    QTreeWidgetItem *device = Panel()->ChannelItem(devId, 0)->parent();
    EXPECT_EQ(device->text(0), QStringLiteral("dvr1"));
    ASSERT_EQ(device->childCount(), 5);
    for (int channel = 0; channel < 5; ++channel) {
        const QString stored = CDataCenter::Instance()->GetDevChannelName(devId, channel);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_EQ(device->child(channel)->text(0), stored) << channel;
    }
    // The device is already listed, so inserting it again must leave the count at one.
    Page()->slot_InsertDev(devId, 0);
    Page()->slot_InsertDev(devId, 1); // a store addition is not the device panel's
    EXPECT_EQ(deviceItems(), 1);

    // A tick is set first so that the check further down proves the tick is dropped together with
    // the device, and not merely that there was none.
    ClickBox(2);
    ASSERT_EQ(TickedChannels(), std::vector<int>{2});
    sim.Kill();
    ASSERT_TRUE(WaitFor([&] { return deviceItems() == 0; })) << "the device stayed in the panel";
    EXPECT_TRUE(Panel()->Ticked().empty());
    EXPECT_EQ(Panel()->RootItem(), root) << "the top group stays";
}

// The device is moved into a group inside another group, so that removing it leaves two empty
// groups one above the other, both of which have to go while the top group stays.
TEST_F(PlaybackSearch, DelDeviceTakesTheGroupsItEmptiesButNeverTheTopGroup)
{
    CDataCenter *store = CDataCenter::Instance();
    long top = 0;
    {
        const CDeviceRef device(store->GetDevcInfo(devId));
        top = static_cast<long>(device->groupId);
    }
    ORGINFO outer;
    outer.parentId = top;
    std::strcpy(outer.name, "outer");
    ASSERT_GT(store->AddOrgInfo(outer), 0);
    ORGINFO inner;
    // The store fills in the id of outer when it adds it, so inner can name its parent only after
    // that call.
    inner.parentId = outer.id;
    std::strcpy(inner.name, "inner");
    ASSERT_GT(store->AddOrgInfo(inner), 0);

    Page()->slot_DelGroupDev(devId, top, 2); // the local panel's bit only
    ASSERT_NE(Panel()->ChannelItem(devId, 0), nullptr);
    Page()->slot_DelGroupDev(devId, top, 1);
    ASSERT_EQ(Panel()->ChannelItem(devId, 0), nullptr);
    {
        const CDeviceRef device(store->GetDevcInfo(devId));
        // The stored record is edited through a copy that is handed back to the store; the panel
        // learns of the move from the insert below.
        _DEVICE_INFO moved = *device.get();
        moved.groupId = inner.id;
        ASSERT_EQ(store->EditDevInfo(devId, &moved), 0);
    }
    Page()->slot_InsertDev(devId, 0);
    QTreeWidgetItem *channel = Panel()->ChannelItem(devId, 1);
    ASSERT_NE(channel, nullptr);
    // From a channel the first parent is the device and the second its group.
    QTreeWidgetItem *innerItem = channel->parent()->parent();
    ASSERT_EQ(innerItem->text(0), QStringLiteral("inner"));
    ASSERT_EQ(innerItem->parent()->text(0), QStringLiteral("outer"));
    EXPECT_EQ(innerItem->parent()->parent(), Panel()->RootItem());

    SetMulti(true);
    ClickBox(1);
    ClickBox(3);
    ASSERT_EQ(TickedChannels(), (std::vector<int>{1, 3}));
    // The value 3 holds both bits, 1 for the device panel and 2 for the local one, so this panel
    // has to act on it, unlike on the 2 above.
    Page()->slot_DelGroupDev(devId, inner.id, 3);
    EXPECT_EQ(Panel()->ChannelItem(devId, 1), nullptr);
    EXPECT_TRUE(Panel()->Ticked().empty());
    ASSERT_NE(Panel()->RootItem(), nullptr);
    EXPECT_EQ(Panel()->RootItem()->childCount(), 0) << "outer and inner went with the device";
}

TEST_F(PlaybackSearch, TickingFollowsTheModeAndItsLimit)
{
    struct Case
    {
        const char *name;
        bool multi;
        std::vector<int> clicks; // channel boxes clicked in turn; -1 switches multi off
        std::vector<int> ticked; // in the order ticked
    };
    const Case cases[] = {
        {"single replaces", false, {0, 2}, {2}},
        {"single unticks", false, {1, 1}, {}},
        {"multi keeps the order of ticking", true, {3, 0, 2}, {3, 0, 2}},
        {"multi unticks one", true, {0, 1, 2, 1}, {0, 2}},
        {"a fifth tick replaces the fourth", true, {0, 1, 2, 3, 4}, {0, 1, 2, 4}},
        {"unticking multi empties", true, {0, 1, -1}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so each starts with nothing ticked.
        ClearTicks();
        SetMulti(c.multi);
        for (int click : c.clicks) {
            if (click < 0)
                SetMulti(false);
            else
                ClickBox(click);
        }
        // For the fifth tick, the clicks 0, 1, 2, 3 fill the four places; clicking 4 then takes
        // the place of 3 and gives 0, 1, 2, 4.
        EXPECT_EQ(TickedChannels(), c.ticked);
        std::vector<int> sorted = c.ticked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(CheckedBoxes(), sorted);
    }
}

TEST_F(PlaybackSearch, RecordTypeCodesAreReadFromTheStoredQuery)
{
    struct Case
    {
        bool pictures;
        int combo;
        bool multi;
        int code;
    };
    // In these rows a recording code is the same in both modes, while pictures differ: combo entry
    // 3 gives 11 in single mode and 9 in multi mode, and entry 4 gives 12 and 9.
    const Case cases[] = {
        {false, 0, false, 0}, {false, 1, false, 3}, {false, 2, false, 4},  {false, 3, false, 1},
        {false, 4, false, 2}, {true, 0, false, 10}, {true, 3, false, 11},  {true, 3, true, 9},
        {true, 4, true, 9},   {false, 3, true, 1},  {true, 4, false, 12},  {false, 4, false, 2},
    };
    ui::Seams().boxAnswers.assign(64, 1); // empty answers say so; each is answered
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictures << " " << c.combo << " " << c.multi);
        QTest::mouseClick(c.pictures ? Panel()->Form().m_radioPicture : Panel()->Form().m_radioRecord,
                          Qt::LeftButton);
        Panel()->Form().m_cmbsearchtype->setCurrentIndex(c.combo);
        SetMulti(c.multi);
        // Leaving multi mode empties the ticks, other switches keep them. Clicking only when
        // nothing is ticked keeps channel 1 chosen, since a click on a ticked box would untick it.
        if (Panel()->Ticked().empty())
            ClickBox(1);
        ASSERT_NO_FATAL_FAILURE(SearchToEnd());
        ASSERT_FALSE(sent.empty());
        const RQ_QUERY_RECORD &query = sent.back().query;
        EXPECT_EQ(query.recordType, c.code);
        EXPECT_EQ(query.snapshots, c.pictures ? 1 : 0);
        EXPECT_EQ(query.channel, 1);
        EXPECT_EQ(query.maxResults, 128);
    }
}

TEST_F(PlaybackSearch, ASearchListsExactlyTheDisksFilesOfThatChannelDayAndType)
{
    struct Case
    {
        int channel;
        bool pictures;
        int combo;
        const char *letters;
    };
    const Case cases[] = {
        {0, false, 0, ""},  {1, false, 3, "A"}, {2, false, 2, "H"}, {3, false, 4, "M"},
        {3, false, 1, "R"}, {0, true, 0, ""},   {1, true, 4, "M"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.pictures << " " << c.letters);
        QTest::mouseClick(c.pictures ? Panel()->Form().m_radioPicture : Panel()->Form().m_radioRecord,
                          Qt::LeftButton);
        Panel()->Form().m_cmbsearchtype->setCurrentIndex(c.combo);
        // Two cases in a row use channel 3, where a second click would untick it. For a different
        // channel, single mode replaces the old tick.
        if (!Box(c.channel)->isChecked())
            ClickBox(c.channel);
        QSignalSpy shown(Page(), &CPlayBackDlg::sig_ShowDevRecords);
        ASSERT_NO_FATAL_FAILURE(SearchToEnd());
        const std::set<std::string> expected = DiskFiles(c.channel, c.pictures, c.letters);
        // With a wrong path or letter both sides could be empty and agree, so an empty expectation
        // fails here.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(shown.count(), 1);
        const auto shownRecords = shown[0][0].value<RQ_Record_Result_Info>();
        EXPECT_EQ(Names(shownRecords), expected);
        EXPECT_EQ(Rows(), DiskRows(c.channel, c.pictures, c.letters));
        EXPECT_EQ(shownRecords.count, static_cast<int>(expected.size()));
        for (const RQ_RECORD_INFO &record : *shownRecords.records) {
            EXPECT_EQ(record.channel, c.channel);
            EXPECT_EQ(static_cast<long>(record.deviceId), devId);
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(record.startTime).date(), kDiskDay);
        }
        EXPECT_EQ(Page()->LastAnsweredChannel(), c.channel);
    }
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

TEST_F(PlaybackSearch, AThreeChannelSearchRunsItsQueriesOneAfterAnother)
{
    SetMulti(true);
    // The order of these clicks sets the order of the queries, and the index given to GetQueryID
    // follows it.
    for (int channel : {0, 1, 2})
        ClickBox(channel);
    QSignalSpy cleared(Panel(), &CDevRecordSearchWidget::sig_ClearResult);
    QSignalSpy ended(Panel(), &CDevRecordSearchWidget::sig_EnableSearch);
    QSignalSpy searched(Panel(), &CDevRecordSearchWidget::sig_Searched);
    Search();
    // The search is announced while the click is handled, so no waiting is needed here.
    ASSERT_EQ(searched.count(), 1);
    EXPECT_EQ(searched[0][0].value<long>(), devId);
    EXPECT_EQ(searched[0][1].toInt(), 0);
    EXPECT_EQ(searched[0][2].toString(), QStringLiteral("2024.03.05 00:00:00-2024.03.05 23:59:59"));
    EXPECT_EQ(searched[0][3].toInt(), 0);
    // The second channel's query has not gone out yet: asking for it clears.
    ASSERT_EQ(sent.size(), 1u);
    // An id of 0 means that no query has been sent for this place in the chain.
    EXPECT_EQ(Panel()->GetQueryID(1, true), 0u);
    Panel()->slot_OnClickTree(Panel()->ChannelItem(devId, 1), 0);
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));

    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].id, Panel()->GetQueryID(static_cast<int>(i), true)) << i;
        // Only the first query may go out with nothing answered before it; for the others the
        // result of the one before must already be in the store.
        EXPECT_EQ(sent[i].previousAnswered, i > 0) << "query " << i << " went out before the answer before";
    }
    EXPECT_EQ(Rows(), DiskRows(0, false, "")) << "the first channel is shown";
    ClickRow(1);
    EXPECT_EQ(Rows(), DiskRows(1, false, ""));
    ClickRow(2);
    EXPECT_EQ(Rows(), DiskRows(2, false, ""));
    // The result table's switch back to the device source shows the current channel's result.
    Panel()->Form().m_deviceTree->setCurrentItem(Panel()->ChannelItem(devId, 1));
    Panel()->slot_ShowLastQueryResult();
    EXPECT_EQ(Rows(), DiskRows(1, false, ""));
    // Still the one clearing from the early click on channel 1: showing results that are already
    // stored must not clear the table.
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

TEST_F(PlaybackSearch, ANewSearchStopsTheOldChain)
{
    // The plug-in refuses a search while another runs: such answers fail.
    ui::Seams().boxAnswers.assign(16, 1);
    SetMulti(true);
    for (int channel : {3, 2, 1})
        ClickBox(channel);
    QSignalSpy ended(Panel(), &CDevRecordSearchWidget::sig_EnableSearch);
    // Once the second query is out, before its answer, the operator searches again.
    searchAgainAfter = 2;
    Search();
    ASSERT_TRUE(WaitFor([&] { return sentWhenSearchedAgain != 0; }));
    // Two queries of the old chain and the first of the new one.
    ASSERT_EQ(sentWhenSearchedAgain, 3u) << "the new search's first query goes out at once";
    // The dropped answer and the end of the new chain both enable the button.
    ASSERT_TRUE(WaitFor([&] { return ended.count() >= 2 && sent.size() >= 5; }));
    // The id of the old chain's second query no longer being in the store shows that its late
    // answer was handled and thrown away.
    ASSERT_TRUE(WaitFor([&] {
        RQ_QUERY_RECORD stored;
        return CPlaybackDataCenter::Instance()->GetQueryInfo(sent[1].id, stored) != 0;
    })) << "the superseded answer was not dropped";
    // The old chain sent two of its three queries and the new one all three; a sixth would be the
    // old chain's third.
    EXPECT_EQ(sent.size(), 5u) << "the old chain went on";
    // The new chain starts at index 2 of sent, so sent[2] belongs to place 0 of the panel's
    // current search.
    for (size_t i = 2; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].id, Panel()->GetQueryID(static_cast<int>(i - 2), true));
}

TEST_F(PlaybackSearch, GetTimePlayinfoFillsTheSearchedChannels)
{
    struct Case
    {
        const char *name;
        std::vector<int> searched; // ticked for the search (multi when more than one)
        std::vector<int> ticked;   // ticked when asking (multi when more than one)
        QTime from;
        int filled;
        bool multi;
        const char *message; // "" none
    };
    const Case cases[] = {
        {"two of two", {0, 1}, {0, 1}, QTime(9, 0, 10), 2, true, ""},
        {"one of three", {1}, {1, 2, 3}, QTime(9, 0, 10), 1, false, ""},
        {"none searched", {}, {2}, QTime(9, 0, 10), 0, false, "Tip.Please make sure you have searched the record!"},
        {"none ticked", {}, {}, QTime(9, 0, 10), 0, false, "Tip.Please select channel to play!"},
        {"from the end time", {}, {0}, QTime(23, 59, 59), 0, false, "Tip.The set time is error!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the results of earlier cases; otherwise "none searched" could find records of a
        // channel searched before.
        CPlaybackDataCenter::Uninstance();
        ClearTicks();
        SetMulti(c.searched.size() > 1);
        for (int channel : c.searched)
            ClickBox(channel);
        if (!c.searched.empty()) {
            ASSERT_NO_FATAL_FAILURE(SearchToEnd());
        }
        // The ticks are set anew after the search, since the call looks at what is ticked now and
        // finds which of those channels have been searched.
        ClearTicks();
        SetMulti(c.ticked.size() > 1);
        for (int channel : c.ticked)
            ClickBox(channel);
        ui::Seams().boxes.clear();
        if (*c.message)
            ui::Seams().boxAnswers.push_back(1);
        Time_Play_Info infos[4];
        // Starts as the opposite of the expected value, so the check fails if the call leaves it
        // untouched.
        bool multi = !c.multi;
        EXPECT_EQ(Panel()->GetTimePlayinfo(infos, c.from.hour(), c.from.minute(), c.from.second(), multi), c.filled);
        EXPECT_EQ(multi, c.multi);
        for (int i = 0; i < c.filled; ++i) {
            EXPECT_EQ(infos[i].devId, devId);
            // With 1 searched and 1, 2, 3 ticked, one entry is filled, for channel 1, and multi
            // comes back false although multi mode is on.
            EXPECT_EQ(static_cast<int>(infos[i].channel), c.searched[static_cast<size_t>(i)]);
            EXPECT_EQ(infos[i].begin, QDateTime(kDiskDay, QTime(0, 0)).toSecsSinceEpoch());
            EXPECT_EQ(infos[i].position, QDateTime(kDiskDay, c.from).toSecsSinceEpoch());
            EXPECT_EQ(infos[i].end, QDateTime(kDiskDay, QTime(23, 59, 59)).toSecsSinceEpoch());
        }
        EXPECT_EQ(BoxTexts(), *c.message ? QStringList{ui::TestText(QString::fromLatin1(c.message))}
                                         : QStringList{});
    }
}

TEST_F(PlaybackSearch, EachFailureShowsItsMessage)
{
    struct Case
    {
        const char *name;
        bool multi;
        std::vector<int> ticked;
        QTime begin, end;
        int channelOfDay; // -1 the disk's day; else another day
        const char *message;
        bool sends;
    };
    const Case cases[] = {
        {"begin equals end", false, {0}, QTime(9, 0), QTime(9, 0), -1, "Tip.The set time is error!", false},
        {"begin after end", true, {0, 1}, QTime(10, 0), QTime(9, 0), -1, "Tip.The set time is error!", false},
        {"no channel, single",
         false,
         {},
         QTime(0, 0),
         QTime(23, 59, 59),
         -1,
         "Tip.Please select one channel to search!",
         false},
        {"no channel, multi",
         true,
         {},
         QTime(0, 0),
         QTime(23, 59, 59),
         -1,
         "Tip.Please select channel to search!",
         false},
        {"a day the device has no recording of",
         false,
         {0},
         QTime(0, 0),
         QTime(23, 59, 59),
         1,
         "Tip.No record",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearTicks();
        SetMulti(c.multi);
        for (int channel : c.ticked)
            ClickBox(channel);
        QTest::mouseClick(std::string(c.message) == "Tip.No Picture" ? Panel()->Form().m_radioPicture
                                                                   : Panel()->Form().m_radioRecord,
                          Qt::LeftButton);
        Panel()->Form().m_timeBeg->setTime(c.begin);
        Panel()->Form().m_timeEnd->setTime(c.end);
        // Only the sign counts: any value from 0 up picks the day after the disk's day.
        Panel()->Form().m_calendar->setSelectedDate(c.channelOfDay < 0 ? kDiskDay : kDiskDay.addDays(1));
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.push_back(1);
        const size_t before = sent.size();
        // A search refused by the panel shows its box within the click, so those cases check at
        // once; a search that is sent has to wait for the device's answer.
        Search();
        if (c.sends) {
            ASSERT_TRUE(WaitFor([&] { return !ui::Seams().boxes.empty(); }));
        }
        EXPECT_EQ(sent.size() - before, c.sends ? 1u : 0u);
        // Messages about an answer carry another title than those the panel shows before sending.
        const QString title = ui::TestText(QString::fromLatin1(c.sends ? "System.Prompt" : "Prompt"));
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QString::fromLatin1(c.message)));
        EXPECT_EQ(ui::Seams().boxes[0].title, title);
        EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        if (c.sends) {
            EXPECT_EQ(RowCount(), 0);
        }
    }
}

// The device's answer that a day holds no recording reads as such, as an
// empty answer does, in the operator's words; a search the device refuses
// reads as a failed one.
TEST_F(PlaybackSearchInEnglish, TheDevicesNoRecordAnswerSaysNothingWasFound)
{
    ClickBox(0);
    const struct {
        const char *what;
        QDate day;
        const char *command;
        const char *message;
    } cases[] = {
        {"a day without recordings", kDiskDay.addDays(1), nullptr, "No recordings were found."},
        {"a search the device refuses", kDiskDay, "dvr1 refuse-searches 1", "The search failed."},
        {"the busy day", kDiskDay, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.command) {
            ASSERT_TRUE(sim.Command(c.command));
            // Waits until the simulator has taken the command, or the search could reach it first.
            // The refusal counts for one search and is used up here, so the next case succeeds.
            ASSERT_TRUE(sim.WaitForTrace("action=refuse-searches count=1"));
        }
        Panel()->Form().m_calendar->setSelectedDate(c.day);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        ASSERT_NO_FATAL_FAILURE(SearchToEnd());
        if (c.message) {
            ASSERT_TRUE(WaitFor([&] { return !ui::Seams().boxes.empty(); }));
            EXPECT_EQ(ui::Seams().boxes[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(ui::Seams().boxes[0].title, QStringLiteral("Prompt"));
            EXPECT_EQ(RowCount(), 0);
        } else {
            EXPECT_TRUE(ui::Seams().boxes.empty()) << BoxTexts().join(' ').toStdString();
            EXPECT_EQ(RowCount(), 2);
            // No box took the prepared answer, so it is removed.
            ui::Seams().boxAnswers.clear();
        }
    }
}

TEST_F(PlaybackSearch, AnEmptyAnswerClearsTheTableAndSaysWhatWasNotFound)
{
    ClickBox(0);
    ASSERT_NO_FATAL_FAILURE(SearchToEnd());
    // The table has to hold rows first, or its being empty later would prove nothing.
    ASSERT_EQ(RowCount(), 2);
    // An answer of no records, as the playback module stores one, for a
    // recording and a picture query.
    for (const bool pictures : {false, true}) {
        SCOPED_TRACE(pictures);
        // The id of the panel's latest search is used again, because the page drops an answer to
        // any other as superseded.
        const unsigned int id = Panel()->LastQueryId();
        CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
        RQ_QUERY_RECORD query;
        ASSERT_EQ(store->GetQueryInfo(id, query), 0);
        query.snapshots = pictures ? 1 : 0;
        store->AddQueryInfo(id, query);
        RQ_Record_Result_Info none;
        // A list that exists but is empty, not a missing one.
        none.records = std::make_shared<const std::vector<RQ_RECORD_INFO>>();
        store->AddQueryRecordResult(id, none);
        Inner_Msg request = NewInnerMsg(MSG_QUERY_RECORD, LOGIC_MSG_REQUEST, 0);
        request.channel = static_cast<int32_t>(id);
        Inner_Msg response = request;
        response.kind = LOGIC_MSG_RESPONSE;
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.push_back(1);
        Page()->OnLogicMsgAck(request, response);
        ASSERT_TRUE(WaitFor([&] { return !ui::Seams().boxes.empty(); }));
        EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(pictures ? QStringLiteral("Tip.No Picture")
                                                                   : QStringLiteral("Tip.No record")));
        EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
        EXPECT_EQ(RowCount(), 0);
    }
}

TEST_F(PlaybackSearchOf34Channels, ChannelsBeyondTheNameTableReadChannelAndTheirNumber)
{
    // SetUp waits for channel 4 only, so the last of the 34 is awaited here.
    ASSERT_TRUE(WaitFor([&] { return Panel()->ChannelItem(devId, 33) != nullptr; }));
    // Channel 31 still has a stored name; 32 and 33 read as the word for channel followed by 33
    // and 34.
    EXPECT_EQ(Panel()->ChannelItem(devId, 31)->text(0), CDataCenter::Instance()->GetDevChannelName(devId, 31));
    for (int channel : {32, 33})
        EXPECT_EQ(Panel()->ChannelItem(devId, channel)->text(0),
                  ui::TestText(QStringLiteral("Channel")) + QString::number(channel + 1));
}

TEST_F(PlaybackSearch, AnswersKeepArrivingWhileTheOperatorSearchesAgain)
{
    // A superseded search may still run in the plug-in: such answers fail.
    ui::Seams().boxAnswers.assign(64, 1);
    SetMulti(true);
    for (int channel : {0, 1, 2})
        ClickBox(channel);
    // All along, reports of downloads the page does not know come from another
    // thread and take the same way to the GUI thread.
    // The device side runs no faster than the GUI thread drains: at most a few
    // hundred reports wait in the queue, as with a real plug-in's pace.
    std::atomic<bool> stop{false};
    // Shared: a mark still queued when the test ends may run later.
    const auto drained = std::make_shared<std::atomic<uint64_t>>(0);
    std::thread reports([&] {
        uint64_t marks = 0;
        for (uint32_t n = 1; !stop; ++n) {
            if (n % 64 == 0) {
                QMetaObject::invokeMethod(Page(), [drained] { ++*drained; }, Qt::QueuedConnection);
                ++marks;
                // With no mark run yet, the fifth one, at n = 320, makes the thread wait, as 0 + 4
                // < 5. Testing stop here as well keeps the final join from hanging once the GUI
                // thread no longer runs marks.
                while (!stop && *drained + 4 < marks)
                    std::this_thread::yield();
            }
            Page()->FlushDownLoadStatus(900000 + n, 1, QString());
            Inner_Msg progress = NewInnerMsg(MSG_PLAYBACK_RUNTIME, LOGIC_MSG_NOTIFY, 0);
            progress.channel = 3;
            progress.param = 2;
            progress.devId = 900000 + n;
            progress.value = 5;
            Page()->OnLogicMsgNotify(progress);
            std::this_thread::yield();
        }
    });
    // Stops and joins the thread on every way out, also when an assertion returns early;
    // destroying a thread that can still be joined ends the program. Declared after what the
    // thread uses, it is destroyed before it.
    struct Joiner
    {
        std::atomic<bool> &stop;
        std::thread &thread;
        ~Joiner()
        {
            stop = true;
            thread.join();
        }
    } joiner{stop, reports};

    size_t lastStart = 0;
    for (int round = 0; round < 5; ++round) {
        lastStart = sent.size();
        Search();
        // The first query leaves within the click, so exactly one more must be there before any
        // event is processed.
        ASSERT_EQ(sent.size(), lastStart + 1);
        // Every other round the operator waits until an answer moved the
        // chain on, and searches again while the next answer is under way.
        if (round % 2) {
            ASSERT_TRUE(WaitFor([&] { return sent.size() > lastStart + 1; }));
        }
    }
    // The last chain runs to its end: its third query done with, its
    // records stored or failed.
    ASSERT_TRUE(WaitFor([&] {
        CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
        RQ_QUERY_RECORD stored;
        RQ_Record_Result_Info last;
        // A stored result means success, a query gone from the store means failure; either ends
        // the chain, as the plug-in may refuse a search while a superseded one still runs.
        return sent.size() == lastStart + 3
               && (store->GetQueryRecordResult(sent.back().id, last) == 0
                   || store->GetQueryInfo(sent.back().id, stored) != 0);
    })) << sent.size() - lastStart << " queries of the last search sent";
    for (size_t i = lastStart; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].id, Panel()->GetQueryID(static_cast<int>(i - lastStart), true));
    // A superseded search the plug-in took still runs until its answer comes;
    // meanwhile the plug-in refuses another. The playback module holds each
    // search the plug-in took until then.
    ASSERT_TRUE(WaitFor([] { return CLogicBootstrap::HeldRequests(MODULE_PLAYBACK) == 0; }))
        << "a search of the plug-in never answered";

    // Once all is answered, a search of other channels shows the first of them.
    ClearTicks();
    SetMulti(true);
    for (int channel : {3, 1})
        ClickBox(channel);
    const size_t calm = sent.size();
    Search();
    // Channel 3 was ticked first, so its records are expected although channel 1 has the lower
    // number.
    const std::set<QString> expected = DiskRows(3, false, "");
    // Both conditions are needed: the second query must have gone out and the table must still
    // show the first channel. The reporting thread keeps running meanwhile.
    EXPECT_TRUE(WaitFor([&] { return sent.size() == calm + 2 && Rows() == expected; }));
}
