// The live page against the device simulator, driven as an operator drives
// it: channels opened from the device tree paint in their panes, close
// again, move between panes, fill a 16-pane grid, and come back by
// themselves after the device returns.
#include "LiveWindow.h"
#include "MonitorHandle.h"
#include "SubRemoteCfg.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace apptest;

TEST_F(LivePage, DoubleClickOnAChannelPaintsItInTheActivePane)
{
    Display()->slot_setActiveWnd(2);
    QTreeWidgetItem *channel = ChannelItem(1);
    ASSERT_NE(channel, nullptr);
    DoubleClick(channel);
    ASSERT_TRUE(WaitForPicture(2)) << "no picture in the active pane";
    const QImage first = PaneImage(2);
    EXPECT_TRUE(WaitFor([&] { return PaneImage(2) != first; })) << "the picture does not move";
    EXPECT_FALSE(ShowsVideo(PaneImage(0))) << "another pane shows it";
}

// The operator types into the search box of the live tree: the device whose
// name matches stays with its channels, the groups above it stay; a text no
// device matches leaves the groups alone, expanded.
TEST_F(LivePage, TypingInTheTreeSearchKeepsTheMatchingDeviceAndAllGroups)
{
    CMyFilterTreeView *view = Tree()->View();
    auto *search = view->header()->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    QTreeWidgetItem *device = ChannelItem(0)->parent();
    ASSERT_EQ(device->text(0), QStringLiteral("dvr1"));
    int groups = 0;
    for (QTreeWidgetItem *up = device->parent(); up; up = up->parent())
        ++groups;
    ASSERT_GT(groups, 0);

    // The rows the view shows, depth first, with their depth.
    const auto shown = [view] {
        QStringList rows;
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
            for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                const QModelIndex index = view->model()->index(row, 0, parent);
                rows << QString(depth, QLatin1Char(' ')) + index.data().toString();
                walk(index, depth + 1);
            }
        };
        walk(QModelIndex(), 0);
        return rows;
    };
    const QStringList all = shown();

    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("DVR"));
    EXPECT_EQ(shown(), all) << "the device, its channels and its groups all stay";
    QModelIndex deviceRow = Tree()->ViewIndex(device);
    ASSERT_TRUE(deviceRow.isValid());
    EXPECT_EQ(view->model()->rowCount(deviceRow), device->childCount());
    EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0)));

    search->clear();
    QTest::keyClicks(search, QStringLiteral("dvr2"));
    const QStringList onlyGroups = shown();
    EXPECT_EQ(onlyGroups.size(), groups) << onlyGroups.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Tree()->ViewIndex(device).isValid());
    EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0)));

    search->clear();
    EXPECT_EQ(shown(), all);
    QTreeWidgetItem *channel = ChannelItem(1);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(Tree()->ViewIndex(channel).isValid());
}

namespace {

// What a pane's record says it shows.
struct PaneShows {
    int state = CPlayWndInfo::STATE_IDLE;
    int64_t devId = 0;
    int channel = -1;
};

class LiveGrid : public LivePage {
protected:
    CViewPane *Panes() const { return Display()->Container(); }

    // The container's live toolbar.
    QWidget *ToolBar() const
    {
        for (QFrame *frame : Panes()->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
            if (frame->inherits("CMonitorToolBar"))
                return frame;
        return nullptr;
    }
    // The toolbar's button of a layout, or null for the layouts of its menu.
    QToolButton *LayoutButton(int count) const
    {
        for (QToolButton *button : ToolBar()->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->data().toInt() == count)
                return button;
        return nullptr;
    }
    // The entry of a layout in the menu of the toolbar's last button.
    QAction *LayoutMenuAction(int count) const
    {
        for (QToolButton *button : ToolBar()->findChildren<QToolButton *>())
            if (button->menu())
                for (QAction *action : button->menu()->actions())
                    if (action->data().toInt() == count)
                        return action;
        return nullptr;
    }
    // The toolbar's stop button, the first of its row.
    QToolButton *StopButton() const
    {
        QLayoutItem *first = ToolBar()->layout()->itemAt(0);
        return first ? qobject_cast<QToolButton *>(first->widget()) : nullptr;
    }

    int VisiblePanes() const
    {
        int shown = 0;
        for (int i = 0; i < 64; ++i)
            shown += Panes()->GetHWND(i)->isVisible() ? 1 : 0;
        return shown;
    }

    PaneShows Shows(int pane) const
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        PaneShows shows;
        shows.state = info->state;
        shows.devId = info->devId;
        shows.channel = info->state == CPlayWndInfo::STATE_IDLE ? -1 : info->channel;
        return shows;
    }

