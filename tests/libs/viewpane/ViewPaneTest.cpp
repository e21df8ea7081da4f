// The container: split layouts by the cell formula, the active pane,
// maximise and restore, drag to swap, and the relays between toolbars,
// panes and the application.

#include "LinSliderWidget.h"
#include "MonitorToolBar.h"
#include "ui_PlaybackToolBar.h"
#include "viewpane/MultiLanguage.h"
#include "viewpane/MyLabel.h"
#include "PaneTestUtil.h"
#include "PlaybackToolBar.h"
#include "SubWidget.h"
#include "VideoPicButton.h"
#include "VideoWidget.h"
#include "ViewPane.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The fixture writes this toolbar height into the style file, and the live tests compute their
// expected content from it: a live container of 800 x 600 with the bar at the top has content from
// y 28 to y 599.
constexpr int kBarHeight = 28;

// Counted in grid cells from 0, not in pixels. The block is always square: span 2 covers two rows
// and two columns, starting at row and column.
struct Cell {
    int row;
    int column;
    int span;
};

// The layouts as drawn: grid size and each pane's top-left cell and span.
struct Layout {
    // The number of panes shown; cells holds one entry per pane in index order, so cells[k]
    // belongs to pane k.
    int n;
    // Cells along one side of the grid. It is not the root of n when some panes span several
    // cells: 6 panes use a 3 x 3 grid.
    int g;
    std::vector<Cell> cells;
};

// Panes run row by row, so for n = 9 pane 5 lands in row 5 / 3 = 1, column 5 % 3 = 2. Only perfect
// squares may be passed; for other counts the rounded root gives a grid that does not match n.
Layout SquareLayout(int n)
{
    // Rounded rather than cut off, so a floating-point root slightly below a whole number would
    // still give the right grid.
    const int g = static_cast<int>(std::lround(std::sqrt(n)));
    Layout layout{n, g, {}};
    for (int k = 0; k < n; ++k)
        layout.cells.push_back({k / g, k % g, 1});
    return layout;
}

// The table the container is checked against. In each layout the blocks fill the grid exactly,
// which is a quick test for a new entry: for 6 panes one block of 4 cells plus five single cells
// make 9 = 3 x 3.
std::vector<Layout> Layouts()
{
    std::vector<Layout> layouts;
    for (int n : {1, 4, 9, 16, 25, 36, 49, 64})
        layouts.push_back(SquareLayout(n));
    layouts.push_back({6, 3, {{0, 0, 2}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, 1}, {2, 2, 1}}});
    layouts.push_back({7, 4, {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 1}, {2, 3, 1}, {3, 2, 1}, {3, 3, 1}}});
    // Pane 0 takes 3 x 3 cells of the 4 x 4 grid. The other seven go down the right column first
    // and then along the bottom row, and this order decides which index sits where.
    layouts.push_back(
        {8, 4, {{0, 0, 3}, {0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1}}});
    layouts.push_back({10,
                       4,
                       {{0, 0, 2},
                        {0, 2, 2},
                        {2, 0, 1},
                        {2, 1, 1},
                        {2, 2, 1},
                        {2, 3, 1},
                        {3, 0, 1},
                        {3, 1, 1},
                        {3, 2, 1},
                        {3, 3, 1}}});
    layouts.push_back({13,
                       4,
                       {{0, 0, 1},
                        {0, 1, 1},
                        {0, 2, 1},
                        {0, 3, 1},
                        {1, 0, 1},
                        {1, 1, 2},
                        {1, 3, 1},
                        {2, 0, 1},
                        {2, 3, 1},
                        {3, 0, 1},
                        {3, 1, 1},
                        {3, 2, 1},
                        {3, 3, 1}}});
    Layout nineteen{19, 8, {}};
    // Fifteen 2 x 2 blocks in row order on the 8 x 8 grid. The last one, k = 14, starts at row 6,
    // column 4, which leaves the 2 x 2 corner at the bottom right for the four single cells of
    // panes 15 to 18.
    for (int k = 0; k < 15; ++k)
        nineteen.cells.push_back({2 * (k / 4), 2 * (k % 4), 2});
    for (Cell c : {Cell{6, 6, 1}, Cell{6, 7, 1}, Cell{7, 6, 1}, Cell{7, 7, 1}})
        nineteen.cells.push_back(c);
    layouts.push_back(nineteen);
    Layout twenty{20, 6, {{0, 0, 3}, {0, 3, 3}}};
    // Panes 2 to 19 fill the lower three rows, six to a row, below the two 3 x 3 blocks. Pane 19
    // gives 17 / 6 = 2 and 17 % 6 = 5, so row 5, column 5, the last cell.
    for (int k = 2; k < 20; ++k)
        twenty.cells.push_back({3 + (k - 2) / 6, (k - 2) % 6, 1});
    layouts.push_back(twenty);
    return layouts;
}

