#include "MyTreeForChTour.h"

#include <QHeaderView>

CMyTreeForChTour::CMyTreeForChTour(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("序号"), QStringLiteral("通道")});
    setRootIsDecorated(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setColumnWidth(0, 20);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
}
