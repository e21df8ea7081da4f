/*
 * Decides row by row what a search leaves in the tree, testing the text only for device rows and
 * rows without a kind.
 */
#include "MyFilterProxyModel.h"

#include "DeviceTreeRoles.h"

bool CMyFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QVariant kind = index.data(DeviceTreeRole::Kind);
    // Returning before the expression is checked keeps these rows even while it does not compile.
    if (kind.isValid() && kind.toInt() != DeviceTreeRole::kDevice)
        return true;
    // An expression that does not compile matches nothing.
    if (!filterRegularExpression().isValid())
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