// A pane's rectangle: its block of cells less the block's first column and
// row of pixels.
QRect Expected(const QRect &content, int g, Cell c)
{
    // Integer division drops the remainder, so pixels that do not divide evenly stay unused at the
    // right and bottom. With width 800 and g = 3 a cell is 266 wide and 2 columns remain.
    const int cw = content.width() / g;
    const int ch = content.height() / g;
    // Built from two corner points because QRect counts both corners as inside. For 800 x 600 and
    // g = 2, pane 0 ends at x 399 and pane 1 starts at x 401, so column 400 stays free between
    // them.
    return QRect(
        QPoint(content.left() + cw * c.column + 1, content.top() + ch * c.row + 1),
        QPoint(content.left() + cw * (c.column + c.span) - 1, content.top() + ch * (c.row + c.span) - 1));
}

class ViewPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        // Written before any container is built. BarPlace 0 puts the live toolbar at the top; a
        // test that needs another place or height rewrites the file before it calls Make.
        ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                                    {{"ViewPane_MonitoBar/BarPlace", "0"},
                                     {"ViewPane_MonitoBar/BarHeight", QString::number(kBarHeight)}}));
        ResetLanguageFileForTest();
    }
    // GoogleTest runs TearDown even after a failed assertion in SetUp, so the language file is
    // reset on that path too.
    void TearDown() override { ResetLanguageFileForTest(); }

    // A container of kind and count, shown at width x height.
    CViewPane *Make(_WND_TYPE kind, int count, int width = 800, int height = 600)
    {
        // The new container is built before the assignment destroys the old one, and pointers from
        // an earlier Make dangle afterwards. A test that must not have both alive resets m_view
        // first.
        m_view = std::make_unique<CViewPane>(nullptr, kind, count);
        m_view->resize(width, height);
        m_view->show();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return m_view.get();
    }

    // Mouse events go to the pane's label, not to the pane widget, so the points in the helpers
    // below are label coordinates.
    static QWidget *Label(CViewPane *view, int i) { return view->GetHWND(i); }

    // As the operator does it: the first click makes the pane active.
    static void DoubleClick(CViewPane *view, int i)
    {
        QTest::mouseClick(Label(view, i), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(Label(view, i), Qt::LeftButton, {}, QPoint(10, 10));
    }

    // Presses on pane from and releases on pane to, at points inside their
    // labels (the release reaches the pressed label, as the mouse grab
    // does, with the cursor over the other pane).
    static void Drag(CViewPane *view, int from, int to, QPoint toPos = QPoint(20, 20))
    {
        QWidget *source = Label(view, from);
        QWidget *target = Label(view, to);
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(target, toPos);
        QTest::mouseRelease(target, Qt::LeftButton, {}, toPos);
    }

    // Declared before m_view so that it is destroyed after it: the container is gone before the
    // resource tree is.
    PaneSkinTree m_tree;
    std::unique_ptr<CViewPane> m_view;
};

} // namespace

TEST_F(ViewPaneTest, LayoutsFollowTheCellFormula)
{
    CViewPane *view = Make(WND_TYPE_ALARM, 64);
    const QRect content(0, 0, 800, 600);
    ASSERT_EQ(view->ContentRect(), content) << "an alarm container has no toolbar";
    // One container goes through all the layouts, so switching is tested as well as each end
    // state. The step from 64 panes to 6 must hide panes 6 to 63 again.
    for (const Layout &layout : Layouts()) {
        view->SetShowWndNo(layout.n);
        ASSERT_EQ(view->ShownCount(), layout.n);
        for (int k = 0; k < 64; ++k) {
            const CVideoWidget *pane = view->GetVideoWidget(k);
            if (k >= layout.n) {
                EXPECT_FALSE(pane->isVisible()) << "n " << layout.n << " pane " << k;
                continue;
            }
            EXPECT_TRUE(pane->isVisible()) << "n " << layout.n << " pane " << k;
            // A single pane fills the content with no free pixel line. The formula would give (1,
            // 1) to (799, 599), while the content starts at (0, 0).
            const QRect expected = layout.n == 1 ? content : Expected(content, layout.g, layout.cells[k]);
            EXPECT_EQ(pane->geometry(), expected) << "n " << layout.n << " pane " << k;
        }
    }
}

