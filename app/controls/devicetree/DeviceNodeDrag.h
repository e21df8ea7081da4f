#pragma once

#include <QtGlobal>
#include <Qt>

#include <vector>

class QDropEvent;
class QGraphicsSceneDragDropEvent;
class QMimeData;
class QObject;
class QStandardItem;

// Item data roles of the device tree models (app/devices), in column 0.
namespace DeviceNodeRole {
// qlonglong: the address of the item's node record, valid only while the
// item exists and only inside this process.
constexpr int Record = Qt::UserRole + 1;
// QString: "R" group, "D" decoder, "E" other device, "C" channel.
constexpr int Tag = Qt::UserRole + 10;
// Plain values of the node, the ones a drag target reads.
constexpr int Kind = Qt::UserRole + 20;        // int: 0 group, 1 device, 2 channel or alarm input
constexpr int Id = Qt::UserRole + 21;          // qlonglong: group id or device id
constexpr int Channel = Qt::UserRole + 22;     // int: channel or alarm-input index from 0
constexpr int ChannelType = Qt::UserRole + 23; // int: 1 video channel, 0 alarm input
} // namespace DeviceNodeRole

// The one reader and writer of device-tree drags for every drop target
// (business pages, TV wall, e-map). Values travel as plain numbers in Qt's
// item-model drag data; the record address of role 33 travels with them but
// is never read back from a drag.
class CDeviceNodeDrag
{
public:
    struct Node
    {
        int kind = -1;
        qint64 id = 0;
        int channel = 0;
        int channelType = 0;
    };

    // At most this many rows are read from one drag.
    static constexpr int kMaxNodes = 4096;

    // Sets the node's plain-value roles on the item, so that the model's drag
    // data carries them.
    static void PutValues(QStandardItem &item, const Node &node);

    // The nodes of the dragged rows, in drag order, up to the first row
    // without a node. Empty unless the drag started at a widget of this
    // process (a drag from elsewhere has no source object).
    static std::vector<Node> Read(const QDropEvent &event);
    static std::vector<Node> Read(const QMimeData *data, const QObject *source);

    // Answers a drag or drop of such rows: taken as a move, or refused.
    static void Answer(QDropEvent &event, bool taken);
    // Answers a drag on its way over a graphics scene, whose view answers
    // the drop: taken with the action the drag carries, or refused.
    static void Answer(QGraphicsSceneDragDropEvent &event, bool taken);
};
