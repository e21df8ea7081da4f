// The TV-wall layout in the operator's TVWall.xml: Save from the page, the
// wall read back by a new page, and what the reader does with damaged files.

#include "alarmlink/AlarmLinkagePage.h"
#include "AtomicFile.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "FileCaps.h"
#include "FormResizer.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "LogicMsg.h"
#include "MyDeviceListModel.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallFile.h"
#include "TVWallPage.h"
#include "SpoiltPlace.h"
#include "UiHarness.h"
#include "WallTestDevices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tvwall_file_test {

using namespace tvwall_test;

// Drives the video-wall page through its widgets and checks what a Save or a load leaves behind in
// four places: the XML file, the decoder map in the data center, the operation log and the message
// boxes. The tests share one fixture, which stores devices and logs in an operator before each
// test. The data center, the log queue and the box seams are shared state that outlives a page, so
// a test drains or presets them just before the step it checks. Box answers are queued before the
// action that opens the box, and what happened is read straight after it.
QString T(const char *key) { return ui::TestText(QString::fromUtf8(key)); }

// The operation-log lines queued for the main window since the last call.
std::vector<QString> LoggedLines()
{
    // The loop pops until the queue gives a non-zero result, so messages of other kinds are taken
    // out and dropped as well. Calling this and ignoring the result therefore serves as a reset:
    // the next call returns just the lines queued in between.
    std::vector<QString> lines;
    Inner_Msg msg;
    while (CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0) {
        if (msg.type == MSG_PROMPT_INFO && msg.param == PROMPT_PARAM_OPERATION_LOG)
            lines.push_back(QString::fromUtf8(msg.text));
    }
    return lines;
}

