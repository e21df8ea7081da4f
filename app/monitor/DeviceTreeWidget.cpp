/*
 * Builds the tree of groups, devices, channels and alarm outputs from the data center, follows
 * device status and turns clicks into monitor commands. Each row has a record in m_nodes and a
 * token in m_tokens; the data center stores the token instead of a pointer, so a late message for
 * a deleted row finds nothing. OnLogicMsgNotify runs on the message thread and only emits queued
 * signals, whose slots change the rows on the GUI thread. Channel rows are added when a device
 * comes online and removed when it goes offline. Double clicks and the context menu ask the
 * operator before they stop a recording or a tour.
 */
#include "DeviceTreeWidget.h"

#include "ChannelLabel.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MonitorHandle.h"
#include "MyFilterTreeView.h"
#include "PtzRequest.h"
#include "QMyTreeWidget.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "TraceLog.h"
#include "ui_DeviceTreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Icon node types and states of the skin.
enum IconNode { kIconGroup = 0, kIconRecorder = 1, kIconChannel = 2, kIconIpCamera = 3, kIconAlarm = 4 };
// These values also travel in the image signals, and slot_SetChannelImage compares the state with
// 0, so the normal state has to stay 0.
enum IconState { kStateNormal = 0, kStateDisconnected = 1 };

constexpr int kMaxGroupDepth = 64;   // a parent chain longer than this is a loop

// Whether a family's plug-in reads channel names back from a recorder.
bool RefreshesChannelNames(PluginFamily family)
{
    return family != PluginFamily::Onvif && family != PluginFamily::OtherMaker6 && family != PluginFamily::OtherMaker7;
}

using DeviceType::IsIpCamera;

// Stream 1 is the main stream and 2 the extern stream, as in the menu. A device with loginType 3
// gets stream 2, which fits the menu hiding "Open All MainStream" for it.
int StreamFor(const _DEVICE_INFO &device)
{
    return device.loginType > 2 ? 2 : 1;
}

QIcon Icon(int node, int state)
{
    return CGlobalAppData::Instance()->GetDevTreeImage(node, state);
}

// A device's text in the tree: its name, else its address.
QString DeviceText(const _DEVICE_INFO &device)
{
    const QByteArray name = FixedText::Get(device.name);
    return QString::fromUtf8(name.isEmpty() ? FixedText::Get(device.address) : name);
}

} // namespace

CDeviceTreeWidget::CDeviceTreeWidget(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_CDeviceTreeWidget>())
{
    m_ui->setupUi(this);

    // The hidden tree widget owns the rows and its model feeds the visible view. Rows are changed
    // through m_items; an index of the view has to be converted with ViewIndex or ItemAt first.
    m_items = new QMyTreeWidget(this);
    m_items->setColumnCount(1);
    m_items->hide();
    m_ui->m_devTreeView->setModel(m_items->model());

    CGlobalAppData *app = CGlobalAppData::Instance();
    if (app->GetOEMType() == 2)
        setStyleSheet(QStringLiteral("background:rgb(0,0,0);color:rgb(255,255,255);"));
    else
        setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), CAppSkin::kOemStyleFile));
    m_ui->m_devTreeView->m_bDefaultDoubleClick = false;
    // The column grows with its longest text instead of being stretched to the view, so long names
    // can be scrolled to.
    m_ui->m_devTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->m_devTreeView->header()->setStretchLastSection(false);
    const CSkinValues &skin = app->Skin();
    // The width left inside the side bar: a side width of 250 with margins of 5 on both sides
    // would give 240.
    setFixedWidth(skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right());
    m_ui->verticalLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    connect(m_ui->m_devTreeView, &QAbstractItemView::doubleClicked, this, &CDeviceTreeWidget::OnNMDblclkTree1);
    connect(m_ui->m_devTreeView, &CMyFilterTreeView::rightClicked, this, &CDeviceTreeWidget::OnClickTreeItem);
    connect(m_ui->m_devTreeView, &CMyFilterTreeView::leftClicked, this, &CDeviceTreeWidget::OnLeftClickTreeItem);
    // Emitted on the message thread: the tree changes on the GUI thread only.
    connect(this, &CDeviceTreeWidget::OnCreateDevChannelItem, this, &CDeviceTreeWidget::slot_CreateDevChannelItem,
            Qt::QueuedConnection);
    connect(this, &CDeviceTreeWidget::OnSetDevImage, this, &CDeviceTreeWidget::slot_SetDevImage,
            Qt::QueuedConnection);
    connect(this, &CDeviceTreeWidget::OnDeleteDevTreeItem, this, &CDeviceTreeWidget::slot_DeleteDevTreeItem,
            Qt::QueuedConnection);
    connect(CConfigureHandle::Instance(), &CConfigureHandle::sig_RefreshChannelName, this,
            &CDeviceTreeWidget::slot_RefreshChannelName);

    // Fills the tree before the first top-level group is expanded; with an empty store there is no
    // such group and nothing to expand.
    ReadXmlNodeToTree();
    if (QTreeWidgetItem *top = m_items->topLevelItem(0))
        m_ui->m_devTreeView->expand(ViewIndex(top));
}

