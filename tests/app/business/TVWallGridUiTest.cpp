// The TV-wall grid on its page: drawing, overlap, moving and resizing
// monitors, decoders dropped from a device tree of this process, removal,
// and the screens outside edit mode.

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "LogicMsg.h"
#include "MyDeviceListModeModel.h"
#include "MyDeviceListModel.h"
#include "tvwall/MyLabel.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallPage.h"
#include "UiHarness.h"
#include "WallTestDevices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tvwall_grid_test {

using namespace tvwall_test;

// Runs mouse, key and drop input through a real page on screen and compares two records of the
// outcome: the monitor widgets and the region list the grid keeps for them. The devices are stored
// and the operator logged in before the page is built, so the page starts on that store. A test
// puts monitors down with Place or Draw, binds decoders by dropping rows of DecoderTree, and reads
// the result through wall and grid, which point into the current page and change with it.
class TVWallGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreWallDevices();
        LogInWallOperator();
        MakePage();
    }
    // A fresh page on the same store.
    void MakePage()
    {
        page = std::make_unique<CTVWallPage>();
        page->resize(800, 700);
        ASSERT_TRUE(ui::ShowAt(*page, 0, 0));
        // Focus follows presses and keys only in the active window.
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        wall = page->wall();
        grid = wall->grid();
    }
    void TearDown() override
    {
        // The page and the option panel go before the shared device model is released, so no
        // widget of the test still stands on that model when it goes.
        page.reset();
        option.reset();
        CMyDeviceListModel::UnInstance();
    }
    void ResetPage()
    {
        // Assigning a new page alone would build it while the old one still exists. Pointers to
        // monitors taken before this call belong to the old page and must not be used afterwards.
        page.reset();
        MakePage();
    }

    // A monitor at a rectangle the wall asks for, or null.
    CGridPanelItem *Place(const QRect &rect)
    {
        // The grid takes the rectangle of a new monitor from its pending rectangle, so this
        // follows the path of a drawn one without the mouse. Setting it back to a null rectangle
        // leaves the grid as it is when nothing is being drawn.
        grid->setPendingRect(rect);
        CGridPanelItem *item = grid->createItem(false);
        grid->setPendingRect(QRect());
        return item;
    }
    // A cell is 20 pixels wide: cell (2, 3) begins at (40, 60) and gives the point (50, 70).
    // Staying ten pixels off the lines keeps a rounding difference from moving the press into the
    // next cell.
    static QPoint CellCentre(QPoint cell) { return cell * CGridPanel::kCell + QPoint(10, 10); }
    // Draws with the mouse from one cell to another; the new monitor or null.
    CGridPanelItem *Draw(QPoint fromCell, QPoint toCell)
    {
        // A refused drawing leaves the region list at its old length. A created monitor is
        // appended, so it is the last region.
        const size_t before = grid->regions().size();
        ui::Press(grid, CellCentre(fromCell));
        ui::MoveTo(grid, CellCentre(toCell));
        ui::Release(grid, CellCentre(toCell));
        return grid->regions().size() > before ? grid->regions().back().item : nullptr;
    }
    // Drags a monitor by its title bar.
    void DragBy(CGridPanelItem *item, QPoint travel)
    {
        // The start is worked out once, before the press, because the title moves along with its
        // monitor. The later points are start plus travel in the grid's coordinates, so the travel
        // stays exact.
        const QPoint start = item->findChild<CMyLabel *>(QStringLiteral("title"))->mapTo(grid, QPoint(5, 5));
        ui::Press(grid, start);
        ui::MoveTo(grid, start + travel);
        ui::Release(grid, start + travel);
    }
    // Lets a test compare the grid's own entry with the widget's geometry, which have to stay in
    // step. A monitor the grid does not list gives a null rectangle.
    QRect RegionOf(const CGridPanelItem *item) const
    {
        for (const CGridPanel::Region &r : grid->regions())
            if (r.item == item)
                return r.rect;
        return QRect();
    }
    // The decoder tree of the option panel, or a tree of encoders.
    QTreeView *DecoderTree()
    {
        // Built at the first use and kept for the rest of the test, so an index from DecoderRow
        // and the view it is dragged from share one model.
        if (!option) {
            option = std::make_unique<CTVWallOption>();
            // Its edit-mode button shows the decoders (the page keeps the
            // active window).
            option->findChild<QToolButton *>(QStringLiteral("m_TVWallEditModeBtn"))->click();
        }
        return option->deviceTree();
    }
    QModelIndex DecoderRow(int64_t id)
    {
        QAbstractItemModel *model = DecoderTree()->model();
        // The search goes recursively because devices can lie below other nodes, and stops at the
        // first hit. The id is wrapped as a qlonglong, the type the search compares with. With no
        // hit, value(0) gives an invalid index.
        const QModelIndexList found =
            model->match(model->index(0, 0), DeviceNodeRole::Id, QVariant::fromValue<qlonglong>(id), 1,
                         Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

    std::unique_ptr<CTVWallPage> page;
    std::unique_ptr<CTVWallOption> option;
    CTVWall *wall = nullptr;
    CGridPanel *grid = nullptr;
};

TEST_F(TVWallGrid, DrawingCreatesMonitorsOfAtLeastFourByFourCells)
{
    // A drawing counts the cells it touches, the first and last included. From column 2 to column
    // 5 makes four, and the monitor runs from pixel 2 * 20 = 40 to pixel 5 * 20 = 100, both
    // included, hence a width of 61. Ending in column 4 touches just three and creates nothing.
    const struct
    {
        QPoint from, to;
        QRect expected; // null: nothing created
    } cases[] = {
        {{2, 3}, {5, 6}, QRect(40, 60, 61, 61)},
        {{2, 3}, {4, 6}, QRect()}, // three cells across
        {{2, 3}, {5, 5}, QRect()}, // three cells down
        {{5, 6}, {1, 2}, QRect()}, // up and to the left
        {{0, 0}, {10, 4}, QRect(0, 0, 201, 81)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y());
        // Without a fresh page an earlier monitor would get in the way: the last case covers x 0
        // to 200 and y 0 to 80, which overlaps the first case's monitor at x 40 to 100 and y 60 to
        // 120.
        ResetPage();
        CGridPanelItem *item = Draw(c.from, c.to);
        if (c.expected.isNull()) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->geometry(), c.expected);
            EXPECT_EQ(RegionOf(item), c.expected);
            EXPECT_TRUE(item->isVisible());
            EXPECT_EQ(item->screenNum(), 1);
            // No decoder is bound to a freshly drawn monitor, so its screens cannot be switched
            // yet.
            EXPECT_FALSE(item->splitButton()->isEnabled());
        }
        // Holds for refused drawings too: a pending rectangle left behind would still count as a
        // drawing under way.
        EXPECT_FALSE(grid->pendingRect().isValid());
    }
}