TEST_F(ViewPaneTest, EdgeWidthsOfTheFourPaneGrid)
{
    // The rectangles are written out rather than taken from Expected, so a mistake in that helper
    // cannot hide here. For width 803 a cell is 803 / 2 = 401 wide, pane 1 runs from 402 to 801,
    // and column 802 is left over.
    const struct {
        int width;
        QRect pane0;
        QRect pane1;
        QRect pane3;
    } cases[] = {
        {800, QRect(QPoint(1, 1), QPoint(399, 299)), QRect(QPoint(401, 1), QPoint(799, 299)),
         QRect(QPoint(401, 301), QPoint(799, 599))},
        // Cells 401 wide: nothing left over.
        {802, QRect(QPoint(1, 1), QPoint(400, 299)), QRect(QPoint(402, 1), QPoint(801, 299)),
         QRect(QPoint(402, 301), QPoint(801, 599))},
        // The last pixel column stays empty.
        {803, QRect(QPoint(1, 1), QPoint(400, 299)), QRect(QPoint(402, 1), QPoint(801, 299)),
         QRect(QPoint(402, 301), QPoint(801, 599))},
    };
    CViewPane *view = Make(WND_TYPE_ALARM, 64);
    view->SetShowWndNo(4);
    for (const auto &c : cases) {
        // Only the size changes; the panes must be laid out again without another call to
        // SetShowWndNo.
        view->resize(c.width, 600);
        EXPECT_EQ(view->GetVideoWidget(0)->geometry(), c.pane0) << c.width;
        EXPECT_EQ(view->GetVideoWidget(1)->geometry(), c.pane1) << c.width;
        EXPECT_EQ(view->GetVideoWidget(3)->geometry(), c.pane3) << c.width;
    }
}

// Counts without a layout of their own take the next larger layout, so
// every pane stays inside the content.
TEST_F(ViewPaneTest, EveryCountKeepsItsPanesInside)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    const QRect content = view->ContentRect();
    // Unlike the alarm container, this content does not start at y 0, so the checks below also
    // cover the offset by the toolbar.
    ASSERT_EQ(content, QRect(QPoint(0, kBarHeight), QPoint(799, 599)));
    for (int n = 1; n <= 64; ++n) {
        view->SetShowWndNo(n);
        for (int k = 0; k < n; ++k) {
            const QRect pane = view->GetVideoWidget(k)->geometry();
            EXPECT_TRUE(content.contains(pane)) << "n " << n << " pane " << k;
            // Comparing with lower indexes only tests each pair once.
            for (int j = 0; j < k; ++j)
                EXPECT_FALSE(pane.intersects(view->GetVideoWidget(j)->geometry()))
                    << "n " << n << " panes " << j << " and " << k;
        }
    }
    view->SetShowWndNo(5);
    // Pane 4 sits in row 2, column 1. The content is 800 x 572, so cells are 266 x 190 and the
    // pane runs from (267, 409) to (531, 597).
    EXPECT_EQ(view->GetVideoWidget(4)->geometry(), Expected(content, 3, {2, 1, 1})) << "the 6-pane layout";
}

TEST_F(ViewPaneTest, FirstLayoutActivatesPaneZeroWithoutCountSignal)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    // No pane is active until the first layout is set; -1 stands for that state.
    EXPECT_EQ(view->ActiveIndex(), -1);
    QSignalSpy active(view, &CViewPane::sig_activeWnd);
    QSignalSpy count(view, &CViewPane::sig_wndNumberChanged);
    view->SetShowWndNo(4);
    EXPECT_EQ(active.size(), 1);
    EXPECT_EQ(active.value(0).value(0).toInt(), 0);
    // A count set by the application is not reported back to it. The next test gets the signal by
    // clicking a layout button.
    EXPECT_EQ(count.size(), 0);
    EXPECT_TRUE(view->MonitorToolBar()->LayoutButton(4)->isChecked());
    for (int k = 4; k < 64; ++k)
        EXPECT_FALSE(view->GetVideoWidget(k)->isVisible()) << k;

    // Out of range and the same count change nothing.
    for (int n : {-1, 65, 4}) {
        view->slot_changePageNo(n);
        EXPECT_EQ(view->ShownCount(), 4) << n;
    }
    // A smaller layout that hides the active pane activates pane 0.
    view->SetActiveWnd(3);
    view->SetShowWndNo(1);
    EXPECT_EQ(view->ActiveIndex(), 0);
    EXPECT_EQ(view->GetVideoWidget(0)->geometry(), view->ContentRect()) << "single view";
    EXPECT_FALSE(view->GetVideoWidget(3)->isVisible());
}