// The rows are deleted one by one here, while the two maps still exist, so that their tokens are
// also taken out of the data center. Leaving it to the tree widget would free the items but keep
// the tokens stored.
CDeviceTreeWidget::~CDeviceTreeWidget()
{
    while (m_items->topLevelItemCount() > 0)
        DeleteDevTreeItem(m_items->topLevelItem(0), true);
}

CMyFilterTreeView *CDeviceTreeWidget::View() const
{
    return m_ui->m_devTreeView;
}

// The view may show the rows through a filter proxy, whose indexes differ from those of the tree
// widget. A row that is filtered out gives an invalid index.
QModelIndex CDeviceTreeWidget::ViewIndex(QTreeWidgetItem *item) const
{
    const QModelIndex source = m_items->indexFromItem(item);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_ui->m_devTreeView->model());
    return proxy ? proxy->mapFromSource(source) : source;
}

// The way back from ViewIndex. An invalid index gives null, which Node accepts and answers with
// null, so callers need to test only the node.
QTreeWidgetItem *CDeviceTreeWidget::ItemAt(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return nullptr;
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_ui->m_devTreeView->model());
    return m_items->itemFromIndex(proxy ? proxy->mapToSource(viewIndex) : viewIndex);
}

const TreeNode_Info *CDeviceTreeWidget::Node(const QTreeWidgetItem *item) const
{
    auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

// Null for an empty token, for a deleted row and for a row of another tree. The slots rely on this
// to drop messages that arrive too late.
QTreeWidgetItem *CDeviceTreeWidget::ItemOf(TreeItemToken token) const
{
    auto it = token ? m_tokens.find(token) : m_tokens.end();
    return it == m_tokens.end() ? nullptr : it->second;
}

// Makes a row, registers its record under the item and the item under a new token, and returns it
// unattached: the caller has to add it to a parent or to the top level.
QTreeWidgetItem *CDeviceTreeWidget::NewItem(const TreeNode_Info &node, const QString &text, const QIcon &icon)
{
    QTreeWidgetItem *item = CSeams::TreeRows().Make(QStringList{text});
    item->setIcon(0, icon);
    auto record = std::make_unique<TreeNode_Info>(node);
    record->item = item;
    // From one count for every tree of the process: the store keeps one
    // record per device whichever tree made its item.
    record->token = TreeItemToken::New();
    m_tokens.emplace(record->token, item);
    // Plain values, which the view's filter reads through its proxy; the
    // record itself is reached only through m_nodes.
    item->setData(0, DeviceTreeRole::Kind, node.kind);
    item->setData(0, DeviceTreeRole::Id, static_cast<qlonglong>(node.id));
    // Groups and devices have no number, so the role stays unset for them instead of reading as
    // channel 0.
    if (node.kind == kChannel || node.kind == kAlarmOut)
        item->setData(0, DeviceTreeRole::Number, static_cast<int>(node.number));
    m_nodes[item] = std::move(record);
    return item;
}

void CDeviceTreeWidget::ReadXmlNodeToTree()
{
    CDataCenter *store = CDataCenter::Instance();
    // The ids are collected first because GetNextDevInfo takes no position and so depends on state
    // kept by the store; slot_AddDevice makes further calls to that store, which are kept out of
    // the walk.
    std::vector<long> ids;
    for (_DEVICE_INFO *device = store->GetFirstDevInfo(); device; device = store->GetNextDevInfo()) {
        ids.push_back(static_cast<long>(device->id));
        // Each record of the walk is released here; just its id is kept.
        ReleaseDevInfo(device);
    }
    for (long id : ids)
        slot_AddDevice(id);
}

// Adds a row for a device below its group and makes missing group rows on the way. A device or
// group that the store does not know is skipped, and a device that already has a row here keeps
// it.
void CDeviceTreeWidget::slot_AddDevice(long devId)
{
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    ORGINFO org;
    if (store->GetOrgInfo(static_cast<uint64_t>(device->groupId), org) != 0)
        return;
    QTreeWidgetItem *group = ItemOf(org.treeItemToken);
    if (!group)
        group = CreateParentItem(org);
    if (group)
        CreateDeviceItem(group, devId);
}

// Returns the group's row, creating its ancestors first. For group C in B in A the calls climb to
// A, and the rows are then made in the order A, B, C. If an ancestor is unknown the result is
// null.
QTreeWidgetItem *CDeviceTreeWidget::CreateParentItem(ORGINFO &org, int depth)
{
    if (QTreeWidgetItem *existing = ItemOf(org.treeItemToken))
        return existing;
    // Groups that name each other as parent would recurse without end. No row has been made when
    // the limit is reached, because rows are created only on the way back from the root.
    if (depth > kMaxGroupDepth)
        return nullptr;
    TreeNode_Info node;
    node.kind = kGroup;
    node.id = static_cast<long>(org.id);
    const QString name = FixedText::Text(org.name);
    CDataCenter *store = CDataCenter::Instance();
    QTreeWidgetItem *parentItem = nullptr;
    // A group that is its own parent is a root and goes to the top level.
    if (org.parentId != org.id) {
        ORGINFO parent;
        if (store->GetOrgInfo(static_cast<uint64_t>(org.parentId), parent) != 0)
            return nullptr;
        parentItem = CreateParentItem(parent, depth + 1);
        if (!parentItem)
            return nullptr;
    }
    QTreeWidgetItem *item = NewItem(node, name, Icon(kIconGroup, kStateNormal));
    if (parentItem)
        parentItem->addChild(item);
    else
        m_items->addTopLevelItem(item);
    // The caller's copy gets the token too, so a second call with the same ORGINFO finds the row.
    org.treeItemToken = Node(item)->token;
    // The stored group is read again and just its token replaced, so the caller's older copy does
    // not overwrite the other fields.
    ORGINFO stored;
    if (store->GetOrgInfo(static_cast<uint64_t>(org.id), stored) == 0) {
        stored.treeItemToken = org.treeItemToken;
        store->EditOrgInfo(stored);
    }
    return item;
}

// A new device row starts with the disconnected icon and without children; both change when its
// status message is handled.
QTreeWidgetItem *CDeviceTreeWidget::CreateDeviceItem(QTreeWidgetItem *parent, long devId)
{
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return nullptr;
    if (QTreeWidgetItem *existing = ItemOf(device->treeItemToken.Load()))
        return existing;
    TreeNode_Info node;
    node.kind = kDevice;
    node.id = devId;
    const QString text = DeviceText(*device.get());
    QTreeWidgetItem *item =
        NewItem(node, text, Icon(IsIpCamera(device->devType) ? kIconIpCamera : kIconRecorder, kStateDisconnected));
    parent->addChild(item);
    const TreeItemToken token = Node(item)->token;
    // Stores the token with the device, which lets OnLogicMsgNotify address this row without
    // touching the tree.
    store->UpdateDevFields(devId, [token](DeviceInfoFields &f) { f.treeItemToken.Store(token); });
    return item;
}

QTreeWidgetItem *CDeviceTreeWidget::DeviceRow(const CDeviceRef &device) const
{
    return device ? ItemOf(device->treeItemToken.Load()) : nullptr;
}

void CDeviceTreeWidget::slot_UpdateDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    // A row is found only for a known device, so the test below also covers the use of device
    // after it.
    QTreeWidgetItem *item = DeviceRow(device);
    if (!item)
        return;
    const QString text = DeviceText(*device.get());
    // An unchanged text is not set again, which spares the view an update.
    if (item->text(0) != text)
        item->setText(0, text);
}

