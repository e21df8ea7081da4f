#pragma once

#include "DeviceTreeRoles.h"
#include "GuiToken.h"
#include "LogicMsg.h"

#include <QModelIndex>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

struct ORGINFO;
class CDeviceRef;
class CMyFilterTreeView;
class QAction;
class QMouseEvent;
class QMyTreeWidget;
class QTreeWidgetItem;
class Ui_CDeviceTreeWidget;

// What an item of the device tree stands for.
struct TreeNode_Info
{
    int kind = 0;       // 0 group, 1 device, 2 video channel, 3 alarm output
    long id = 0;        // group id, or device id
    long number = 0;    // channel or alarm output number, from 0
    long state = 0;     // alarm output: 1 while switched on
    QTreeWidgetItem *item = nullptr;
    // What the store and other threads know the item by.
    TreeItemToken token;
};

// The live page's device list: groups, devices, their channels and alarm
// outputs. A double click opens a channel in the active pane or closes it,
// logs a device in, or switches an output; a right click offers per-device
// actions. Channels come and go with the device's status, and icons show
// each node's state.
//
// GUI thread, except OnLogicMsgNotify (application message thread), which
// only reads the store and emits the tree's own queued signals. The store
// (a group's or a device's treeItemToken), the signals and the slots name
// items by their tokens, never by their addresses: a change queued for an
// item the tree has deleted since finds nothing, even where a new item has
// taken the deleted one's address.
class CDeviceTreeWidget : public QWidget
{
    Q_OBJECT
public:
    enum NodeKind {
        kGroup = DeviceTreeRole::kGroup,
        kDevice = DeviceTreeRole::kDevice,
        kChannel = DeviceTreeRole::kChannel,
        kAlarmOut = DeviceTreeRole::kAlarmOut
    };

    explicit CDeviceTreeWidget(QWidget *parent = nullptr);
    ~CDeviceTreeWidget() override;

    // Device status notifications (1); others are ignored. Any thread.
    void OnLogicMsgNotify(Inner_Msg &msg);

    // The node of an item the tree holds, or null.
    const TreeNode_Info *Node(const QTreeWidgetItem *item) const;
    // The item of a token while the tree holds it, else null.
    QTreeWidgetItem *ItemOf(TreeItemToken token) const;
    QMyTreeWidget *ItemTree() const { return m_items; }
    CMyFilterTreeView *View() const;
    // The view's index of an item.
    QModelIndex ViewIndex(QTreeWidgetItem *item) const;

signals:
    void OnCreateDevChannelItem(TreeItemToken devToken, long devId, int channels, int alarmOutputs,
                                bool ipCamera);
    void OnSetDevImage(TreeItemToken devToken, int state, bool ipCamera);
    void OnDeleteDevTreeItem(TreeItemToken token, bool deleteItem);
    // Menu entry 300: the main window opens the device's remote configuration.
    void sig_ShowRemoteConfigure(long devId);

public slots:
    void slot_AddDevice(long devId);
    void slot_UpdateDevice(long devId);
    void slot_RefreshChannelName(long devId);
    void slot_CreateDevChannelItem(TreeItemToken devToken, long devId, int channels, int alarmOutputs,
                                   bool ipCamera);
    void slot_SetDevImage(TreeItemToken devToken, int state, bool ipCamera);
    void slot_SetChannelImage(TreeItemToken devToken, int number, int state, bool ipCamera, bool alarmOut);
    void slot_DeleteDevTreeItem(TreeItemToken token, bool deleteItem);
    void slot_DestroyDevChannelItem(TreeItemToken devToken);

private slots:
    void OnNMDblclkTree1(const QModelIndex &index);
    void OnClickTreeItem(const QModelIndex &index);
    void OnLeftClickTreeItem(const QModelIndex &index, QMouseEvent *event);
    void Onmenutriggered(QAction *action);

private:
    void ReadXmlNodeToTree();
    QTreeWidgetItem *CreateParentItem(ORGINFO &org, int depth = 0);
    QTreeWidgetItem *CreateDeviceItem(QTreeWidgetItem *parent, long devId);
    void DeleteDevTreeItem(QTreeWidgetItem *item, bool deleteItem);
    void GetTheRootDeleteParent(QTreeWidgetItem *item, QTreeWidgetItem *&top);
    QTreeWidgetItem *NewItem(const TreeNode_Info &node, const QString &text, const QIcon &icon);
    // The device's row while the device and its row exist, else null.
    QTreeWidgetItem *DeviceRow(const CDeviceRef &device) const;
    QTreeWidgetItem *ItemAt(const QModelIndex &viewIndex) const;
    // Opens or closes a channel from a double click or a stream entry.
    void OpenChannel(long devId, int channel, int streamType, bool moveOn);
    void ToggleStream(long devId, int channel, int streamType);
    void OpenAllChannels(long devId, int streamType);
    // The two questions; true to go on.
    static bool AskRecording();
    static bool AskPolling();
    static bool ActivePaneRecords(int pane, bool *tour);

    std::unique_ptr<Ui_CDeviceTreeWidget> m_ui;
    QMyTreeWidget *m_items = nullptr;
    std::map<const QTreeWidgetItem *, std::unique_ptr<TreeNode_Info>> m_nodes;
    std::unordered_map<TreeItemToken, QTreeWidgetItem *> m_tokens;
};
