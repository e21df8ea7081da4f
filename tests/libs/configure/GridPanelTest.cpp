// The library's region grid on the offscreen platform: snapping, the overlap
// rule and the free id as tables; drawing, moving and resizing with real
// mouse events; selection reports and colours.
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wdconf {
namespace {

// 40 columns and 20 rows of 15 pixels, one pixel over, as the region dialog
// lays a 1280 x 640 picture out.
constexpr int kCell = 15;
constexpr int kCols = 40;
constexpr int kRows = 20;

QRect Edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// The cell rectangle a drag from cell (c0, r0) to cell (c1, r1) offers.
QRect CellSpan(int c0, int r0, int c1, int r1)
{
    return Edges(c0 * kCell, r0 * kCell, c1 * kCell, r1 * kCell);
}

struct FormatLog {
    bool accept = true;
    // Widens every rectangle by this many pixels on the right.
    int widen = 0;
    std::vector<QRect> seen;
    std::vector<int> ids;
    QSize panel;

    static bool Call(int w, int h, QRect *rect, int id, unsigned long user)
    {
        auto *log = reinterpret_cast<FormatLog *>(user);
        log->panel = QSize(w, h);
        log->seen.push_back(*rect);
        log->ids.push_back(id);
        rect->setRight(rect->right() + log->widen);
        return log->accept;
    }
};

class GridPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(kCols * kCell + 40, kRows * kCell + 40);
        panel = new CGridPanel(&host);
        panel->setGeometry(10, 10, kCols * kCell + 1, kRows * kCell + 1);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        panel->SetRowCol(kRows, kCols);
        panel->SetFormatRect(&FormatLog::Call, reinterpret_cast<unsigned long>(&log));
    }

    // A press at the centre of one cell, moves to the centre of another, a
    // release there.
    void DragCells(int c0, int r0, int c1, int r1)
    {
        const QPoint from(c0 * kCell + 7, r0 * kCell + 7);
        const QPoint to(c1 * kCell + 7, r1 * kCell + 7);
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        QTest::mouseMove(panel, (from + to) / 2);
        QTest::mouseMove(panel, to);
        outlineAtEnd = panel->DrawingRect();
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    }
    // Drags an item by a point inside it, in panel pixels.
    void DragItem(CGridPanelItem *item, QPoint by)
    {
        // Moves are given in the panel's coordinates: the item moves under
        // the pointer meanwhile.
        const QPoint grab(item->width() / 2, item->height() / 2);
        const QPoint start = item->pos() + grab;
        QTest::mousePress(item, Qt::LeftButton, {}, grab);
        QTest::mouseMove(item, item->mapFrom(panel, start + by / 2));
        QTest::mouseMove(item, item->mapFrom(panel, start + by));
        QTest::mouseRelease(item, Qt::LeftButton, {}, item->mapFrom(panel, start + by));
    }
    // Drags the item's bottom-right handle by delta.
    void ResizeItem(CGridPanelItem *item, QPoint delta)
    {
        // Selected first, so its handles show.
        QTest::mousePress(item, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(5, 5));
        wdkit::SizeHandleRect *handle = item->handles()[wdkit::SizeHandleRect::RightBottom];
        const QPoint grab(2, 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        QTest::mouseMove(handle, grab + delta);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + delta);
    }

    QWidget host;
    CGridPanel *panel = nullptr;
    FormatLog log;
    QRect outlineAtEnd;
};

TEST(GridPanelRules, SnapDownMovesTowardZero)
{
    const struct {
        int v, cell, expected;
    } rows[] = {{0, 15, 0}, {14, 15, 0}, {15, 15, 15}, {44, 15, 30}, {-1, 15, 0}, {-16, 15, -15}, {7, 0, 7}};
    for (const auto &row : rows)
        EXPECT_EQ(CGridPanel::SnapDown(row.v, row.cell), row.expected) << row.v << " by " << row.cell;
}

