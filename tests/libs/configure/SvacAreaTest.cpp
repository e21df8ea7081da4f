// The SVAC region dialog on the offscreen platform: its conversions as
// tables, the layout for picture sizes, regions loaded, drawn and stored by
// item id, the flag check boxes, the drag band, and pictures too small to
// lay out.
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"
#include "camera/SVACAreaSetDlg.h"
#include "camera/SVACCfgWidget.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ui_SVACAreaSetDlg.h"
#include "ui_SVACCfgWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace wdconf {
namespace {

// Built from two corner points because QRect's form with four ints takes a width and height. Both
// corners belong to the rectangle: Edges(45, 30, 75, 60) has right() 75 and is 31 wide.
QRect Edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// Goes through Edges so that right() and bottom() give back the entry's own numbers, with no shift
// by one against what SetEntry wrote.
QRect EntryRect(const SvacRegionEntry &e)
{
    return Edges(e.left, e.top, e.right, e.bottom);
}

// Leaves the entry's reserved bytes alone, so a test can mark them and look for the marks later.
void SetEntry(SvacRegionEntry &e, QRect r, int enable, int motion)
{
    e.enable = static_cast<uint8_t>(enable);
    e.motion = static_cast<uint8_t>(motion);
    e.left = r.left();
    e.top = r.top();
    e.right = r.right();
    e.bottom = r.bottom();
}

// A rectangle no conversion gives, to see that a refusal leaves it.
const QRect kUntouched = Edges(-7, -7, -7, -7);

// Each row names source size, destination size and picture size. The picture sets the cells, 32
// pixels each: 1280 x 640 is 40 x 20. Rectangles are cut to whole source cells and multiplied by
// the destination's cell size. In the second row 601 / 40 is 15, so 50 and 80 become columns 3 and
// 5, which gives 45 and 75.
TEST(SvacConversions, CoverRectScalesOnThePictureCells)
{
    const struct {
        int sw, sh, dw, dh, pw, ph;
        QRect in;
        bool ok;
        QRect out;
    } rows[] = {
        // Panel to panel, 40 x 20 cells of 15 pixels: already on the cells.
        {601, 301, 601, 301, 1280, 640, Edges(45, 30, 75, 60), true, Edges(45, 30, 75, 60)},
        {601, 301, 601, 301, 1280, 640, Edges(50, 35, 80, 64), true, Edges(45, 30, 75, 60)},
        // Right and bottom not beyond left and top: two cells on.
        {601, 301, 601, 301, 1280, 640, Edges(45, 30, 50, 35), true, Edges(45, 30, 75, 60)},
        // Cells to device coordinates (8192 / 40 = 204 per column) and back.
        {40, 20, 8192, 8192, 1280, 640, Edges(2, 1, 3, 2), true, Edges(408, 409, 612, 818)},
        {8192, 8192, 40, 20, 1280, 640, Edges(408, 409, 612, 818), true, Edges(2, 1, 3, 2)},
        // Refused: a size of 0 or below, a picture under one cell, a source
        // under one unit per cell.
        {0, 301, 601, 301, 1280, 640, Edges(45, 30, 75, 60), false, {}},
        {601, 301, 601, -1, 1280, 640, Edges(45, 30, 75, 60), false, {}},
        {601, 301, 601, 301, 31, 640, Edges(45, 30, 75, 60), false, {}},
        {601, 301, 601, 301, 1280, 0, Edges(45, 30, 75, 60), false, {}},
        {10, 301, 601, 301, 1280, 640, Edges(45, 30, 75, 60), false, {}},
    };
    for (const auto &row : rows) {
        // Set anew for each row, so a refused call that wrote to its output would show.
        QRect out = kUntouched;
        EXPECT_EQ(CSVACAreaSetDlg::CoverRect(row.sw, row.sh, row.dw, row.dh, row.pw, row.ph, &row.in, out), row.ok)
            << row.sw << "x" << row.sh << " to " << row.dw << "x" << row.dh;
        EXPECT_EQ(out, row.ok ? row.out : kUntouched) << row.sw << "x" << row.sh << " to " << row.dw << "x" << row.dh;
    }
    // The member form takes the dialog's picture; in and out may be one.
    CSVACAreaSetDlg dialog;
    dialog.m_nPicWidth = 1280;
    dialog.m_nPicHeight = 640;
    // With one rectangle as input and output, a conversion that wrote an edge before reading them
    // all would spoil its own input.
    QRect same = Edges(50, 35, 80, 64);
    ASSERT_TRUE(dialog.CoverRect(601, 301, 601, 301, &same, same));
    EXPECT_EQ(same, Edges(45, 30, 75, 60));
}

TEST(SvacConversions, RectToRectPointsAndBack)
{
    // Plain scaling with no cells: 100 of 400 becomes 2048 of 8192. A negative edge or a source
    // width of 0 gives left and right 0 while top and bottom are still converted. Edges beyond the
    // source stop at the destination's size, as 500 of 400 becomes 800 of 800. The call returns
    // true for all of these rows, so the result does not tell them apart.
    const struct {
        QRect in;
        int sw, sh, dw, dh;
        QRect out;
    } toRect[] = {
        {Edges(100, 50, 300, 150), 400, 200, 8192, 8192, Edges(2048, 2048, 6144, 6144)},
        {Edges(-5, 50, 300, 150), 400, 200, 8192, 8192, Edges(0, 2048, 0, 6144)},
        {Edges(100, 50, 300, 150), 0, 200, 8192, 8192, Edges(0, 2048, 0, 6144)},
        {Edges(100, 50, 500, 300), 400, 200, 800, 400, Edges(200, 100, 800, 400)},
    };
    for (const auto &row : toRect) {
        QRect out = kUntouched;
        EXPECT_TRUE(CSVACAreaSetDlg::CoverRectToRect(row.in, row.sw, row.sh, out, row.dw, row.dh));
        EXPECT_EQ(out, row.out) << row.in.left() << " over " << row.sw;
    }

    // The cells come out in pairs, left and top even, right and bottom odd. With 20 rows, 2048 of
    // 8192 falls in row 5 and gives top 4, while 4096 falls in row 10 and gives bottom 11. A
    // negative left edge returns false but still writes the cells; a picture under one cell leaves
    // the output as it was.
    const struct {
        int pw, ph;
        QRect in;
        bool ok;
        QRect cells;
    } to8192[] = {
        {1280, 640, Edges(408, 409, 612, 818), true, Edges(0, 0, 3, 1)},
        {1280, 640, Edges(2048, 2048, 4096, 4096), true, Edges(10, 4, 21, 11)},
        {1280, 640, Edges(-500, 0, 4096, 4096), false, Edges(-2, 0, 21, 11)},
        {31, 640, Edges(2048, 2048, 4096, 4096), false, kUntouched},
        {-1, -1, Edges(2048, 2048, 4096, 4096), false, kUntouched},
    };
    for (const auto &row : to8192) {
        QRect out = kUntouched;
        EXPECT_EQ(CSVACAreaSetDlg::CoverPoint8192(row.pw, row.ph, out, row.in), row.ok) << row.in.left();
        EXPECT_EQ(out, row.cells) << row.in.left();
    }

    // The width and height are passed by reference and come back as whole cells: 601 over 40
    // columns is 15 each, so 600. The second row has its right edge in the left edge's column, 3,
    // and is widened to column 5; its bottom goes from 2 to 4 likewise.
    const struct {
        int w, h, gx, gy;
        QRect in;
        bool ok;
        int w2, h2, l, r, t, b;
    } toPoint[] = {
        {601, 301, 40, 20, Edges(45, 30, 75, 60), true, 600, 300, 3, 5, 2, 4},
        {601, 301, 40, 20, Edges(45, 30, 50, 35), true, 600, 300, 3, 5, 2, 4},
        {601, 301, 0, 20, Edges(45, 30, 75, 60), false, 601, 301, -1, -1, -1, -1},
        {10, 301, 40, 20, Edges(45, 30, 75, 60), false, 0, 300, -1, -1, -1, -1},
    };
    for (const auto &row : toPoint) {
        int w = row.w, h = row.h, l = -1, r = -1, t = -1, b = -1;
        EXPECT_EQ(CSVACAreaSetDlg::CoverRectToPoint(w, h, l, r, t, b, row.in, row.gx, row.gy), row.ok) << row.w;
        // The indices go left, right, top, bottom here, unlike the left, top, right, bottom of
        // Edges. After a refusal they must still hold the -1 they started with.
        if (row.ok)
            EXPECT_EQ(std::vector<int>({w, h, l, r, t, b}), std::vector<int>({row.w2, row.h2, row.l, row.r, row.t, row.b}));
        else
            EXPECT_EQ(std::vector<int>({l, r, t, b}), std::vector<int>({-1, -1, -1, -1}));
    }

    int w = 601, h = 301;
    QRect out = kUntouched;
    // The way back from cells to pixels: 3 * 15 is 45 and 5 * 15 is 75. It also cuts w and h to
    // 600 and 300, and the refused call below starts from those.
    ASSERT_TRUE(CSVACAreaSetDlg::CoverPointToRect(w, h, 3, 5, 2, 4, out, 40, 20));
    EXPECT_EQ(out, Edges(45, 30, 75, 60));
    EXPECT_EQ(QSize(w, h), QSize(600, 300));
    out = kUntouched;
    EXPECT_FALSE(CSVACAreaSetDlg::CoverPointToRect(w, h, 3, 5, 2, 4, out, 0, 20));
    EXPECT_EQ(out, kUntouched);
}

TEST(SvacConversions, MemberFormatRectStoresDeviceCoordinatesUnlessRefused)
{
    CSVACAreaSetDlg dialog;
    dialog.m_nPicWidth = 1280;
    dialog.m_nPicHeight = 640;
    const QRect other = Edges(4096, 4096, 6144, 6144);
    // An accepted rectangle is scaled by the panel's size and not by a cell's 204 units: 45 * 8192
    // / 601 gives 613, where column 3 times 204 would be 612. In the third row 300 / 15 is column
    // 20, and region 1's left edge, 4096 of 8192, is column 20 as well.
    const struct {
        QRect panel;
        int id;
        bool ok;
    } rows[] = {
        {Edges(45, 30, 75, 60), 0, true},
        {Edges(45, 30, 75, 60), 2, false},     // only regions 0 and 1
        {Edges(300, 150, 360, 200), 0, false}, // meets region 1's cells
        {Edges(300, 30, 45, 60), 0, false},    // right of left: under two cells
    };
    for (const auto &row : rows) {
        // Both entries are put back for every row, as an accepted call overwrites region 0 and the
        // refusals must be seen to leave it.
        SetEntry(dialog.m_regions[0], Edges(1, 2, 3, 4), 0, 0);
        SetEntry(dialog.m_regions[1], other, 0, 0);
        QRect panel = row.panel;
        EXPECT_EQ(dialog.FormatRect(601, 301, &panel, row.id), row.ok) << row.panel.left() << " id " << row.id;
        EXPECT_EQ(EntryRect(dialog.m_regions[0]), row.ok ? Edges(613, 816, 1022, 1632) : Edges(1, 2, 3, 4));
        EXPECT_EQ(EntryRect(dialog.m_regions[1]), other);
    }
    // 31 pixels make no whole column, so a rectangle that was accepted above is now refused.
    dialog.m_nPicWidth = 31;
    QRect panel = Edges(45, 30, 75, 60);
    EXPECT_FALSE(dialog.FormatRect(601, 301, &panel, 0));
}

// Holds one dialog for tests that need it on screen. A test fills dialog.m_regions first and then
// calls Open, because the items are made from the entries during the layout.
class SvacAreaDialog : public ::testing::Test {
protected:
    // The picture size has to be set before ChangeDlgSet, which works out the grid from it. The
    // wait lets the window be exposed before a test sends it mouse events.
    void Open(int width, int height)
    {
        dialog.m_nPicWidth = width;
        dialog.m_nPicHeight = height;
        dialog.ChangeDlgSet();
        dialog.move(50, 50);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    CGridPanel *Panel() const { return dialog.Form().m_GridPanel; }

    CSVACAreaSetDlg dialog;
};

TEST_F(SvacAreaDialog, LaysTheGridOutForThePicture)
{
    // The panel is 15 pixels per cell plus one: 1280 x 704 is 40 x 22 cells, so 601 x 331. The
    // dialog adds 20 to the width and 83 to the height. Pixels beyond a whole cell do not count,
    // so 176 x 120 is 5 x 3 cells.
    const struct {
        int w, h;
        QSize panel, dialogSize;
    } rows[] = {
        {1280, 704, {601, 331}, {621, 414}},  {1920, 1072, {901, 496}, {921, 579}},
        {704, 576, {331, 271}, {351, 354}},   {704, 480, {331, 226}, {351, 309}},
        {176, 120, {76, 46}, {96, 129}},      {32, 32, {16, 16}, {36, 99}},
    };
    for (const auto &row : rows) {
        CSVACAreaSetDlg d;
        d.m_nPicWidth = row.w;
        d.m_nPicHeight = row.h;
        d.ChangeDlgSet();
        const int c = row.w >> 5, r = row.h >> 5;
        EXPECT_EQ(d.Form().m_GridPanel->geometry(), QRect(QPoint(10, 33), row.panel)) << row.w << "x" << row.h;
        EXPECT_EQ(d.size(), row.dialogSize) << row.w << "x" << row.h;
        EXPECT_EQ(d.Form().m_title->width(), c * 15 + 21);
        EXPECT_EQ(d.Form().m_GridPanel->Cols(), c);
        EXPECT_EQ(d.Form().m_GridPanel->Rows(), r);
        // The expected width agrees with dividing the panel by its columns: 601 / 40 is 15, but
        // with a single column the extra pixel stays in, and 16 / 1 is 16.
        EXPECT_EQ(d.Form().m_GridPanel->CellWidth(), c == 1 ? 16 : 15);
        EXPECT_EQ(d.Form().m_ckEnable->geometry().topLeft(), QPoint(10, r * 15 + 35));
        EXPECT_EQ(d.Form().m_ckMotion->geometry().topLeft(), QPoint(119, r * 15 + 35));
        // The two buttons' left edges lie 50 to either side of one middle: for 40 columns that is
        // 630 / 2 = 315, so 265 and 365.
        EXPECT_EQ(d.Form().m_btnOK->geometry().left(), (c * 15 + 30) / 2 - 50);
        EXPECT_EQ(d.Form().m_btnCancel->geometry().left(), (c * 15 + 30) / 2 + 50);
        // bottom() is the last pixel row inside the check box, so a top 10 further on leaves nine
        // free rows between them.
        EXPECT_EQ(d.Form().m_btnOK->geometry().top(), d.Form().m_ckMotion->geometry().bottom() + 10);
    }
}

TEST_F(SvacAreaDialog, PicturesUnderOneCellAreNotLaidOut)
{
    // Each size has at least one side under 32, so one good side, as in 1280 x 0, is not enough
    // for a layout.
    const QSize sizes[] = {{0, 0}, {31, 31}, {-1, -1}, {1280, 0}, {31, 720}};
    for (const QSize &size : sizes) {
        CSVACAreaSetDlg d;
        // The entries hold a usable rectangle and set flags, so it is the picture's size, not
        // empty data, that keeps items from being made.
        SetEntry(d.m_regions[0], Edges(408, 0, 612, 372), 1, 0);
        SetEntry(d.m_regions[1], Edges(0, 0, 0, 0), 0, 1);
        SvacRegionEntry before[kSvacRegionCount];
        // The whole array is copied and compared as bytes, so a change to a reserved byte or to an
        // entry without an item would show as well.
        std::memcpy(before, d.m_regions, sizeof before);
        d.m_nPicWidth = size.width();
        d.m_nPicHeight = size.height();
        d.ChangeDlgSet();
        EXPECT_EQ(d.size(), QSize(619, 428)) << size.width();
        EXPECT_EQ(d.Form().m_GridPanel->ItemCount(), 0);
        d.RefreshAllPanelItem();
        // With no item selected, the check boxes have no entry to write to, and OK has no
        // rectangle to store.
        d.Form().m_ckEnable->setChecked(true);
        d.Form().m_ckMotion->setChecked(true);
        QRect panel = Edges(45, 30, 75, 60);
        EXPECT_FALSE(d.FormatRect(601, 301, &panel, 0));
        EXPECT_FALSE(CSVACAreaSetDlg::FormatRect(601, 301, &panel, 0, reinterpret_cast<unsigned long>(&d)));
        d.Form().m_btnOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(std::memcmp(before, d.m_regions, sizeof before), 0) << "nothing selected, nothing written";
    }
}

TEST_F(SvacAreaDialog, RegionsLoadOnCellPairsAndGoBackByItemId)
{
    // 1280 x 704: 40 columns of 204 device units, 22 rows of 372.
    SetEntry(dialog.m_regions[0], Edges(3 * 204, 0, 4 * 204, 2 * 372), 1, 0); // columns 3 and 4
    SetEntry(dialog.m_regions[1], Edges(10 * 204, 4 * 372, 13 * 204, 7 * 372), 1, 1);
    // Marks in the reserved bytes show that OK writes rectangles into the existing entries and
    // does not build new ones.
    dialog.m_regions[0].reserved1 = 0x11;
    dialog.m_regions[1].reserved2 = 0x22;
    // Entries 2 and 3 get no items, whatever they hold. Their flags and odd coordinates must come
    // through OK byte for byte.
    SetEntry(dialog.m_regions[2], Edges(1, 2, 3, 4), 1, 1);
    SetEntry(dialog.m_regions[3], Edges(-5, 9000, 77, 88), 0, 1);
    SvacRegionEntry before[kSvacRegionCount];
    std::memcpy(before, dialog.m_regions, sizeof before);
    Open(1280, 704);

    ASSERT_EQ(Panel()->ItemCount(), 2);
    // An odd left column shows from the even one before it.
    EXPECT_EQ(Panel()->ItemByID(0)->geometry(), Edges(30, 0, 60, 30));
    // A stored right or bottom names the last cell covered: columns 10 to 13 end at pixel 14 * 15
    // = 210, and rows 4 to 7 at 8 * 15 = 120.
    EXPECT_EQ(Panel()->ItemByID(1)->geometry(), Edges(150, 60, 210, 120));
    // Region 1 was created last: its flags show.
    EXPECT_TRUE(dialog.Form().m_ckEnable->isChecked());
    EXPECT_TRUE(dialog.Form().m_ckMotion->isChecked());

    // Region 0 moved by four columns with the mouse; region 1 stays.
    CGridPanelItem *first = Panel()->ItemByID(0);
    const QPoint grab(10, 10);
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    QTest::mouseMove(first, grab + QPoint(4 * 15, 0));
    QTest::mouseRelease(first, Qt::LeftButton, {}, grab + QPoint(4 * 15, 0));
    // Four columns are 60 pixels, so 30 and 60 become 90 and 120. The press also selected region
    // 0, whose motion flag is 0, so the box changes.
    EXPECT_EQ(first->geometry(), Edges(90, 0, 120, 30));
    EXPECT_FALSE(dialog.Form().m_ckMotion->isChecked()) << "region 0's flags";

    dialog.Form().m_btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Pixels 90 to 120 are columns 6 and 7, and 7 is stored as the right edge. The bottom, 30 / 15
    // = 2, is stored as row 1 in the same way.
    EXPECT_EQ(EntryRect(dialog.m_regions[0]), Edges(6 * 204, 0, 7 * 204, 372));
    EXPECT_EQ(EntryRect(dialog.m_regions[1]), EntryRect(before[1]));
    EXPECT_EQ(std::memcmp(&dialog.m_regions[2], &before[2], 2 * sizeof(SvacRegionEntry)), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dialog.m_regions[i].enable, before[i].enable);
        EXPECT_EQ(dialog.m_regions[i].motion, before[i].motion);
        EXPECT_EQ(dialog.m_regions[i].reserved1, before[i].reserved1);
        EXPECT_EQ(dialog.m_regions[i].reserved2, before[i].reserved2);
    }
}

TEST_F(SvacAreaDialog, ADrawnRegionIsStoredOnItsCellsAndTheFortyColumnCase)
{
    // Both entries 0: region 0 is the top-left 2 x 2 cells, region 1 lies on
    // it and gets no item.
    Open(1280, 704);
    ASSERT_EQ(Panel()->ItemCount(), 1);
    EXPECT_EQ(Panel()->ItemByID(0)->geometry(), Edges(0, 0, 30, 30));

    // Drawn from column 3 to column 5, rows 5 to 7.
    const QPoint from(3 * 15 + 7, 5 * 15 + 7), to(5 * 15 + 7, 7 * 15 + 7);
    // The drag ends at x 82, in column 5, and that column's left line, 75, becomes the right edge.
    // The new region therefore covers columns 3 and 4, and rows 5 and 6. It gets id 1, the one
    // that had no item.
    QTest::mousePress(Panel(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Panel(), to);
    QTest::mouseRelease(Panel(), Qt::LeftButton, {}, to);
    ASSERT_NE(Panel()->ItemByID(1), nullptr);
    EXPECT_EQ(Panel()->ItemByID(1)->geometry(), Edges(45, 75, 75, 105));

    // Region 0 over columns 2 and 3.
    CGridPanelItem *first = Panel()->ItemByID(0);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(first, QPoint(5 + 2 * 15, 5));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(5 + 2 * 15, 5));
    // Refused: it would cover region 1.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 5));
    // One column right and five rows down would put region 0 at 45, 75 to 75, 105, exactly on
    // region 1. It keeps columns 2 and 3, which the stored 408 and 612 confirm after OK.
    QTest::mouseMove(first, QPoint(5 + 15, 5 + 5 * 15));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(5 + 15, 5 + 5 * 15));

