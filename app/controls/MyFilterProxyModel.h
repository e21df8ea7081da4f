#pragma once

#include <QSortFilterProxyModel>

// The search rule of the device trees: group rows and the rows under a
// device always stay; a device row (or a row without a node record) stays
// when its display text matches the filter expression, and takes its
// channels with it.
//
// The node record of a row is reached through the 64-bit address stored in
// column 0 under role 33 (Qt::UserRole + 1); its first field (int) is the
// node kind: 0 group, 1 device, 2 and up rows under a device.
class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static constexpr int kNodeRole = Qt::UserRole + 1;
    static constexpr int kDeviceNode = 1;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