TEST(GridPanelRules, OverlapOfOnePixelRowOrColumnIsAllowed)
{
    const QRect placed = Edges(30, 30, 60, 60);
    const struct {
        QRect candidate;
        bool conflicts;
    } rows[] = {
        {Edges(0, 0, 29, 29), false},     // apart
        {Edges(60, 30, 90, 60), false},   // shares the right column
        {Edges(30, 60, 60, 90), false},   // shares the bottom row
        {Edges(60, 60, 90, 90), false},   // shares one corner pixel
        {Edges(59, 30, 90, 60), true},    // two columns
        {Edges(45, 45, 75, 75), true},    // inside and beyond
        {Edges(40, 40, 50, 50), true},    // inside
        {Edges(0, 59, 100, 100), true},   // two rows
        {Edges(59, 0, 100, 30), false},   // two columns but one row
    };
    for (const auto &row : rows)
        EXPECT_EQ(CGridPanel::Conflicts(row.candidate, QRegion(placed)), row.conflicts) << row.candidate.left() << ","
                                                                                         << row.candidate.top();
}

TEST_F(GridPanelTest, FreeIdIsTheLowestUnused)
{
    const struct {
        std::vector<int> ids;
        int expected;
    } rows[] = {{{}, 0}, {{0}, 1}, {{0, 2}, 1}, {{1, 2, 3}, 0}, {{0, 1, 2}, 3}, {{0, 1, 2, 3}, -1}};
    for (const auto &row : rows) {
        CGridPanel grid(&host);
        grid.setGeometry(0, 0, kCols * kCell + 1, kRows * kCell + 1);
        grid.SetRowCol(kRows, kCols);
        grid.SetFormatRect(&FormatLog::Call, reinterpret_cast<unsigned long>(&log));
        for (int id : row.ids)
            ASSERT_NE(grid.CreateItem(CellSpan(id * 4, 0, id * 4 + 2, 2), id), nullptr);
        int free = -1;
        grid.GetCurrentID(free);
        EXPECT_EQ(free, row.expected) << row.ids.size() << " items";
    }
}

TEST_F(GridPanelTest, DragsDrawRectanglesOfTheCellsTheyCover)
{
    const struct {
        int c0, r0, c1, r1;
        bool created;
        QRect offered; // what the format callback saw, when it was called
    } rows[] = {
        {3, 2, 3, 2, false, {}},                       // one cell: under the 2 x 2 minimum
        {3, 2, 5, 4, true, CellSpan(3, 2, 5, 4)},      // two cells right and down
        {10, 2, 11, 9, false, {}},                     // one column wide
        {20, 10, 18, 8, false, {}},                    // up and to the left
        {30, 12, 39, 19, true, CellSpan(30, 12, 39, 19)},
    };
    for (const auto &row : rows) {
        log.seen.clear();
        const int before = panel->ItemCount();
        DragCells(row.c0, row.r0, row.c1, row.r1);
        EXPECT_EQ(panel->ItemCount() - before, row.created ? 1 : 0) << row.c0 << "," << row.r0;
        if (row.created) {
            ASSERT_EQ(log.seen.size(), 1u);
            EXPECT_EQ(log.seen[0], row.offered);
            EXPECT_EQ(log.panel, panel->size());
            EXPECT_EQ(panel->SelectedItem()->geometry(), row.offered);
        } else {
            EXPECT_TRUE(log.seen.empty());
        }
        EXPECT_TRUE(panel->DrawingRect().isNull()) << "the outline ends with the release";
    }
    // The dragged-backwards case offered an empty outline while it was drawn.
    DragCells(20, 10, 18, 8);
    EXPECT_FALSE(outlineAtEnd.left() <= outlineAtEnd.right() && outlineAtEnd.top() <= outlineAtEnd.bottom());
}

TEST_F(GridPanelTest, TheFormatCallbackAdjustsOrRefuses)
{
    log.accept = false;
    DragCells(3, 2, 5, 4);
    EXPECT_EQ(panel->ItemCount(), 0);
    ASSERT_EQ(log.ids.size(), 1u);
    EXPECT_EQ(log.ids[0], 0) << "the free id";

    log.accept = true;
    log.widen = kCell;
    DragCells(3, 2, 5, 4);
    ASSERT_EQ(panel->ItemCount(), 1);
    EXPECT_EQ(panel->SelectedItem()->geometry(), CellSpan(3, 2, 6, 4)) << "placed as the callback left it";

    // A rectangle the callback widens into the first one is refused.
    log.widen = 2 * kCell;
    DragCells(0, 2, 2, 4);
    EXPECT_EQ(panel->ItemCount(), 1);
}

