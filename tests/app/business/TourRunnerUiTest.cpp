// The tour runner's pass over a task, driven tick by tick on the test's
// clock against a live view kept in memory.

#include "DataCenter.h"
#include "IMonitorProjectHandler.h"
#include "ProcessMonitorProject.h"
#include "UiHarness.h"
#include "XMLChannel.h"
#include "XMLItemTask.h"
#include "XMLProject.h"
#include "XMLTask.h"
#include "XMLWindow.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Live panes as the runner sees them: idle, opened by the runner, opened by
// the operator, or answering no text (a pane whose opens fail). The runner's
// thread and the test read and write them under one lock.
class MemoryLiveView : public IMonitorProjectHandler
{
public:
    enum Kind { IDLE, TOUR, HAND, BLANK };
    struct Pane
    {
        Kind kind = IDLE;
        unsigned long dev = 0;
        int channel = 0;
    };
    Pane panes[4];
    // Counts calls, including those that fail or change nothing, which lets a case see a retry
    // that leaves the pane as it was.
    int opens = 0;
    mutable std::mutex mutex;

    bool MP_IsManualControl(int wnd) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return panes[wnd].kind == HAND;
    }
    // Clears the first count panes whoever opened them, the operator's included. A count of 0
    // changes nothing, and the bound of 4 keeps the loop inside the array.
    int MP_ChangeShowWndNum(int count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int i = 0; i < count && i < 4; ++i)
            panes[i] = Pane();
        return 0;
    }
    std::string MP_GetWndChannel(int wnd) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only a blank pane answers an empty text; an untouched idle one answers "0:0", so a free
        // pane can be told from one whose opens fail.
        if (panes[wnd].kind == BLANK)
            return std::string();
        return std::to_string(panes[wnd].dev) + ':' + std::to_string(panes[wnd].channel);
    }
    int MP_OpenVideo(XMLChannel *channel, int wnd) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++opens;
        Pane &pane = panes[wnd];
        // A blank pane stays blank, and a pane already on this channel keeps its kind, so an
        // operator's pane does not become the runner's. An idle pane holds device 0 and so does
        // not match the tours' device 1.
        if (pane.kind == BLANK || (pane.dev == static_cast<unsigned long>(channel->m_deviceId) &&
                                   pane.channel == channel->m_channel))
            return 0;
        pane = {TOUR, static_cast<unsigned long>(channel->m_deviceId), channel->m_channel};
        return 0;
    }
    int MP_PauseVideo(unsigned long, int, int, bool) override { return 0; }
    int MP_CloseVideo(unsigned long dev, int channel, int wnd) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Pane &pane = panes[wnd];
        if (pane.kind == HAND && pane.dev == dev && pane.channel == channel)
            return 0;
        pane = Pane();
        return 0;
    }

    // "t1:0 m2:9 - x #3": each pane (runner's, operator's, idle, blank), then the opens.
    std::string Snapshot() const
    {
        // One lock covers the panes and the count, so the text describes a single moment even
        // while the runner's thread is working.
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const Pane &pane : panes) {
            switch (pane.kind) {
            case IDLE: text += "-"; break;
            case BLANK: text += "x"; break;
            case TOUR:
            case HAND:
                text += (pane.kind == TOUR ? "t" : "m") + std::to_string(pane.dev) + ':' + std::to_string(pane.channel);
                break;
            }
            text += ' ';
        }
        return text + '#' + std::to_string(opens);
    }
};

struct TourChannelSpec
{
    int channel;
    int stay_s;
};

enum TourAction { TICK, HAND_OPEN, HAND_CLOSE, BLANK_PANE, STOP };

struct TourStep
{
    TourAction action;
    int value;            // TICK: seconds the clock moves first; else the pane
    const char *expected; // the live view afterwards
};

struct TourCase
{
    const char *what;
    std::vector<std::vector<TourChannelSpec>> windows; // device 1 throughout
    bool closeAtStart;
    std::vector<TourStep> steps;
};

std::unique_ptr<XMLTask> MakeTourTask(const TourCase &c)
{
    auto task = std::make_unique<XMLTask>(1, "tour", static_cast<int>(c.windows.size()));
    task->createWindows(static_cast<int>(c.windows.size()));
    for (size_t i = 0; i < c.windows.size(); ++i)
        for (const TourChannelSpec &ch : c.windows[i])
            task->getWindow(static_cast<int>(i))->addChannel(1, ch.channel, 1, ch.stay_s, -1);
    return task;
}

} // namespace