void CDeviceTreeWidget::slot_RefreshChannelName(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    QTreeWidgetItem *item = DeviceRow(device);
    if (!item)
        return;
    // Channel rows keep their number in the node, so the label is made anew from device and
    // number. Alarm output rows are passed over.
    for (int i = 0; i < item->childCount(); ++i) {
        const TreeNode_Info *node = Node(item->child(i));
        if (node && node->kind == kChannel)
            item->child(i)->setText(0, ChannelLabel(devId, static_cast<int>(node->number)));
    }
}

// Adds the rows of a device that has come online. A device that already has children is left
// alone, so a repeated online message makes no duplicates; a changed channel count shows after the
// old rows have been removed.
void CDeviceTreeWidget::slot_CreateDevChannelItem(TreeItemToken devToken, long devId, int channels,
                                                  int alarmOutputs, bool ipCamera)
{
    QTreeWidgetItem *item = ItemOf(devToken);
    if (!item || item->childCount() > 0)
        return;
    // An IP camera gets no channel rows: its device row stands for channel 0 in the click handlers
    // and in slot_SetChannelImage.
    if (!ipCamera) {
        for (int c = 0; c < channels; ++c) {
            TreeNode_Info node;
            node.kind = kChannel;
            node.id = devId;
            node.number = c;
            item->addChild(NewItem(node, ChannelLabel(devId, c), Icon(kIconChannel, kStateDisconnected)));
        }
    }
    for (int o = 0; o < alarmOutputs; ++o) {
        TreeNode_Info node;
        node.kind = kAlarmOut;
        node.id = devId;
        node.number = o;
        // Numbers are kept from 0 and shown from 1, so output 0 appears as 1.
        const QString text = Tr("Dev.Alarm output Channel") + QString::number(o + 1);
        item->addChild(NewItem(node, text, Icon(kIconAlarm, kStateDisconnected)));
    }
    // A recorder opens up to show its channels; a camera that has alarm outputs stays as it is.
    if (!ipCamera)
        m_ui->m_devTreeView->expand(ViewIndex(item));
}