    bool ChannelOpened(int channel) const
    {
        __CHANEL_STATUS status;
        return CDataCenter::Instance()->GetChnStatus(ChannelKey(devId, channel), status) &&
            status.opened != 0;
    }

    // The operator's click on a pane, which makes it the active one.
    void ClickPane(int pane) const
    {
        QTest::mouseClick(Display()->GetHWND(pane), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    }

    // Opens a channel in a pane as the operator does: the pane is clicked,
    // then the channel double-clicked in the tree.
    void OpenInPane(int pane, int channel) const
    {
        ClickPane(pane);
        ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, pane);
        QTreeWidgetItem *item = ChannelItem(channel);
        ASSERT_NE(item, nullptr);
        DoubleClick(item);
        ASSERT_TRUE(WaitForPicture(pane)) << "channel " << channel << " does not paint in pane " << pane;
    }

    // True once the pane paints a picture other than the one it showed.
    bool KeepsPainting(int pane) const
    {
        const QImage before = PaneImage(pane);
        return WaitFor([&] {
            const QImage now = PaneImage(pane);
            return now != before && ShowsVideo(now);
        });
    }

    // True once the pane is idle and paints no video.
    bool BecomesIdle(int pane) const
    {
        return WaitFor(
            [&] { return Shows(pane).state == CPlayWndInfo::STATE_IDLE && !ShowsVideo(PaneImage(pane)); });
    }

    // The press, moves and release of the operator's drag; the container
    // finds both panes by the cursor's screen position.
    void Drag(int from, int to) const
    {
        QWidget *source = Display()->GetHWND(from);
        QWidget *target = Display()->GetHWND(to);
        QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(source, QPoint(30, 30));
        QTest::mouseMove(target, QPoint(20, 20));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }


    // The operator's right click on a pane, choosing an entry of its menu.
    void PaneMenu(int pane, const char *key) const
    {
        ui::Seams().menuChoices.push_back(ui::TestText(QLatin1String(key)));
        QTest::mouseClick(Display()->GetHWND(pane), Qt::RightButton, Qt::NoModifier, QPoint(12, 12));
        ASSERT_TRUE(ui::Seams().menuChoices.empty()) << "no menu offered " << key;
    }

    // The device's row while its channels are in the tree, else null.
    int TraceCount(const std::string &needle) const
    {
        int count = 0;
        for (const std::string &line : sim.TraceLines())
            count += line.find(needle) != std::string::npos ? 1 : 0;
        return count;
    }
};

// The window with channel 0 painting in pane 0.
class LivePlaying : public LiveGrid {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveGrid::SetUp());
        OpenInPane(0, 0);
    }
};

// The simulator taking commands.
class LiveGridControlled : public LiveGrid {
protected:
    void Arrange() override { simArgs.insert(simArgs.end(), {"--control", "stdin"}); }
};

} // namespace

TEST_F(LiveGrid, EachWayOfClosingEndsTheStreamAndFreesThePane)
{
    enum Way { kTreeDoubleClick, kToolbarStop, kPaneMenu, kPaneMenuAll };
    const struct {
        Way way;
        const char *name;
    } ways[] = {{kTreeDoubleClick, "double click in the tree"},
                {kToolbarStop, "toolbar stop"},
                {kPaneMenu, "pane menu"},
                {kPaneMenuAll, "pane menu, all panes"}};
    int ended = 0;
    const int port = CMonitorHandle::NextDecodePort();
    ASSERT_GE(port, 0);
    for (const auto &row : ways) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(OpenInPane(0, 3));
        ASSERT_TRUE(WaitFor([&] { return ChannelOpened(3); }));
        EXPECT_NE(CMonitorHandle::NextDecodePort(), port) << "the stream decodes on no port";
        switch (row.way) {
        case kTreeDoubleClick:
            DoubleClick(ChannelItem(3));
            break;
        case kToolbarStop:
            ClickPane(0);
            ASSERT_NE(StopButton(), nullptr);
            ASSERT_TRUE(StopButton()->isEnabled());
            QTest::mouseClick(StopButton(), Qt::LeftButton);
            break;
        case kPaneMenu:
            PaneMenu(0, "Dis.Close Video");
            break;
        case kPaneMenuAll:
            PaneMenu(0, "Dis.Close All Video");
            break;
        }
        ++ended;
        EXPECT_TRUE(sim.WaitForTrace("LIVEEND", ended, 20000)) << "the device still sends";
        EXPECT_TRUE(BecomesIdle(0));
        EXPECT_TRUE(WaitFor([&] { return !ChannelOpened(3); })) << "the store keeps the channel open";
        EXPECT_TRUE(WaitFor([&] { return CMonitorHandle::NextDecodePort() == port; }))
            << "the decode port stays taken";
    }
    OpenInPane(0, 3);
}

