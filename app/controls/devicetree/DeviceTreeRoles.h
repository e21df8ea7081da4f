#pragma once

#include <Qt>

// Item data roles of the device trees, in column 0. Each holds a plain value,
// never an address, so that a proxy model, a copy of the item or a drag can
// read it without reaching into the tree's own records.
namespace DeviceTreeRole {

// int: the node kind (NodeKind below); absent on a row that stands for no node.
constexpr int Kind = Qt::UserRole + 1;
// qlonglong: the group id of a group row, the device id of a device row and
// of the rows under it.
constexpr int Id = Qt::UserRole + 2;
// int: the channel or alarm output number (from 0) of a row under a device.
constexpr int Number = Qt::UserRole + 3;

enum NodeKind { kGroup = 0, kDevice = 1, kChannel = 2, kAlarmOut = 3 };

} // namespace DeviceTreeRole