void CDeviceTreeWidget::slot_SetDevImage(TreeItemToken devToken, int state, bool ipCamera)
{
    if (QTreeWidgetItem *item = ItemOf(devToken))
        item->setIcon(0, Icon(ipCamera ? kIconIpCamera : kIconRecorder, state));
}

// Sets the icon of one channel or alarm output. For a camera's picture channel that is the device
// row itself; otherwise the children are searched for the kind and number.
void CDeviceTreeWidget::slot_SetChannelImage(TreeItemToken devToken, int number, int state, bool ipCamera,
                                             bool alarmOut)
{
    QTreeWidgetItem *item = ItemOf(devToken);
    if (!item)
        return;
    const int iconNode = alarmOut ? kIconAlarm : (ipCamera ? kIconIpCamera : kIconChannel);
    if (ipCamera && !alarmOut) {
        item->setIcon(0, Icon(iconNode, state));
        return;
    }
    const int kind = alarmOut ? kAlarmOut : kChannel;
    for (int i = 0; i < item->childCount(); ++i) {
        auto found = m_nodes.find(item->child(i));
        TreeNode_Info *node = found == m_nodes.end() ? nullptr : found->second.get();
        // Channels and alarm outputs are siblings and both count from 0, so the number alone would
        // confuse channel 0 with output 0.
        if (!node || node->kind != kind || node->number != number)
            continue;
        // The icon state and the node state run opposite ways: icon state 0 is kept as 1. The next
        // double click on the output sends node->state == 0, which is then false.
        if (alarmOut)
            node->state = state == 0 ? 1 : 0;
        item->child(i)->setIcon(0, Icon(iconNode, state));
        return;
    }
}

// Finds the topmost row that would be left empty by deleting item. If group A holds only group B
// and B only this device, top becomes A; if A has a second child, top stops at B.
void CDeviceTreeWidget::GetTheRootDeleteParent(QTreeWidgetItem *item, QTreeWidgetItem *&top)
{
    top = item;
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) {
        const TreeNode_Info *node = Node(parent);
        if (!node || node->kind != kGroup || parent->childCount() != 1)
            break;
        top = parent;
    }
}

