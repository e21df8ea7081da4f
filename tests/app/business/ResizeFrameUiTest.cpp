// The resize frame: which handles resize, the bounds, when it reports a
// change, and what a right press does.

#include "FormResizer.h"
#include "UiHarness.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace resize_frame_test {

// A point of the handle that lies inside the frame (the handles straddle
// its edges and are clipped there).
QPoint InsideHandle(const wdkit::SizeHandleRect *handle)
{
    // The geometry is in the parent's coordinates, so it can be cut with the parent's rectangle;
    // subtracting the handle's position turns the centre into handle coordinates. In a 200 by 150
    // frame the bottom right handle starts at (195, 145), the part inside ends at (199, 149), and
    // the result is (2, 2).
    const QRect visible = handle->geometry() & handle->parentWidget()->rect();
    return visible.center() - handle->pos();
}

// Members are destroyed in reverse order, so the form goes before the frame. A frame that has
// taken the form as its child then never tries to delete a member.
struct FrameUnderTest
{
    wdkit::FormResizer frame;
    QWidget form;
    FrameUnderTest()
    {
        frame.setFormWindow(&form);
        frame.setMinimumSize(100, 80);
        frame.setMaximumSize(300, 250);
        // The start lies between the bounds in both directions, so a drag can run into either: 100
        // pixels of width each way, 70 of height down and 100 up.
        frame.resize(200, 150);
        // A fatal assertion returns from the function and cannot be used in a constructor, hence
        // the plain expectation.
        EXPECT_TRUE(ui::ShowAt(frame));
    }
    // The direction's value serves as the index, so the frame has to keep its handles in the order
    // of the enumeration.
    wdkit::SizeHandleRect *handle(wdkit::SizeHandleRect::Direction d) const { return frame.handles()[d]; }
};

TEST(ResizeFrame, HandlesResizeOnlyRightAndDownWithinTheBoundsAndReportAChange)
{
    using D = wdkit::SizeHandleRect::Direction;
    // Handles on the right change the width, those at the bottom the height, and the bottom right
    // one both. A corner with one fixed side uses only its movable axis: right top with (30, 20)
    // gives 230 by 150.
    const struct
    {
        D direction;
        std::vector<QPoint> moves; // pointer travel from the press, in order
        QSize expected;
        bool reported;
    } cases[] = {
        {wdkit::SizeHandleRect::LeftTop, {{30, 30}}, {200, 150}, false},
        {wdkit::SizeHandleRect::Top, {{30, 30}}, {200, 150}, false},
        {wdkit::SizeHandleRect::Left, {{30, 30}}, {200, 150}, false},
        {wdkit::SizeHandleRect::Right, {{30, 20}}, {230, 150}, true},
        {wdkit::SizeHandleRect::RightTop, {{30, 20}}, {230, 150}, true},
        {wdkit::SizeHandleRect::Bottom, {{30, 20}}, {200, 170}, true},
        {wdkit::SizeHandleRect::LeftBottom, {{30, 20}}, {200, 170}, true},
        {wdkit::SizeHandleRect::RightBottom, {{30, 20}}, {230, 170}, true},
        {wdkit::SizeHandleRect::RightBottom, {{-150, -150}}, {100, 80}, true}, // minimum size
        {wdkit::SizeHandleRect::RightBottom, {{200, 200}}, {300, 250}, true},  // maximum size
        {wdkit::SizeHandleRect::Right, {{0, 40}}, {200, 150}, false},   // travel across its axis only
        {wdkit::SizeHandleRect::Bottom, {{-60, 0}}, {200, 150}, false}, // the same
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << ", first move " << c.moves[0].x()
                                          << "," << c.moves[0].y());
        // Each case gets a fresh frame, so sizes and signals do not carry over.
        FrameUnderTest t;
        QSignalSpy changed(&t.frame, &wdkit::FormResizer::formWindowSizeChanged);
        wdkit::SizeHandleRect *handle = t.handle(c.direction);
        ASSERT_TRUE(handle->isVisible());
        // The mouse helpers below are given the frame, so the point has to be in the frame's
        // coordinates.
        const QPoint start = handle->mapTo(&t.frame, InsideHandle(handle));
        ui::Press(&t.frame, start);
        for (const QPoint &travel : c.moves)
            ui::MoveTo(&t.frame, start + travel);
        // The release happens where the last move ended and adds no travel of its own.
        ui::Release(&t.frame, start + c.moves.back());
        EXPECT_EQ(t.frame.size(), c.expected);
        // A whole drag gives one signal at most, and none when the size stays the same. A wrong
        // count ends the test before the arguments are read.
        ASSERT_EQ(changed.count(), c.reported ? 1 : 0);
        if (c.reported) {
            const QRect from = changed.at(0).at(0).toRect();
            const QRect to = changed.at(0).at(1).toRect();
            EXPECT_EQ(from.topLeft(), QPoint(0, 0));
            // The reported sizes differ by the pointer's full travel, not by the growth of the
            // frame. Dragging the right handle by (30, 20) reports 30 by 20 though only the width
            // changed, and (200, 200) is reported in full though the maximum stops the frame at
            // 300 by 250.
            EXPECT_EQ(to.size() - from.size(), QSize(c.moves.back().x(), c.moves.back().y()));
        }
    }
}