TEST_F(ViewPaneTest, LayoutButtonAppliesBeforeTheCountSignal)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    view->SetShowWndNo(4);
    std::vector<int> shownAtSignal;
    QRect pane0AtSignal;
    // Each signal adds two entries, its argument and the count the container reports at that
    // moment. Exactly {6, 6} therefore proves both a single signal and a layout that was already
    // in place when it was sent.
    QObject::connect(view, &CViewPane::sig_wndNumberChanged, [&](int n) {
        shownAtSignal.push_back(n);
        shownAtSignal.push_back(view->ShownCount());
        pane0AtSignal = view->GetVideoWidget(0)->geometry();
    });
    view->MonitorToolBar()->LayoutButton(6)->click();
    EXPECT_EQ(shownAtSignal, (std::vector<int>{6, 6}));
    EXPECT_EQ(pane0AtSignal, Expected(view->ContentRect(), 3, {0, 0, 2}))
        << "the 2 x 2 block at the top left";

    shownAtSignal.clear();
    // This count is reached through an action instead of a button, and must keep the same order of
    // layout first, signal second.
    view->MonitorToolBar()->LayoutAction(36)->trigger();
    EXPECT_EQ(shownAtSignal, (std::vector<int>{36, 36}));
}

TEST_F(ViewPaneTest, DoubleClickMaximisesAndRestores)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    view->SetShowWndNo(9);
    // Kept from the 800 x 600 size, to show later that restoring computes the cell again instead
    // of bringing back the old rectangle.
    const QRect grid3 = view->GetVideoWidget(3)->geometry();
    DoubleClick(view, 3);
    EXPECT_EQ(view->ActiveIndex(), 3);
    EXPECT_EQ(view->GetVideoWidget(3)->geometry(), view->ContentRect());
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(view->GetVideoWidget(k)->isVisible(), k == 3) << k;

    // Resizes keep the maximised pane on the whole content.
    view->resize(640, 480);
    EXPECT_EQ(view->GetVideoWidget(3)->geometry(), view->ContentRect());

    DoubleClick(view, 3);
    // At 640 x 480 the content is 640 x 452, so cells are 213 x 150 and pane 3 runs from (1, 179)
    // to (212, 327). Before the resize it ran from (1, 219) to (265, 407).
    EXPECT_EQ(view->GetVideoWidget(3)->geometry(), Expected(view->ContentRect(), 3, {1, 0, 1}));
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(view->GetVideoWidget(k)->isVisible()) << k;
    EXPECT_NE(grid3, view->GetVideoWidget(3)->geometry()) << "laid out for the new size";

    // The same count again keeps the maximised state; a new one ends it.
    DoubleClick(view, 5);
    view->SetShowWndNo(9);
    EXPECT_FALSE(view->GetVideoWidget(0)->isVisible());
    view->SetShowWndNo(4);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(view->GetVideoWidget(k)->isVisible()) << k;

    // Region mode: the application hears of the double click instead.
    QSignalSpy region(view, &CViewPane::sig_DbClickWnd);
    // The first argument is the pane, the second its mouse mode: 2 selects regions, 1 is PTZ and 0
    // is none.
    view->SetFunctionParam(2, 2);
    DoubleClick(view, 2);
    EXPECT_EQ(region.size(), 1);
    EXPECT_EQ(region.value(0).value(0).toInt(), 2);
    // Pane 0 still being visible shows that pane 2 was not maximised.
    EXPECT_TRUE(view->GetVideoWidget(0)->isVisible());

    // One pane shown: a double click changes nothing.
    view->SetShowWndNo(1);
    DoubleClick(view, 0);
    EXPECT_EQ(view->GetVideoWidget(0)->geometry(), view->ContentRect());
}

