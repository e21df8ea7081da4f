// The rolling subtitle strip, the skinned splitter and the window drag bar.

#include "RollingSubtitles.h"
#include "Splitter.h"
#include "TopMoveWiget.h"
#include "UiHarness.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The strip's run is looked up as a child object, since the tests have no accessor for it. The
// result is null when the strip has no QPropertyAnimation, which the first test asserts against
// before the others rely on it.
QPropertyAnimation *Animation(CRollingSubtitles &strip)
{
    return strip.findChild<QPropertyAnimation *>();
}

// Hands the strip a timer event directly instead of waiting for a real one. sendEvent is
// synchronous, so the strip's whole reaction, slots included, is over when this returns.
void DeliverTimer(CRollingSubtitles &strip)
{
    QTimerEvent event(1);
    QCoreApplication::sendEvent(&strip, &event);
}

// A strip 500 x 40 with a label 300 x 20, shown.
struct Strip
{
    CRollingSubtitles strip;
    Strip()
    {
        // The label gets its size before the strip does, so that the run worked out for a 500
        // pixel strip already sees a 300 x 20 label.
        strip.m_label->resize(300, 20);
        strip.resize(500, 40);
        strip.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }
};

} // namespace

TEST(RollingSubtitles, RunStopsWholeAtTheLeftEdgeAtAHundredPixelsASecond)
{
    Strip s;
    QPropertyAnimation *run = Animation(s.strip);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->propertyName(), QByteArray("geometry"));
    EXPECT_EQ(run->targetObject(), s.strip.m_label);
    // The label travels from x 500 to x 0, and 500 pixels at 100 a second take 5000 ms. Its y is
    // centred: (40 - 20) / 2 = 10.
    EXPECT_EQ(run->duration(), 5000);
    EXPECT_EQ(run->startValue().toRect(), QRect(500, 10, 300, 20));
    EXPECT_EQ(run->endValue().toRect(), QRect(0, 10, 300, 20));
    EXPECT_EQ(run->state(), QAbstractAnimation::Stopped);

    // A line wider than the strip stops with its end at the right edge.
    s.strip.m_label->resize(700, 20);
    // The run is worked out again from the label's new width. The end is 500 - 700 = -200, so the
    // way from 500 to -200 is 700 pixels, or 7000 ms.
    s.strip.initRolling();
    EXPECT_EQ(run->duration(), 7000);
    EXPECT_EQ(run->endValue().toRect(), QRect(-200, 10, 700, 20));

    // The label starts with 112 blanks, sized to them and aligned left.
    CRollingSubtitles fresh;
    EXPECT_EQ(fresh.m_label->text(), QString(112, QLatin1Char(' ')));
    EXPECT_EQ(fresh.m_label->size(), fresh.m_label->sizeHint());
    EXPECT_TRUE(fresh.m_label->alignment() & Qt::AlignLeft);
}

TEST(RollingSubtitles, EachTimerEventAsksForTheNextTextAndRestartsTheRun)
{
    Strip s;
    QPropertyAnimation *run = Animation(s.strip);
    QSignalSpy next(&s.strip, &CRollingSubtitles::sig_nextItem);
    s.strip.startRolling();
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    EXPECT_EQ(s.strip.m_label->geometry(), QRect(500, 10, 300, 20));

    // Jumping the animation's clock avoids waiting: 4000 of 5000 ms covers 400 of the 500 pixels,
    // which leaves the label at x 100.
    run->setCurrentTime(4000);
    EXPECT_EQ(s.strip.m_label->x(), 100);
    // The owner puts a longer line on the label: the new run is its size.
    QObject::connect(&s.strip, &CRollingSubtitles::sig_nextItem, [&] { s.strip.m_label->resize(420, 20); });
    // The slot above runs during the emission, so the label is already 420 wide when the strip
    // computes the next run. A run built before asking for the text would still show a width of
    // 300 below.
    DeliverTimer(s.strip);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    // No event loop turns between the restart and this check, so the time is exactly 0 and the
    // label is exactly at the start.
    EXPECT_EQ(run->currentTime(), 0);
    EXPECT_EQ(s.strip.m_label->geometry(), QRect(500, 10, 420, 20));
    EXPECT_EQ(run->endValue().toRect(), QRect(0, 10, 420, 20));
}