// With deleteItem the row goes together with the groups it would leave empty. Without it the row
// stays and just its children are removed, as happens when a device goes offline.
void CDeviceTreeWidget::slot_DeleteDevTreeItem(TreeItemToken token, bool deleteItem)
{
    QTreeWidgetItem *item = ItemOf(token);
    if (!item)
        return;
    // The first parameter is a copy of the pointer, so item can also be passed as the result.
    if (deleteItem)
        GetTheRootDeleteParent(item, item);
    DeleteDevTreeItem(item, deleteItem);
}

void CDeviceTreeWidget::slot_DestroyDevChannelItem(TreeItemToken devToken)
{
    if (QTreeWidgetItem *item = ItemOf(devToken))
        DeleteDevTreeItem(item, false);
}

// Removes all rows below item, and item itself only if deleteItem is set. It calls itself with
// true for the children, so whole branches disappear.
void CDeviceTreeWidget::DeleteDevTreeItem(QTreeWidgetItem *item, bool deleteItem)
{
    // Deleting a child detaches it from its parent, which lowers childCount and ends the loop.
    while (item->childCount() > 0)
        DeleteDevTreeItem(item->child(item->childCount() - 1), true);
    if (!deleteItem)
        return;
    auto it = m_nodes.find(item);
    if (it != m_nodes.end()) {
        CDataCenter *store = CDataCenter::Instance();
        const TreeNode_Info &node = *it->second;
        // Copied because node belongs to the record that is freed by the erase below.
        const TreeItemToken token = node.token;
        if (node.kind == kGroup) {
            ORGINFO org;
            // The stored token is cleared only if it is still this row's. Another tree may have
            // stored the token of its own row since, and that one has to survive.
            if (store->GetOrgInfo(static_cast<uint64_t>(node.id), org) == 0 && org.treeItemToken == token) {
                org.treeItemToken = TreeItemToken();
                store->EditOrgInfo(org);
            }
        } else if (node.kind == kDevice) {
            store->UpdateDevFields(node.id, [token](DeviceInfoFields &f) {
                if (f.treeItemToken.Load() == token)
                    f.treeItemToken.Store(TreeItemToken());
            });
        }
        // Both entries go before the item is deleted, so that no lookup can return a freed
        // pointer.
        m_tokens.erase(token);
        m_nodes.erase(it);
    }
    delete item;
}

void CDeviceTreeWidget::OnLogicMsgNotify(Inner_Msg &msg)
{
    if (msg.type != MSG_DEV_STATUS)
        return;
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(msg.devId));
    if (!device)
        return;
    // The token is read now but resolved later on the GUI thread; if the row is gone by then, the
    // slots do nothing.
    const TreeItemToken token = device->treeItemToken.Load();
    const bool ipCamera = IsIpCamera(device->devType);
    if (store->GetDevStatus(msg.devId) == DEV_STATUS_ONLINE) {
        // Only family 3's devices list their alarm outputs.
        const int outputs = FromInt<PluginFamily>(device->vendor) == PluginFamily::OtherMaker3 ? device->alarmOutputs : 0;
        emit OnCreateDevChannelItem(token, static_cast<long>(msg.devId), device->channelCount, outputs, ipCamera);
        emit OnSetDevImage(token, kStateNormal, ipCamera);
    } else {
        // The flag false keeps the device row, now with the disconnected icon, and removes the
        // rows below it.
        emit OnSetDevImage(token, kStateDisconnected, ipCamera);
        emit OnDeleteDevTreeItem(token, false);
    }
}

void CDeviceTreeWidget::OnLeftClickTreeItem(const QModelIndex &index, QMouseEvent *event)
{
    QTreeWidgetItem *item = ItemAt(index);
    const TreeNode_Info *node = Node(item);
    if (!node || node->kind != kGroup)
        return;
    qCDebug(lcTrace) << "-------------" << event->position().x();
    // Toggles a group only for a click on the row itself. With a row starting at x = 20, a click
    // at 30 toggles it, while one at 10 lies in the branch area and is left to the view.
    if (event->position().x() >= m_ui->m_devTreeView->visualRect(index).left())
        m_ui->m_devTreeView->setExpanded(index, !m_ui->m_devTreeView->isExpanded(index));
}

