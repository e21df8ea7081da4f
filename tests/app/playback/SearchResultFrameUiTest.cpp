// The search result table the playback page owns: rows from a search answer
// as the store keeps it, checks, the source switch, play and download of the
// checked rows, and the header splitter that sizes the columns.

#include "DataCenter.h"
#include "DownItem.h"
#include "DownloadList.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "OpratingCell.h"
#include "PlayBackDlg.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "SearchResultFrame.h"
#include "Splitter.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

constexpr int64_t kDvrId = 31;      // named "dvr1"
constexpr int64_t kNamelessId = 32; // no name, address only
// Record(i) starts i * 600 seconds after this moment, so Record(2) runs from 1709601200 to
// 1709601275.
constexpr int64_t kDayStart = 1709600000;

// Each test gets a page of its own. The helpers feed records in through the page's signal or the
// frame's slot, act on the table and buttons as the operator would, and read the outcome back as
// text marks, labels or download entries.
class SearchResultFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddDevice(kDvrId, "dvr1", "127.0.0.1");
        AddDevice(kNamelessId, "", "10.0.0.5");
        m_page = std::make_unique<CPlayBackDlg>();
        m_frame = m_page->SearchResultFrame();
        ASSERT_NE(m_frame, nullptr);
        // The page must start with the result frame hidden; it is then shown here because the
        // tests click in it and check the visibility of its buttons.
        ASSERT_TRUE(m_frame->isHidden());
        ASSERT_TRUE(ui::ShowAt(*m_frame));
        m_table = m_frame->table();
    }

    static void AddDevice(int64_t id, const char *name, const char *address)
    {
        // A fatal assertion returns from the function it stands in, so a failed store marks the
        // test as failed while SetUp itself carries on.
        ASSERT_TRUE(wdtest::StoredDevice(id).Name(name).Address(address).Channels(4).Store());
    }

    // A file as a device search lists it: pictures are the types above 10.
    static RQ_RECORD_INFO Record(int index, int type = 1, int64_t device = kDvrId, int channel = 2, int origin = 0)
    {
        RQ_RECORD_INFO record;
        // Zeroing first gives every field not set below a known value and leaves no stray bytes
        // behind the file name.
        std::memset(&record, 0, sizeof record);
        record.deviceId = static_cast<uint64_t>(device);
        record.localOrigin = static_cast<uint8_t>(origin);
        // The flag follows the type: type 1 gives 0, type 11 gives 1.
        record.flag = type > 10 ? 1 : 0;
        record.recordType = static_cast<uint8_t>(type);
        record.channel = static_cast<uint8_t>(channel);
        record.startTime = kDayStart + index * 600;
        // A length of 75 seconds within a spacing of 600 keeps neighbouring files from
        // overlapping.
        record.endTime = record.startTime + 75;
        // The index makes the name unique within a list, such as ch2_0.dat and ch2_1.dat. The
        // tests rely on this when they compare file names to tell which row was played or queued.
        std::snprintf(record.fileName, sizeof record.fileName, "ch%d_%d.dat", channel, index);
        record.fileSize = 1000000 + index;
        return record;
    }
    static std::vector<RQ_RECORD_INFO> Records(int count, int type = 1, int origin = 0)
    {
        std::vector<RQ_RECORD_INFO> records;
        for (int i = 0; i < count; ++i)
            records.push_back(Record(i, type, kDvrId, 2, origin));
        return records;
    }
    // The result as the store hands it to the page after a search answer.
    static RQ_Record_Result_Info StoredResult(std::vector<RQ_RECORD_INFO> records)
    {
        // A fresh number for each call keeps the results of several calls in one test under
        // separate keys in the store.
        const uint32_t queryId = CGlobalAppData::Instance()->NewRequestSeq();
        RQ_Record_Result_Info result;
        // The size has to be read before the vector is moved from in the next statement. Here
        // batch carries it, while LocalResult fills count instead.
        result.batch = static_cast<int32_t>(records.size());
        result.records = std::make_shared<const std::vector<RQ_RECORD_INFO>>(std::move(records));
        // The checks in this function are EXPECT because ASSERT returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(CPlaybackDataCenter::Instance()->AddQueryRecordResult(queryId, result), 0);
        RQ_Record_Result_Info stored;
        EXPECT_EQ(CPlaybackDataCenter::Instance()->GetQueryRecordResult(queryId, stored), 0);
        return stored;
    }
    // A local panel's result, handed over directly.
    static RQ_Record_Result_Info LocalResult(std::vector<RQ_RECORD_INFO> records)
    {
        RQ_Record_Result_Info result;
        result.count = static_cast<int32_t>(records.size());
        result.records = std::make_shared<const std::vector<RQ_RECORD_INFO>>(std::move(records));
        return result;
    }
    void ShowDevice(int count, int type = 1)
    {
        // The row count is checked right after the emit, so on the GUI thread the rows must be in
        // place when the signal returns. New rows replace the old ones: CheckHandling calls this
        // for each case and still expects four.
        emit m_page->sig_ShowDevRecords(StoredResult(Records(count, type)));
        ASSERT_EQ(m_table->rowCount(), count);
    }

    template <typename T = QWidget>
    T *Child(const char *name) const
    {
        T *widget = ui::Find<T>(m_frame, QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Label(const char *name) const { return Child<QLabel>(name)->text(); }
    // Gives null when column 2 of the row holds no widget or one of another class, so callers that
    // act on the cell test it first.
    COpratingCell *Cell(int row) const { return qobject_cast<COpratingCell *>(m_table->cellWidget(row, 2)); }
    // A link of a row's cell, once the table has laid the cell out.
    void ClickLink(int row, bool download)
    {
        COpratingCell *cell = Cell(row);
        ASSERT_NE(cell, nullptr);
        // Rows of a local result have no download button, so asking for that link on one of them
        // stops at the check below.
        QToolButton *link = download ? cell->downloadButton() : cell->playButton();
        ASSERT_NE(link, nullptr);
        const QModelIndex index = m_table->model()->index(row, 2);
        // The table places cell widgets when it lays itself out, which can come after the rows
        // were inserted. Waiting runs the event loop until the cell sits on its index's rectangle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cell->geometry() == m_table->visualRect(index); }));
        QTest::mouseClick(link, Qt::LeftButton);
    }

    // A click on the row's check box, as the operator's mouse makes it.
    void ClickCheck(int row)
    {
        QTableWidgetItem *item = m_table->item(row, 0);
        ASSERT_NE(item, nullptr);
        // visualItemRect is in viewport coordinates, so the row has to be scrolled into view
        // before its rectangle is taken, or the click could fall outside the viewport.
        m_table->scrollToItem(item);
        // The style works out where the check box lies from the same kind of option an item is
        // drawn with. Leaving out the check indicator feature would give no usable box to aim at.
        QStyleOptionViewItem option;
        option.initFrom(m_table->viewport());
        option.rect = m_table->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        const QRect box = m_table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_table);
        ui::Click(m_table->viewport(), box.center());
    }
    void ClickCell(int row, int column)
    {
        m_table->scrollTo(m_table->model()->index(row, column));
        const QRect rect = m_table->visualRect(m_table->model()->index(row, column));
        // The click lands a quarter of the width right of the centre: in a column 200 pixels wide
        // that is 150 pixels from its left edge.
        ui::Click(m_table->viewport(), rect.center() + QPoint(rect.width() / 4, 0));
    }
    void ClickButton(const char *name) { QTest::mouseClick(Child<QToolButton>(name), Qt::LeftButton); }
    // One character per row from the top, x for checked and a dot for unchecked: rows 0 and 2
    // checked out of four read as "x.x.".
    QString Checks() const
    {
        QString marks;
        for (int row = 0; row < m_table->rowCount(); ++row)
            marks += m_table->item(row, 0)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return marks;
    }
    // Sets the states directly, so no cellClicked is emitted, unlike with ClickCheck. The marks
    // must not be longer than the table, since each one needs an existing item; rows beyond the
    // marks keep their state.
    void Check(const QString &marks)
    {
        for (int row = 0; row < marks.size(); ++row)
            m_table->item(row, 0)->setCheckState(marks[row] == QLatin1Char('x') ? Qt::Checked : Qt::Unchecked);
    }

    // The entries of the page's download queue, in its order.
    std::vector<const _DownItem *> Queued() const
    {
        std::vector<const _DownItem *> out;
        CDownloadList *list = m_page->DownloadList();
        for (int row = 0; row < list->count(); ++row)
            out.push_back(list->GetMapInfobyItem(row));
        return out;
    }

    // Owns the page for one test. The frame and table pointers below are borrowed from it and are
    // valid only as long as it lives.
    std::unique_ptr<CPlayBackDlg> m_page;
    CSearchResultFrame *m_frame = nullptr;
    QTableWidget *m_table = nullptr;
};

