#pragma once

#include <QSortFilterProxyModel>

// The search rule of the device trees: group rows and the rows under a
// device always stay; a device row (or a row without a node kind) stays when
// its display text matches the filter expression, and takes its channels
// with it.
//
// The node kind of a row is read from column 0 under DeviceTreeRole::Kind.
class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
