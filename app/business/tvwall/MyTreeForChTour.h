#pragma once

#include "DeviceNodeDrag.h"

#include <QTreeWidget>

#include <vector>

class QMimeData;

// The source list of a decoder channel on the TV-wall page: two columns
// (number, channel), filled by the page. It takes drops of device-tree rows
// of this process only, and only once a channel has been read.
class CMyTreeForChTour : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMyTreeForChTour(QWidget *parent = nullptr);

    void setDropEnabled(bool enabled) { m_dropEnabled = enabled; }
    bool dropEnabled() const { return m_dropEnabled; }
    // What a drop does with its data and source: without a read channel a
    // message and nothing else; otherwise itemsDroped once, with every
    // dragged node in drag order. True when the drop was taken.
    bool takeDrop(const QMimeData *data, const QObject *source);

signals:
    void itemsDroped(const std::vector<CDeviceNodeDrag::Node> &nodes);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_dropEnabled = false;
};