TEST_F(TVWallGrid, TheGridAndTheMonitorBeingDrawnArePainted)
{
    ui::Press(grid, CellCentre({2, 3}));
    ui::MoveTo(grid, CellCentre({6, 7}));
    // Taken between press and release, because the outline belongs to the drawing and is gone once
    // the button is up.
    const QImage picture = grid->grab().toImage();
    // One matching pixel anywhere in the stretch is enough, so a line that is dashed or crossed by
    // something else still counts as present.
    const auto column = [&picture](int x, int y0, int y1, QRgb colour) {
        for (int y = y0; y <= y1; ++y)
            if (picture.pixel(x, y) == colour)
                return true;
        return false;
    };
    EXPECT_TRUE(column(20, 0, 40, qRgb(255, 255, 255)));  // grid line
    EXPECT_FALSE(column(30, 22, 38, qRgb(255, 255, 255))); // inside a cell
    EXPECT_TRUE(column(40, 62, 118, qRgb(0, 0, 0)));      // left edge of the monitor being drawn
    ui::Release(grid, CellCentre({6, 7}));
}

// Drawing repaints the outline's pixels, not the whole wall: on a wall of
// many monitors every mouse move would otherwise repaint them all. What the
// window shows at each step is still what a whole repaint shows.
TEST_F(TVWallGrid, DrawingRepaintsTheOutlineNotEveryMonitor)
{
    std::vector<CGridPanelItem *> placed;
    // The columns are 60 pixels apart while each monitor is 61 wide, so neighbours share one pixel
    // line, which the grid allows. The last row ends at pixel 180, well above the drawing at y
    // 240, so no repaint of these monitors is due.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 12; ++column)
            placed.push_back(Place(QRect(column * 60, row * 60, 61, 61)));
    // Drawn first, this one has the focus the next press takes away.
    ASSERT_NE(Draw({14, 12}, {17, 15}), nullptr);
    QCoreApplication::sendPostedEvents();
    struct PaintCount : QObject
    {
        int paints = 0;
        bool counting = true;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison gives 0 or 1, so one is added for each paint event while counting is
            // on. Returning false from the filter lets the monitor paint as usual.
            paints += counting && event->type() == QEvent::Paint;
            return false;
        }
    } placedPaints;
    for (CGridPanelItem *item : placed)
        item->installEventFilter(&placedPaints);
    // The part of the window that shows the grid, as shown once the pending
    // repaints are done, and as a whole repaint paints it (not counted).
    QWidget *top = grid->window();
    const QRect seen = grid->visibleRegion().boundingRect();
    const QRect seenInTop = seen.translated(grid->mapTo(top, QPoint()));
    // Grabbing the whole window makes each monitor paint, which would spoil the count, so counting
    // is off just for that call. The screen is read before it, when it still shows what the
    // partial repaints left behind. Both pictures are brought to one format because images of
    // different formats compare as unequal.
    const auto shownAsWhole = [&] {
        QCoreApplication::sendPostedEvents();
        const QImage shown = top->screen()->grabWindow(top->winId()).copy(seenInTop).toImage();
        placedPaints.counting = false;
        const QImage whole = top->grab(seenInTop).toImage();
        placedPaints.counting = true;
        return shown.convertToFormat(QImage::Format_RGB32) == whole.convertToFormat(QImage::Format_RGB32);
    };
    // The farthest point of the outline has to lie in the compared part, or the comparisons below
    // could pass without looking at it.
    ASSERT_TRUE(seen.contains(CellCentre({8, 17})));

    ui::Press(grid, CellCentre({2, 12}));
    EXPECT_TRUE(shownAsWhole());
    ui::MoveTo(grid, CellCentre({8, 17}));
    EXPECT_TRUE(shownAsWhole());
    // Shrinking is the harder direction: the pixels of the larger outline have to be restored, not
    // just the new outline drawn. A repaint limited to the new rectangle would leave old lines on
    // the screen.
    ui::MoveTo(grid, CellCentre({5, 15})); // the outline shrinks
    EXPECT_TRUE(shownAsWhole());
    ui::Release(grid, CellCentre({5, 15}));
    EXPECT_TRUE(shownAsWhole());
    EXPECT_EQ(grid->regions().back().rect, QRect(40, 240, 61, 61));
    EXPECT_EQ(placedPaints.paints, 0);
}