TEST_F(LivePlaying, LayoutButtonsAndTheirMenuShowTheirPaneCountsWhileAStreamPaints)
{
    const struct {
        int count;
        bool inMenu;
    } layouts[] = {{1, false}, {4, false}, {6, false}, {8, false}, {9, false}, {16, false},
                   {25, true}, {36, true}, {49, true}, {64, true}, {4, false}};
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.count);
        if (layout.inMenu) {
            // The button pops its menu up in a nested event loop; the
            // entry is triggered as the menu would on a click.
            QAction *entry = LayoutMenuAction(layout.count);
            ASSERT_NE(entry, nullptr);
            entry->trigger();
        } else {
            QToolButton *button = LayoutButton(layout.count);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        EXPECT_EQ(VisiblePanes(), layout.count);
        EXPECT_EQ(CGlobalAppData::Instance()->wndCount.load(), layout.count);
        EXPECT_TRUE(KeepsPainting(0)) << "the open stream stopped painting";
    }
    EXPECT_EQ(TraceCount("LIVEEND"), 0) << "a layout change closed the stream";
}

TEST_F(LivePlaying, DraggingAPaneOntoAnotherSwapsTheirStreams)
{
    // Onto an idle pane: the picture moves there.
    Drag(0, 1);
    ASSERT_TRUE(WaitFor([&] { return Shows(1).channel == 0 && Shows(0).state == CPlayWndInfo::STATE_IDLE; }));
    EXPECT_TRUE(KeepsPainting(1));
    EXPECT_TRUE(BecomesIdle(0));

    // Two playing panes change places.
    ASSERT_NO_FATAL_FAILURE(OpenInPane(0, 5));
    Drag(0, 1);
    ASSERT_TRUE(WaitFor([&] { return Shows(0).channel == 0 && Shows(1).channel == 5; }));
    EXPECT_EQ(Shows(0).devId, devId);
    EXPECT_EQ(Shows(1).devId, devId);
    EXPECT_TRUE(KeepsPainting(0));
    EXPECT_TRUE(KeepsPainting(1));
    EXPECT_EQ(TraceCount("LIVEEND"), 0) << "a swap reopened a stream";

    // Where each stream is drawn: closing channel 0 idles pane 0 only.
    DoubleClick(ChannelItem(0));
    EXPECT_TRUE(BecomesIdle(0));
    EXPECT_TRUE(KeepsPainting(1)) << "channel 5 no longer paints in pane 1";
}

TEST_F(LiveGrid, OpenAllFillsSixteenPanesThatAllPaint)
{
    QTest::mouseClick(LayoutButton(16), Qt::LeftButton);
    ClickPane(0);
    ASSERT_NO_FATAL_FAILURE(TreeMenu(DeviceItem(), "Dev.Open All MainStream"));
    for (int pane = 0; pane < 16; ++pane) {
        EXPECT_TRUE(WaitForPicture(pane, 120000)) << "pane " << pane << " does not paint";
        EXPECT_EQ(Shows(pane).channel, pane);
    }
    EXPECT_EQ(CGlobalAppData::Instance()->activeWnd, 0) << "a full grid leaves the first pane active";

    TreeMenu(DeviceItem(), "Dev.Close All Channel");
    EXPECT_TRUE(sim.WaitForTrace("LIVEEND", 16, 60000));
    for (int pane = 0; pane < 16; ++pane)
        EXPECT_TRUE(BecomesIdle(pane)) << pane;
    EXPECT_TRUE(WaitFor([&] { return CMonitorHandle::NextDecodePort() == 0; })) << "decode ports stay taken";
}

