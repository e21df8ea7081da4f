/*
 * Turns device nodes into item roles for a drag and back into nodes at the drop. PutValues stores
 * the plain numbers on an item, Qt's model encoding carries them in the mime data, and Read
 * decodes and checks them. Answer then tells the event whether the drop target took them.
 */
#include "DeviceNodeDrag.h"

#include <QDataStream>
#include <QDropEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QMap>
#include <QMimeData>
#include <QStandardItem>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

const QString &ItemListFormatForNodeDrag()
{
    static const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    return format;
}

// Returns false when the role is absent, leaving out as it was, or when the value does not
// convert, which sets out to 0.
bool ReadNodeDragInt(const QMap<int, QVariant> &roles, int role, qint64 &out)
{
    const auto it = roles.constFind(role);
    if (it == roles.constEnd())
        return false;
    bool ok = false;
    out = it->toLongLong(&ok);
    return ok;
}

} // namespace

void CDeviceNodeDrag::Answer(QDropEvent &event, bool taken)
{
    if (!taken) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::MoveAction);
    event.accept();
}

void CDeviceNodeDrag::Answer(QGraphicsSceneDragDropEvent &event, bool taken)
{
    // Only the drop tells the sender what became of its data.
    if (!taken) {
        event.ignore();
        return;
    }
    event.accept();
}

void CDeviceNodeDrag::PutValues(QStandardItem &item, const Node &node)
{
    item.setData(node.kind, DeviceNodeRole::Kind);
    item.setData(node.id, DeviceNodeRole::Id);
    item.setData(node.channel, DeviceNodeRole::Channel);
    item.setData(node.channelType, DeviceNodeRole::ChannelType);
}

std::vector<CDeviceNodeDrag::Node> CDeviceNodeDrag::Read(const QDropEvent &event)
{
    return Read(event.mimeData(), event.source());
}

std::vector<CDeviceNodeDrag::Node> CDeviceNodeDrag::Read(const QMimeData *data, const QObject *source)
{
    std::vector<Node> nodes;
    // A drag from another process has a null source, so it ends here with an empty list.
    if (!data || !source || !source->isWidgetType() || !data->hasFormat(ItemListFormatForNodeDrag()))
        return nodes;
    const QByteArray bytes = data->data(ItemListFormatForNodeDrag());
    QDataStream stream(bytes);
    while (!stream.atEnd() && static_cast<int>(nodes.size()) < kMaxNodes) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // Qt's item models encode each dragged item as its row, its column and a map of its roles.
        stream >> row >> column >> roles;
        // A record cut short ends the reading; the nodes before it are kept.
        if (stream.status() != QDataStream::Ok)
            break;
        qint64 kind = 0, id = 0, channel = 0, channelType = 0;
        // Kind and id are required, and a kind outside 0 to 2 ends the list.
        if (!ReadNodeDragInt(roles, DeviceNodeRole::Kind, kind) || !ReadNodeDragInt(roles, DeviceNodeRole::Id, id) ||
            kind < 0 || kind > 2)
            break;
        // Channel and type are optional: a row without them keeps the zeros set above.
        ReadNodeDragInt(roles, DeviceNodeRole::Channel, channel);
        ReadNodeDragInt(roles, DeviceNodeRole::ChannelType, channelType);
        Node node;
        node.kind = static_cast<int>(kind);
        node.id = id;
        // Clamped before narrowing, so -3 becomes 0 and 5000000000 becomes INT_MAX instead of
        // wrapping.
        node.channel = static_cast<int>(std::clamp<qint64>(channel, 0, INT_MAX));
        node.channelType = channelType == 1 ? 1 : 0;
        nodes.push_back(node);
    }
    return nodes;
}
