// The tour runner against the simulator: panes, pane records and the live
// streams the device is asked for.

#include "DataCenter.h"
#include "LiveWindow.h"
#include "MonitorHandle.h"
#include "MyToolButton.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "Seams.h"
#include "UiHarness.h"
#include "XMLTask.h"
#include "XMLWindow.h"

#include <algorithm>

using namespace apptest;

namespace {

// Runs the tour runner against a simulated device and compares the pane records, the picture in a
// pane and the live starts in the simulator's trace. A test hands the runner a task, then either
// calls Heartbeat on a clock it moves itself or starts the runner's thread. Pane records change
// before the device sees the streams, so the checks poll instead of reading once. Runner and
// runtime record are reached through process-wide instances, so the teardown has to reset them for
// the next test.
class TourSimWindow : public LivePage
{
protected:
    void TearDown() override
    {
        // The runner's thread stops before the rest is torn down, because its ticks would go on
        // opening and closing panes.
        if (CProjectCommandHandler::Exists())
            CProjectCommandHandler::Instance()->Runner()->stopThread();
        CSeams::SetClock(&ui::Seams());
        LiveWindow::TearDown();
        CProjectCommandHandler::UnInstance();
        // These fields sit in a process-wide object, so a tour left marked as running would show
        // up in the next test.
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
    }

    CProcessMonitorProject *Runner() const { return CProjectCommandHandler::Instance()->Runner(); }

    // "dev:channel:stream" of each pane 0..count-1 the runner holds live, "-" otherwise.
    static std::string TourPanes(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind == CPlayWndInfo::OPEN_BY_TOUR)
                text += std::to_string(pane->channel) + ':' + std::to_string(pane->streamType);
            else
                text += '-';
            // The space follows the last entry too, so expected texts end in one: channel 9 on
            // stream 2 in a single pane reads "9:2 ".
            text += ' ';
        }
        return text;
    }

    // The channels (with stream) the device was asked to start, in order.
    std::vector<std::string> LiveStarts() const
    {
        // The whole trace is read again on each call, so the list covers everything started so far
        // and not just the latest step.
        std::vector<std::string> starts;
        for (const std::string &line : sim.TraceLines()) {
            if ((line.rfind("LIVE ", 0) != 0 && line.rfind("SUBLIVE ", 0) != 0) ||
                DevSimProcess::TraceField(line, "action") != "start")
                continue;
            starts.push_back(DevSimProcess::TraceField(line, "ch") + '/' + DevSimProcess::TraceField(line, "stream"));
        }
        return starts;
    }

    // The count is a running total, not the number of new starts; the result is false if the wait
    // runs out.
    bool WaitForStarts(size_t count) const
    {
        return WaitFor([&] { return LiveStarts().size() >= count; }, 60000);
    }
};

} // namespace

TEST_F(TourSimWindow, FourWindowsCycleTheirChannelsAtTheDevice)
{
    ui::Seams().now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    XMLTask task(1, "four", 4);
    task.createWindows(4);
    for (int i = 0; i < 4; ++i) {
        task.getWindow(i)->addChannel(devId, i, 1, 5, -1);
        task.getWindow(i)->addChannel(devId, i + 4, 1, 5, -1);
    }
    Runner()->SetTask(&task, true);
    const struct
    {
        int advance_s;
        const char *panes;
        size_t starts; // the device's live starts by then
    } steps[] = {
        {0, "0:1 1:1 2:1 3:1 ", 4},
        {4, "0:1 1:1 2:1 3:1 ", 4},
        {1, "4:1 5:1 6:1 7:1 ", 8},
        {5, "0:1 1:1 2:1 3:1 ", 12},
    };
    // The clock stands at 0, 4, 5 and 10 s. At 4 s the 5 s stay has not run out, so the starts
    // remain at 4; at 5 s all panes switch, giving 8, and at 10 s they return to their first
    // channels, giving 12.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.panes);
        ui::Seams().now = ui::Seams().now.addSecs(step.advance_s);
        Runner()->Heartbeat();
        EXPECT_TRUE(WaitFor([&] { return TourPanes(4) == step.panes; }, 60000)) << TourPanes(4);
        // The panes change at once; the live module closes and opens the
        // streams on its own thread. The next step reopens channels this one
        // closed, which the module must have closed by then.
        EXPECT_TRUE(WaitForStarts(step.starts));
    }
    ASSERT_TRUE(WaitForStarts(12));
    const std::vector<std::string> cycle = {"0/0", "1/0", "2/0", "3/0", "4/0", "5/0",
                                            "6/0", "7/0", "0/0", "1/0", "2/0", "3/0"};
    std::vector<std::string> starts = LiveStarts();
    // The four panes of one round may reach the device in any order. Sorting inside each group of
    // four hides that order but still shows a channel that started in the wrong round.
    std::sort(starts.begin(), starts.begin() + 4);
    std::sort(starts.begin() + 4, starts.begin() + 8);
    std::sort(starts.begin() + 8, starts.end());
    EXPECT_EQ(starts, cycle);

    // A step stored as the sub stream opens the device's sub stream.
    XMLTask sub(2, "sub", 1);
    sub.createWindows(1);
    sub.getWindow(0)->addChannel(devId, 9, 2, 5, -1);
    Runner()->SetTask(&sub, true);
    Runner()->Heartbeat();
    EXPECT_TRUE(WaitFor([&] { return TourPanes(1) == "9:2 "; }, 60000)) << TourPanes(1);
    ASSERT_TRUE(WaitForStarts(13));
    // The task and the pane record number the sub stream 2, while the device's trace numbers it 1.
    EXPECT_EQ(LiveStarts().back(), "9/1");
}