// Channel 1 already painting in pane 1, the operator opens all main streams:
// it keeps painting there and the other channels fill the idle panes.
TEST_F(LivePlaying, OpenAllLeavesAPaintingChannelWhereItIsAndFillsTheIdlePanes)
{
    ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, 1) << "the double click moves the active pane on";
    ClickPane(1);
    ASSERT_NO_FATAL_FAILURE(TreeMenu(DeviceItem(), "Dev.Open All MainStream"));
    for (int pane = 1; pane < 4; ++pane) {
        EXPECT_TRUE(WaitForPicture(pane, 120000)) << "pane " << pane << " does not paint";
        EXPECT_EQ(Shows(pane).channel, pane);
    }
    EXPECT_EQ(Shows(0).channel, 0);
    EXPECT_TRUE(KeepsPainting(0)) << "the open channel was closed";
    EXPECT_EQ(TraceCount("LIVEEND"), 0) << "a stream was ended";
}

TEST_F(LiveGrid, ADroppedDeviceShowsItsStateAndItsPicturesComeBackWhenItReturns)
{
    // Three panes wait for the same device, each with its own channel; the
    // operator moves one of them to another pane and stops another.
    const std::pair<int, int> panes[] = {{0, 2}, {1, 7}};
    const int moved = 1;
    const int movedTo = 3;
    const int stopped = 2;
    for (const auto &[pane, channel] : panes) {
        ASSERT_NO_FATAL_FAILURE(OpenInPane(pane, channel));
    }
    ASSERT_NO_FATAL_FAILURE(OpenInPane(stopped, 9));
    const uint16_t port = sim.Port("dvr1");
    auto icon = [](int state) {
        return CGlobalAppData::Instance()->GetDevTreeImage(1, state).pixmap(16).toImage();
    };
    const QImage offline = icon(1);
    ASSERT_NE(offline, icon(0));
    sim.Kill();

    EXPECT_TRUE(WaitFor([&] { return DeviceItem() == nullptr; })) << "the channels stay in the tree";
    // The device's row, found afresh each time.
    auto deviceIcon = [&] {
        QTreeWidgetItem *group = Tree()->ItemTree()->topLevelItem(0);
        QTreeWidgetItem *device = group ? group->child(0) : nullptr;
        return device ? device->icon(0).pixmap(16).toImage() : QImage();
    };
    EXPECT_TRUE(WaitFor([&] { return deviceIcon() == offline; }))
        << "the device does not show its offline icon";
    auto waits = [](int pane) {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        return info->reconnect != 0;
    };
    for (const auto &entry : panes) {
        // Plain copies: a lambda cannot take a structured binding before C++20.
        const auto pane = entry.first;
        const auto channel = entry.second;
        EXPECT_TRUE(WaitFor([&] { return waits(pane); }))
            << "pane " << pane << " does not wait for its device";
        EXPECT_TRUE(WaitFor([&] { return !ShowsVideo(PaneImage(pane)); }));
        EXPECT_EQ(Shows(pane).channel, channel);
    }
    EXPECT_TRUE(Display()->ReconnectRunning());
    ASSERT_TRUE(WaitFor([&] { return waits(stopped); }));
    ClickPane(stopped);
    QTest::mouseClick(StopButton(), Qt::LeftButton);
    EXPECT_TRUE(BecomesIdle(stopped));
    Drag(moved, movedTo);
    EXPECT_TRUE(WaitFor([&] { return waits(movedTo) && Shows(moved).state == CPlayWndInfo::STATE_IDLE; }));

    simArgs.push_back("--port");
    simArgs.push_back(std::to_string(port));
    ASSERT_TRUE(sim.Start(simArgs)) << sim.LastError();
    const std::pair<int, int> back[] = {{0, 2}, {movedTo, 7}};
    for (const auto &[pane, channel] : back) {
        EXPECT_TRUE(WaitForPicture(pane, 120000)) << "no picture comes back in pane " << pane;
        EXPECT_EQ(Shows(pane).channel, channel);
    }
    EXPECT_TRUE(WaitFor([&] { return !Display()->ReconnectRunning(); })) << "the reconnect pass goes on";
    for (int idle : {moved, stopped}) {
        EXPECT_EQ(Shows(idle).state, CPlayWndInfo::STATE_IDLE) << idle;
        EXPECT_FALSE(ShowsVideo(PaneImage(idle))) << idle;
    }
    EXPECT_EQ(TraceCount(" action=start "), 2);
    EXPECT_NE(DeviceItem(), nullptr) << "the channels do not come back";
    EXPECT_EQ(deviceIcon(), icon(0));
}