TEST_F(ViewPaneTest, DragSwapsOnlyPanesWithoutMouseMode)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    view->SetShowWndNo(9);
    QSignalSpy swap(view, &CViewPane::sig_ChangeWnd);

    Drag(view, 2, 5);
    ASSERT_EQ(swap.size(), 1);
    // The signal names the pane the drag started on first, then the pane it was dropped on.
    EXPECT_EQ(swap.value(0).value(0).toInt(), 2);
    EXPECT_EQ(swap.value(0).value(1).toInt(), 5);

    // The drop is found by the panes' true screen rectangles, under the
    // toolbar band: 5 pixels inside pane 1's top edge.
    QWidget *target = Label(view, 1);
    // The point is chosen in container coordinates and then mapped, because the mouse helpers
    // expect label coordinates. Pane 1 starts at y 29 below the toolbar, so the drop is at y 34.
    const QPoint topInside =
        target->mapFrom(view, view->GetVideoWidget(1)->geometry().topLeft() + QPoint(30, 5));
    Drag(view, 4, 1, topInside);
    ASSERT_EQ(swap.size(), 2);
    EXPECT_EQ(swap.value(1).value(1).toInt(), 1);

    Drag(view, 3, 3);
    EXPECT_EQ(swap.size(), 2) << "a drop on the source itself";

    view->SetFunctionParam(2, 1);
    Drag(view, 2, 5);
    EXPECT_EQ(swap.size(), 2) << "PTZ mode";
    // ResetWnd leaves the mouse mode alone; the pane can be dragged again only after
    // SetFunctionParam sets mode 0.
    view->ResetWnd(2);
    Drag(view, 2, 5);
    EXPECT_EQ(swap.size(), 2) << "a reset keeps the pane fixed";
    view->SetFunctionParam(2, 0);
    Drag(view, 2, 5);
    EXPECT_EQ(swap.size(), 3);

    DoubleClick(view, 0);
    QTest::mousePress(Label(view, 0), Qt::LeftButton, {}, QPoint(20, 20));
    // The release is 200 pixels down the label, below the first grid row, which ends at y 217 in
    // the container. No swap may follow, since the other panes are hidden while pane 0 is
    // maximised.
    QTest::mouseRelease(Label(view, 0), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(swap.size(), 3) << "maximised";
}

TEST_F(ViewPaneTest, ToolbarRelaysCarryTheActivePane)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 64);
    view->SetShowWndNo(4);
    CMonitorToolBar *bar = view->MonitorToolBar();
    QSignalSpy buttons(view, &CViewPane::sig_OnWndBtnClick);
    QSignalSpy voice(view, &CViewPane::sig_VoiceChanged);

    view->SetActiveWnd(2);
    bar->CommandButton(BTN_CAPTURE)->click();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.value(0).value(0).toInt(), 2);
    EXPECT_EQ(buttons.value(0).value(1).value<Btn_type_EX>(), BTN_CAPTURE);

    // An active index outside the shown panes: buttons report nothing, the
    // volume still goes out with that index.
    view->SetActiveWnd(7);
    bar->CommandButton(BTN_CLOSE)->click();
    EXPECT_EQ(buttons.size(), 1);
    bar->VolumeSlider()->setValue(5);
    ASSERT_EQ(voice.size(), 1);
    EXPECT_EQ(voice.value(0).value(0).toInt(), 7);

    // Pushed states reach the toolbar only for the active pane.
    view->SetActiveWnd(2);
    // Pane 3 is shown but not active, so its audio state must leave the button unchecked. The same
    // call for pane 2 checks it.
    view->SetWndBtnState(3, BTN_AUDIO, 1);
    EXPECT_FALSE(bar->CommandButton(BTN_AUDIO)->isChecked());
    view->SetWndBtnState(2, BTN_AUDIO, 1);
    EXPECT_TRUE(bar->CommandButton(BTN_AUDIO)->isChecked());
    EXPECT_TRUE(bar->VolumeButton()->isEnabled());
    // Drops the report of the slider move above, so the counts below start from zero.
    voice.clear();
    view->SetVoiceValue(3, 9);
    EXPECT_EQ(voice.size(), 0);
    view->SetVoiceValue(2, 9);
    EXPECT_EQ(voice.size(), 2) << "each of the two sliders reports";
    EXPECT_EQ(voice.value(0).value(1).toInt(), 9);

    // Resetting the active pane disables the toolbar first.
    view->ResetWnd(2);
    // A reset disables close and audio but leaves record enabled. SetToolBtnEnable then makes
    // close available again.
    EXPECT_FALSE(bar->CommandButton(BTN_CLOSE)->isEnabled());
    EXPECT_FALSE(bar->CommandButton(BTN_AUDIO)->isEnabled());
    EXPECT_TRUE(bar->CommandButton(BTN_RECORD)->isEnabled());
    view->SetToolBtnEnable(true, true);
    EXPECT_TRUE(bar->CommandButton(BTN_CLOSE)->isEnabled());
}