TEST_F(TourSimWindow, OnItsOwnThreadTheRunnerSwitchesThePicture)
{
    CSeams::SetClock(nullptr);
    XMLTask task(1, "dwell", 1);
    task.createWindows(1);
    task.getWindow(0)->addChannel(devId, 0, 1, 1, -1);
    task.getWindow(0)->addChannel(devId, 1, 1, 1, -1);
    Runner()->SetTask(&task, true);
    Runner()->startThread();
    const auto showsChannel = [&](int channel) {
        return WaitFor(
            [&] {
                CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(0);
                {
                    // The inner block drops the pane's lock before the picture is examined, so the
                    // live side can use the pane meanwhile.
                    auto lock = pane->Lock();
                    if (pane->channel != channel || pane->openKind != CPlayWndInfo::OPEN_BY_TOUR)
                        return false;
                }
                return ShowsVideo(PaneImage(0));
            },
            60000);
    };
    EXPECT_TRUE(showsChannel(0));
    EXPECT_TRUE(showsChannel(1));
    // Seeing channel 0 again shows that the tour wraps from its last channel to the first.
    EXPECT_TRUE(showsChannel(0));
    Runner()->stopThread();
    EXPECT_FALSE(Runner()->isRunning());
    EXPECT_EQ(TourPanes(1), "- ") << "the runner's pane is closed";
}

TEST_F(TourSimWindow, TheTourMenuStartsAndStopsTheRunner)
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    scheme.addTask("Alpha", 0);
    scheme.addTask("Beta", 0);
    CMyToolButton button(window.get());
    button.setCheckable(true);
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    // The steps build on each other: the third press stops the tour only because the second
    // started one. An empty choice is a cancelled menu, while null means that the press must open
    // no menu.
    const struct
    {
        const char *what;
        const char *choice; // the menu's answer; null: no menu expected
        bool runs;
        const char *name;
    } steps[] = {
        {"a cancelled menu starts nothing", "", false, ""},
        {"the chosen plan runs", "Beta", true, "Beta"},
        {"pressed while down it stops", nullptr, false, ""},
        {"and starts again", "Alpha", true, "Alpha"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ui::Seams().menus.clear();
        if (step.choice)
            ui::Seams().menuChoices = {QString::fromUtf8(step.choice)};
        window->slot_TourTaskChanged(&button);
        if (step.choice) {
            ASSERT_EQ(ui::Seams().menus.size(), 1u);
            EXPECT_EQ(ui::Seams().menus[0], QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        } else {
            EXPECT_TRUE(ui::Seams().menus.empty());
        }
        EXPECT_EQ(Runner()->isRunning(), step.runs);
        EXPECT_EQ(Runner()->TaskName(), step.name);
        EXPECT_EQ(button.isChecked(), step.runs);
        EXPECT_EQ(runtime.tourRunning.load(), step.runs ? 1 : 0);
        EXPECT_EQ(runtime.TourTaskName(), QByteArray(step.name));
    }
}

TEST_F(TourSimWindow, TheRunnerAndTheOperatorOpenPanesSideBySide)
{
    window->slot_changeWndNum(4);
    CSeams::SetClock(nullptr);
    XMLTask task(1, "side", 2);
    task.createWindows(2);
    for (int i = 0; i < 2; ++i) {
        // Pane 0 tours channels 0 and 1, pane 1 channels 2 and 3. The operator uses 4 to 7, so the
        // channel alone tells whose start it is.
        task.getWindow(i)->addChannel(devId, 2 * i, 1, 1, -1);
        task.getWindow(i)->addChannel(devId, 2 * i + 1, 1, 1, -1);
    }
    Runner()->SetTask(&task, true);
    Runner()->startThread();
    const auto starts = [&](int low, int high) {
        int n = 0;
        for (const std::string &start : LiveStarts()) {
            const int channel = std::stoi(start);
            n += channel >= low && channel <= high;
        }
        return n;
    };
    // The operator switches panes 2 and 3 by hand while the runner's thread
    // switches panes 0 and 1, each open waiting for the device to see it.
    for (int round = 0; round < 6; ++round) {
        // Taken before the opens; the previous round waited for its own starts, so two more belong
        // to this round.
        const int before = starts(4, 7);
        // The channel alternates with the round, so each open asks for something the pane is not
        // showing already. The last round is 5, which leaves channel 5 in pane 2 and channel 7 in
        // pane 3, as the final check expects.
        CMonitorHandle::Instance()->OpenVideo(devId, 4 + round % 2, 1, 2, CPlayWndInfo::OPEN_BY_OPERATOR, true,
                                              false, 0, nullptr);
        CMonitorHandle::Instance()->OpenVideo(devId, 6 + round % 2, 1, 3, CPlayWndInfo::OPEN_BY_OPERATOR, true,
                                              false, 0, nullptr);
        EXPECT_EQ(Runner()->TaskName(), "side");
        ASSERT_TRUE(WaitFor([&] { return starts(4, 7) >= before + 2; }, 60000)) << "round " << round;
    }
    // Each runner pane went on to its second channel and back.
    ASSERT_TRUE(WaitFor([&] { return starts(0, 3) >= 6; }, 60000));
    Runner()->stopThread();
    EXPECT_FALSE(Runner()->isRunning());
    const auto operatorPanes = [] {
        std::string text;
        for (int i = 0; i < 4; ++i) {
            CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(i);
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind == CPlayWndInfo::OPEN_BY_OPERATOR)
                text += std::to_string(i) + ':' + std::to_string(pane->channel) + ' ';
        }
        return text;
    };
    EXPECT_TRUE(WaitFor([&] { return TourPanes(2) == "- - " && operatorPanes() == "2:5 3:7 "; }, 60000))
        << TourPanes(2) << operatorPanes();
}