TEST_F(GridPanelTest, AtTheMaximumNothingIsOutlinedOrCreated)
{
    panel->SetMaxSelRegion(2, true);
    DragCells(0, 0, 2, 2);
    DragCells(4, 0, 6, 2);
    ASSERT_EQ(panel->ItemCount(), 2);
    log.seen.clear();
    const QPoint from(10 * kCell + 7, 10 * kCell + 7);
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    QTest::mouseMove(panel, from + QPoint(3 * kCell, 3 * kCell));
    EXPECT_TRUE(panel->DrawingRect().isNull());
    QTest::mouseRelease(panel, Qt::LeftButton, {}, from + QPoint(3 * kCell, 3 * kCell));
    EXPECT_EQ(panel->ItemCount(), 2);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(GridPanelTest, ItemsMoveByWholeCellsAndNeverCoverAnother)
{
    CGridPanelItem *a = panel->CreateItem(CellSpan(2, 2, 4, 4), 0);
    CGridPanelItem *b = panel->CreateItem(CellSpan(10, 2, 12, 4), 1);
    ASSERT_TRUE(a && b);
    const struct {
        CGridPanelItem *item;
        QPoint by;
        QRect expected;
    } rows[] = {
        {a, {3 * kCell + 4, kCell + 2}, CellSpan(5, 3, 7, 5)},   // snapped down to the cell
        {a, {3 * kCell, -kCell}, CellSpan(8, 2, 10, 4)},         // shares b's left column
        {a, {kCell, 0}, CellSpan(8, 2, 10, 4)},                  // would cover b: stays
        {a, {-20 * kCell, 0}, CellSpan(8, 2, 10, 4)},            // off the left edge: stays
        {b, {27 * kCell, 0}, CellSpan(37, 2, 39, 4)},            // to the right edge
        {b, {kCell, 0}, CellSpan(38, 2, 40, 4)},                 // right edge on the panel's width
        {b, {kCell, 0}, CellSpan(38, 2, 40, 4)},                 // beyond it: stays
    };
    for (const auto &row : rows) {
        DragItem(row.item, row.by);
        EXPECT_EQ(row.item->geometry(), row.expected) << row.by.x() << "," << row.by.y();
        QRect recorded;
        ASSERT_TRUE(panel->GetRectByID(row.item->ID(), recorded));
        EXPECT_EQ(recorded, row.expected);
        EXPECT_FALSE(row.item->IsDragging());
    }
    EXPECT_EQ(panel->ItemCount(), 2) << "a release after a move creates nothing";
}

TEST_F(GridPanelTest, ResizesSnapAndAConflictGoesBack)
{
    CGridPanelItem *a = panel->CreateItem(CellSpan(2, 2, 4, 4), 0);
    CGridPanelItem *b = panel->CreateItem(CellSpan(10, 2, 12, 4), 1);
    ASSERT_TRUE(a && b);
    // Bigger by a cell and a half: snapped to whole cells.
    ResizeItem(a, QPoint(kCell + 8, kCell + 8));
    EXPECT_EQ(a->geometry(), QRect(2 * kCell, 2 * kCell, 3 * kCell, 3 * kCell));
    // Into b: back to the last accepted rectangle.
    ResizeItem(a, QPoint(6 * kCell, 0));
    EXPECT_EQ(a->geometry(), QRect(2 * kCell, 2 * kCell, 3 * kCell, 3 * kCell));
    // Refused by the callback: the unsnapped size stays, the record does not change.
    log.accept = false;
    ResizeItem(a, QPoint(kCell + 4, 0));
    EXPECT_EQ(a->size(), QSize(4 * kCell + 4, 3 * kCell));
    QRect recorded;
    ASSERT_TRUE(panel->GetRectByID(0, recorded));
    EXPECT_EQ(recorded, QRect(2 * kCell, 2 * kCell, 3 * kCell, 3 * kCell));
}

TEST_F(GridPanelTest, EverySelectionIsReportedOnceAndRemovalClearsIt)
{
    QSignalSpy reports(panel, &CGridPanel::sig_currentSelItemID);
    CGridPanelItem *a = panel->CreateItem(CellSpan(2, 2, 4, 4), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reports.count(), 1) << "a single item is reported too";
    CGridPanelItem *b = panel->CreateItem(CellSpan(10, 2, 12, 4), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(b->handles()[0]->state(), wdkit::SelectionHandleActive);
    EXPECT_EQ(a->handles()[0]->state(), wdkit::SelectionHandleOff);

    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(reports.count(), 3);
    EXPECT_EQ(reports.at(2).at(0).toInt(), 0);
    EXPECT_EQ(a->handles()[0]->state(), wdkit::SelectionHandleActive);
    EXPECT_EQ(b->handles()[0]->state(), wdkit::SelectionHandleOff);
    // Another button selects nothing.
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(reports.count(), 3);

    int id = -1;
    ASSERT_TRUE(panel->GetSelItemID(id));
    EXPECT_EQ(id, 0);
    panel->Slot_RemoveItem(a);
    EXPECT_FALSE(panel->GetSelItemID(id));
    EXPECT_EQ(panel->ItemCount(), 1);
    int free = -1;
    panel->GetCurrentID(free);
    EXPECT_EQ(free, 0);
}

TEST_F(GridPanelTest, ColoursFollowTheFlags)
{
    CGridPanelItem *a = panel->CreateItem(CellSpan(2, 2, 4, 4), 0);
    CGridPanelItem *b = panel->CreateItem(CellSpan(10, 2, 12, 4), 1);
    ASSERT_TRUE(a && b);
    const struct {
        bool enabled, motion;
        int id;
        const char *background;
    } rows[] = {
        {true, true, 0, "rgba(255, 255, 114, 255)"},
        {true, false, 0, "rgba(65, 255, 65, 255)"},
        {false, true, 0, "rgba(241, 242, 243, 255)"},
        {true, false, -1, "rgba(65, 255, 65, 255)"}, // the selected item, b
    };
    EXPECT_TRUE(a->InnerFrame()->styleSheet().contains("rgba(241, 242, 243, 255)"));
    for (const auto &row : rows) {
        panel->RefreshPanelItem(row.enabled, row.motion, row.id);
        CGridPanelItem *target = row.id == -1 ? b : a;
        EXPECT_TRUE(target->InnerFrame()->styleSheet().contains(QLatin1String(row.background))) << row.background;
        EXPECT_EQ(target->IsEnabled(), row.enabled);
        EXPECT_EQ(target->IsMotion(), row.motion);
    }
    EXPECT_EQ(a->InnerFrame()->objectName(), QStringLiteral("CSelRectItem"));
}

TEST_F(GridPanelTest, RectanglesComeBackInItemOrderOrById)
{
    panel->SetMaxSelRegion(4, false);
    QRect given[2] = {CellSpan(20, 2, 22, 4), CellSpan(2, 2, 4, 4)};
    panel->SetRect(given, 2, 4);
    ASSERT_EQ(panel->ItemCount(), 2);
    QRect out[4];
    ASSERT_EQ(panel->GetRect(out, 0), 2);
    EXPECT_TRUE((out[0] == given[0] && out[1] == given[1]) || (out[0] == given[1] && out[1] == given[0]));
    for (int id = 0; id < 2; ++id) {
        QRect byId;
        ASSERT_TRUE(panel->GetRectByID(id, byId));
        EXPECT_EQ(byId, given[id]);
    }
}

TEST_F(GridPanelTest, ARefusedRectangleKeepsItsIndexUnused)
{
    QRect given[2] = {CellSpan(0, 0, 0, 0), CellSpan(30, 10, 32, 12)};
    panel->SetRect(given, 2, 2);
    EXPECT_EQ(panel->ItemCount(), 1);
    EXPECT_EQ(panel->ItemByID(0), nullptr);
    ASSERT_NE(panel->ItemByID(1), nullptr);
    EXPECT_EQ(panel->MaxItems(), 2);
}

TEST(GridPanelRules, APanelWithoutCellsDrawsNothing)
{
    QWidget host;
    CGridPanel panel(&host);
    panel.resize(10, 10);
    panel.SetRowCol(0, 0);
    FormatLog log;
    panel.SetFormatRect(&FormatLog::Call, reinterpret_cast<unsigned long>(&log));
    EXPECT_EQ(panel.CreateItem(QRect(0, 0, 10, 10), 0), nullptr);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(panel.ItemCount(), 0);
    EXPECT_TRUE(log.seen.empty());
}

} // namespace
} // namespace wdconf