// Fixture whose helpers are static and keep no state of their own: they work on the wall file, the
// grid passed in, or the data center. Anything a helper changes there stays until a later step
// overwrites it.
class TVWallFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the queue is drained last, so that no line queued by storing the
        // devices or by the login is taken for one that a test's Save wrote.
        StoreWallDevices();
        LogInWallOperator();
        LoggedLines();
    }
    void TearDown() override { CMyDeviceListModel::UnInstance(); }
    static void SetDecoderRight(bool granted)
    {
        // Writes the whole power mask, not one bit of it: granting leaves the decoder right as the
        // sole right, and refusing leaves none. A test that needs a second right has to set it
        // after this call.
        CDataCenter::Instance()->Accounts().Info().UserPower = granted ? 1 << RIGHT_DECODE_CTRL : 0;
    }
    static QString WallFile() { return CTVWallPage::wallFilePath(); }
    static QByteArray ReadWallFile()
    {
        // A missing file and an empty one both come back as an empty array, so tests that care
        // about absence ask QFile::exists instead.
        QFile file(WallFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteWallFile(const char *text)
    {
        // A failed ASSERT returns from this helper but not from the test that called it, which
        // goes on with whatever file is there. The file is opened without text mode, so the bytes
        // land unchanged on every platform.
        QFile file(WallFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static CGridPanelItem *Place(CGridPanel *grid, const QRect &rect)
    {
        // The grid takes the new monitor's place from its pending rectangle, so it is set first
        // and cleared afterwards; a rectangle left behind would still be pending for the next
        // monitor. Callers check the result for null before they use it.
        grid->setPendingRect(rect);
        CGridPanelItem *item = grid->createItem(false);
        grid->setPendingRect(QRect());
        return item;
    }
    static std::vector<QRect> Rects(const CGridPanel *grid)
    {
        std::vector<QRect> rects;
        for (const CGridPanel::Region &r : grid->regions())
            rects.push_back(r.rect);
        return rects;
    }
    static std::map<unsigned long, QObject *> Published()
    {
        // Flattens the guarded pointers to raw ones so that maps compare with ==. An entry whose
        // monitor has been destroyed still appears, with a null pointer, so it differs both from a
        // live monitor and from a missing entry.
        std::map<unsigned long, QObject *> map;
        for (const auto &[id, monitor] : CDataCenter::Instance()->m_tvWallDecoders)
            map[static_cast<unsigned long>(id)] = monitor.data();
        return map;
    }
    static void PressSave(CTVWallPage &page)
    {
        // The click is handled before mouseClick returns, so file, signal and log can be checked
        // on the next line. If a message box is expected, its answer must already be in
        // ui::Seams().boxAnswers.
        QTest::mouseClick(page.findChild<QAbstractButton *>(QStringLiteral("m_saveBtn")), Qt::LeftButton);
    }
};

// Follows one wall through its life: two monitors placed, one bound to a decoder by a drop, saved,
// read by a second page, then one monitor removed and saved again. The first page stays alive
// throughout, so the checks on the second also show whose monitors the shared map points to.
TEST_F(TVWallFile, SavedWallComesBackOnANewPageAndTheLinkageListFollows)
{
    CBusManagePage business;
    business.initUI();
    // The linkage page exists from its first opening on and lists no decoder yet.
    for (int i = 0; i < 5; ++i)
        if (business.pageType(i) == CBusManagePage::TOOL_ALARMLINK)
            business.switchPage(i);
    CTVWallOption *option = business.tvWallOption();
    CTVWallPage *page = business.tvWallPage();
    ASSERT_TRUE(option && page && business.alarmLinkagePage());
    auto *linkDecoders = ui::Find<QComboBox>(business.alarmLinkagePage(), QStringLiteral("m_cmbDecoder"));
    // The single entry present now is not a decoder, which is why the one that Save adds is
    // expected at index 1 further down.
    EXPECT_EQ(linkDecoders->count(), 1);

    CGridPanel *grid = page->wall()->grid();
    CGridPanelItem *a = Place(grid, QRect(40, 60, 201, 161));
    CGridPanelItem *b = Place(grid, QRect(300, 60, 201, 161));
    ASSERT_TRUE(a && b);
    option->findChild<QAbstractButton *>(QStringLiteral("m_TVWallEditModeBtn"))->click();
    QAbstractItemModel *decoders = option->deviceTree()->model();
    // The search is recursive because the decoder may sit below a group in the tree, and it stops
    // at the first hit. value(0) yields an invalid index when nothing matches, where operator[] on
    // an empty list would be out of range.
    const QModelIndex dec1 = decoders->match(decoders->index(0, 0), DeviceNodeRole::Id,
                                             QVariant::fromValue<qlonglong>(kDec1), 1,
                                             Qt::MatchExactly | Qt::MatchRecursive)
                                 .value(0);
    ASSERT_TRUE(DropFromView(option->deviceTree(), dec1, a).dropped);
    EXPECT_TRUE(Published().empty()); // the store's copy changes at Save

    QSignalSpy saved(page, &CTVWallPage::updateDecorderSetting);
    PressSave(*page);
    // Compared byte for byte, so a change of indentation, attribute order or line ending fails
    // here. INDEX counts the monitors in grid order, and a monitor without a decoder is still
    // written, with DEVID 0, so that its place on the wall survives.
    EXPECT_EQ(ReadWallFile(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<TVWALL WIDTH=\"800\" HEIGHT=\"600\">\n"
                                         "    <MONITOR INDEX=\"0\" LEFT=\"40\" TOP=\"60\" WIDTH=\"201\" HEIGHT=\"161\" "
                                         "SCRN=\"1\" DEVID=\"20\"/>\n"
                                         "    <MONITOR INDEX=\"1\" LEFT=\"300\" TOP=\"60\" WIDTH=\"201\" HEIGHT=\"161\" "
                                         "SCRN=\"1\" DEVID=\"0\"/>\n"
                                         "</TVWALL>\n"));
    EXPECT_EQ(saved.count(), 1);
    // Only the bound monitor is published: b has no decoder, so it is in the file but not in the
    // map.
    EXPECT_EQ(Published(), (std::map<unsigned long, QObject *>{{kDec1, a}}));
    EXPECT_EQ(LoggedLines(), std::vector<QString>{T("Tip.Edit TVwall configure!")});
    ASSERT_EQ(linkDecoders->count(), 2);
    EXPECT_EQ(linkDecoders->itemData(1).toLongLong(), kDec1);
    EXPECT_TRUE(ui::Seams().boxes.empty());

    // A new page reads the same wall.
    auto reopened = std::make_unique<CTVWallPage>();
    CGridPanel *again = reopened->wall()->grid();
    EXPECT_EQ(Rects(again), Rects(grid));
    ASSERT_EQ(again->regions().size(), 2u);
    CGridPanelItem *a2 = again->regions()[0].item;
    EXPECT_EQ(a2->decoderId(), static_cast<unsigned long>(kDec1));
    EXPECT_EQ(a2->title(), QStringLiteral("dec1"));
    EXPECT_EQ(again->regions()[1].item->decoderId(), 0ul);
    EXPECT_EQ(reopened->wall()->decoderMonitor(kDec1), a2);
    // Loading publishes as well as Save. The first page still shows its own monitor a for this
    // decoder, but the shared entry now points to a2, the monitor of the page that read the file
    // last.
    EXPECT_EQ(Published(), (std::map<unsigned long, QObject *>{{kDec1, a2}}));

    // A monitor deleted from the wall leaves the map at once and the file at
    // the next Save.
    again->removeItem(a2);
    EXPECT_TRUE(reopened->wall()->decoders().empty());
    PressSave(*reopened);
    EXPECT_TRUE(Published().empty());
    // The remaining monitor was INDEX 1 in the first file and is 0 here: the numbers are given
    // afresh at each Save and do not identify a monitor across saves.
    EXPECT_EQ(ReadWallFile(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<TVWALL WIDTH=\"800\" HEIGHT=\"600\">\n"
                                         "    <MONITOR INDEX=\"0\" LEFT=\"300\" TOP=\"60\" WIDTH=\"201\" HEIGHT=\"161\" "
                                         "SCRN=\"1\" DEVID=\"0\"/>\n"
                                         "</TVWALL>\n"));
}

// The operator draws monitors as densely as the editor lets him: the
// smallest (a drag over 4 x 4 cells), side by side on shared lines. The
// default wall holds 117 so; widened by its handle it takes more, up to the
// most a wall holds, and the next is refused with a message. Saved, the wall
// comes back whole on a new page.
TEST_F(TVWallFile, TheDensestWallAnOperatorDrawsComesBackWhole)
{
    constexpr int kMost = ::TVWallFile::kMostMonitors;
    auto page = std::make_unique<CTVWallPage>();
    page->resize(1200, 900);
    ASSERT_TRUE(ui::ShowAt(*page, 0, 0));
    page->changeEditMode(EDITMODE_TVWALL);
    CGridPanel *grid = page->wall()->grid();
    ASSERT_EQ(grid->size(), QSize(CTVWall::kWallWidth, CTVWall::kWallHeight));
    // Cells are 20 pixels wide, so adding 10 gives the middle: cell (3, 0) yields the point (70,
    // 10). Aiming at the middle keeps the drag clear of the lines between cells.
    const auto cellCentre = [](int column, int row) { return QPoint(column, row) * CGridPanel::kCell + QPoint(10, 10); };
    // A monitor's top-left cell; it spans 4 x 4 cells, sharing the last with its neighbours.
    const auto draw = [&](int column, int row) {
        // A mouse event outside the visible part of the grid would not be what an operator can do,
        // so this is checked first. A failure leaves just the lambda; the monitor counts asserted
        // after the loops are what stop the test then.
        ASSERT_TRUE(grid->visibleRegion().contains(cellCentre(column + 3, row + 3)));
        ui::Press(grid, cellCentre(column, row));
        ui::MoveTo(grid, cellCentre(column + 3, row + 3));
        ui::Release(grid, cellCentre(column + 3, row + 3));
    };
    // Every monitor on the default wall: none reaches past its edge.
    for (int row = 0; row + 3 < CTVWall::kWallHeight / CGridPanel::kCell; row += 3)
        for (int column = 0; column + 3 < CTVWall::kWallWidth / CGridPanel::kCell; column += 3)
            draw(column, row);
    // The wall is 40 x 30 cells. Columns start at 0, 3, ... 36, which is 13, and rows at 0, 3, ...
    // 24, which is 9, and 13 x 9 = 117. A start at column 39 would need cell 42, past the edge.
    ASSERT_EQ(grid->regions().size(), 117u);
    ASSERT_GE(kMost, 117);
    // Three steps of 20 pixels plus the closing line make 61. A neighbour begins at pixel 60, so
    // the two rectangles share that one line, and the grid must not count this as an overlap.
    for (const CGridPanel::Region &r : grid->regions())
        ASSERT_EQ(r.rect.size(), QSize(61, 61));

    // The wall one column of monitors wider, by its right handle.
    wdkit::FormResizer *frame = page->wall()->wallFrame();
    wdkit::SizeHandleRect *handle = frame->handles()[wdkit::SizeHandleRect::Right];
    ASSERT_TRUE(handle->isVisible());
    // The press is sent to the frame, so it has to hit a point that lies both on the handle and
    // within the frame; the intersection gives that area even if part of the handle reaches
    // outside. The 60 pixels of the drag are three cells, the step from one monitor to the next.
    const QPoint grip = (handle->geometry() & frame->rect()).center();
    ui::Press(frame, grip);
    ui::MoveTo(frame, grip + QPoint(60, 0));
    ui::Release(frame, grip + QPoint(60, 0));
    ASSERT_EQ(frame->width(), CTVWall::kWallWidth + 60);
    for (int row = 0; row + 3 < 30 && grid->regions().size() < size_t(kMost); row += 3)
        draw(39, row);
    EXPECT_TRUE(ui::Seams().boxes.empty());
    ui::Seams().boxAnswers = {1};
    // The loop above filled kMost - 117 places of the new column, so this is the next free one:
    // with a limit of 120, rows 0, 3 and 6 are taken and the drag starts at row 9. Since the place
    // is free, the limit is the one reason left for a refusal. The place exists on the wall for
    // limits up to 125, where it is row 24; a higher limit needs a wider wall here.
    draw(39, (kMost - 117) * 3);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              T("TVWall.A wall holds at most %1 monitors; this one was not added.").arg(kMost));
    ASSERT_EQ(grid->regions().size(), size_t(kMost));

    PressSave(*page);
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
    const std::vector<QRect> drawn = Rects(grid);
    // The first page is destroyed before the second is built, so the wall compared below can come
    // from nowhere but the file. The rectangles were copied out beforehand because the grid goes
    // with the page.
    page.reset();
    CTVWallPage reopened;
    EXPECT_EQ(Rects(reopened.wall()->grid()), drawn);
    EXPECT_EQ(reopened.wall()->wallFrame()->size(), QSize(CTVWall::kWallWidth + 60, CTVWall::kWallHeight));
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
}

// A Save without the decoder right must stop before any of its effects: no file, no signal, no log
// line, just the message.
TEST_F(TVWallFile, SaveNeedsTheRight)
{
    CTVWallPage page;
    CGridPanelItem *a = Place(page.wall()->grid(), QRect(40, 60, 201, 161));
    ASSERT_NE(a, nullptr);
    QSignalSpy saved(&page, &CTVWallPage::updateDecorderSetting);
    // The right is taken away after the page is built and the monitor placed, so it is the check
    // made at Save that is tested, not one made on opening the page.
    SetDecoderRight(false);
    ui::Seams().boxAnswers = {1};
    PressSave(page);
    EXPECT_FALSE(QFile::exists(WallFile()));
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.No power!"));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(LoggedLines().empty());
}

// A save the file system refuses names the file and the reason the save
// found, in the operator's language: a folder in the file's place, the file
// or its folder that may not be written, no space left, a link out of the
// tree. The edits stay, and nothing is published, logged or written.
TEST_F(TVWallFile, AFailedSaveSaysWhyAndKeepsTheEdits)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // The target is named but not created, so the link made to it dangles. If a save followed the
    // link, the file would appear here, which is what the exists check at the end of each case
    // looks for.
    const QString elsewhere = outside.filePath(QStringLiteral("TVWall.xml"));
    // One way to make the save fail. spoil runs after the page has read a good file and returns
    // the object that holds the spoilt state, or null when the case changes the path by itself.
    struct Case
    {
        const char *name;
        const char *reasonKey;
        std::function<std::unique_ptr<wdtest::SpoiltPlace>()> spoil;
    };
    std::vector<Case> cases;
    // The lambda keeps a reference to the list's element and runs long after this loop, so the
    // elements of kSaveCauses must outlive the cases. WallFile() is evaluated when the lambda
    // runs, not here.
    for (const wdtest::SaveCauseCase &cause : wdtest::kSaveCauses)
        cases.push_back({cause.name, cause.reasonKey,
                         [&cause] { return std::make_unique<wdtest::SpoiltPlace>(cause.cause, WallFile()); }});
    cases.push_back({"the file a symbolic link out of the tree",
                     "Reason.the file is a symbolic link out of the run-time tree", [&] {
                         EXPECT_TRUE(QFile::remove(WallFile()));
                         EXPECT_TRUE(QFile::link(elsewhere, WallFile()));
                         return std::unique_ptr<wdtest::SpoiltPlace>();
                     }});
    // Without the right, Save would stop at its message about power and would not reach the file
    // system.
    SetDecoderRight(true);
    std::string notMade;
    for (const char *language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        ui::UseLanguage(QLatin1String(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(WallFile());
            CTVWallPage page;
            ASSERT_NE(Place(page.wall()->grid(), QRect(40, 60, 201, 161)), nullptr);
            PressSave(page);
            ASSERT_TRUE(QFileInfo(WallFile()).isFile());
            LoggedLines();
            // An edit after the save; the place spoilt after the page read the file.
            ASSERT_NE(Place(page.wall()->grid(), QRect(300, 60, 201, 161)), nullptr);
            {
                // Lives until the end of this inner block, so the spoilt state is held during the
                // Save and its checks, and is given up before the next case saves a good wall to
                // the same path.
                const std::unique_ptr<wdtest::SpoiltPlace> place = c.spoil();
                // A state this machine cannot produce is noted and skipped, so the other cases
                // still run. The link case has no place object, hence the test for null first.
                if (place && !place->Problem().empty()) {
                    wdtest::NoteNotMade(notMade, c.name, place->Problem());
                    continue;
                }
                QSignalSpy saved(&page, &CTVWallPage::updateDecorderSetting);
                CDataCenter::Instance()->m_tvWallDecoders = {{12345, QPointer<QObject>()}};
                ui::Seams().boxes.clear();
                ui::Seams().boxAnswers = {1};
                // A marker in the running record of failed saves: asking for those since it leaves
                // out failures of earlier cases, so exactly one entry must come from this press of
                // Save.
                const uint64_t failedBefore = AtomicFile::LastFailedSave();

                PressSave(page);
                const std::vector<AtomicFile::FailedSave> failed = AtomicFile::FailedSavesSince(failedBefore);
                ASSERT_EQ(failed.size(), 1u);
                // The reason is matched by its key, which is the same in both languages; the shown
                // text is checked separately below, built from this same reason.
                EXPECT_TRUE(failed[0].reason.Is(c.reasonKey)) << failed[0].reason.English().toStdString();
                ASSERT_EQ(ui::Seams().boxes.size(), 1u);
                EXPECT_EQ(ui::Seams().boxes[0].text,
                          Tr("Tip.The video wall could not be saved to %1: %2. The changes are kept.")
                              .arg(QDir::toNativeSeparators(WallFile()), Tr(failed[0].reason)));
                // Looks for a Chinese character in the translated reason: there must be one in
                // Chinese and none in English. This catches a reason without a translation, which
                // the comparison above would miss because both of its sides would be equally
                // untranslated.
                EXPECT_EQ(Tr(failed[0].reason).contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                          QLatin1String(language) == QLatin1String("Chinese"));
                EXPECT_EQ(saved.count(), 0);
                EXPECT_TRUE(LoggedLines().empty());
                EXPECT_EQ(Rects(page.wall()->grid()),
                          (std::vector<QRect>{QRect(40, 60, 201, 161), QRect(300, 60, 201, 161)}));
                EXPECT_FALSE(QFile::exists(elsewhere));
                if (place) {
                    EXPECT_TRUE(place->Unchanged());
                }
            }
            // The link case has nothing that undoes it, so the link is removed here. isSymLink
            // looks at the link itself, whereas exists() follows it and would report false for
            // this dangling one. Removing the path deletes the link, not its target.
            if (QFileInfo(WallFile()).isSymLink()) {
                ASSERT_TRUE(QFile::remove(WallFile()));
            }
        }
    }
    // Reached after every case has run, so the skip hides no result: a test with a failed check is
    // still reported as failed.
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}

TEST_F(TVWallFile, ReadingKeepsWhatItCanOfADamagedFile)
{
    const char *const head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The three do not touch: r0 ends at x 200, r1 spans 220 to 420 and r2 starts at 440. The
    // overlapping monitor of the table, at (100, 100), shares x 100 to 200 and y 100 to 160 with
    // r0; the one at LEFT 700 would end at 901 on a wall of 800.
    const QRect r0(0, 0, 201, 161), r1(220, 0, 201, 161), r2(440, 0, 201, 161);
    const unsigned long d1 = kDec1, d2 = kDec2;
    // Two kinds of damage are told apart. A monitor with an impossible place is passed over,
    // reading goes on and the result is 0. A missing value ends the reading with -401, and the
    // monitors before it stay. The wall's size is taken only when both of its values are there, so
    // a root with WIDTH 900 alone leaves 800 x 600.
    const struct
    {
        const char *name;
        const char *body; // null: no file
        int result;
        QSize frame;
        std::vector<QRect> monitors;
        std::vector<unsigned long> bound;           // each monitor's decoder
        // This can differ from bound. With one decoder on two monitors, both keep it but the map
        // names the later one, index 1. An unknown decoder such as 999 leaves its monitor unbound,
        // yet its id is still in the map. DEVID 0 gives no entry.
        std::map<unsigned long, int> map;           // decoder -> monitor index
        bool published;
    } cases[] = {
        {"no file", nullptr, -102, {800, 600}, {}, {}, {}, false},
        {"a monitor without decoder",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="0"/></TVWALL>)",
         0, {800, 600}, {r0}, {0}, {}, true},
        {"one decoder on two monitors",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="220" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/></TVWALL>)",
         0, {800, 600}, {r0, r1}, {d1, d1}, {{d1, 1}}, true},
        {"another element name after the first monitor",
         R"(<TVWALL WIDTH="900" HEIGHT="700"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<SCREEN LEFT="220" TOP="0" WIDTH="201" HEIGHT="161" DEVID="21"/></TVWALL>)",
         0, {900, 700}, {r0, r1}, {d1, d2}, {{d1, 0}, {d2, 1}}, true},
        {"no HEIGHT", R"(<TVWALL WIDTH="900"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/></TVWALL>)",
         -401, {800, 600}, {}, {}, {}, true},
        {"no root", R"(<WALL WIDTH="900" HEIGHT="700"/>)", -1, {800, 600}, {}, {}, {}, true},
        {"the third monitor lacks DEVID",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="220" TOP="0" WIDTH="201" HEIGHT="161" DEVID="21"/>)"
         R"(<MONITOR LEFT="440" TOP="0" WIDTH="201" HEIGHT="161"/></TVWALL>)",
         -401, {800, 600}, {r0, r1}, {d1, d2}, {{d1, 0}, {d2, 1}}, true},
        {"an overlapping monitor is skipped",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="100" TOP="100" WIDTH="201" HEIGHT="161" DEVID="21"/>)"
         R"(<MONITOR LEFT="440" TOP="0" WIDTH="201" HEIGHT="161" DEVID="21"/></TVWALL>)",
         0, {800, 600}, {r0, r2}, {d1, d2}, {{d1, 0}, {d2, 1}}, true},
        {"monitors outside the wall or without area are skipped",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="700" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="-20" TOP="0" WIDTH="201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="0" TOP="0" WIDTH="-201" HEIGHT="161" DEVID="20"/>)"
         R"(<MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="99999999999" DEVID="20"/>)"
         R"(<MONITOR LEFT="220" TOP="0" WIDTH="201" HEIGHT="161" DEVID="21"/></TVWALL>)",
         0, {800, 600}, {r1}, {d2}, {{d2, 0}}, true},
        {"an unknown decoder",
         R"(<TVWALL WIDTH="800" HEIGHT="600"><MONITOR LEFT="0" TOP="0" WIDTH="201" HEIGHT="161" DEVID="999"/></TVWALL>)",
         0, {800, 600}, {r0}, {0}, {{999, 0}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(WallFile());
        if (c.body)
            WriteWallFile((std::string(head) + c.body).c_str());
        // A former state of the store's map tells whether the reader published.
        CDataCenter::Instance()->m_tvWallDecoders = {{12345, QPointer<QObject>()}};
        // The wall is used without its page so that the result code of loadFromXML can be seen,
        // and is new for each case so that no monitor or frame size carries over.
        CTVWall wall;
        EXPECT_EQ(wall.loadFromXML(WallFile()), c.result);
        EXPECT_EQ(wall.wallFrame()->size(), c.frame);
        EXPECT_EQ(Rects(wall.grid()), c.monitors);
        std::vector<unsigned long> bound;
        for (const CGridPanel::Region &r : wall.grid()->regions())
            bound.push_back(r.item->decoderId());
        EXPECT_EQ(bound, c.bound);
        std::map<unsigned long, int> map;
        for (const auto &[id, monitor] : wall.decoders()) {
            // Stays -1 when the map points to a monitor that is not on the grid; no case expects
            // -1, so such a stale entry fails the comparison.
            int index = -1;
            for (size_t i = 0; i < wall.grid()->regions().size(); ++i)
                if (wall.grid()->regions()[i].item == monitor.data())
                    index = static_cast<int>(i);
            map[id] = index;
        }
        EXPECT_EQ(map, c.map);
        // The former entry must be gone, not merely joined by new ones: publishing replaces the
        // whole map, even with an empty one when the file has no usable root.
        EXPECT_EQ(CDataCenter::Instance()->m_tvWallDecoders.count(12345) == 0, c.published);
        // The reader must not leave a rectangle pending, or the next monitor created on this grid
        // could start from the last one read.
        EXPECT_FALSE(wall.grid()->pendingRect().isValid());
    }
}