TEST_F(ViewPaneTest, PaneEventsCarryTheirIndex)
{
    // With nine panes the valid indexes are 0 to 8, so index 9 below is the first one outside.
    CViewPane *view = Make(WND_TYPE_ALARM, 9);
    view->SetShowWndNo(9);
    QSignalSpy right(view, &CViewPane::sig_OnRightMouseClick);
    QSignalSpy buttons(view, &CViewPane::sig_OnWndBtnClick);
    QSignalSpy active(view, &CViewPane::sig_activeWnd);
    QTest::mouseClick(Label(view, 4), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right.value(0).value(0).toInt(), 4);
    EXPECT_EQ(view->ActiveIndex(), 4);
    // A right click activates the pane as well. The spy was attached after SetShowWndNo, so the
    // first activation of pane 0 is not counted.
    ASSERT_EQ(active.size(), 1);

    // An alarm pane's stop button reports for that pane.
    view->GetVideoWidget(6)->findChild<QToolButton *>()->click();
    ASSERT_EQ(buttons.size(), 1);
    // The report carries pane 6 although pane 4 is active: a button inside a pane uses its own
    // index, while toolbar buttons use the active one.
    EXPECT_EQ(buttons.value(0).value(0).toInt(), 6);
    EXPECT_EQ(buttons.value(0).value(1).value<Btn_type_EX>(), BTN_CLOSE);

    // Titles and messages by index; others are harmless.
    view->SetTitle(1, QStringLiteral("Camera 2"));
    EXPECT_EQ(view->GetVideoWidget(1)->findChild<QLabel *>(QStringLiteral("TitleLabel"))->text(),
              QStringLiteral("Camera 2"));
    view->SetTitle(9, QStringLiteral("none"));
    view->SetMessage(-1, QStringLiteral("none"));
    // An alarm container has no toolbar to pass these three calls on to. They have no check of
    // their own; the test only needs them to return without harm.
    view->SetWndBtnState(4, BTN_AUDIO, 1);
    view->SetToolBtnEnable(true, true);
    view->SetVoiceValue(4, 3);
    EXPECT_EQ(view->GetVideoWidget(9), nullptr);
    EXPECT_EQ(view->GetHWND(-1), nullptr);
    EXPECT_EQ(view->GetHWND(3), static_cast<QWidget *>(view->GetVideoWidget(3)->GetSubWidget()->GetLabel()));
}

TEST_F(ViewPaneTest, PtzAndRegionGesturesCarryThePane)
{
    CViewPane *view = Make(WND_TYPE_LIVE, 16);
    view->SetShowWndNo(4);
    QSignalSpy ptz(view, &CViewPane::sig_SendPtzCommand);
    QSignalSpy region(view, &CViewPane::sig_SelectRegion);
    QSignalSpy swap(view, &CViewPane::sig_ChangeWnd);

    view->SetFunctionParam(1, 1);
    QWidget *label = Label(view, 1);
    // Two pixels inside the right edge at half height, so that the pointer is clearly at the right
    // side of the pane.
    const QPoint right(label->width() - 2, label->height() / 2);
    QTest::mouseMove(label, right);
    QTest::mouseClick(label, Qt::LeftButton, {}, right);
    // The move and the click together give two commands. Both carry pane 1 and the value 4, and
    // only the last value changes, from 0 to 1.
    ASSERT_EQ(ptz.size(), 2);
    EXPECT_EQ(ptz.value(0), (QList<QVariant>{1, 4, 0}));
    EXPECT_EQ(ptz.value(1), (QList<QVariant>{1, 4, 1}));

    view->SetFunctionParam(3, 2);
    label = Label(view, 3);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(label, QPoint(60, 40));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(60, 40));
    ASSERT_EQ(region.size(), 1);
    EXPECT_EQ(region.value(0).value(0).toInt(), 3);
    // Both corners arrive as label coordinates, the same points the mouse was pressed and released
    // at.
    EXPECT_EQ(region.value(0).value(1).toPoint(), QPoint(10, 10));
    EXPECT_EQ(region.value(0).value(2).toPoint(), QPoint(60, 40));
    EXPECT_EQ(swap.size(), 0) << "panes with a mouse mode stay in place";
}