TEST_F(TVWallGrid, MonitorsMayShareALineButNoArea)
{
    ASSERT_NE(Place(QRect(40, 60, 61, 61)), nullptr); // right 100, bottom 120
    // An overlap counts only when it is more than one pixel both ways. The third candidate meets
    // the placed monitor at x 99 to 100 and y 60, which is 2 x 1 and allowed. The fourth meets it
    // at x 99 to 100 and y 119 to 120, which is 2 x 2 and refused.
    const struct
    {
        QRect candidate;
        bool created;
    } cases[] = {
        {QRect(QPoint(100, 60), QPoint(160, 120)), true},  // one shared column
        {QRect(QPoint(40, 120), QPoint(100, 180)), true},  // one shared row
        {QRect(QPoint(99, 0), QPoint(150, 60)), true},     // a 2 x 1 corner
        {QRect(QPoint(99, 119), QPoint(150, 170)), false}, // a 2 x 2 corner
        {QRect(QPoint(60, 80), QPoint(80, 100)), false},   // inside
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.candidate.x() << "," << c.candidate.y());
        CGridPanelItem *item = Place(c.candidate);
        EXPECT_EQ(item != nullptr, c.created);
        // Removed at once, so each candidate is tried against the first monitor alone.
        if (item)
            grid->removeItem(item);
    }
    // Drawing over a monitor creates nothing either.
    EXPECT_EQ(Draw({3, 4}, {8, 9}), nullptr);
}

