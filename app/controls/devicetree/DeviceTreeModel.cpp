/*
 * Builds the device tree as a standard item model: groups nested by parent id, devices in their
 * groups, channels and alarm inputs below the devices, with the m_shape flags choosing what
 * appears. Each row owns a TREENODEINFO record, whose address is kept as item data and read back
 * by TreeNodeOf. BuildTree fills the tree from the data center, and the slots then change single
 * rows, finding the group first and the device inside it. Removal goes through RemoveTreeRow,
 * which keeps m_root in step with the top row.
 */
#include "DeviceTreeModel.h"

#include "ChannelLabel.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Rows made for one device at most, whatever count its last login reported.
constexpr int kMaxDeviceTreeChildRows = 1024;

// A row whose record lives exactly as long as the row.
class CDeviceTreeNodeItem : public QStandardItem
{
public:
    CDeviceTreeNodeItem(const TREENODEINFO &node, const QString &text)
        : QStandardItem(text), m_node(node)
    {
        // m_node is the item's own copy, so its address holds until the item is deleted. A pointer
        // got through TreeNodeOf must not be kept beyond that.
        m_node.pItem = this;
        setData(static_cast<qlonglong>(reinterpret_cast<quintptr>(&m_node)), DeviceNodeRole::Record);
        CDeviceNodeDrag::Node values;
        values.kind = node.nType;
        values.id = node.lID;
        values.channel = static_cast<int>(node.lChannel);
        values.channelType = static_cast<int>(node.nChannelType);
        CDeviceNodeDrag::PutValues(*this, values);
    }

    TREENODEINFO m_node;
};

QString DeviceTreeAlarmText(int64_t index)
{
    // The index counts from 0 and the shown number from 1, so index 0 reads as the translated word
    // followed by 1.
    return QStringLiteral("%1%2").arg(Tr("AlarmChannel")).arg(index + 1);
}

int DeviceTreeBoundedCount(int32_t count)
{
    // A negative count gives 0 and a count of 5000 gives 1024.
    return std::clamp<int32_t>(count, 0, kMaxDeviceTreeChildRows);
}

} // namespace

TREENODEINFO *TreeNodeOf(const QStandardItem *item)
{
    if (!item)
        return nullptr;
    // An item without the role yields 0 and so a null pointer, which the callers test for.
    return reinterpret_cast<TREENODEINFO *>(
        static_cast<quintptr>(item->data(DeviceNodeRole::Record).toLongLong()));
}

CDeviceTreeModel::CDeviceTreeModel(const Shape &shape, QObject *parent)
    : QStandardItemModel(0, 1, parent), m_shape(shape)
{
}

CDeviceTreeModel::~CDeviceTreeModel() = default;

bool CDeviceTreeModel::removeRows(int, int, const QModelIndex &)
{
    // Reports success but removes nothing. Item views call this for the dragged rows once a drop
    // is taken as a move, and the devices must stay in the tree. RemoveTreeRow is not affected,
    // because QStandardItem's own removal does not pass through here.
    return true;
}

Qt::DropActions CDeviceTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

bool CDeviceTreeModel::canDropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) const
{
    // The tree is a source of drags only, so it refuses drops both here and in dropMimeData.
    return false;
}

bool CDeviceTreeModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}

// Call it once per model: a second call would connect the slot again and refresh the names twice
// for each signal.
void CDeviceTreeModel::ConnectChannelNameSignals()
{
    CConfigureHandle *handle = CConfigureHandle::Instance();
    connect(handle, &CConfigureHandle::sig_RefreshChannelName, this, &CDeviceTreeModel::slot_RefreshChannelName);
    // A login can bring new channel names, so it leads to the same refresh.
    connect(handle, &CConfigureHandle::sig_deviceLogined, this, &CDeviceTreeModel::slot_RefreshChannelName);
}

void CDeviceTreeModel::AddCheckBox(QStandardItem &item) const
{
    if (!m_shape.checkBoxes)
        return;
    item.setCheckable(true);
    item.setCheckState(Qt::Unchecked);
}

bool CDeviceTreeModel::Shows(const DeviceInfoFields &device) const
{
    return DeviceType::IsDecoder(device.devType) ? m_shape.decoders : m_shape.encoders;
}

