#pragma once

#include <QList>
#include <QSplitter>

// A splitter styled by the skin that reports its pane sizes whenever it is
// shown or resized (the expandable table passes them on to its rows).
class CSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit CSplitter(QWidget *parent = nullptr);

signals:
    // The pane sizes (sizes()); beside QSplitter's splitterMoved(int, int).
    void splitterMoved(QList<int> &sizes);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
