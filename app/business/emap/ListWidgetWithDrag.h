#pragma once

#include <QListWidget>
#include <QPoint>

#include <functional>

class CMyListWidgetItem;
class QDrag;

// The e-map editor's map-source list: a left drag of its current entry
// carries the entry's own number (MyMimeData, this process only); a right
// press reports the current entry.
class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT
public:
    // Runs a prepared drag; the default runs it with QDrag::exec. Tests on a
    // platform without drag and drop install their own.
    using DragRunner = std::function<void(QDrag &drag)>;

    explicit CListWidgetWithDrag(QWidget *parent = nullptr);

    // Starts a drag of the current entry; nothing without one. (The item
    // view's own drag start stays switched off by the form.)
    using QListWidget::startDrag;
    void startDrag();
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

signals:
    void itemRclicked(CMyListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_dragStartPos;
    DragRunner m_dragRunner;
};
