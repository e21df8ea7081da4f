#pragma once

// Rows of the program's device tree models (DeviceNodeRole), found by what
// their nodes are.
#include "DeviceNodeDrag.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <vector>

namespace wdtest {

// The row of a node of kind (0 a group, 1 a device, 2 a channel) and id (any
// when negative); for a channel, of that number and, unless type is
// negative, of that channel type. Invalid when there is none.
inline QModelIndex DeviceTreeRow(const QAbstractItemModel &model, int kind, int64_t id, int channel = 0,
                                 int type = -1)
{
    std::vector<QModelIndex> todo{QModelIndex()};
    while (!todo.empty()) {
        const QModelIndex parent = todo.back();
        todo.pop_back();
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex index = model.index(r, 0, parent);
            if (index.data(DeviceNodeRole::Kind).toInt() == kind
                && (id < 0 || index.data(DeviceNodeRole::Id).toLongLong() == id)
                && (kind != 2
                    || (index.data(DeviceNodeRole::Channel).toInt() == channel
                        && (type < 0 || index.data(DeviceNodeRole::ChannelType).toInt() == type))))
                return index;
            todo.push_back(index);
        }
    }
    return {};
}

} // namespace wdtest