// True only if the operator accepts; ending the dialog in another way counts as no.
bool CDeviceTreeWidget::AskRecording()
{
    TipsDlg box;
    return box.ExecWithStyle(Tr("Tip.This operation will stop local record,continue or not?"),
                             Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted;
}

bool CDeviceTreeWidget::AskPolling()
{
    TipsDlg box;
    return box.ExecWithStyle(
               Tr("Tip.The window is polling now,the operation will stop polling until you close the "
                  "window again,continue or not?"),
               Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted;
}

// Returns whether the pane records and, if tour is given, whether a tour is running in it. For an
// unknown pane *tour is not written, so callers have to set it to false before. The lock ends with
// the method, before a question is shown.
bool CDeviceTreeWidget::ActivePaneRecords(int pane, bool *tour)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return false;
    auto lock = info->Lock();
    if (tour)
        *tour = info->state == CPlayWndInfo::STATE_LIVE && info->openKind == CPlayWndInfo::OPEN_BY_TOUR;
    return info->recording != 0;
}

void CDeviceTreeWidget::OpenChannel(long devId, int channel, int streamType, bool moveOn)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    // Read once, so that the questions, the open and the step to the next pane all refer to the
    // same pane even if the active one changes meanwhile.
    const int pane = app->activeWnd;
    if (!app->GetPlayWndInfo(pane))
        return;
    bool tour = false;
    const bool paneRecords = ActivePaneRecords(pane, &tour);
    // The tour question comes before the recording question, and a no to either leaves everything
    // as it was.
    if (tour && !AskPolling())
        return;
    const bool channelRecords = CDataCenter::Instance()->GetLocalRecord(ChannelKey(devId, channel));
    // One question covers both recordings: the one in the pane and, with moveOn, that of the
    // channel.
    if ((paneRecords || (moveOn && channelRecords)) && !AskRecording())
        return;
    CMonitorHandle::Instance()->OpenVideo(devId, channel, streamType, pane, CPlayWndInfo::OPEN_BY_OPERATOR, true,
                                          false, 0, nullptr);
    // Moves on so that repeated double clicks fill one pane after another: after opening in pane
    // 2, pane 3 becomes active.
    if (moveOn)
        CMonitorHandle::Instance()->SetActiveWnd(pane + 1);
}

// Acts on the current row: an alarm output is switched, a channel or camera is opened or closed,
// and a recorder that is logged out is logged in.
void CDeviceTreeWidget::OnNMDblclkTree1(const QModelIndex &)
{
    QTreeWidgetItem *item = ItemAt(m_ui->m_devTreeView->currentIndex());
    const TreeNode_Info *node = Node(item);
    if (!node)
        return;
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(node->id));
    // A group node holds a group id, which could equal some device's id, so the kind is tested as
    // well as the lookup result.
    if (node->kind == kGroup || !device)
        return;
    if (node->kind == kAlarmOut) {
        // Asks for the opposite of the known state. The node's state is not changed here;
        // slot_SetChannelImage does that.
        CConfigureHandle::Instance()->SendIOControl(node->id, static_cast<int>(node->number), 1, node->state == 0);
        return;
    }
    const bool ipCamera = IsIpCamera(device->devType);
    if (node->kind == kChannel || ipCamera) {
        const int channel = node->kind == kChannel ? static_cast<int>(node->number) : 0;
        const std::string key = ChannelKey(node->id, channel);
        __CHANEL_STATUS status;
        // status is read only if the lookup succeeded; a channel without a status counts as
        // closed.
        const bool opened = store->GetChnStatus(key, status) && status.opened;
        if (opened) {
            if (store->GetLocalRecord(key) && !AskRecording())
                return;
            CMonitorHandle::Instance()->CloseVideo(node->id, channel);
            return;
        }
        // Opens in the active pane with the stream that suits the device's login type, then moves
        // to the next pane.
        OpenChannel(node->id, channel, StreamFor(*device.get()), true);
        return;
    }
    // Reached only for recorder rows, because cameras have returned above.
    if (store->GetDevStatus(node->id) == DEV_STATUS_LOGGED_OUT)
        CMonitorHandle::Instance()->LoginDevice(node->id);
}

