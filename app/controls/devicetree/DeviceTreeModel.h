#pragma once

#include "TreeNodeInfo.h"

#include <QStandardItemModel>

struct DeviceInfoFields;
struct ORGINFO;

// What the device tree models share: the tree group -> device -> channel
// built from the device store, and the slots that keep it following the
// store. Rows hold no device data beyond their texts; every build or refresh
// reads the store. GUI thread only.
class CDeviceTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    ~CDeviceTreeModel() override;

    // Rows leave only through the slots: a view, drag or drop removes nothing.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::DropActions supportedDragActions() const override;
    // Nor does a drop add any: a dropped copy would carry another row's record
    // address, which dies with that row.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The top group's row, or null while the tree is empty.
    QStandardItem *RootItem() const { return m_root; }

public slots:
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    void slot_UpDateDevice(long devId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);
    void slot_RefreshChannelName(long devId);

protected:
    // Which nodes a tree shows.
    struct Shape
    {
        bool encoders = true;      // devices of every type but 4
        bool decoders = true;      // devices of type 4
        bool channels = true;      // channel rows under shown devices
        bool alarmInputs = false;  // alarm-input rows after the channel rows
        bool tags = false;         // role 42 tags
        bool channelTypes = false; // records carry the channel type
        bool deviceEditable = false;
        bool checkBoxes = false; // group and device rows carry a check box, unchecked when made; none drags
    };

    CDeviceTreeModel(const Shape &shape, QObject *parent);

    // Builds the tree from the store (ascending device id).
    void BuildTree();
    // Removes every row, the top group's included.
    void ClearTree();
    void SetShape(const Shape &shape) { m_shape = shape; }
    // Connects the configuration handle's channel-name signals to
    // slot_RefreshChannelName.
    void ConnectChannelNameSignals();
    // The device's row under its group: the store's group when the store has
    // the device, else groupId. Null when there is none.
    QStandardItem *FindDeviceRow(int64_t devId, int64_t groupId) const;

private:
    bool Shows(const DeviceInfoFields &device) const;
    void AddCheckBox(QStandardItem &item) const;
    QStandardItem *FindOrCreateGroupRow(int64_t groupId);
    QStandardItem *NewGroupItem(const ORGINFO &org) const;
    void AppendDeviceRow(QStandardItem *groupRow, const DeviceInfoFields &device);
    void AppendChildRows(QStandardItem *deviceRow, const DeviceInfoFields &device);
    int ChildCountFor(const DeviceInfoFields &device) const;
    QStandardItem *FindGroupRow(QStandardItem *from, int64_t groupId) const;
    QStandardItem *HighestEmptiedGroup(QStandardItem *row) const;
    void RemoveTreeRow(QStandardItem *row, bool withRow);

    Shape m_shape;
    QStandardItem *m_root = nullptr;
};
