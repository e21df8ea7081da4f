/*
 * Starts a drag of the current item once the mouse has moved far enough from the press, and
 * answers drags arriving from other trees. The press handler stores the position that the move
 * handler measures from. The three drop handlers put the same question to AcceptsDragFrom and do
 * not call the base class, so the view's own item moving stays out of play.
 */
#include "QMyTreeWidget.h"

#include "DeviceNodeDrag.h"
#include "MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>

QMyTreeWidget::QMyTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setAcceptDrops(true);
}

void QMyTreeWidget::startDrag()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    auto *payload = new MyMimeData;
    // The item's data holds an address as an integer; the payload carries it without owning the
    // object. An item without that data gives a null pointer.
    payload->m_pItem =
        reinterpret_cast<void *>(static_cast<quintptr>(item->data(0, Qt::WhatsThisRole).toLongLong()));
    payload->setText(QStringLiteral("sssss"));
    auto *drag = new QDrag(this);
    const QIcon icon = item->icon(0);
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(25, 25));
    drag->setMimeData(payload);
    // Blocks in the drag's own event loop until the drop or cancel.
    drag->exec(Qt::MoveAction);
}

bool QMyTreeWidget::AcceptsDragFrom(const QObject *source) const
{
    // A drag from another application has a null source, which the cast turns into a refusal.
    return source != this && qobject_cast<const QMyTreeWidget *>(source) != nullptr;
}

void QMyTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first, so that currentItem() below reflects this press.
    QTreeWidget::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton) {
        if (QTreeWidgetItem *item = currentItem())
            emit RclickDeviceTree(item, 0);
    } else if (event->buttons() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
    }
}

void QMyTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is horizontal plus vertical: with a start distance of 10, a move of 6 across
    // and 4 down begins the drag.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QTreeWidget::mouseMoveEvent(event);
}

void QMyTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    CDeviceNodeDrag::Answer(*event, AcceptsDragFrom(event->source()));
}

void QMyTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    CDeviceNodeDrag::Answer(*event, AcceptsDragFrom(event->source()));
}

void QMyTreeWidget::dropEvent(QDropEvent *event)
{
    CDeviceNodeDrag::Answer(*event, AcceptsDragFrom(event->source()));
}