// Builds the text expected in the file column. Times are in the machine's local zone: in UTC,
// Record(0) gives "00:53:20---00:54:35(1000000)".
QString FileText(const RQ_RECORD_INFO &record)
{
    auto time = [](int64_t t) {
        return QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(t)).toString(QStringLiteral("hh:mm:ss"));
    };
    // The two times are filled in by one call, and the size then takes the remaining place marker.
    return QStringLiteral("%1---%2(%3)").arg(time(record.startTime), time(record.endTime)).arg(record.fileSize);
}

TEST_F(SearchResultFrameTest, DeviceRowsAndLabels)
{
    // The last argument names the source, 0 for the device and 1 for a local search. Channels
    // count from 0 here and from 1 in the label, so channel 2 of dvr1 shows as "dvr1:3".
    m_frame->slot_onSearched(kDvrId, 2, QStringLiteral("2024.03.05 00:00:00-2024.03.05 23:59:59"), 0);
    ShowDevice(3);
    const std::vector<RQ_RECORD_INFO> records = Records(3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_table->item(row, 0)->text(), QString::number(row + 1));
        EXPECT_EQ(m_table->item(row, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(m_table->item(row, 1)->text(), FileText(records[size_t(row)]));
        ASSERT_NE(Cell(row), nullptr);
        EXPECT_EQ(Cell(row)->playButton()->text(), ui::TestText(QStringLiteral("Playback.Play")));
        ASSERT_NE(Cell(row)->downloadButton(), nullptr);
        EXPECT_EQ(Cell(row)->downloadButton()->text(), ui::TestText(QStringLiteral("Playback.Download")));
    }
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("dvr1:3"));
    EXPECT_EQ(Label("m_lbTime"), QStringLiteral("2024.03.05 00:00:00-2024.03.05 23:59:59"));
    EXPECT_EQ(Label("m_lbSource"), ui::TestText(QStringLiteral("Playback.Query Device")));

    // A nameless device shows its address; a channel list change keeps the
    // texts of neither source.
    m_frame->slot_chanelListChange(kNamelessId, 0, QDateTime::fromSecsSinceEpoch(kDayStart),
                                   QDateTime::fromSecsSinceEpoch(kDayStart + 60), 7);
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("10.0.0.5:1"));
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    EXPECT_EQ(Label("m_lbTime"), QDateTime::fromSecsSinceEpoch(kDayStart).toString(format) + QLatin1Char('-')
                                     + QDateTime::fromSecsSinceEpoch(kDayStart + 60).toString(format));

    // An unknown device leaves the labels.
    m_frame->slot_onSearched(999, 0, QStringLiteral("other"), 0);
    // Id 999 was not stored by SetUp, so there is no device to take a name or address from and the
    // previous channel text has to remain.
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("10.0.0.5:1"));

    // A clear removes the rows only.
    emit m_page->sig_ClearSearchResult();
    EXPECT_EQ(m_table->rowCount(), 0);
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("10.0.0.5:1"));
}