TEST(TourRunner, DrivesPanesTickByTick)
{
    // In the first case the ticks fall at 0, 2, 3, 5, 6 and 10 s. The 3 s window switches at 3 and
    // 6 s, the 5 s windows at 5 s, and at 10 s all four are due, so the opens go from 4 to 5, 8, 9
    // and 13. The short window was already due at 9 s, yet the late tick moves it on by one
    // channel only.
    const std::vector<TourCase> cases = {
        {"four windows of two channels switch after their stay and come back",
         {{{0, 5}, {1, 5}}, {{2, 5}, {3, 5}}, {{4, 5}, {5, 5}}, {{6, 3}, {7, 3}}},
         true,
         {{TICK, 0, "t1:0 t1:2 t1:4 t1:6 #4"},
          {TICK, 2, "t1:0 t1:2 t1:4 t1:6 #4"},
          {TICK, 1, "t1:0 t1:2 t1:4 t1:7 #5"},
          {TICK, 2, "t1:1 t1:3 t1:5 t1:7 #8"},
          {TICK, 1, "t1:1 t1:3 t1:5 t1:6 #9"},
          {TICK, 4, "t1:0 t1:2 t1:4 t1:7 #13"}}},
        {"a stay of 0 switches on every tick",
         {{{0, 0}, {1, 0}}},
         true,
         {{TICK, 0, "t1:0 - - - #1"}, {TICK, 1, "t1:1 - - - #2"}, {TICK, 1, "t1:0 - - - #3"}}},
        {"one channel opens once; closed by hand it stays closed",
         {{{0, 5}}},
         true,
         {{TICK, 0, "t1:0 - - - #1"},
          {TICK, 5, "t1:0 - - - #1"},
          {TICK, 5, "t1:0 - - - #1"},
          {HAND_CLOSE, 0, "- - - - #1"},
          {TICK, 5, "- - - - #1"},
          {TICK, 60, "- - - - #1"}}},
        {"a pane taken by hand is skipped, then resumed with the next channel",
         {{{0, 5}, {1, 5}}},
         true,
         {{TICK, 0, "t1:0 - - - #1"},
          {HAND_OPEN, 0, "m2:9 - - - #1"},
          {TICK, 10, "m2:9 - - - #1"},
          {HAND_CLOSE, 0, "- - - - #1"},
          {TICK, 0, "t1:1 - - - #2"}}},
        {"a pane without text is tried again every 10 s",
         {{{0, 3}}},
         false,
         {{BLANK_PANE, 0, "x - - - #0"},
          {TICK, 0, "x - - - #1"},
          {TICK, 9, "x - - - #1"},
          {TICK, 1, "x - - - #2"},
          {TICK, 9, "x - - - #2"},
          {TICK, 1, "x - - - #3"}}},
        {"closing at start takes over a pane opened by hand",
         {{{0, 5}}, {{1, 5}}},
         true,
         {{HAND_OPEN, 0, "m2:9 - - - #0"}, {TICK, 0, "t1:0 t1:1 - - #2"}}},
        {"a restored tour leaves a pane opened by hand until it is idle",
         {{{0, 5}}, {{1, 5}}},
         false,
         {{HAND_OPEN, 0, "m2:9 - - - #0"},
          {TICK, 0, "m2:9 t1:1 - - #1"},
          {HAND_CLOSE, 0, "- t1:1 - - #1"},
          {TICK, 1, "t1:0 t1:1 - - #2"}}},
        {"stop closes only the runner's panes",
         {{{0, 5}}, {{1, 5}}, {{2, 5}}},
         true,
         {{TICK, 0, "t1:0 t1:1 t1:2 - #3"}, {HAND_OPEN, 1, "t1:0 m2:9 t1:2 - #3"}, {STOP, 0, "- m2:9 - - #3"},
          {TICK, 10, "- m2:9 - - #3"}}},
        {"a task of no windows does nothing",
         {},
         true,
         {{HAND_OPEN, 0, "m2:9 - - - #0"}, {TICK, 0, "m2:9 - - - #0"}, {TICK, 1, "m2:9 - - - #0"}}},
        {"a window without channels is skipped",
         {{}, {{1, 5}}},
         true,
         {{TICK, 0, "- t1:1 - - #1"}, {TICK, 5, "- t1:1 - - #1"}}},
    };
    // Each case has its own view and runner and starts no thread, so the runner acts only inside
    // the calls made here. In the retry case the opens come at 0, 10 and 20 s although the stay is
    // 3 s, because a pane without text waits for the retry time instead.
    for (const TourCase &c : cases) {
        SCOPED_TRACE(c.what);
        ui::Seams().now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        MemoryLiveView view;
        CProcessMonitorProject runner(&view);
        const std::unique_ptr<XMLTask> task = MakeTourTask(c);
        runner.SetTask(task.get(), c.closeAtStart);
        for (size_t s = 0; s < c.steps.size(); ++s) {
            const TourStep &step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            switch (step.action) {
            case TICK:
                ui::Seams().now = ui::Seams().now.addSecs(step.value);
                runner.Heartbeat();
                break;
            case HAND_OPEN:
                // The operator's action is written straight into the view: the open count stays
                // the same, and the runner finds out only by asking the view at a later tick.
                // Device 2, channel 9 is in no case's tour, so it cannot be mistaken for a channel
                // the runner opened.
                view.panes[step.value] = {MemoryLiveView::HAND, 2, 9};
                break;
            case HAND_CLOSE:
                view.panes[step.value] = MemoryLiveView::Pane();
                break;
            case BLANK_PANE:
                view.panes[step.value] = {MemoryLiveView::BLANK, 0, 0};
                break;
            case STOP:
                // No thread was started, yet the stop still closes the runner's panes and ends the
                // tour, so the tick after it opens nothing.
                runner.stopThread();
                break;
            }
            EXPECT_EQ(view.Snapshot(), step.expected);
        }
    }
}

