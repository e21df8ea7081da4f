#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QStringList>

class CMyTableItem;
class CSplitter;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// A bordered table of expandable rows (CMyTableItem) under a header of
// column captions. Rows are kept under keys handed out in the order of
// adding (never reused until clear()); a row's close button asks the table to
// remove it by its key, and a removed row is deleted later, so that the
// release on its own button is handled first. The rows' column widths follow
// the header. GUI thread.
class CMyCtrlTable : public QFrame
{
    Q_OBJECT
public:
    explicit CMyCtrlTable(QWidget *parent = nullptr);

    // Appends captions to the header (called once, before rows are added).
    void setHeaderLabels(const QStringList &captions);
    // Appends the row with one cell per caption; its key.
    int addItem(CMyTableItem *row);
    const QMap<int, CMyTableItem *> &getItems() const { return m_items; }
    CMyTableItem *getItem(int key) const { return m_items.value(key); }
    void setItemVisible(int key, bool visible);
    void setExpandedAll(bool expanded);
    // Deletes every row; keys start again at 0.
    void clear();
    // The drop format the plan tables accept: items dragged out of views.
    QStringList mimeTypes() const;

signals:
    // The header's sizes, first and last 3 pixels narrower, for the rows.
    void splitterMoved(QList<int> &sizes);

public slots:
    void moveSplitter(QList<int> &sizes);
    void moveSplitter(int pos, int index);
    // Removes the row of key: false (and removed false) for a key never
    // handed out since the last clear(), else true and removed true, whether
    // or not a row still had that key.
    virtual bool remove(int key, bool &removed);

protected:
    void showEvent(QShowEvent *event) override;

    QWidget *m_owner; // the parent given at construction, for subclasses

private:
    // Reduces the first and the last size by 3 when there are two or more.
    static void Narrow(QList<int> &sizes);
    void EmitHeaderSizes();

    CSplitter *m_header;
    QList<QLabel *> m_headerLabels;
    QScrollArea *m_scrollArea;
    QWidget *m_center;
    QMap<int, CMyTableItem *> m_items;
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_rowsLayout;
    int m_nextKey = 0;
};