TEST(RollingSubtitles, ResizeRestartsARunningStripAndOnlyRecomputesAStoppedOne)
{
    Strip s;
    QPropertyAnimation *run = Animation(s.strip);

    // The strip has not been started, so only the numbers change: 600 pixels give 6000 ms and a
    // start at x 600.
    s.strip.resize(600, 40);
    EXPECT_EQ(run->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(run->duration(), 6000);
    EXPECT_EQ(run->startValue().toRect(), QRect(600, 10, 300, 20));

    s.strip.startRolling();
    run->setCurrentTime(3000);
    // Both dimensions change in mid-run. The width gives 4000 ms and a start at x 400, the height
    // a new y of (60 - 20) / 2 = 20, and the clock goes back to 0 instead of staying at 3000.
    s.strip.resize(400, 60);
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    EXPECT_EQ(run->currentTime(), 0);
    EXPECT_EQ(run->duration(), 4000);
    EXPECT_EQ(run->startValue().toRect(), QRect(400, 20, 300, 20));
    EXPECT_EQ(run->endValue().toRect(), QRect(0, 20, 300, 20));
}

TEST(RollingSubtitles, StopLeavesTheLabelWhereTheRunWas)
{
    Strip s;
    QPropertyAnimation *run = Animation(s.strip);
    s.strip.startRolling();
    // 2000 ms is 200 pixels of travel, so the label stands at 500 - 200 = 300 and must not jump to
    // either end when stopped.
    run->setCurrentTime(2000);
    s.strip.stopRolling();
    EXPECT_EQ(run->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(s.strip.m_label->x(), 300);
    // A stopped strip stays stopped when resized.
    s.strip.resize(450, 40);
    EXPECT_EQ(run->state(), QAbstractAnimation::Stopped);
}

TEST(RollingSubtitles, OnlyALeftPressIsReported)
{
    Strip s;
    QSignalSpy pressed(&s.strip, &CRollingSubtitles::sig_mousePress);
    QTest::mousePress(&s.strip, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&s.strip, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 0);
    // A click is a press and a release; a count of one shows that the release adds no report of
    // its own.
    QTest::mouseClick(&s.strip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(Splitter, ReportsItsSizesWhenShownAndOnEveryResize)
{
    CSplitter splitter;
    std::vector<QList<int>> reports;
    // The overload must be named because QSplitter has a splitterMoved(int, int) as well. The slot
    // copies the list, so later changes by the splitter do not alter what was recorded.
    QObject::connect(&splitter, qOverload<QList<int> &>(&CSplitter::splitterMoved),
                     [&](QList<int> &sizes) { reports.push_back(sizes); });
    splitter.addWidget(new QLabel(QStringLiteral("a")));
    splitter.addWidget(new QLabel(QStringLiteral("b")));
    splitter.resize(301, 20);
    // Qt holds back the resize event of a hidden widget until it is shown, so the resize above
    // reports nothing yet.
    EXPECT_TRUE(reports.empty());
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), splitter.sizes());
    // Showing may report more than once, so the count is taken here and the next resize is held to
    // exactly one more.
    const size_t shown = reports.size();
    splitter.resize(401, 20);
    ASSERT_EQ(reports.size(), shown + 1);
    EXPECT_EQ(reports.back(), splitter.sizes());
    // Two panes have one handle between them; together they must fill the full width of 401.
    EXPECT_EQ(reports.back()[0] + reports.back()[1] + splitter.handleWidth(), 401);
    // The skin's header style.
    EXPECT_TRUE(splitter.styleSheet().contains(QLatin1String("border-right:1px solid")));
}

namespace {

// A window with a frame at its top holding a drag bar 80 pixels high.
struct DragWindow
{
    // The window owns the frame and, through it, the bar; the two pointers are only for access and
    // must not be deleted.
    QWidget window;
    QFrame *frame;
    CTopMoveWiget *bar;
    DragWindow()
    {
        frame = new QFrame(&window);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new CTopMoveWiget(frame);
        bar->setFixedHeight(80);
        layout->addWidget(bar);
        frame->setGeometry(0, 0, 300, 80);
        window.resize(300, 200);
        window.move(100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Presses at y, drags by (30, 20), releases; where the window went.
    QPoint Drag(int y, Qt::MouseButton button = Qt::LeftButton)
    {
        // The result is a displacement, not a position, so it holds wherever the window was really
        // placed. The pointer goes from (50, y) to (80, y + 20), hence (30, 20) for a drag that
        // works.
        const QPoint start = window.pos();
        QTest::mousePress(bar, button, {}, QPoint(50, y));
        QTest::mouseMove(bar, QPoint(80, y + 20));
        QTest::mouseRelease(bar, button, {}, QPoint(80, y + 20));
        return window.pos() - start;
    }
};

} // namespace

// Row 49 is the last that drags and row 50 the first that does not. The bar is 80 pixels high, so
// presses at 50 and 60 still land on it and the refusal is its own.
TEST(TopMoveWiget, DragsTheWindowOnlyFromItsTopFiftyPixels)
{
    const struct {
        int y;
        Qt::MouseButton button;
        bool moves;
    } cases[] = {
        {2, Qt::LeftButton, true},
        {49, Qt::LeftButton, true},
        {50, Qt::LeftButton, false},
        {60, Qt::LeftButton, false},
        {10, Qt::RightButton, false},
    };
    for (const auto &c : cases) {
        // Each case gets a new window, so neither a moved position nor a press left over from the
        // case before can affect it.
        DragWindow w;
        EXPECT_EQ(w.Drag(c.y, c.button), c.moves ? QPoint(30, 20) : QPoint()) << c.y << " " << c.button;
    }

    // A press below the band, then one inside it after the release.
    DragWindow w;
    EXPECT_EQ(w.Drag(60), QPoint());
    EXPECT_EQ(w.Drag(20), QPoint(30, 20));
}

TEST(TopMoveWiget, AFullScreenWindowStaysPut)
{
    DragWindow w;
    w.window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_TRUE(w.window.isFullScreen());
    // A left press at y 10 would drag a normal window, so only the full screen state can account
    // for the zero move.
    EXPECT_EQ(w.Drag(10), QPoint());
}