void CDeviceTreeWidget::OnClickTreeItem(const QModelIndex &)
{
    QTreeWidgetItem *item = ItemAt(m_ui->m_devTreeView->currentIndex());
    const TreeNode_Info *node = Node(item);
    if (!node || node->kind == kGroup)
        return;
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(node->id));
    if (!device)
        return;
    const bool online = store->GetDevStatus(node->id) == DEV_STATUS_ONLINE;
    const bool loggedOut = store->GetDevStatus(node->id) == DEV_STATUS_LOGGED_OUT;
    const PluginFamily family = FromInt<PluginFamily>(device->vendor);
    const bool ipCamera = IsIpCamera(device->devType);
    const bool deviceNode = node->kind == kDevice;
    const bool channelNode = node->kind == kChannel;
    // Stream entries are shown for every channel row. A camera row has them when it is logged out,
    // or when it is online and not of the Onvif family.
    const bool streams = channelNode
                         || (deviceNode && ipCamera && ((online && family != PluginFamily::Onvif) || loggedOut));
    const bool recorder = deviceNode && online && !ipCamera && family != PluginFamily::Onvif;
    const bool own = family == PluginFamily::Own;
    // The ids have to match the cases in Onmenutriggered, which reads them back from the action's
    // data.
    const struct
    {
        int id;
        const char *key;
        bool shown;
    } entries[] = {
        {300, QT_TR_NOOP("Dev.RemoteConfig"),
         deviceNode && online && own && device->devType != DeviceType::kMarkedIpCamera
             && store->GetPower(RIGHT_DEVICE_MANAGE)},
        {301, QT_TR_NOOP("Dev.Sync time"),
         deviceNode && online
             && ((own && device->devType != DeviceType::kMarkedIpCamera) || (ipCamera && family == PluginFamily::Onvif))},
        {303, QT_TR_NOOP("Dev.Refresh ChanName"),
         deviceNode && online && !ipCamera && RefreshesChannelNames(family)},
        {304, QT_TR_NOOP("Dev.Main Stream"), streams},
        {305, QT_TR_NOOP("Dev.Extern Stream"), streams},
        {306, QT_TR_NOOP("Dev.Open All MainStream"), recorder && device->loginType != 3},
        {307, QT_TR_NOOP("Dev.Open All SubStream"), recorder},
        {308, QT_TR_NOOP("Dev.Close All Channel"), recorder},
    };
    QMenu menu(this);
    for (const auto &entry : entries) {
        if (!entry.shown)
            continue;
        QAction *action = menu.addAction(Tr(entry.key));
        action->setData(entry.id);
    }
    // If no entry fits the row's state, no empty menu is opened.
    if (menu.actions().isEmpty())
        return;
    if (QAction *chosen = CSeams::Menu().Exec(menu, QCursor::pos()))
        Onmenutriggered(chosen);
}

// Closes the channel if it is already open with this stream. If it is open with the other one, it
// is closed and requested again with the new stream in the active pane; a closed channel is just
// opened.
void CDeviceTreeWidget::ToggleStream(long devId, int channel, int streamType)
{
    CDataCenter *store = CDataCenter::Instance();
    const std::string key = ChannelKey(devId, channel);
    __CHANEL_STATUS status;
    const bool opened = store->GetChnStatus(key, status) && status.opened;
    const bool channelRecords = store->GetLocalRecord(key);
    CGlobalAppData *app = CGlobalAppData::Instance();
    const int pane = app->activeWnd;
    // The stream type counts only for an open channel, hence the order of the two tests.
    if (opened && status.streamType == streamType) {
        if (channelRecords && !AskRecording())
            return;
        CMonitorHandle::Instance()->CloseVideo(devId, channel);
        return;
    }
    bool tour = false;
    const bool paneRecords = ActivePaneRecords(pane, &tour);
    if (tour && !AskPolling())
        return;
    if (opened) {
        if ((paneRecords || channelRecords) && !AskRecording())
            return;
        CMonitorHandle::Instance()->CloseVideo(devId, channel);
    } else if (paneRecords && !AskRecording()) {
        return;
    }
    if (app->GetPlayWndInfo(pane))
        CMonitorHandle::Instance()->OpenVideo(devId, channel, streamType, pane, CPlayWndInfo::OPEN_BY_OPERATOR, true,
                                              false, 0, nullptr);
}

