#pragma once

#include "DeviceTreeModel.h"

// The groups and devices the administrator ticks for a user on the users
// page: one checkable tree built from the device store when the main window
// is built and kept in step through the main window's device and group
// signals. Only groups on the way from the top group to a device have a node;
// a group that loses its last device loses its node. No channel nodes.
//
// Every item holds its TREENODEINFO (role 33) and frees it with itself. The
// model never changes a check state on its own: the page sets them, and a
// node the model makes starts unchecked. GUI thread only.
class CUserDeviceModel : public CDeviceTreeModel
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
    // The device's node under its group: the store's group when the store
    // knows the device, else groupId. Null when there is none.
    QStandardItem *FindDeviceNodeByID(long devId, long groupId) const;
    // Removes every node, the top group's included.
    void DestroyTree();
};
