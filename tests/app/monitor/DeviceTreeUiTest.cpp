// The live device tree over a real store: groups and devices as the store
// holds them, channels following status notifications from another thread,
// and the operator's double clicks and menu entries as the requests they
// hand the main window.

#include "DataCenter.h"
#include "DeviceEvents.h"
#include "DeviceTreeWidget.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MonitorHandle.h"
#include "MyFilterTreeView.h"
#include "QMyTreeWidget.h"
#include "RecordingHost.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

class DeviceTree : public ::testing::Test
{
protected:
    void SetUp() override { CMonitorHandle::Instance()->SetMainWindow(&m_host); }
    void TearDown() override { CMonitorHandle::Instance()->SetMainWindow(nullptr); }

    static void AddGroup(int64_t id, int64_t parent, const char *name) { wdtest::StoreGroup(id, parent, name); }
    static void AddDevice(int64_t id, int64_t group, int vendor, int devType = 0, int channels = 4, int outputs = 2)
    {
        wdtest::StoredDevice device(id);
        device.Group(group)
            .Address("127.0.0.1")
            .Name(QByteArray("dev ") + QByteArray::number(static_cast<qlonglong>(id)))
            .Vendor(vendor)
            .Type(devType)
            .Channels(channels)
            .AlarmOutputs(outputs)
            .Info()
            .loginHandle = 1000 + id;
        ASSERT_TRUE(device.Store());
    }
    // The device's token as the store keeps it, and the tree's item of it.
    static TreeItemToken Token(int64_t id)
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(id));
        return device ? device->treeItemToken.Load() : TreeItemToken();
    }
    static QTreeWidgetItem *DeviceItem(const CDeviceTreeWidget &tree, int64_t id) { return tree.ItemOf(Token(id)); }
    // Waits until the tree has run every change queued to it so far.
    static void RunQueued(CDeviceTreeWidget &tree)
    {
        bool applied = false;
        QMetaObject::invokeMethod(&tree, [&] { applied = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return applied; }));
    }
    // A status notification from the message thread; waits until the tree
    // has applied it.
    static void Notify(CDeviceTreeWidget &tree, int64_t id, DEV_STATUS status)
    {
        CDataCenter::Instance()->SetDevStatus(id, status);
        std::thread messageThread([&] {
            Inner_Msg msg;
            msg.type = MSG_DEV_STATUS;
            msg.kind = LOGIC_MSG_NOTIFY;
            msg.devId = id;
            tree.OnLogicMsgNotify(msg);
        });
        messageThread.join();
        RunQueued(tree);
    }
    static std::vector<int> Kinds(CDeviceTreeWidget &tree, QTreeWidgetItem *item)
    {
        std::vector<int> kinds;
        for (int i = 0; i < item->childCount(); ++i)
            kinds.push_back(tree.Node(item->child(i))->kind);
        return kinds;
    }
    static void DoubleClick(CDeviceTreeWidget &tree, QTreeWidgetItem *item)
    {
        const QModelIndex index = tree.ViewIndex(item);
        tree.View()->setCurrentIndex(index);
        emit tree.View()->doubleClicked(index);
    }
    std::vector<Inner_Msg> Sent(int type) { return m_host.Take(type); }

    RecordingHost m_host;
};