// Opens a device's channels in the idle panes on show, starting at the active one and wrapping
// round. With 4 panes, pane 2 active and pane 3 busy, channels 0, 1 and 2 go to panes 2, 0 and 1,
// and channel 3 finds no place.
void CDeviceTreeWidget::OpenAllChannels(long devId, int streamType)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    CDataCenter *store = CDataCenter::Instance();
    CGlobalAppData *app = CGlobalAppData::Instance();
    // At least one pane and at most kLivePanes, so the vector below is not empty and the clamp for
    // start has a valid range.
    const int shown = std::clamp(app->wndCount.load(), 1, int(CGlobalAppData::kLivePanes));
    // An active pane outside the shown ones is pulled back: pane 7 with 4 shown gives 3.
    const int start = std::clamp(app->activeWnd.load(), 0, shown - 1);
    // A pane that shows anything is left as it is; so is a channel that is
    // open already (closing it here would also close the pane it is about to
    // be opened in, as the close is handled after the open).
    std::vector<bool> busy(static_cast<size_t>(shown), false);
    for (int p = 0; p < shown; ++p) {
        if (CPlayWndInfo *info = app->GetPlayWndInfo(p)) {
            auto lock = info->Lock();
            busy[static_cast<size_t>(p)] = info->state != CPlayWndInfo::STATE_IDLE;
        }
    }
    // Steps to the next shown pane; with 4 shown, 3 is followed by 0.
    auto next = [shown](int p) { return p + 1 >= shown ? 0 : p + 1; };
    int pane = start;
    for (int c = 0; c < device->channelCount; ++c) {
        __CHANEL_STATUS status;
        // The second test also skips a channel that already has a pane while its status does not
        // say opened.
        if ((store->GetChnStatus(ChannelKey(devId, c), status) && status.opened) || app->GetPlayWndInfo(devId, c))
            continue;
        int tried = 0;
        // tried limits the search to one full round, after which every shown pane is known to be
        // busy.
        while (busy[static_cast<size_t>(pane)] && tried < shown) {
            pane = next(pane);
            ++tried;
        }
        if (tried == shown)
            break; // no idle pane left
        CMonitorHandle::Instance()->OpenVideo(devId, c, streamType, pane, CPlayWndInfo::OPEN_BY_OPERATOR, true, false,
                                              0, nullptr);
        // Marked by hand, because the states were read once before the loop and do not include the
        // panes filled here.
        busy[static_cast<size_t>(pane)] = true;
        pane = next(pane);
    }
    // Leaves the active pane just behind the last one filled; if nothing was opened it is the
    // starting pane.
    CMonitorHandle::Instance()->SetActiveWnd(pane);
}

void CDeviceTreeWidget::Onmenutriggered(QAction *action)
{
    // The row is looked up again instead of being handed over, because queued signals may have
    // deleted it while the menu was open.
    QTreeWidgetItem *item = ItemAt(m_ui->m_devTreeView->currentIndex());
    const TreeNode_Info *node = Node(item);
    if (!node || !action)
        return;
    const long devId = node->id;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    // A camera's device row stands for its channel 0.
    const int channel = node->kind == kChannel ? static_cast<int>(node->number) : 0;
    switch (action->data().toInt()) {
    case 300:
        // Tested again at the moment of use, since the menu entry was built from an earlier
        // answer.
        if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
            return;
        // The wait cursor covers the slots connected directly to the signal, as these run before
        // emit returns.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit sig_ShowRemoteConfigure(devId);
        QApplication::restoreOverrideCursor();
        break;
    case 301:
        CMonitorHandle::Instance()->SyncDeviceTime(devId);
        break;
    case 303:
        CConfigureHandle::Instance()->GetChannelName(static_cast<unsigned long>(devId));
        break;
    case 304:
    case 305:
        ToggleStream(devId, channel, action->data().toInt() == 304 ? 1 : 2);
        break;
    case 306:
    case 307:
        OpenAllChannels(devId, action->data().toInt() == 306 ? 1 : 2);
        break;
    case 308:
        // Goes through the device's whole channel count without looking at which channels are
        // open, and without asking about recordings.
        for (int c = 0; c < device->channelCount; ++c)
            CMonitorHandle::Instance()->CloseVideo(devId, c);
        break;
    default:
        break;
    }
}