TEST_F(LiveGrid, RemoteConfigurationFromTheTreeOpensForThatDevice)
{
    ASSERT_NO_FATAL_FAILURE(TreeMenu(DeviceItem(), "Dev.RemoteConfig"));
    ASSERT_NE(window->SubRemoteCfg(), nullptr);
    EXPECT_EQ(window->CurrentPage(), static_cast<QWidget *>(window->SubRemoteCfg()));
    EXPECT_EQ(window->SubRemoteCfg()->CurDevID(), static_cast<unsigned long>(devId));
    // The summary, abilities and general record came through the host, the
    // logic and the plug-in from the simulator: the window shows.
    auto *configure = window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"));
    ASSERT_NE(configure, nullptr);
    EXPECT_TRUE(WaitFor([&] { return configure->isVisible(); }));
}

// A device that refuses its general record is not shown.
TEST_F(LiveGridControlled, RemoteConfigurationOfADeviceRefusingItsGeneralRecordStaysHidden)
{
    // The general record is sub-type 33 of the configuration read.
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 33"));
    ASSERT_TRUE(sim.WaitForTrace(" taken"));
    ASSERT_NO_FATAL_FAILURE(TreeMenu(DeviceItem(), "Dev.RemoteConfig"));
    ASSERT_NE(window->SubRemoteCfg(), nullptr);
    EXPECT_EQ(window->SubRemoteCfg()->CurDevID(), static_cast<unsigned long>(devId));
    auto *configure = window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"));
    ASSERT_NE(configure, nullptr);
    EXPECT_FALSE(configure->isVisible());
}

namespace {

// When the device is deleted, as the device page does, while its
// notifications are still on their way.
enum class DeleteWhen { AfterTheDrop, WhileWaiting, WhileStreaming, WhileOpening };

class LiveDelete : public LivePlaying, public ::testing::WithParamInterface<DeleteWhen> { };

std::string DeleteWhenName(const ::testing::TestParamInfo<DeleteWhen> &info)
{
    switch (info.param) {
    case DeleteWhen::AfterTheDrop:
        return "AfterTheDrop";
    case DeleteWhen::WhileWaiting:
        return "WhileWaiting";
    case DeleteWhen::WhileStreaming:
        return "WhileStreaming";
    case DeleteWhen::WhileOpening:
        return "WhileOpening";
    }
    return "Unknown";
}

} // namespace

TEST_P(LiveDelete, DeletingADeviceWithQueuedNotificationsClosesItsPanes)
{
    const DeleteWhen when = GetParam();
    ClickPane(1);
    DoubleClick(ChannelItem(1));
    if (when != DeleteWhen::WhileOpening) {
        ASSERT_TRUE(WaitForPicture(1));
    }
    _DEVICE_INFO info;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        ASSERT_TRUE(device);
        info = *device.get();
    }
    const bool dropped = when == DeleteWhen::AfterTheDrop || when == DeleteWhen::WhileWaiting;
    if (dropped)
        sim.Kill();
    if (when == DeleteWhen::WhileWaiting) {
        ASSERT_TRUE(WaitFor([&] { return Display()->ReconnectRunning(); }));
    }
    window->DelDevice(info);

    EXPECT_TRUE(WaitFor([&] { return Tree()->ItemTree()->topLevelItemCount() == 0; }))
        << "the device stays in the tree";
    for (int pane : {0, 1})
        EXPECT_TRUE(BecomesIdle(pane)) << pane;
    if (!dropped) {
        EXPECT_TRUE(WaitFor([&] { return TraceCount("LIVEEND") >= TraceCount(" action=start "); }))
            << "the device still sends";
    }
    EXPECT_TRUE(WaitFor([&] { return !Display()->ReconnectRunning(); })) << "the panes still wait for it";
    EXPECT_FALSE(CDeviceRef(CDataCenter::Instance()->GetDevcInfo(devId)));
}

INSTANTIATE_TEST_SUITE_P(Live, LiveDelete,
                         ::testing::Values(DeleteWhen::AfterTheDrop, DeleteWhen::WhileWaiting,
                                           DeleteWhen::WhileStreaming, DeleteWhen::WhileOpening),
                         DeleteWhenName);