TEST_F(SearchResultFrameTest, RecordsAnnouncedFromTheMessageThreadArriveOnTheGuiThread)
{
    RQ_Record_Result_Info result = StoredResult(Records(3));
    // The frame lives on the GUI thread, so an emit from another thread is queued for it. The emit
    // does not wait for delivery, which is why the join below can finish before any row exists.
    std::thread messageThread([&] { emit m_page->sig_ShowDevRecords(result); });
    messageThread.join();
    // The store may drop its copy meanwhile: the rows hold the list.
    CPlaybackDataCenter::Uninstance();
    // With this copy gone too, the list has to survive through the shared pointer in the queued
    // argument and then in the frame.
    result = RQ_Record_Result_Info();
    // Waiting runs the GUI thread's event loop, which is what delivers the queued call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_table->rowCount() == 3; }));
    EXPECT_EQ(m_table->item(2, 1)->text(), FileText(Records(3)[2]));
}

TEST_F(SearchResultFrameTest, ResultOfNoRecordsChangesNothing)
{
    m_frame->slot_onSearched(kDvrId, 2, QStringLiteral("t"), 0);
    ShowDevice(3);
    Check(QStringLiteral(".x."));
    // Three forms of empty: an empty list that went through the store, an empty list handed over
    // directly, and a default result whose records pointer was never set.
    const RQ_Record_Result_Info empties[] = {
        StoredResult({}),
        LocalResult({}),
        RQ_Record_Result_Info(),
    };
    for (const RQ_Record_Result_Info &empty : empties) {
        // Each empty result goes in by both routes, the page's signal and the frame's slot, and
        // neither may touch the rows, checks, source or labels.
        emit m_page->sig_ShowDevRecords(empty);
        m_frame->slot_InsertRecords(empty);
        EXPECT_EQ(m_table->rowCount(), 3);
        EXPECT_EQ(Checks(), QStringLiteral(".x."));
        EXPECT_EQ(m_frame->CurrentSource(), SEARCH_SOURCE_DEVICE);
        EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("dvr1:3"));
    }
}