TEST_F(TVWallGrid, MovingSnapsToCellsTowardZeroAndStopsAtANeighbour)
{
    // The new position is cut to a multiple of 20: 40 + 27 = 67 gives 60, and 60 + 45 = 105 gives
    // 100. Cutting goes toward zero, so 40 - 65 = -25 gives -20, where rounding down would give
    // -40. For the last case 190 gives 180, and the monitor would reach 240, past the neighbour's
    // left edge at 200.
    const struct
    {
        QPoint travel;
        QPoint expected;
    } cases[] = {
        {{7, 0}, {40, 60}},   // less than a cell
        {{27, 0}, {60, 60}},  // one cell
        {{0, 45}, {40, 100}}, // two cells down
        {{-65, 0}, {-20, 60}}, // past the left edge: -25 snaps to -20
        {{150, 0}, {40, 60}}, // into the neighbour: stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "travel " << c.travel.x() << "," << c.travel.y());
        ResetPage();
        CGridPanelItem *a = Place(QRect(40, 60, 61, 61));
        ASSERT_NE(Place(QRect(200, 60, 61, 61)), nullptr);
        ASSERT_NE(a, nullptr);
        DragBy(a, c.travel);
        EXPECT_EQ(a->pos(), c.expected);
        EXPECT_EQ(RegionOf(a), QRect(c.expected, QSize(61, 61)));
        EXPECT_EQ(a->handles()[0]->state(), wdkit::SelectionHandleActive); // the press shows the handles
    }
}

TEST_F(TVWallGrid, ResizingSnapsTheSizeOrGoesBackWhenItMeetsANeighbour)
{
    // Both sizes are cut to a multiple of 20, also the one that was not dragged. Dragging right by
    // 14 gives 61 + 14 = 75 and so 60, and the height of 61 becomes 60 as well. In the last case
    // 101 gives 100, which would run from 40 to 139 into the neighbour at 120, so the old 61 x 61
    // comes back.
    const struct
    {
        wdkit::SizeHandleRect::Direction handle;
        QPoint travel;
        bool neighbour;
        QRect expected;
    } cases[] = {
        {wdkit::SizeHandleRect::Right, {14, 0}, false, QRect(40, 60, 60, 60)},
        {wdkit::SizeHandleRect::Bottom, {0, 45}, false, QRect(40, 60, 60, 100)},
        {wdkit::SizeHandleRect::Right, {40, 0}, true, QRect(40, 60, 61, 61)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "handle " << c.handle << " travel " << c.travel.x() << ","
                                          << c.travel.y());
        ResetPage();
        CGridPanelItem *a = Place(QRect(40, 60, 61, 61));
        ASSERT_NE(a, nullptr);
        if (c.neighbour) {
            ASSERT_NE(Place(QRect(120, 60, 61, 61)), nullptr);
        }
        DragBy(a, {0, 0}); // a press shows the handles
        wdkit::SizeHandleRect *handle = a->handles()[c.handle];
        ASSERT_TRUE(handle->isVisible());
        // The press has to land on the part of the handle that lies inside the monitor, since a
        // child widget is neither drawn nor hit beyond its parent's edge.
        const QRect visible = handle->geometry() & a->rect();
        const QPoint start = a->mapTo(grid, visible.center());
        ui::Press(grid, start);
        ui::MoveTo(grid, start + c.travel);
        ui::Release(grid, start + c.travel);
        EXPECT_EQ(a->geometry(), c.expected);
        EXPECT_EQ(RegionOf(a), c.expected);
    }
}

