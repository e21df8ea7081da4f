/*
 * Turns a left press followed by enough movement into a drag of the current entry, and a right
 * press into a signal. The press handler stores the start position that the move handler measures
 * from.
 */
#include "ListWidgetWithDrag.h"

#include "MyListWidgetItem.h"
#include "MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QIcon>
#include <QMouseEvent>

CListWidgetWithDrag::CListWidgetWithDrag(QWidget *parent) : QListWidget(parent)
{
}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent *event)
{
    // Goes first, so that a pressed entry is already the current one when currentItem() is read.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        if (auto *entry = static_cast<CMyListWidgetItem *>(currentItem()))
            emit itemRclicked(entry);
    } else if (event->button() == Qt::LeftButton) {
        m_dragStartPos = event->pos();
    }
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 4 down
    // is enough.
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QListWidget::mouseMoveEvent(event);
}

void CListWidgetWithDrag::startDrag()
{
    QListWidgetItem *entry = currentItem();
    if (!entry)
        return;
    auto *payload = new MyMimeData;
    payload->setText(entry->data(Qt::DisplayRole).toString());
    payload->m_ticket = static_cast<CMyListWidgetItem *>(entry)->m_ticket;
    auto *drag = new QDrag(this);
    const QIcon icon = entry->data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(QSize(25, 25), QIcon::Normal, QIcon::Off));
    // From here on the drag owns the payload.
    drag->setMimeData(payload);
    if (m_dragRunner)
        m_dragRunner(*drag);
    else
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    drag->deleteLater();
}