// Adds to the rows already there without looking for duplicates, so a rebuild calls ClearTree
// first.
void CDeviceTreeModel::BuildTree()
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        if (!Shows(*device.get()))
            continue;
        // Null when the group's chain of parents is broken; the device is then left out.
        if (QStandardItem *group = FindOrCreateGroupRow(device->groupId))
            AppendDeviceRow(group, *device.get());
    }
}

void CDeviceTreeModel::ClearTree()
{
    if (m_root)
        RemoveTreeRow(m_root, true);
}

QStandardItem *CDeviceTreeModel::NewGroupItem(const ORGINFO &org) const
{
    TREENODEINFO node;
    node.nType = 0;
    node.lID = org.id;
    // The caller must append the returned item, which passes its ownership to the model.
    auto *item = new CDeviceTreeNodeItem(node, FixedText::Text(org.name));
    if (m_shape.tags)
        item->setData(QStringLiteral("R"), DeviceNodeRole::Tag);
    item->setIcon(CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_GROUP, 0));
    item->setEditable(false);
    item->setDragEnabled(false);
    AddCheckBox(*item);
    return item;
}

// Returns the group's row, making it and its missing ancestors if needed. Say group 1 is the top,
// 4 lies in 1 and 9 in 4, and only 1 has a row: asking for 9 collects 9 and 4, stops at the row of
// 1, then adds 4 below 1 and 9 below 4, and returns the row of 9.
QStandardItem *CDeviceTreeModel::FindOrCreateGroupRow(int64_t groupId)
{
    // The chain from the group up to the first ancestor that has a row (or
    // the top group), read before anything is made: a broken chain makes no row.
    std::vector<ORGINFO> missing;
    // Group ids already visited; meeting one again means the parents form a loop, which would
    // otherwise never end.
    std::set<int64_t> seen;
    QStandardItem *anchor = nullptr;
    for (int64_t id = groupId;;) {
        // If the asked group already has a row, the loop ends at once with nothing missing and
        // that row is returned.
        if (m_root && (anchor = FindGroupRow(m_root, id)))
            break;
        if (!seen.insert(id).second)
            return nullptr;
        ORGINFO org;
        if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(id), org) != 0)
            return nullptr;
        // The top group is marked by being its own parent.
        const bool top = org.parentId == org.id;
        missing.push_back(std::move(org));
        if (top) {
            if (m_root)
                return nullptr; // a second top group: the tree has one
            break;
        }
        // Read from the stored copy, since org was moved from above.
        id = missing.back().parentId;
    }
    // Collected from the bottom up, so made in reverse: a parent's row must exist before its child
    // is appended.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        QStandardItem *row = NewGroupItem(*it);
        if (anchor) {
            anchor->appendRow(row);
        } else {
            appendRow(row);
            m_root = row;
        }
        anchor = row;
    }
    return anchor;
}

void CDeviceTreeModel::AppendDeviceRow(QStandardItem *groupRow, const DeviceInfoFields &device)
{
    TREENODEINFO node;
    node.nType = 1;
    node.lID = device.id;
    // memcpy does not stop at a terminator, so device.address must hold at least this many bytes.
    // The field's last byte is not written.
    std::memcpy(node.szIP, device.address, sizeof node.szIP - 1);
    node.lPort = device.port;
    auto *item = new CDeviceTreeNodeItem(node, FixedText::TextOr(device.name, device.address));
    if (m_shape.tags)
        item->setData(DeviceType::IsDecoder(device.devType) ? QStringLiteral("D") : QStringLiteral("E"),
                      DeviceNodeRole::Tag);
    item->setIcon(CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_RECORDER, 0));
    item->setEditable(m_shape.deviceEditable);
    // Rows that can be edited or checked are not draggable.
    item->setDragEnabled(!m_shape.deviceEditable && !m_shape.checkBoxes);
    AddCheckBox(*item);
    groupRow->appendRow(item);
    AppendChildRows(item, device);
}