TEST_F(DeviceTree, GroupsAreBuiltOnceFromTheRootAndEmptyOnesGoWithTheirLastDevice)
{
    AddGroup(1, 1, "root");
    AddGroup(2, 1, "site");
    AddGroup(3, 2, "gate");
    AddDevice(10, 3, 0);
    AddDevice(11, 3, 0);
    AddDevice(12, 99, 0); // its group is unknown: not shown
    CDeviceTreeWidget tree;
    QMyTreeWidget *items = tree.ItemTree();
    ASSERT_EQ(items->topLevelItemCount(), 1);
    QTreeWidgetItem *root = items->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *gate = root->child(0)->child(0);
    EXPECT_EQ(gate->text(0), QStringLiteral("gate"));
    EXPECT_EQ(gate->childCount(), 2);
    EXPECT_EQ(DeviceItem(tree, 12), nullptr);
    tree.slot_AddDevice(10);
    EXPECT_EQ(gate->childCount(), 2);

    // A renamed device; then the last device of a group chain goes, and
    // with it every group that would be left empty, the root included.
    CDataCenter::Instance()->UpdateDevFields(10, [](DeviceInfoFields &f) { FixedText::Copy(f.name, "north"); });
    tree.slot_UpdateDevice(10);
    EXPECT_EQ(DeviceItem(tree, 10)->text(0), QStringLiteral("north"));
    tree.slot_DeleteDevTreeItem(Token(11), true);
    EXPECT_EQ(gate->childCount(), 1);
    TreeItemToken stale = Token(10);
    tree.slot_DeleteDevTreeItem(stale, true);
    EXPECT_EQ(items->topLevelItemCount(), 0);
    ORGINFO org;
    ASSERT_EQ(CDataCenter::Instance()->GetOrgInfo(1, org), 0);
    EXPECT_FALSE(org.treeItemToken);
    // Items that are gone are not touched again.
    tree.slot_SetDevImage(stale, 0, false);
    tree.slot_CreateDevChannelItem(stale, 10, 4, 0, false);
    tree.slot_DeleteDevTreeItem(stale, true);
}

TEST_F(DeviceTree, ChannelsFollowTheDeviceStatus)
{
    AddGroup(1, 1, "root");
    const struct
    {
        int64_t id;
        int vendor;
        int devType;
        std::vector<int> kinds; // children once online
    } rows[] = {
        {20, 0, 0, {2, 2, 2, 2}},
        {21, 3, 0, {2, 2, 2, 2, 3, 3}},
        {22, 3, 2, {3, 3}}, // an IP camera shows its outputs only
        {23, 0, 3, {}},
    };
    for (const auto &row : rows)
        AddDevice(row.id, 1, row.vendor, row.devType);
    CDeviceTreeWidget tree;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        QTreeWidgetItem *device = DeviceItem(tree, row.id);
        ASSERT_NE(device, nullptr);
        Notify(tree, row.id, DEV_STATUS_ONLINE);
        EXPECT_EQ(Kinds(tree, device), row.kinds);
        Notify(tree, row.id, DEV_STATUS_ONLINE);
        EXPECT_EQ(Kinds(tree, device), row.kinds);
        Notify(tree, row.id, DEV_STATUS_DISCONNECTED);
        EXPECT_EQ(device->childCount(), 0);
        EXPECT_EQ(DeviceItem(tree, row.id), device);
    }
    // A device deleted while its notification is queued: the queued change
    // finds no item and does nothing.
    Notify(tree, 20, DEV_STATUS_ONLINE);
    TreeItemToken device = Token(20);
    std::thread messageThread([&] {
        Inner_Msg msg;
        msg.type = MSG_DEV_STATUS;
        msg.devId = 20;
        tree.OnLogicMsgNotify(msg);
    });
    messageThread.join();
    tree.slot_DeleteDevTreeItem(device, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(DeviceItem(tree, 20), nullptr);
}

