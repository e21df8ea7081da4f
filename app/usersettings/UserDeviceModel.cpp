#include "UserDeviceModel.h"

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LazyInstance.h"

#include <cstring>

namespace {

CLazyInstance<CUserDeviceModel> g_userDeviceModel;

// A group chain longer than this is taken as a loop in the store's records.
constexpr int kMaxUserTreeGroupDepth = 1024;

// An item that carries its node record and frees it with itself.
class CUserDeviceNodeItem : public QStandardItem
{
public:
    CUserDeviceNodeItem(const TREENODEINFO &node, const QString &text) : QStandardItem(text), m_node(node)
    {
        m_node.pItem = this;
        setData(static_cast<qlonglong>(reinterpret_cast<quintptr>(&m_node)), DeviceNodeRole::Record);
        setEditable(false);
        setDragEnabled(false);
        setCheckable(true);
        setCheckState(Qt::Unchecked);
    }

    TREENODEINFO m_node;
};

} // namespace

CUserDeviceModel *CUserDeviceModel::Instance()
{
    return g_userDeviceModel.Get([] { return new CUserDeviceModel; });
}

void CUserDeviceModel::UnInstance()
{
    delete g_userDeviceModel.Take();
}

CUserDeviceModel::CUserDeviceModel(QObject *parent) : QStandardItemModel(0, 1, parent)
{
    readxmlNodeToTree();
}

CUserDeviceModel::~CUserDeviceModel()
{
    DestroyTree();
}

QStandardItem *CUserDeviceModel::GetChildNode(QStandardItem *item, int n) const
{
    if (!item || n < 0 || n >= item->rowCount())
        return nullptr;
    return item->child(n, 0);
}

void CUserDeviceModel::SetChildCheckState(QStandardItem *item, bool checked)
{
    if (!item)
        return;
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    for (int row = 0; row < item->rowCount(); ++row)
        SetChildCheckState(item->child(row, 0), checked);
}

void CUserDeviceModel::ResetAllCheckState()
{
    if (m_pRootItem)
        SetChildCheckState(m_pRootItem, false);
}

QStandardItem *CUserDeviceModel::FindOrgNodeByID(QStandardItem *from, long groupId) const
{
    const TREENODEINFO *node = TreeNodeOf(from);
    if (!node || node->nType != 0)
        return nullptr;
    if (node->lID == groupId)
        return from;
    for (int row = 0; row < from->rowCount(); ++row)
        if (QStandardItem *hit = FindOrgNodeByID(from->child(row, 0), groupId))
            return hit;
    return nullptr;
}

QStandardItem *CUserDeviceModel::FindDeviceNodeByID(long devId, long groupId) const
{
    int64_t group = groupId;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (device)
            group = device->groupId;
    }
    QStandardItem *groupNode = FindOrgNodeByID(m_pRootItem, static_cast<long>(group));
    if (!groupNode)
        return nullptr;
    for (int row = 0; row < groupNode->rowCount(); ++row) {
        QStandardItem *child = groupNode->child(row, 0);
        const TREENODEINFO *node = TreeNodeOf(child);
        if (node && node->nType == 1 && node->lID == devId)
            return child;
    }
    return nullptr;
}

int CUserDeviceModel::GetTheRootDeleteParent(QStandardItem *item, QStandardItem *&top) const
{
    int found = -1;
    for (QStandardItem *parent = item ? item->parent() : nullptr; parent && parent != m_pRootItem;
         parent = parent->parent()) {
        const TREENODEINFO *node = TreeNodeOf(parent);
        if (parent->rowCount() != 1 || !node || node->nType != 0)
            break;
        top = parent;
        found = 0;
    }
    return found;
}

void CUserDeviceModel::DeleteDevTreeItem(QStandardItem *item, bool removeSelf)
{
    if (!item)
        return;
    // The item's record lives in the item, so removing a row frees it.
    item->removeRows(0, item->rowCount());
    if (!removeSelf)
        return;
    if (item == m_pRootItem) {
        m_pRootItem = nullptr;
        removeRow(item->row());
    } else if (QStandardItem *parent = item->parent()) {
        parent->removeRow(item->row());
    }
}

