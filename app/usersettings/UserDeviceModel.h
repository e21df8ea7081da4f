#pragma once

#include "TreeNodeInfo.h"

#include <QStandardItemModel>

struct _DEVICE_INFO;
struct ORGINFO;

// The groups and devices the administrator ticks for a user on the users
// page: one checkable tree built from the device store when the main window
// is built and kept in step through the main window's device and group
// signals. Only groups on the way from the top group to a device have a node;
// a group that loses its last device loses its node. No channel nodes.
//
// Every item holds its TREENODEINFO (role 33) and frees it with itself. The
// model never changes a check state on its own: the page sets them, and a
// node the model makes starts unchecked. GUI thread only.
class CUserDeviceModel : public QStandardItemModel
{
    Q_OBJECT
public:
    // The model, built from the store on the first call.
    static CUserDeviceModel *Instance();
    static void UnInstance();

    explicit CUserDeviceModel(QObject *parent = nullptr);
    ~CUserDeviceModel() override;

    // Child row n of item; null for a null item or n out of range.
    QStandardItem *GetChildNode(QStandardItem *item, int n) const;
    // Checks (true) or clears item and everything below it.
    void SetChildCheckState(QStandardItem *item, bool checked);
    // Clears every check box; nothing on an empty tree.
    void ResetAllCheckState();
    // The group node of groupId at or below from (devices are not searched
    // below), or null.
    QStandardItem *FindOrgNodeByID(QStandardItem *from, long groupId) const;
    // The device's node under its group: the store's group when the store
    // knows the device, else groupId. Null when there is none.
    QStandardItem *FindDeviceNodeByID(long devId, long groupId) const;
    // top becomes the highest group node below the top node that item's
    // removal would leave empty: 0; -1 when there is none.
    int GetTheRootDeleteParent(QStandardItem *item, QStandardItem *&top) const;
    // Removes item's children and, with removeSelf, item itself.
    void DeleteDevTreeItem(QStandardItem *item, bool removeSelf);
    // Makes the nodes of org and its missing ancestors; org.treeItem gets
    // org's node. 0, or -1 when the store lacks an ancestor.
    int CreateParentItem(ORGINFO &org);
    void CreateDeviceItem(QStandardItem *parent, const _DEVICE_INFO *device);

    void readxmlNodeToTree();
    int createTree();
    void DestroyTree();

    // The top group's node, or null while the tree is empty.
    QStandardItem *RootItem() const { return m_pRootItem; }

public slots:
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    void slot_UpDateDevice(long devId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);

private:
    int CreateParentItem(ORGINFO &org, int depth);
    QStandardItem *GroupNodeFor(int64_t groupId);

    QStandardItem *m_pRootItem = nullptr;
};