// Must count just as AppendChildRows makes rows, because slot_UpDateDevice compares the two to
// decide on a rebuild. With 16 channels and 4 alarm inputs, both shown, it gives 20; with channels
// alone, 16.
int CDeviceTreeModel::ChildCountFor(const DeviceInfoFields &device) const
{
    return (m_shape.channels ? DeviceTreeBoundedCount(device.channelCount) : 0) +
           (m_shape.alarmInputs ? DeviceTreeBoundedCount(device.alarmInputs) : 0);
}

void CDeviceTreeModel::AppendChildRows(QStandardItem *deviceRow, const DeviceInfoFields &device)
{
    const int channels = m_shape.channels ? DeviceTreeBoundedCount(device.channelCount) : 0;
    if (channels > 0) {
        RQ_CHANNELNAME_CFG names{};
        // Read once for the whole device. Without stored names, ChannelLabel gets a null pointer
        // for each channel.
        const bool stored = CDataCenter::Instance()->GetDevChannelName(static_cast<uint64_t>(device.id), names) == 0;
        const QIcon icon = CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_CHANNEL, 0);
        for (int i = 0; i < channels; ++i) {
            TREENODEINFO node;
            node.nType = 2;
            node.lID = device.id;
            node.lChannel = i;
            // Type 1 tells a channel from an alarm input, but only in trees that ask for channel
            // types; elsewhere both carry 0.
            node.nChannelType = m_shape.channelTypes ? 1 : 0;
            std::memcpy(node.szIP, device.address, sizeof node.szIP - 1);
            node.lPort = device.port;
            auto *item = new CDeviceTreeNodeItem(node, ChannelLabel(stored ? &names : nullptr, i));
            if (m_shape.tags)
                item->setData(QStringLiteral("C"), DeviceNodeRole::Tag);
            item->setIcon(icon);
            item->setEditable(false);
            deviceRow->appendRow(item);
        }
    }
    if (m_shape.alarmInputs) {
        const int inputs = DeviceTreeBoundedCount(device.alarmInputs);
        // Node type 5 is the skin's alarm picture, shared by inputs and outputs.
        const QIcon icon = CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_ALARM_OUT, 0);
        for (int i = 0; i < inputs; ++i) {
            TREENODEINFO node;
            node.nType = 2;
            node.lID = device.id;
            // Alarm inputs count from 0 on their own, so a channel and an input of one device can
            // share a number.
            node.lChannel = i;
            node.nChannelType = 0;
            std::memcpy(node.szIP, device.address, sizeof node.szIP - 1);
            node.lPort = device.port;
            // Alarm inputs get no tag, even in a tree with tags.
            auto *item = new CDeviceTreeNodeItem(node, DeviceTreeAlarmText(i));
            item->setIcon(icon);
            item->setEditable(false);
            deviceRow->appendRow(item);
        }
    }
}

// Searches depth first from the given row, that row included. A row that is not a group ends its
// branch, so channels are not visited.
QStandardItem *CDeviceTreeModel::FindGroupRow(QStandardItem *from, int64_t groupId) const
{
    const TREENODEINFO *node = TreeNodeOf(from);
    if (!node || node->nType != 0)
        return nullptr;
    if (node->lID == groupId)
        return from;
    for (int i = 0; i < from->rowCount(); ++i) {
        if (QStandardItem *found = FindGroupRow(from->child(i), groupId))
            return found;
    }
    return nullptr;
}

// Uses the device's group from the data center when the device is still known there. The groupId
// argument serves for a device already deleted from it.
QStandardItem *CDeviceTreeModel::FindDeviceRow(int64_t devId, int64_t groupId) const
{
    if (!m_root)
        return nullptr;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    QStandardItem *group = FindGroupRow(m_root, device ? device->groupId : groupId);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->rowCount(); ++i) {
        const TREENODEINFO *node = TreeNodeOf(group->child(i));
        // The type is tested too, because a subgroup in the same group may have the same number as
        // the device.
        if (node && node->nType == 1 && node->lID == devId)
            return group->child(i);
    }
    return nullptr;
}