TEST_F(TVWallGrid, ADroppedDecoderGivesItsTitleAndItsScreens)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    CGridPanelItem *b = Place(QRect(300, 60, 201, 161));
    ASSERT_TRUE(a && b);
    // Watches from before the first drop, so the count below proves that one drop binds the
    // decoder once.
    QSignalSpy bound(a, &CGridPanelItem::decoderSeted);

    // Online with one screen.
    const DropOutcome one = DropFromView(DecoderTree(), DecoderRow(kDec1), a);
    EXPECT_TRUE(one.entered);
    EXPECT_TRUE(one.dropped);
    EXPECT_EQ(a->title(), QStringLiteral("dec1"));
    EXPECT_EQ(a->decoderId(), static_cast<unsigned long>(kDec1));
    EXPECT_EQ(a->screenNum(), 1);
    EXPECT_TRUE(a->splitButton()->isEnabled());
    EXPECT_FALSE(a->splitButton()->isChecked());
    ASSERT_EQ(bound.count(), 1);
    EXPECT_EQ(bound.at(0).at(0).value<unsigned long>(), static_cast<unsigned long>(kDec1));
    EXPECT_EQ(bound.at(0).at(1).value<unsigned long>(), 0ul);
    EXPECT_EQ(wall->decoderMonitor(kDec1), a);
    EXPECT_TRUE(ui::Seams().boxes.empty());

    // The decoder then reports four screens through the configuration handle.
    Inner_Msg request = NewInnerMsg(MSG_GET_DECODE_SCREEN_DIV, 0, kDec1);
    // The answer starts as a copy of the request, which keeps its message type and decoder id. The
    // monitor then changes through the handle's signals, without the test touching it.
    Inner_Msg answer = request;
    answer.param = 1;
    CConfigureHandle::Instance()->OnLogicMsgAck(request, answer);
    EXPECT_EQ(a->screenNum(), 4);
    EXPECT_TRUE(a->splitButton()->isChecked());
    EXPECT_TRUE(a->screen(3)->isVisible());

    // Offline, without a name: its address, one screen, no toggle.
    EXPECT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec2), b).dropped);
    EXPECT_EQ(b->title(), QStringLiteral("10.1.1.9"));
    EXPECT_EQ(b->screenNum(), 1);
    EXPECT_FALSE(b->splitButton()->isEnabled());
    EXPECT_FALSE(b->screen(1)->isVisible());

    // Switching the screens by hand tells the wall's page.
    QSignalSpy switched(wall, &CTVWall::screenNumChanged);
    a->splitButton()->click();
    EXPECT_EQ(a->screenNum(), 1);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(1).toInt(), 1);

    // Saved: the store's map lists both decoders with their monitors.
    QSignalSpy saved(page.get(), &CTVWallPage::updateDecorderSetting);
    page->on_m_saveBtn_clicked();
    EXPECT_EQ(saved.count(), 1);
    const auto &published = CDataCenter::Instance()->m_tvWallDecoders;
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published.at(kDec1).data(), a);
    EXPECT_EQ(published.at(kDec2).data(), b);
}

TEST_F(TVWallGrid, AnOccupiedDecoderMovesOnlyAfterOK)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    CGridPanelItem *b = Place(QRect(300, 60, 201, 161));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), a).dropped);

    // The queued value answers the next message box: 0 declines the move and 1 accepts it. On a
    // refusal neither monitor may change, so both sides are checked.
    ui::Seams().boxAnswers = {0};
    EXPECT_FALSE(DropFromView(DecoderTree(), DecoderRow(kDec1), b).dropped);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("TVWall.This device has been occupied by other window!")));
    EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("Prompt")));
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    EXPECT_EQ(a->decoderId(), static_cast<unsigned long>(kDec1));
    EXPECT_EQ(b->decoderId(), 0ul);
    EXPECT_EQ(b->title(), QStringLiteral("Monitor"));

    ui::Seams().boxAnswers = {1};
    EXPECT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), b).dropped);
    EXPECT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(b->title(), QStringLiteral("dec1"));
    // A monitor that lost its decoder shows another title than one that never had any, which still
    // reads Monitor.
    EXPECT_EQ(a->title(), ui::TestText(QStringLiteral("TVWall.No Device")));
    EXPECT_EQ(a->decoderId(), 0ul);
    EXPECT_EQ(wall->decoders().size(), 1u);
    EXPECT_EQ(wall->decoderMonitor(kDec1), b);

    // Dropped again on its own monitor it stays bound there.
    ui::Seams().boxAnswers = {1};
    EXPECT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), b).dropped);
    EXPECT_EQ(b->title(), QStringLiteral("dec1"));
    EXPECT_EQ(wall->decoderMonitor(kDec1), b);
}