TEST_F(SearchResultFrameTest, CheckHandling)
{
    enum Action { ClickCheckBox, ClickFile, ClickOperation, SelectAll, SingleOn };
    struct Case
    {
        const char *name;
        bool single;
        const char *before;
        bool selAllDown;
        Action action;
        // Row the action hits, or -1 for actions that belong to no row.
        int row;
        const char *after;
        bool selAllDownAfter;
    };
    const Case cases[] = {
        {"select all checks every row", false, "....", false, SelectAll, -1, "xxxx", true},
        {"select all again unchecks", false, "xxxx", true, SelectAll, -1, "....", false},
        {"file cell releases select all, checks stay", false, "xxxx", true, ClickFile, 1, "xxxx", false},
        {"operation cell keeps select all", false, "xxxx", true, ClickOperation, 1, "xxxx", true},
        {"unchecking a row releases select all", false, "xxxx", true, ClickCheckBox, 2, "xx.x", false},
        {"checking keeps others without the flag", false, "x...", false, ClickCheckBox, 2, "x.x.", false},
        {"single flag: a new check replaces", true, "x...", false, ClickCheckBox, 2, "..x.", false},
        {"single flag: unchecking leaves others", true, "x...", false, ClickCheckBox, 0, "....", false},
        {"flag turned on keeps the first checked", false, ".xxx", false, SingleOn, -1, ".x..", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowDevice(4);
        // The flag stays on the frame from case to case, so each case sets it anew. It comes
        // before the marks because turning it on reduces several checks to the first, as the last
        // case shows.
        m_frame->slot_onMultiChecked(c.single);
        Check(QString::fromLatin1(c.before));
        // setChecked emits no clicked signal, so this puts the button down without acting as a
        // press of select all.
        Child<QToolButton>("m_btnSelAll")->setChecked(c.selAllDown);
        switch (c.action) {
        case ClickCheckBox: ClickCheck(c.row); break;
        case ClickFile: ClickCell(c.row, 1); break;
        // The cell's links take the mouse; the table reports the rest of the cell.
        case ClickOperation: emit m_table->cellClicked(c.row, 2); break;
        // The click toggles the button first and the checks follow its new state: from up, "...."
        // becomes "xxxx"; from down, "xxxx" becomes "....".
        case SelectAll: ClickButton("m_btnSelAll"); break;
        case SingleOn: m_frame->slot_onMultiChecked(true); break;
        }
        EXPECT_EQ(Checks(), QString::fromLatin1(c.after));
        EXPECT_EQ(Child<QToolButton>("m_btnSelAll")->isChecked(), c.selAllDownAfter);
    }
}

TEST_F(SearchResultFrameTest, SourceSwitchWithLocalResult)
{
    QSignalSpy askDevice(m_frame, &CSearchResultFrame::sig_ShowDevQueryResult);
    m_frame->slot_onSearched(kDvrId, 2, QStringLiteral("device time"), 0);
    ShowDevice(2);
    EXPECT_TRUE(Child<QWidget>("m_btnDownLoad")->isVisible());

    m_frame->slot_onSearched(kNamelessId, 0, QStringLiteral("local time"), 1);
    // The search announcement alone hides the button, before any local record has arrived.
    EXPECT_FALSE(Child<QWidget>("m_btnDownLoad")->isVisible());
    RQ_Record_Result_Info local = LocalResult(Records(3, 1, 1));
    m_frame->slot_InsertRecords(local);
    EXPECT_EQ(m_frame->CurrentSource(), SEARCH_SOURCE_LOCAL);
    ASSERT_EQ(m_table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(Cell(row)->playButton(), nullptr);
        EXPECT_EQ(Cell(row)->downloadButton(), nullptr);
    }
    // The local panel drops its list; the table keeps its own copy.
    local = RQ_Record_Result_Info();

    // Going back to the device empties the table and asks for the device result by signal, whereas
    // going back to local below refills it from the frame's saved copy. The labels of each source
    // are remembered separately.
    m_frame->ChangeSearchSource(SEARCH_SOURCE_DEVICE);
    EXPECT_EQ(askDevice.count(), 1);
    EXPECT_EQ(m_table->rowCount(), 0);
    EXPECT_EQ(Label("m_lbSource"), ui::TestText(QStringLiteral("Playback.Query Device")));
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("dvr1:3"));
    EXPECT_EQ(Label("m_lbTime"), QStringLiteral("device time"));
    // The switch alone leaves the download button as the last search set it.
    EXPECT_FALSE(Child<QWidget>("m_btnDownLoad")->isVisible());
    // Choosing the source already in use must not ask again, so the count stays at 1.
    m_frame->ChangeSearchSource(SEARCH_SOURCE_DEVICE);
    EXPECT_EQ(askDevice.count(), 1);

    m_frame->ChangeSearchSource(SEARCH_SOURCE_LOCAL);
    EXPECT_EQ(Label("m_lbSource"), ui::TestText(QStringLiteral("Playback.Query Local")));
    EXPECT_EQ(Label("m_lbChannel"), QStringLiteral("10.0.0.5:1"));
    EXPECT_EQ(Label("m_lbTime"), QStringLiteral("local time"));
    const std::vector<RQ_RECORD_INFO> records = Records(3, 1, 1);
    ASSERT_EQ(m_table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_table->item(row, 1)->text(), FileText(records[size_t(row)]));
        EXPECT_EQ(Cell(row)->downloadButton(), nullptr);
    }
    // Played from the saved copy: the records are the local ones.
    QSignalSpy played(m_frame, &CSearchResultFrame::sig_startfilePlayback);
    ClickLink(1, false);
    ASSERT_EQ(played.count(), 1);
    // The spy keeps signal arguments as QVariant: the first index picks the emission, the second
    // the argument.
    const auto info = played.at(0).at(0).value<Series_Play_Info>();
    EXPECT_EQ(info.local, 1u);
    ASSERT_EQ(info.files.size(), 1u);
    EXPECT_STREQ(info.files[0].fileName, records[1].fileName);
}