TEST(ResizeFrame, ARightPressIsTakenButStartsNoDrag)
{
    FrameUnderTest t;
    QSignalSpy changed(&t.frame, &wdkit::FormResizer::formWindowSizeChanged);
    wdkit::SizeHandleRect *handle = t.handle(wdkit::SizeHandleRect::RightBottom);
    const QPoint start = handle->mapTo(&t.frame, InsideHandle(handle));
    ui::Press(&t.frame, start, Qt::RightButton);
    ui::MoveTo(&t.frame, start + QPoint(40, 40));
    ui::Release(&t.frame, start + QPoint(40, 40), Qt::RightButton);
    // The same travel with the left button would lie within the bounds and give 240 by 190.
    EXPECT_EQ(t.frame.size(), QSize(200, 150));
    EXPECT_EQ(changed.count(), 0);
}

TEST(ResizeFrame, StatesShowHideAndRaiseTheHandlesOnlyOnAChange)
{
    FrameUnderTest t;
    wdkit::SizeHandleRect *handle = t.handle(wdkit::SizeHandleRect::Right);
    EXPECT_EQ(handle->state(), wdkit::SelectionHandleActive);
    // A later child lies above the handle; the same state again leaves it there.
    QWidget cover(&t.frame);
    cover.show();
    // The handles are active from the start, so this call repeats the present state.
    t.frame.setState(wdkit::SelectionHandleActive);
    // Qt keeps children in stacking order and raise() moves a widget to the end, so the index
    // tells which of the two is on top.
    EXPECT_LT(t.frame.children().indexOf(handle), t.frame.children().indexOf(&cover));

    t.frame.setState(wdkit::SelectionHandleOff);
    EXPECT_FALSE(handle->isVisible());
    // A real change of state shows the handle again and also lifts it above the cover.
    t.frame.setState(wdkit::SelectionHandleInactive);
    EXPECT_TRUE(handle->isVisible());
    EXPECT_GT(t.frame.children().indexOf(handle), t.frame.children().indexOf(&cover));

    // The handles follow the frame's edges.
    t.frame.resize(240, 160);
    // A handle's corner lies 5 pixels before the point it marks, here the middle of the right
    // edge: 240 - 5 = 235 and 160 / 2 - 5 = 75.
    EXPECT_EQ(handle->pos(), QPoint(240 - 5, 160 / 2 - 5));
    EXPECT_EQ(t.handle(wdkit::SizeHandleRect::RightBottom)->pos(), QPoint(235, 155));
}

} // namespace resize_frame_test