// A change queued on the message thread for a device whose row the operator
// then deletes, and a new row made at the deleted row's address before the
// change runs: the change touches nothing. Each change is first queued for a
// row that lives, to show that it changes the tree.
TEST_F(DeviceTree, AChangeQueuedForADeletedRowLeavesANewRowAtItsAddressAlone)
{
    using Queue = std::function<void(CDeviceTreeWidget &, CDeviceEvents &, TreeItemToken token, long devId)>;
    const struct
    {
        const char *change;
        bool channelRows; // the rows it is queued for have their channel rows
        Queue queue;
    } rows[] = {
        {"channel rows made", false,
         [](CDeviceTreeWidget &tree, CDeviceEvents &, TreeItemToken token, long devId) {
             emit tree.OnCreateDevChannelItem(token, devId, 4, 2, false);
         }},
        {"device icon", false,
         [](CDeviceTreeWidget &tree, CDeviceEvents &, TreeItemToken token, long) {
             emit tree.OnSetDevImage(token, 0, false);
         }},
        {"channel rows removed", true,
         [](CDeviceTreeWidget &tree, CDeviceEvents &, TreeItemToken token, long) {
             emit tree.OnDeleteDevTreeItem(token, false);
         }},
        {"channel icon from the main window", true,
         [](CDeviceTreeWidget &, CDeviceEvents &events, TreeItemToken token, long) {
             emit events.sig_SetChannelImage(token, 1, 0, false, false);
         }},
    };
    AddGroup(1, 1, "root");
    CDeviceTreeWidget tree;
    // Connected as the live page's panel connects the main window's events.
    CDeviceEvents events;
    QObject::connect(&events, &CDeviceEvents::sig_SetChannelImage, &tree, &CDeviceTreeWidget::slot_SetChannelImage);
    QAbstractItemModel *model = tree.ItemTree()->model();
    int64_t id = 100;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.change);
        const int64_t live = id++, gone = id++, fresh = id++;
        // As the message thread does: the device's token read from the store,
        // the change queued with it.
        const auto queueFor = [&](int64_t devId) {
            std::thread messageThread([&] { row.queue(tree, events, Token(devId), static_cast<long>(devId)); });
            messageThread.join();
        };
        const auto addDevice = [&](int64_t devId) {
            AddDevice(devId, 1, 3);
            tree.slot_AddDevice(static_cast<long>(devId));
            if (row.channelRows && devId != gone)
                tree.slot_CreateDevChannelItem(Token(devId), static_cast<long>(devId), 4, 2, false);
        };
        addDevice(live);
        addDevice(gone);
        QCoreApplication::processEvents();
        {
            QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
            QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
            QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
            queueFor(live);
            RunQueued(tree);
            ASSERT_GT(changed.count() + inserted.count() + removed.count(), 0) << "the change does nothing";
        }

        queueFor(gone);
        const void *address = DeviceItem(tree, gone);
        ASSERT_NE(address, nullptr);
        ui::Seams().ReuseNextDeletedRow();
        TreeItemToken goneToken = Token(gone);
        CDataCenter::Instance()->DelDevInfo(gone);
        tree.slot_DeleteDevTreeItem(goneToken, true);
        addDevice(fresh);
        QTreeWidgetItem *freshRow = DeviceItem(tree, fresh);
        ASSERT_EQ(static_cast<const void *>(freshRow), address) << "the new row is not at the deleted row's address";
        const int children = freshRow->childCount();

        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        RunQueued(tree);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(removed.count(), 0);
        EXPECT_EQ(freshRow->childCount(), children);
    }
}

// What the view shows of each row is plain values under the tree's roles:
// the node kind, the group or device id, and the number of a channel or an
// output, read through the view's own filter model.
TEST_F(DeviceTree, ViewRowsCarryTheirNodeAsPlainValues)
{
    AddGroup(1, 1, "root");
    AddDevice(21, 1, 3, 0, 2, 1);
    CDeviceTreeWidget tree;
    Notify(tree, 21, DEV_STATUS_ONLINE);
    QTreeWidgetItem *device = DeviceItem(tree, 21);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->childCount(), 3);
    const struct
    {
        QTreeWidgetItem *item;
        int kind;
        qlonglong id;
        QVariant number;
    } rows[] = {
        {device->parent(), DeviceTreeRole::kGroup, 1, QVariant()},
        {device, DeviceTreeRole::kDevice, 21, QVariant()},
        {device->child(0), DeviceTreeRole::kChannel, 21, 0},
        {device->child(1), DeviceTreeRole::kChannel, 21, 1},
        {device->child(2), DeviceTreeRole::kAlarmOut, 21, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.item->text(0).toStdString());
        const QModelIndex index = tree.ViewIndex(row.item);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(index.data(DeviceTreeRole::Kind).toInt(), row.kind);
        EXPECT_EQ(index.data(DeviceTreeRole::Id).toLongLong(), row.id);
        EXPECT_EQ(index.data(DeviceTreeRole::Number), row.number);
    }
}