TEST_F(SearchResultFrameTest, PlaySelectedGivesOneSeriesInTableOrder)
{
    ShowDevice(4);
    QSignalSpy played(m_frame, &CSearchResultFrame::sig_startfilePlayback);
    // The rows are checked in the order 3, 0, 2 on purpose, so that a series built in click order
    // would fail against the expected 0, 2, 3.
    ClickCheck(3);
    ClickCheck(0);
    ClickCheck(2);
    ASSERT_EQ(Checks(), QStringLiteral("x.xx"));
    ClickButton("m_btnPlayAll");
    ASSERT_EQ(played.count(), 1);
    const auto info = played.at(0).at(0).value<Series_Play_Info>();
    const std::vector<RQ_RECORD_INFO> records = Records(4);
    ASSERT_EQ(info.files.size(), 3u);
    const int order[] = {0, 2, 3};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(info.files[i].fileName, records[size_t(order[i])].fileName);
    EXPECT_EQ(info.local, 0u);
    // A series of recordings leaves the frame with play id 0, while PictureFlags expects a nonzero
    // id for pictures.
    EXPECT_EQ(info.playId, 0u);
    EXPECT_EQ(info.devId, kDvrId);
    EXPECT_EQ(info.channel, 2u);
    EXPECT_EQ(info.window, -1);
    EXPECT_EQ(info.reserved0, -1);
    EXPECT_EQ(info.windowToken, WindowToken());
    EXPECT_EQ(info.currentFile, 0);
    EXPECT_EQ(info.picture, 0);
    EXPECT_EQ(info.snapshot, 0);
    // Playing recordings hides the frame, and the page's slot brings it back. Opening a picture
    // leaves it visible.
    EXPECT_TRUE(m_frame->isHidden());
    m_page->slot_ShowSearchResult();
    EXPECT_TRUE(m_frame->isVisible());
    // The page plays the series in its active pane.
    CPlayWndInfo *wnd =
        CGlobalAppData::Instance()->GetPlaybackWndInfo(CGlobalAppData::Instance()->activePlaybackWnd.load());
    ASSERT_NE(wnd, nullptr);
    int64_t playId = 0;
    {
        // The pane's lock is held just long enough to copy the id, and is released before the
        // store is asked for the series.
        auto lock = wnd->Lock();
        playId = wnd->playId;
    }
    Series_Play_Info playing;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(playId), playing), 0);
    EXPECT_EQ(playing.files.size(), 3u);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