// A hand-made file with more monitors than a wall holds (each monitor a set
// of widgets: thousands took minutes and gigabytes, whatever the size of the
// wall) builds none of them: the wall starts empty, the operator is told, and
// the file is kept aside as a damaged file so that no save replaces it. Up to
// that number, monitors of any size are read. The count is of what the wall
// reads as monitors: from the first MONITOR, every element up to the first
// that lacks one of a monitor's values, and none under a root that lacks the
// wall's size.
TEST_F(TVWallFile, AFileWithMoreMonitorsThanAWallHoldsIsKeptAsideUnread)
{
    constexpr int kMost = ::TVWallFile::kMostMonitors;
    // Monitors of 10 x 10 pixels in rows from the top left corner, none on another.
    // Height 0: the root without it; tail: elements after the monitors.
    const auto wallFile = [](int width, int height, int monitors, const char *tail = "") {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xml += (height > 0 ? QStringLiteral("<TVWALL WIDTH=\"%1\" HEIGHT=\"%2\">\n").arg(width).arg(height)
                           : QStringLiteral("<TVWALL WIDTH=\"%1\">\n").arg(width))
                   .toUtf8();
        // Monitors per row, 80 on a wall of 800: monitor 100 gets column 20 of row 1, so LEFT 200
        // and TOP 10. The rows stay near the top, which leaves the area from y 500 free for the
        // tail elements.
        const int perRow = width / 10;
        for (int i = 0; i < monitors; ++i)
            xml += QStringLiteral("<MONITOR LEFT=\"%1\" TOP=\"%2\" WIDTH=\"10\" HEIGHT=\"10\" DEVID=\"0\"/>\n")
                       .arg(i % perRow * 10)
                       .arg(i / perRow * 10)
                       .toUtf8();
        return xml + tail + "</TVWALL>\n";
    };
    // No DEVID: the reader stops here.
    const char *const stop = "<MONITOR LEFT=\"0\" TOP=\"500\" WIDTH=\"10\" HEIGHT=\"10\"/>\n";
    // repeated() applies to the complete monitor alone, so this is one stopping element and then
    // ten good ones. If those ten were counted, the case would go over the limit. The array must
    // live as long as the table, which keeps a bare pointer into it.
    const QByteArray stopThenMore =
        stop + QByteArray("<MONITOR LEFT=\"20\" TOP=\"500\" WIDTH=\"10\" HEIGHT=\"10\" DEVID=\"0\"/>\n")
                   .repeated(10);
    // Kept apart from 0, which stands for a file that was read, gave no monitors and stays in its
    // place.
    constexpr int kRefused = -1;
    const struct
    {
        const char *name;
        int width, height, monitors;
        const char *tail;
        int built; // monitors on the wall, or kRefused
    } cases[] = {
        {"as many as a wall holds", 800, 600, kMost, "", kMost},
        {"as many as a wall holds, then one the reader stops at", 800, 600, kMost, stop, kMost},
        {"as many as a wall holds, then one the reader stops at and more", 800, 600, kMost,
         stopThenMore.constData(), kMost},
        {"more than a wall holds under a root without its height", 800, 0, kMost + 50, "", 0},
        {"one more", 800, 600, kMost + 1, "", kRefused},
        {"as many as a wall holds and one more of another name", 800, 600, kMost,
         "<SCREEN LEFT=\"700\" TOP=\"500\" WIDTH=\"10\" HEIGHT=\"10\" DEVID=\"0\"/>\n", kRefused},
        {"one more on the largest wall", 16384, 16384, kMost + 1, "", kRefused},
        {"two thousand on the largest wall", 16384, 16384, 2000, "", kRefused},
    };
    const QDir userDir = QFileInfo(WallFile()).dir();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Files set aside by an earlier case are cleared first, so that the one found after
        // loading belongs to this case.
        for (const QString &aside : userDir.entryList({QStringLiteral("TVWall.xml.broken-*")}))
            ASSERT_TRUE(QFile::remove(userDir.filePath(aside)));
        const QByteArray bytes = wallFile(c.width, c.height, c.monitors, c.tail);
        QFile file(WallFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        // Closing flushes the bytes to disk before the page opens the same path.
        file.close();
        ui::Seams().boxes.clear();
        if (c.built == kRefused)
            ui::Seams().boxAnswers = {1};
        CDataCenter::Instance()->m_tvWallDecoders = {{12345, QPointer<QObject>()}};
        const uint64_t reportedBefore = AtomicFile::LastDamageReport();

        // The constructor reads the wall file, so the box, the report and the file set aside are
        // all there once this line is done. That is why the answer and the marker are prepared
        // above it.
        CTVWallPage page;
        const QStringList aside = userDir.entryList({QStringLiteral("TVWall.xml.broken-*")});
        const std::vector<AtomicFile::DamagedFile> reports = AtomicFile::DamageReportsSince(reportedBefore);
        if (c.built != kRefused) {
            EXPECT_EQ(page.wall()->grid()->regions().size(), size_t(c.built));
            EXPECT_TRUE(ui::Seams().boxes.empty());
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(ReadWallFile(), bytes);
            continue;
        }
        EXPECT_TRUE(page.wall()->grid()->regions().empty());
        // The default size, also for the files that ask for 16384 x 16384: a refused file does not
        // pass on its wall size either.
        EXPECT_EQ(page.wall()->wallFrame()->size(), QSize(800, 600));
        EXPECT_TRUE(Published().empty());
        ASSERT_EQ(aside.size(), 1);
        const QString keptAs = userDir.filePath(aside[0]);
        // The file is moved, not copied, so its old path is free and the kept one holds the
        // operator's bytes unchanged.
        EXPECT_FALSE(QFile::exists(WallFile()));
        QFile kept(keptAs);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Named in the log as every damaged file is.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].path, WallFile());
        EXPECT_EQ(reports[0].keptAs, keptAs);
        EXPECT_EQ(reports[0].reason.English(),
                  QStringLiteral("more than %1 monitors, the most a wall holds").arg(kMost));
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text,
                  T("TVWall.%1 holds more monitors than a wall may have (at most %2). The wall starts empty; the "
                    "file is kept as %3.")
                      .arg(WallFile(), QString::number(kMost), keptAs));
    }

    // Nor is one larger than the program writes parsed: it is kept aside as a
    // file over its cap, a damaged file the operator is told of as the page
    // opens.
    for (const QString &aside : userDir.entryList({QStringLiteral("TVWall.xml.broken-*")}))
        ASSERT_TRUE(QFile::remove(userDir.filePath(aside)));
    // One monitor is well within the limit, and a comment after the root element is valid XML, so
    // size is the sole thing wrong with this file. The padding alone is as long as the cap, so
    // with the rest the file is over it whatever the cap's value.
    const QByteArray padded = wallFile(800, 600, 1) + "<!--" + QByteArray(kMaxTVWallFileBytes, 'x') + "-->\n";
    QFile file(WallFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(padded), padded.size());
    file.close();
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    const uint64_t reportedBefore = AtomicFile::LastDamageReport();
    CTVWallPage page;
    EXPECT_TRUE(page.wall()->grid()->regions().empty());
    EXPECT_EQ(userDir.entryList({QStringLiteral("TVWall.xml.broken-*")}).size(), 1);
    const std::vector<AtomicFile::DamagedFile> reports = AtomicFile::DamageReportsSince(reportedBefore);
    ASSERT_EQ(reports.size(), 1u);
    // Just the end of the reason is compared, so the text before the cap may change without
    // failing this check.
    EXPECT_TRUE(
        reports[0].reason.English().endsWith(QStringLiteral("over the cap of %1").arg(kMaxTVWallFileBytes)))
        << reports[0].reason.English().toStdString();
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    // This is the general message for a damaged file, unlike the wall's own message for too many
    // monitors above, and the page shows it once.
    EXPECT_EQ(ui::Seams().boxes[0].text,
              T("System.This file could not be read, and what it holds is not shown:") + QLatin1Char('\n')
                  + T("System.%1: %2, kept as %3").arg(WallFile(), Tr(reports[0].reason), reports[0].keptAs));
}

} // namespace tvwall_file_test