TEST_F(DeviceTree, DoubleClickOpensInTheActivePaneAndClosesEveryPaneShowingIt)
{
    AddGroup(1, 1, "root");
    AddDevice(30, 1, 0);
    CDeviceTreeWidget tree;
    Notify(tree, 30, DEV_STATUS_ONLINE);
    m_host.Take();
    CGlobalAppData *app = CGlobalAppData::Instance();
    app->activeWnd = 3;
    QTreeWidgetItem *channel = DeviceItem(tree, 30)->child(1);
    DoubleClick(tree, channel);
    std::vector<Inner_Msg> opens = Sent(MSG_OPEN_VIDEO);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].devId, 30);
    EXPECT_EQ(opens[0].channel, 1);
    EXPECT_EQ(opens[0].param, 1);  // main stream
    EXPECT_EQ(opens[0].value2, 3); // the active pane
    EXPECT_EQ(m_host.activeSet, std::vector<int>{4});

    // Open in two panes: one double click closes both.
    for (int pane : {3, 7}) {
        CPlayWndInfo *info = app->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        info->state = CPlayWndInfo::STATE_LIVE;
        info->devId = 30;
        info->channel = 1;
    }
    CDataCenter::Instance()->SetChnStatus(ChannelKey(30, 1), __CHANEL_STATUS{1, 1, 1, 1});
    DoubleClick(tree, channel);
    std::vector<int> closed;
    for (const Inner_Msg &msg : Sent(MSG_CLOSE_VIDEO_BY_WND))
        closed.push_back(msg.param);
    EXPECT_EQ(closed, (std::vector<int>{3, 7}));

    // While it records, the close waits for the operator's answer.
    CDataCenter::Instance()->SetLocalRecord(ChannelKey(30, 1), true);
    {
        CPlayWndInfo *info = app->GetPlayWndInfo(3);
        auto lock = info->Lock();
        info->state = CPlayWndInfo::STATE_LIVE;
        info->devId = 30;
        info->channel = 1;
    }
    ui::Seams().boxAnswers.push_back(0);
    DoubleClick(tree, channel);
    EXPECT_TRUE(Sent(MSG_CLOSE_VIDEO_BY_WND).empty());
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
}

TEST_F(DeviceTree, MenuEntriesFollowTheNodeAndOpenAllFillsTheShownPanes)
{
    AddGroup(1, 1, "root");
    AddDevice(40, 1, 0, 0, 16);
    AddDevice(41, 1, 0);
    CDeviceTreeWidget tree;
    Notify(tree, 40, DEV_STATUS_ONLINE);
    Notify(tree, 41, DEV_STATUS_DISCONNECTED);
    m_host.Take();

    // A disconnected device shows no menu.
    tree.View()->setCurrentIndex(tree.ViewIndex(DeviceItem(tree, 41)));
    emit tree.View()->rightClicked(tree.ViewIndex(DeviceItem(tree, 41)));
    EXPECT_TRUE(ui::Seams().menus.empty());

    const QString openAll = ui::TestText("Dev.Open All MainStream");
    tree.View()->setCurrentIndex(tree.ViewIndex(DeviceItem(tree, 40)));
    ui::Seams().menuChoices.push_back(openAll);
    CGlobalAppData *app = CGlobalAppData::Instance();
    app->wndCount = 4;
    app->activeWnd = 2;
    emit tree.View()->rightClicked(tree.ViewIndex(DeviceItem(tree, 40)));
    ASSERT_EQ(ui::Seams().menus.size(), 1u);
    for (const char *key : {"Dev.Sync time", "Dev.Refresh ChanName", "Dev.Open All MainStream",
                            "Dev.Open All SubStream", "Dev.Close All Channel"})
        EXPECT_TRUE(ui::Seams().menus[0].contains(ui::TestText(key))) << key;
    EXPECT_FALSE(ui::Seams().menus[0].contains(ui::TestText("Dev.Main Stream")));
    std::vector<std::pair<int, int>> opened; // pane, channel
    for (const Inner_Msg &msg : Sent(MSG_OPEN_VIDEO))
        opened.emplace_back(static_cast<int>(msg.value2), msg.channel);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {0, 2}, {1, 3}}));
    EXPECT_EQ(m_host.activeSet, std::vector<int>{2});

    // A channel offers the two streams.
    tree.View()->setCurrentIndex(tree.ViewIndex(DeviceItem(tree, 40)->child(0)));
    ui::Seams().menuChoices.push_back(QString());
    emit tree.View()->rightClicked(tree.ViewIndex(DeviceItem(tree, 40)->child(0)));
    ASSERT_EQ(ui::Seams().menus.size(), 2u);
    EXPECT_EQ(ui::Seams().menus[1],
              (QStringList{ui::TestText("Dev.Main Stream"), ui::TestText("Dev.Extern Stream")}));
}