int CUserDeviceModel::CreateParentItem(ORGINFO &org)
{
    return CreateParentItem(org, 0);
}

int CUserDeviceModel::CreateParentItem(ORGINFO &org, int depth)
{
    if (QStandardItem *found = FindOrgNodeByID(m_pRootItem, static_cast<long>(org.id))) {
        org.treeItem = found;
        return 0;
    }
    TREENODEINFO record;
    record.nType = 0;
    record.lID = org.id;
    if (org.parentId == org.id) {
        if (m_pRootItem)
            return -1; // a second top group: the tree has one
        auto *item = new CUserDeviceNodeItem(record, FixedText::Text(org.name));
        item->setIcon(CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_GROUP, 0));
        appendRow(item);
        m_pRootItem = item;
        org.treeItem = item;
        return 0;
    }
    if (depth >= kMaxUserTreeGroupDepth)
        return -1;
    ORGINFO parent;
    if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(org.parentId), parent) != 0)
        return -1;
    if (CreateParentItem(parent, depth + 1) != 0 || !parent.treeItem)
        return -1;
    auto *item = new CUserDeviceNodeItem(record, FixedText::Text(org.name));
    item->setIcon(CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_GROUP, 0));
    static_cast<QStandardItem *>(parent.treeItem)->appendRow(item);
    org.treeItem = item;
    return 0;
}

void CUserDeviceModel::CreateDeviceItem(QStandardItem *parent, const _DEVICE_INFO *device)
{
    if (!parent || !device)
        return;
    TREENODEINFO record;
    record.nType = 1;
    record.lID = device->id;
    std::memcpy(record.szIP, device->address, sizeof record.szIP);
    record.szIP[sizeof record.szIP - 1] = '\0';
    record.lPort = device->port;
    auto *item = new CUserDeviceNodeItem(record, FixedText::TextOr(device->name, device->address));
    item->setIcon(CGlobalAppData::Instance()->GetDevTreeImage(CGlobalAppData::NODE_RECORDER, 0));
    parent->appendRow(item);
}

QStandardItem *CUserDeviceModel::GroupNodeFor(int64_t groupId)
{
    ORGINFO org;
    if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(groupId), org) != 0)
        return nullptr;
    if (CreateParentItem(org) != 0)
        return nullptr;
    return static_cast<QStandardItem *>(org.treeItem);
}

void CUserDeviceModel::readxmlNodeToTree()
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo()))
        if (QStandardItem *group = GroupNodeFor(device->groupId))
            CreateDeviceItem(group, device.get());
}

int CUserDeviceModel::createTree()
{
    readxmlNodeToTree();
    return 0;
}

void CUserDeviceModel::DestroyTree()
{
    DeleteDevTreeItem(m_pRootItem, true);
    m_pRootItem = nullptr;
}

void CUserDeviceModel::slot_AddDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    if (QStandardItem *group = GroupNodeFor(device->groupId))
        CreateDeviceItem(group, device.get());
}

void CUserDeviceModel::slot_DelDevice(long devId, long groupId)
{
    QStandardItem *node = FindDeviceNodeByID(devId, groupId);
    if (!node)
        return;
    QStandardItem *top = nullptr;
    DeleteDevTreeItem(GetTheRootDeleteParent(node, top) == 0 ? top : node, true);
}

void CUserDeviceModel::slot_DelGroup(long groupId)
{
    QStandardItem *node = FindOrgNodeByID(m_pRootItem, groupId);
    if (!node)
        return;
    QStandardItem *top = nullptr;
    if (GetTheRootDeleteParent(node, top) == 0)
        DeleteDevTreeItem(top, true);
    else
        DeleteDevTreeItem(node, node != m_pRootItem);
}

void CUserDeviceModel::slot_UpDateDevice(long devId)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    if (QStandardItem *node = FindDeviceNodeByID(devId, static_cast<long>(device->groupId)))
        node->setText(FixedText::TextOr(device->name, device->address));
}

void CUserDeviceModel::slot_UpDateGroup(long groupId)
{
    QStandardItem *node = FindOrgNodeByID(m_pRootItem, groupId);
    ORGINFO org;
    if (node && CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(groupId), org) == 0)
        node->setText(FixedText::Text(org.name));
}