TEST(TourRunner, ProjectModeChoosesTheTaskByTimeOfDay)
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    const int early = scheme.addTask("early", 1)->m_id;
    const int late = scheme.addTask("late", 1)->m_id;
    const int other = scheme.addTask("other", 1)->m_id;
    const struct
    {
        const char *what;
        std::vector<std::pair<int, int>> items; // task, begin minute
        QTime now;
        const char *chosen; // "" none
    } cases[] = {
        {"an item beginning now wins", {{early, 8 * 60}, {late, 9 * 60}}, QTime(9, 0), "late"},
        {"the nearest begin before now", {{early, 8 * 60}, {late, 23 * 60}}, QTime(10, 0), "early"},
        {"a begin on the previous day", {{early, 8 * 60}, {late, 23 * 60}}, QTime(1, 0), "late"},
        {"the first of equal begins", {{other, 6 * 60}, {early, 6 * 60}}, QTime(7, 0), "other"},
        {"an empty project leaves the runner idle", {}, QTime(7, 0), ""},
        {"an item of no task runs nothing", {{999, 6 * 60}}, QTime(7, 0), ""},
    };
    // The task expected is the one whose begin lies the shortest time back, counted round
    // midnight. At 1:00, minute 60, the begin at 23:00 lies 120 minutes back and the one at 8:00
    // lies 1020, so "late" wins although its minute, 1380, is the larger.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui::Seams().now = QDateTime(QDate(2026, 3, 2), c.now);
        MemoryLiveView view;
        CProcessMonitorProject runner(&view);
        XMLProject project("day");
        // The order of adding matters: of two items beginning at the same minute, the first one
        // wins.
        for (const auto &item : c.items)
            project.addTaskItem(item.first, item.second, 0);
        runner.SetProject(&project);
        runner.Heartbeat();
        EXPECT_EQ(runner.TaskName(), c.chosen);
        runner.stopThread();
    }
}

namespace {

// A live view whose first open asks the runner to stop, as a command may.
class StoppingLiveView : public MemoryLiveView
{
public:
    // Set after construction, since the runner's constructor already needs the view; it must be in
    // place before the first open.
    CProcessMonitorProject *runner = nullptr;
    int MP_OpenVideo(XMLChannel *channel, int wnd) override
    {
        // The base call has released the view's mutex by the time the stop is asked for. A stop
        // can close panes through this same view, and holding the mutex across it would lock the
        // thread against itself.
        MemoryLiveView::MP_OpenVideo(channel, wnd);
        // This runs on the runner's own thread, so the stop cannot wait here for that thread to
        // end.
        runner->stopThread();
        return 0;
    }
};

} // namespace

TEST(TourRunner, AStopFromACommandEndsTheThreadAndTheOwnerClosesItsPanes)
{
    StoppingLiveView view;
    CProcessMonitorProject runner(&view);
    view.runner = &runner;
    XMLTask task(1, "stop", 2);
    task.createWindows(2);
    task.getWindow(0)->addChannel(1, 0, 1, 5, -1);
    task.getWindow(1)->addChannel(1, 1, 1, 5, -1);
    runner.SetTask(&task, true);
    runner.startThread();
    // The loop ends after the tick in which it was asked to stop.
    ASSERT_TRUE(runner.wait());
    // Both panes are open although the first open already asked for the stop: the tick was
    // finished, and the thread left its panes as they were.
    EXPECT_EQ(view.Snapshot(), "t1:0 t1:1 - - #2");
    // Called from outside the runner's thread, the same method now closes the panes and clears the
    // task name, without another open.
    runner.stopThread();
    EXPECT_EQ(view.Snapshot(), "- - - - #2");
    EXPECT_EQ(runner.TaskName(), "");
}