// Opening all channels while some are shown: open channels stay where they
// are, no pane that shows anything is taken, and the rest fill the idle panes
// from the active one on.
TEST_F(DeviceTree, OpenAllFillsIdlePanesAndLeavesOpenChannelsOpen)
{
    AddGroup(1, 1, "root");
    AddDevice(50, 1, 0, 0, 4);
    AddDevice(51, 1, 0, 0, 4);
    CDeviceTreeWidget tree;
    Notify(tree, 50, DEV_STATUS_ONLINE);
    Notify(tree, 51, DEV_STATUS_ONLINE);
    m_host.Take();
    CGlobalAppData *app = CGlobalAppData::Instance();
    app->wndCount = 4;
    const auto show = [&](int pane, int64_t dev, int channel) {
        CPlayWndInfo *info = app->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        info->state = CPlayWndInfo::STATE_LIVE;
        info->devId = dev;
        info->channel = channel;
        CDataCenter::Instance()->SetChnStatus(ChannelKey(dev, channel), __CHANEL_STATUS{1, 1, 1, 1});
    };
    const auto openAll = [&] {
        tree.View()->setCurrentIndex(tree.ViewIndex(DeviceItem(tree, 50)));
        ui::Seams().menuChoices.push_back(ui::TestText("Dev.Open All MainStream"));
        emit tree.View()->rightClicked(tree.ViewIndex(DeviceItem(tree, 50)));
        std::vector<std::pair<int, int>> opened; // pane, channel
        for (const Inner_Msg &msg : m_host.Take()) {
            EXPECT_NE(msg.type, MSG_CLOSE_VIDEO_BY_WND) << "pane " << msg.param;
            if (msg.type == MSG_OPEN_VIDEO)
                opened.emplace_back(static_cast<int>(msg.value2), msg.channel);
        }
        return opened;
    };

    // Channel 0 in pane 0, the active pane moved on to pane 1.
    show(0, 50, 0);
    app->activeWnd = 1;
    EXPECT_EQ(openAll(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(m_host.activeSet, std::vector<int>{0});

    // Another device's channel in pane 2: only the idle panes are filled.
    for (int pane = 1; pane < 4; ++pane) {
        auto lock = app->GetPlayWndInfo(pane)->Lock();
        app->GetPlayWndInfo(pane)->Reset();
    }
    for (int channel = 1; channel < 4; ++channel)
        CDataCenter::Instance()->SetChnStatus(ChannelKey(50, channel), __CHANEL_STATUS{0, 0, 0, 1});
    show(2, 51, 3);
    app->activeWnd = 2;
    m_host.activeSet.clear();
    EXPECT_EQ(openAll(), (std::vector<std::pair<int, int>>{{3, 1}, {1, 2}}));
    EXPECT_EQ(m_host.activeSet, std::vector<int>{2});
}

} // namespace