    dialog.Form().m_btnOK->click();
    EXPECT_EQ(EntryRect(dialog.m_regions[0]), Edges(408, 0, 612, 372));
    EXPECT_EQ(EntryRect(dialog.m_regions[1]), Edges(3 * 204, 5 * 372, 4 * 204, 6 * 372)) << "columns 3 and 4";

    // The next run shows region 1 from the even column before it.
    CSVACAreaSetDlg again;
    std::memcpy(again.m_regions, dialog.m_regions, sizeof again.m_regions);
    again.m_nPicWidth = 1280;
    again.m_nPicHeight = 704;
    again.ChangeDlgSet();
    ASSERT_NE(again.Form().m_GridPanel->ItemByID(1), nullptr);
    // Stored columns 3 and 4 come back as 2 and 3, and rows 5 and 6 as 4 and 5. The size is kept,
    // but the region moves by a cell because loading starts at even cells.
    EXPECT_EQ(again.Form().m_GridPanel->ItemByID(1)->geometry(), Edges(30, 60, 60, 90));
}

TEST_F(SvacAreaDialog, CheckBoxesWriteTheSelectedRegionsFlags)
{
    // The two regions have opposite flags, so boxes showing the wrong region's entry cannot pass.
    // Region 1's item is made last and starts out selected.
    SetEntry(dialog.m_regions[0], Edges(0, 0, 2 * 204, 2 * 372), 1, 0);
    SetEntry(dialog.m_regions[1], Edges(10 * 204, 0, 12 * 204, 2 * 372), 0, 1);
    Open(1280, 704);
    ASSERT_EQ(Panel()->ItemCount(), 2);
    EXPECT_FALSE(dialog.Form().m_ckEnable->isChecked());
    EXPECT_TRUE(dialog.Form().m_ckMotion->isChecked());

    QTest::mousePress(Panel()->ItemByID(0), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Panel()->ItemByID(0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog.Form().m_ckEnable->isChecked());
    EXPECT_FALSE(dialog.Form().m_ckMotion->isChecked());
    // Selecting a region changes the boxes from code. That must not write flags back, neither to
    // the region just selected nor to the one left.
    EXPECT_EQ(dialog.m_regions[0].enable, 1);
    EXPECT_EQ(dialog.m_regions[0].motion, 0);
    EXPECT_EQ(dialog.m_regions[1].enable, 0);
    EXPECT_EQ(dialog.m_regions[1].motion, 1);

    // A click writes to the selected entry at once, without waiting for OK, and recolours its
    // item.
    dialog.Form().m_ckMotion->click();
    EXPECT_EQ(dialog.m_regions[0].motion, 1);
    EXPECT_TRUE(Panel()->ItemByID(0)->InnerFrame()->styleSheet().contains("rgba(255, 255, 114, 255)"));
    dialog.Form().m_ckEnable->click();
    EXPECT_EQ(dialog.m_regions[0].enable, 0);
    // Motion is still 1 here, yet the colour is a different one: with enable at 0 the motion flag
    // does not decide it.
    EXPECT_TRUE(Panel()->ItemByID(0)->InnerFrame()->styleSheet().contains("rgba(241, 242, 243, 255)"));
    EXPECT_EQ(dialog.m_regions[1].motion, 1) << "the other region keeps its flags";

    // All four regions' colours from their entries.
    SetEntry(dialog.m_regions[1], EntryRect(dialog.m_regions[1]), 1, 0);
    dialog.RefreshAllPanelItem();
    EXPECT_TRUE(Panel()->ItemByID(1)->InnerFrame()->styleSheet().contains("rgba(65, 255, 65, 255)"));

    dialog.Form().m_btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The dialog does not undo flags on Cancel, so a caller that wants the old values must keep
    // its own copy and take m_regions over only after Accepted.
    EXPECT_EQ(dialog.m_regions[0].enable, 0) << "Cancel keeps what the boxes wrote";
}

TEST_F(SvacAreaDialog, TheTopBandDragsTheDialog)
{
    Open(640, 480);
    // Rows 22 and 23 mark the band's lower end: a press at 22 still drags and one at 23 does not.
    // The right button never drags, even inside the band.
    const struct {
        int pressY;
        Qt::MouseButton button;
        bool moves;
    } rows[] = {{10, Qt::LeftButton, true}, {22, Qt::LeftButton, true}, {23, Qt::LeftButton, false},
                {10, Qt::RightButton, false}};
    for (const auto &row : rows) {
        dialog.move(50, 50);
        // The position is read back after the move, so the check is on the distance alone: from 5
        // to 35 across and 20 down.
        const QPoint start = dialog.pos();
        // Pressed on the dialog itself, left of the title band's button.
        QTest::mousePress(&dialog, row.button, {}, QPoint(5, row.pressY));
        QTest::mouseMove(&dialog, QPoint(35, row.pressY + 20));
        QTest::mouseRelease(&dialog, row.button, {}, QPoint(35, row.pressY + 20));
        EXPECT_EQ(dialog.pos() - start, row.moves ? QPoint(30, 20) : QPoint(0, 0)) << row.pressY;
    }
    dialog.Form().m_btnClose->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SvacPageForm, TheParentOnlyConstructorBuildsTheFormAlone)
{
    ConfTestHost host;
    ConfModalScript boxes;
    QWidget parent;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list; the
    // other way round the parent would delete an object on the stack.
    CSVACCfgWidget page(&parent);
    EXPECT_EQ(page.CommandCode(), 0);
    EXPECT_EQ(page.Form().m_cmbChannel->count(), 0);
    EXPECT_FALSE(page.Form().m_btnROI->isCheckable());
    // With command code 0 and no channels, all three buttons must do nothing: no call reaches the
    // host and no message box appears.
    page.Form().m_btnSave->click();
    page.Form().m_btnRefresh->click();
    page.Form().m_btnROISet->click();
    EXPECT_TRUE(host.calls.empty()) << "nothing read or written";
    EXPECT_TRUE(boxes.messages.isEmpty());
}

} // namespace
} // namespace wdconf