TEST_F(SearchResultFrameTest, PictureFlags)
{
    struct Case
    {
        const char *name;
        int origin;
        bool fromButton; // the play-selected button with rows 1 and 2 checked
    };
    const Case cases[] = {
        {"device picture from its link", 0, false},
        {"local picture from its link", 1, false},
        {"play selected opens the first checked picture", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Type 11 is above 10, so these records carry the picture flag.
        const std::vector<RQ_RECORD_INFO> records = Records(3, 11, c.origin);
        m_frame->slot_InsertRecords(c.origin ? LocalResult(records) : StoredResult(records));
        ASSERT_TRUE(ui::ShowAt(*m_frame));
        // A new spy per case makes the count of 1 below apply to that case alone.
        QSignalSpy played(m_frame, &CSearchResultFrame::sig_startfilePlayback);
        if (c.fromButton) {
            // Row 1 is the first checked row here and also the row whose link the other cases
            // click, so all three share the expectation of records[1].
            Check(QStringLiteral(".xx"));
            ClickButton("m_btnPlayAll");
        } else {
            ClickLink(1, false);
        }
        ASSERT_EQ(played.count(), 1);
        const auto info = played.at(0).at(0).value<Series_Play_Info>();
        EXPECT_EQ(info.local, uint32_t(c.origin));
        EXPECT_EQ(info.picture, 1);
        EXPECT_EQ(info.snapshot, 1);
        EXPECT_NE(info.playId, 0u);
        // A picture is opened alone: even with two rows checked the series holds one file.
        ASSERT_EQ(info.files.size(), 1u);
        EXPECT_STREQ(info.files[0].fileName, records[1].fileName);
        EXPECT_TRUE(m_frame->isVisible());
    }
}

TEST_F(SearchResultFrameTest, DownloadSelectedQueuesOneEntryPerFile)
{
    ShowDevice(4);
    Check(QStringLiteral("xx.x"));
    // The answer must be ready before the click, because the click itself brings up the message
    // box.
    ui::Seams().boxAnswers = {QDialog::Accepted};
    ClickButton("m_btnDownLoad");
    const std::vector<RQ_RECORD_INFO> records = Records(4);
    std::vector<const _DownItem *> queued = Queued();
    ASSERT_EQ(queued.size(), 3u);
    // The marks "xx.x" select rows 0, 1 and 3, which must be queued in that order.
    const int order[] = {0, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
        const _DownItem &item = *queued[i];
        EXPECT_TRUE(item.byFile);
        EXPECT_EQ(item.kind, 2u);
        EXPECT_EQ(item.devId, kDvrId);
        EXPECT_EQ(item.channel, 2);
        // The entry names its file, so the time range stays 0 although the record has a start and
        // end time.
        EXPECT_EQ(item.startTime, 0);
        EXPECT_EQ(item.endTime, 0);
        EXPECT_EQ(item.playId, 0u);
        EXPECT_EQ(item.status, 0);
        ASSERT_EQ(item.files.size(), 1u);
        EXPECT_STREQ(item.files[0].fileName, records[size_t(order[i])].fileName);
    }
    // One box covers the whole selection, not one for each of the three files.
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Insert to the download list!")));
    EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
    EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);

    // A row's own link queues its file, whatever is checked.
    ui::Seams().boxAnswers = {QDialog::Accepted};
    // Row 2 is the one left unchecked above, so its file can only come from the link, and it joins
    // the queue as the fourth entry.
    ClickLink(2, true);
    queued = Queued();
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_STREQ(queued[3]->files[0].fileName, records[2].fileName);
    // The boxes were not cleared in between, so this counts the one from the button and the one
    // from the link.
    EXPECT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_TRUE(m_frame->isVisible());
}

