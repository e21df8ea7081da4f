/*
 * Keeps one shared tree of groups and devices with check boxes. Instance makes it on demand and
 * UnInstance deletes it; the constructor asks the base class for a tree without channels and fills
 * it, and the destructor empties it.
 */
#include "UserDeviceModel.h"

#include "LazyInstance.h"

namespace {

CLazyInstance<CUserDeviceModel> g_userDeviceModel;

} // namespace

CUserDeviceModel *CUserDeviceModel::Instance()
{
    return g_userDeviceModel.Get([] { return new CUserDeviceModel; });
}

void CUserDeviceModel::UnInstance()
{
    delete g_userDeviceModel.Take();
}

CUserDeviceModel::CUserDeviceModel(QObject *parent)
    : CDeviceTreeModel(
          [] {
              // The lambda is called on the spot, because the base class needs the finished shape
              // before this constructor's body runs.
              Shape shape;
              shape.channels = false;
              shape.checkBoxes = true;
              return shape;
          }(),
          parent)
{
    BuildTree();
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
    // Follows column 0 only; a missing child is null, and the check above ends that branch.
    for (int row = 0; row < item->rowCount(); ++row)
        SetChildCheckState(item->child(row, 0), checked);
}

void CUserDeviceModel::ResetAllCheckState()
{
    if (QStandardItem *root = RootItem())
        SetChildCheckState(root, false);
}

QStandardItem *CUserDeviceModel::FindDeviceNodeByID(long devId, long groupId) const
{
    return FindDeviceRow(devId, groupId);
}

void CUserDeviceModel::DestroyTree()
{
    ClearTree();
}