TEST_F(TVWallGrid, EncodersAndDropsFromOutsideTheProcessAreRefused)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    ASSERT_NE(a, nullptr);
    CMyDeviceListModeModel encoders(CMyDeviceListModeModel::ListEncoders, nullptr);
    QTreeView encoderTree;
    encoderTree.setModel(&encoders);
    const QModelIndex camera = encoders.match(encoders.index(0, 0), DeviceNodeRole::Id,
                                              QVariant::fromValue<qlonglong>(kCamera), 1,
                                              Qt::MatchExactly | Qt::MatchRecursive)
                                   .value(0);
    ASSERT_TRUE(camera.isValid());
    const DropOutcome encoder = DropFromView(&encoderTree, camera, a);
    EXPECT_FALSE(encoder.entered);
    EXPECT_FALSE(encoder.dropped);

    // The same decoder row, dropped with no drag of this process under way.
    std::unique_ptr<QMimeData> data(DecoderTree()->model()->mimeData({DecoderRow(kDec1)}));
    // An event made by hand has no drag source, because Qt takes the source from the drag that is
    // running. Valid decoder data alone must therefore not be enough to bind a decoder.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(a, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(a, &drop);
    EXPECT_FALSE(drop.isAccepted());

    EXPECT_EQ(a->decoderId(), 0ul);
    EXPECT_EQ(a->title(), QStringLiteral("Monitor"));
    EXPECT_TRUE(wall->decoders().empty());
}

TEST_F(TVWallGrid, ARemovedMonitorFreesItsDecoderWithoutTheQuestion)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    CGridPanelItem *b = Place(QRect(300, 60, 201, 161));
    CGridPanelItem *c = Place(QRect(40, 300, 201, 161));
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), a).dropped);
    // Publishes the binding first, so that the store's map has an entry whose monitor pointer can
    // be seen to become null.
    wall->saveDecoderSetting();

    // The Delete key removes the focused monitor, outside edit mode too.
    page->changeEditMode(EDITMODE_MONITORPLAN);
    a->setFocus();
    QTest::keyRelease(a, Qt::Key_Delete);
    QPointer<CGridPanelItem> removed(a);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(grid->regions().size(), 2u);
    // The monitor is hidden and taken off the grid at once but deleted later, so it can still be
    // asked for its visibility above. The deferred deletion needs this explicit call because no
    // event loop runs in between. From here on the first pointer is dead and only the guarded one
    // may be read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
    EXPECT_TRUE(CDataCenter::Instance()->m_tvWallDecoders.at(kDec1).isNull());

    EXPECT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), b).dropped);
    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_EQ(wall->decoderMonitor(kDec1), b);

    // The close button removes a monitor in edit mode only.
    QPointer<CGridPanelItem> closing(c);
    // The regions left are those of the second and third monitor. The same click is sent in both
    // modes, so the mode alone decides the difference.
    QTest::mouseClick(c->closeButton(), Qt::LeftButton);
    EXPECT_EQ(grid->regions().size(), 2u);
    page->changeEditMode(EDITMODE_TVWALL);
    QTest::mouseClick(c->closeButton(), Qt::LeftButton);
    EXPECT_EQ(grid->regions().size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(TVWallGrid, AScreenPressOutsideEditModeFocusesThatDecoderChannel)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(DropFromView(DecoderTree(), DecoderRow(kDec1), a).dropped);
    a->setScreenNum(4);
    QSignalSpy focused(wall, &CTVWall::channelFocused);

    ui::Press(a->screen(2), {5, 5});
    ui::Release(a->screen(2), {5, 5});
    EXPECT_EQ(focused.count(), 0); // edit mode: a press moves the monitor

    page->changeEditMode(EDITMODE_MONITORPLAN);
    EXPECT_EQ(a->handles()[4]->state(), wdkit::SelectionHandleOff);
    ui::Press(a->screen(2), {5, 5});
    ui::Release(a->screen(2), {5, 5});
    ASSERT_EQ(focused.count(), 1);
    EXPECT_EQ(focused.at(0).at(0).toInt(), kDec1);
    EXPECT_EQ(focused.at(0).at(1).toInt(), 2);
    EXPECT_TRUE(a->screen(2)->hasFocus());

    // Texts reach that decoder's screens; other screen numbers are ignored.
    wall->setShowMessage(QStringLiteral("busy"), kDec1, 2);
    // Screens count from 0 to 3, so 4 is the first number outside. The last screen still showing
    // its default text proves that the number was dropped rather than brought into range.
    wall->setShowMessage(QStringLiteral("lost"), kDec1, 4);
    EXPECT_EQ(a->screen(2)->text(), QStringLiteral("busy"));
    EXPECT_EQ(a->screen(3)->text(), ui::TestText(QStringLiteral("TVWall.NO Message")));
}

} // namespace tvwall_grid_test

