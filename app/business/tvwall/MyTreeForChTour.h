#pragma once

#include <QTreeWidget>

// The source list of a decoder channel on the TV-wall page: two columns
// (number, channel), filled by the page; it takes drops only.
class CMyTreeForChTour : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMyTreeForChTour(QWidget *parent = nullptr);
};
