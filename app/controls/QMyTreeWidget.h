#pragma once

#include <QPoint>
#include <QTreeWidget>

// A tree widget that drags its current item as MyMimeData, takes drags and
// drops that come from another QMyTreeWidget as moves (without changing any
// item), refuses every other, and reports right presses. GUI thread.
class QMyTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QMyTreeWidget(QWidget *parent = nullptr);

    // Drags the current item: the payload's item pointer is the item's
    // column-0 data under Qt::WhatsThisRole, its text "sssss", its picture the
    // item's icon at 25 x 25. Nothing without a current item.
    void startDrag();
    // The view's own drag start (by the actions given) stays reachable.
    using QTreeWidget::startDrag;

    // Whether a drag from source is taken: only from another QMyTreeWidget.
    bool AcceptsDragFrom(const QObject *source) const;

signals:
    void RclickDeviceTree(QTreeWidgetItem *item, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint m_pressPos;
};