// Finds the topmost group that would be left empty if row went, or null. If group 4 holds only
// group 9, and 9 only this device, the answer is 4. A group with a second child stops the climb,
// and the top group is not returned.
QStandardItem *CDeviceTreeModel::HighestEmptiedGroup(QStandardItem *row) const
{
    QStandardItem *highest = nullptr;
    for (QStandardItem *parent = row->parent(); parent && parent != m_root && parent->rowCount() == 1;
         parent = parent->parent()) {
        const TREENODEINFO *node = TreeNodeOf(parent);
        if (!node || node->nType != 0)
            break;
        highest = parent;
    }
    return highest;
}

// Removes the rows below row and, if withRow is set, row itself. The items are deleted with their
// records, so pointers to them are dead afterwards.
void CDeviceTreeModel::RemoveTreeRow(QStandardItem *row, bool withRow)
{
    if (row->rowCount() > 0)
        row->removeRows(0, row->rowCount());
    if (!withRow)
        return;
    if (row == m_root) {
        // Cleared before the removal, so that code reacting to the model's signals does not find a
        // root about to be deleted.
        m_root = nullptr;
        invisibleRootItem()->removeRow(row->row());
    } else if (QStandardItem *parent = row->parent()) {
        parent->removeRow(row->row());
    }
}

void CDeviceTreeModel::slot_AddDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    // A device unknown to the data center or of a kind this tree leaves out changes nothing.
    if (!device || !Shows(*device.get()))
        return;
    if (QStandardItem *group = FindOrCreateGroupRow(device->groupId))
        AppendDeviceRow(group, *device.get());
}

void CDeviceTreeModel::slot_DelDevice(long devId, long groupId)
{
    QStandardItem *row = FindDeviceRow(devId, groupId);
    if (!row)
        return;
    // Worked out while the row is still in place, as the climb starts from it. Removing the
    // emptied group takes the device row along.
    QStandardItem *emptied = HighestEmptiedGroup(row);
    RemoveTreeRow(emptied ? emptied : row, true);
}

void CDeviceTreeModel::slot_UpDateDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    QStandardItem *row = FindDeviceRow(devId, device->groupId);
    if (!row)
        return;
    // Child rows are remade only when their number changed, since remaking deletes the items and
    // with them any selection or record pointer. Otherwise just the device's own text is brought
    // up to date.
    if (row->rowCount() != ChildCountFor(*device.get())) {
        RemoveTreeRow(row, false);
        AppendChildRows(row, *device.get());
    }
    const QString text = FixedText::TextOr(device->name, device->address);
    if (row->text() != text)
        row->setText(text);
}

void CDeviceTreeModel::slot_DelGroup(long groupId)
{
    QStandardItem *row = m_root ? FindGroupRow(m_root, groupId) : nullptr;
    if (!row)
        return;
    // A group that was the only child takes its emptied ancestors with it. For the top group no
    // emptied group is found, so it loses its children and keeps its row.
    if (QStandardItem *emptied = HighestEmptiedGroup(row))
        RemoveTreeRow(emptied, true);
    else
        RemoveTreeRow(row, row != m_root);
}

void CDeviceTreeModel::slot_UpDateGroup(long groupId)
{
    QStandardItem *row = m_root ? FindGroupRow(m_root, groupId) : nullptr;
    ORGINFO org;
    // A group without a row or without a record in the data center is skipped.
    if (!row || CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(groupId), org) != 0)
        return;
    row->setText(FixedText::Text(org.name));
}

void CDeviceTreeModel::slot_RefreshChannelName(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    // A zero treeItemToken also ends the refresh, even if this model has a row for the device.
    if (!device || !device->treeItemToken.Load())
        return;
    QStandardItem *row = FindDeviceRow(devId, device->groupId);
    if (!row)
        return;
    RQ_CHANNELNAME_CFG names{};
    const bool stored = CDataCenter::Instance()->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    for (int i = 0; i < row->rowCount(); ++i) {
        QStandardItem *child = row->child(i);
        const TREENODEINFO *node = TreeNodeOf(child);
        // Where channel types are kept, type 0 marks an alarm input, whose text must not be
        // replaced by a channel name.
        if (!node || node->nType != 2 || (m_shape.channelTypes && node->nChannelType != 1))
            continue;
        // Labelled by the record's own channel number and not by the row's position.
        child->setText(ChannelLabel(stored ? &names : nullptr, static_cast<int>(node->lChannel)));
    }
}