TEST_F(SearchResultFrameTest, NothingCheckedGivesTheSelectionPrompt)
{
    const char *buttons[] = {"m_btnPlayAll", "m_btnDownLoad"};
    for (int type : {1, 11}) {
        for (const char *button : buttons) {
            SCOPED_TRACE(std::string(button) + " type " + std::to_string(type));
            // Fresh rows start unchecked, which sets up the empty selection for each of the four
            // pairs of type and button.
            ShowDevice(3, type);
            ASSERT_TRUE(ui::ShowAt(*m_frame));
            QSignalSpy played(m_frame, &CSearchResultFrame::sig_startfilePlayback);
            // Boxes from the previous pass would otherwise add up and break the count of 1 below.
            ui::Seams().boxes.clear();
            ui::Seams().boxAnswers = {QDialog::Accepted};
            ClickButton(button);
            EXPECT_EQ(played.count(), 0);
            EXPECT_TRUE(Queued().empty());
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.Please select one record!")));
            EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
            EXPECT_TRUE(m_frame->isVisible());
        }
    }
}

TEST_F(SearchResultFrameTest, HeaderSplitterSizesTheColumns)
{
    ShowDevice(2);
    auto *splitter = Child<CSplitter>("m_splitter");
    auto *scroll = Child<QScrollArea>("scrollArea");
    auto *bottom = Child<QWidget>("bottom");
    auto columnsFollow = [&] {
        // Read anew at each call, so the same check serves before and after the drag.
        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 3);
        EXPECT_EQ(m_table->columnWidth(0), sizes[0]);
        // The middle column is one pixel wider than its splitter part: a part of 300 gives a
        // column of 301.
        EXPECT_EQ(m_table->columnWidth(1), sizes[1] + 1);
        EXPECT_EQ(m_table->columnWidth(2), sizes[2]);
    };
    // Shown: the widths follow the splitter, the content keeps its layout width.
    columnsFollow();
    // This is Qt's default maximum, meaning no width limit has been put on the content before the
    // first drag.
    EXPECT_EQ(bottom->maximumWidth(), QWIDGETSIZE_MAX);

    // A drag of the first handle: the widths follow, and the content takes a
    // width that lets the area scroll sideways once the columns outgrow it.
    QList<int> dragged;
    // Keeps the sizes as they were at the last move. The content's width is checked against these,
    // since a later layout may share the space out differently.
    QObject::connect(splitter, qOverload<int, int>(&QSplitter::splitterMoved),
                     [&](int, int) { dragged = splitter->sizes(); });
    const QList<int> before = splitter->sizes();
    // Handle 0 of a QSplitter is hidden, so handle 1 is the first one that can be dragged, between
    // the first two parts.
    QWidget *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    ui::Press(handle, grip);
    ui::MoveTo(handle, grip + QPoint(40, 0));
    ui::Release(handle, grip + QPoint(40, 0));
    // The list stays empty if the drag moved nothing, so this also proves that the signal came.
    ASSERT_EQ(dragged.size(), 3);
    EXPECT_NE(dragged, before);
    // With parts of 120 and 300 the columns need 512. An area 400 wide gives max(512, 397) = 512
    // and scrolls; one 700 wide gives max(512, 697) = 697.
    EXPECT_EQ(bottom->maximumWidth(), std::max(dragged[0] + dragged[1] + 92, scroll->width() - 3));
    // Equal limits fix the width, so the layout can neither shrink nor stretch the content.
    EXPECT_EQ(bottom->minimumWidth(), bottom->maximumWidth());
    // The new width reaches the splitter through posted layout events. They are delivered here so
    // that the columns are compared with the settled sizes.
    QCoreApplication::sendPostedEvents();
    columnsFollow();
}

} // namespace