TEST_F(ViewPaneTest, LiveToolbarAtTheBottomOrMissing)
{
    ASSERT_TRUE(
        m_tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"), {{"ViewPane_MonitoBar/BarPlace", "1"}}));
    CGlobalIconData::UnInstance();
    CViewPane *view = Make(WND_TYPE_LIVE, 4);
    // The content gives up its lowest 28 rows and ends at y 571; the toolbar takes y 572 to 599.
    EXPECT_EQ(view->ContentRect(), QRect(QPoint(0, 0), QPoint(799, 599 - kBarHeight)));
    EXPECT_EQ(view->MonitorToolBar()->geometry(), QRect(0, 600 - kBarHeight, 800, kBarHeight));

    // Destroys the first container before the file changes. Make alone would build the second one
    // while the first still existed.
    m_view.reset();
    ASSERT_TRUE(
        m_tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                        {{"ViewPane_MonitoBar/BarPlace", "0"}, {"ViewPane_MonitoBar/BarHeight", ""}}));
    view = Make(WND_TYPE_LIVE, 4);
    EXPECT_EQ(view->ContentRect(), QRect(0, 0, 800, 600)) << "no band without a bar height";
}

TEST_F(ViewPaneTest, PlaybackContainerRelaysItsToolbar)
{
    CViewPane *view = Make(WND_TYPE_PLAYBACK, 4);
    view->SetShowWndNo(4);
    CPlaybackToolBar *bar = view->PlaybackToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->MonitorToolBar(), nullptr);
    // Read from the toolbar itself, since kBarHeight is only the height set for the live toolbar.
    const int h = bar->height();
    EXPECT_EQ(bar->geometry(), QRect(0, 600 - h, 800, h));
    EXPECT_EQ(view->ContentRect(), QRect(QPoint(0, 0), QPoint(799, 599 - h)));

    DoubleClick(view, 1);
    view->resize(801, 600);
    // Here the maximised pane is the content moved by one pixel each way. At width 801 the content
    // ends at x 800 and y 599 - h, the pane at x 801 and y 600 - h. In a live container the two
    // are equal.
    EXPECT_EQ(view->GetVideoWidget(1)->geometry(), QRect(QPoint(1, 1), QPoint(801, 600 - h)))
        << "maximised: one pixel right of and below the corner";

    QSignalSpy moved(view, &CViewPane::sig_SliderMoved);
    QSignalSpy released(view, &CViewPane::sig_TimerSliderReleased);
    QSignalSpy dbClicked(view, &CViewPane::sig_TimerSliderdbClicked);
    QSignalSpy buttons(view, &CViewPane::sig_OnWndBtnClick);
    bar->Ui().m_fileTypeWidget->setValue(250);
    emit bar->Ui().m_fileTypeWidget->sliderReleased();
    // This signal has no arguments, so the 250 in the relayed one must come from the slider. Since
    // moved holds exactly one entry, setValue on its own is not relayed.
    emit bar->sig_TimerSliderMoved();
    emit bar->sig_TimerSliderDbClicked();
    bar->Ui().m_quickBtn->click();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.value(0), (QList<QVariant>{1, 250}));
    EXPECT_EQ(released.value(0).value(0).toInt(), 1);
    EXPECT_EQ(dbClicked.value(0).value(0).toInt(), 1);
    EXPECT_EQ(buttons.value(0).value(1).value<Btn_type_EX>(), BTN_FAST);

    // Progress only for the active pane.
    view->SetProgressValue(0, 700);
    EXPECT_EQ(bar->Ui().m_fileTypeWidget->value(), 250);
    view->SetProgressValue(1, 700);
    EXPECT_EQ(bar->Ui().m_fileTypeWidget->value(), 700);

    view->SetSpeedInfo(1, 4096);
    // GetSpeedInfo takes no index and answers for the active pane, which is still pane 1 after the
    // double click.
    EXPECT_EQ(view->GetSpeedInfo(), QStringLiteral("4X"));
    // Index 12 lies outside the four panes of this container, so there is no pane to read a speed
    // from and the text is empty.
    view->SetActiveWnd(12);
    EXPECT_TRUE(view->GetSpeedInfo().isEmpty());
}
