/*
 * Turns drags of device-tree rows into the itemsDroped signal and adds no row itself. Enter and
 * move events only decide whether the dragged data holds nodes; dropEvent passes the data to
 * takeDrop, which checks m_dropEnabled and emits the nodes. The page has to call
 * setDropEnabled(true) first, since drops start out disabled.
 */
#include "MyTreeForChTour.h"

#include "InitLanguage.h"
#include "controls/TipsDlg.h"

#include <QDropEvent>
#include <QHeaderView>

CMyTreeForChTour::CMyTreeForChTour(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({Tr("Dev.Serial"), Tr("Dev.Channel")});
    setRootIsDecorated(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setColumnWidth(0, 20);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
}

bool CMyTreeForChTour::takeDrop(const QMimeData *data, const QObject *source)
{
    const std::vector<CDeviceNodeDrag::Node> nodes = CDeviceNodeDrag::Read(data, source);
    if (nodes.empty())
        return false;
    if (!m_dropEnabled) {
        TipsDlg::Warn(this, Tr("Tip.Please select a channel!"), Tr("Prompt"));
        return false;
    }
    emit itemsDroped(nodes);
    return true;
}

void CMyTreeForChTour::dragEnterEvent(QDragEnterEvent *event)
{
    // Judged by the nodes alone, not by m_dropEnabled, so that a drop made too early still arrives
    // and takeDrop can tell the operator why.
    CDeviceNodeDrag::Answer(*event, !CDeviceNodeDrag::Read(*event).empty());
}

void CMyTreeForChTour::dragMoveEvent(QDragMoveEvent *event)
{
    CDeviceNodeDrag::Answer(*event, !CDeviceNodeDrag::Read(*event).empty());
}

// The tree's own drop handling never runs: rows come from the page.
void CMyTreeForChTour::dropEvent(QDropEvent *event)
{
    CDeviceNodeDrag::Answer(*event, takeDrop(event->mimeData(), event->source()));
}