namespace tvwall_grid_test {

TEST_F(TVWallGrid, TheOptionPanelSwitchesModeAndTreeAndThePageFollows)
{
    CTVWallOption panel;
    QSignalSpy modes(&panel, &CTVWallOption::editModeChanged);
    // Connected as the two parts of the program would be, so one click on the panel has to change
    // the page, the grid and the monitor together.
    QObject::connect(&panel, &CTVWallOption::editModeChanged, page.get(), &CTVWallPage::changeEditMode);
    auto *edit = panel.findChild<QToolButton *>(QStringLiteral("m_TVWallEditModeBtn"));
    auto *plan = panel.findChild<QToolButton *>(QStringLiteral("m_MonitorPlanModeBtn"));
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    ASSERT_TRUE(edit && plan && a);

    // The second click on the same button shows that a mode cannot be switched off by clicking it
    // again: the button stays checked and the mode is announced once more.
    const struct
    {
        QToolButton *button;
        EDITMODE mode;
    } steps[] = {{plan, EDITMODE_MONITORPLAN}, {plan, EDITMODE_MONITORPLAN}, {edit, EDITMODE_TVWALL}};
    for (const auto &s : steps) {
        s.button->click();
        ASSERT_FALSE(modes.isEmpty());
        // Taking the entry out empties the list when a click announced the mode once, so the check
        // before it in the next step sees that step's own signal.
        EXPECT_EQ(modes.takeLast().at(0).value<EDITMODE>(), s.mode);
        const bool wallEditing = s.mode == EDITMODE_TVWALL;
        EXPECT_EQ(edit->isChecked(), wallEditing);
        EXPECT_EQ(plan->isChecked(), !wallEditing);
        EXPECT_EQ(panel.deviceTree()->model(), wallEditing ? static_cast<QAbstractItemModel *>(panel.decoderModel())
                                                           : panel.deviceModel());
        EXPECT_EQ(grid->editMode(), wallEditing);
        EXPECT_EQ(a->isEditable(), wallEditing);
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("bottom"))->isVisible(), wallEditing);
    }
    // The decoder tree lists only decoders.
    EXPECT_TRUE(DecoderRow(kDec1).isValid());
    EXPECT_FALSE(panel.decoderModel()
                     ->match(panel.decoderModel()->index(0, 0), DeviceNodeRole::Id,
                             QVariant::fromValue<qlonglong>(kCamera), 1, Qt::MatchExactly | Qt::MatchRecursive)
                     .value(0)
                     .isValid());
}

} // namespace tvwall_grid_test
