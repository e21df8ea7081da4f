#include "MyFilterProxyModel.h"

bool CMyFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const qint64 node = index.data(kNodeRole).toLongLong();
    if (node != 0 && *reinterpret_cast<const int *>(static_cast<quintptr>(node)) != kDeviceNode)
        return true;
    // An expression that does not compile matches nothing.
    if (!filterRegularExpression().isValid())
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
