#pragma once

#include <QList>
#include <QScrollArea>

class CMyListItem;
class QButtonGroup;
class QVBoxLayout;

// A single-selection list: checkable rows (CMyListItem) in a vertical box
// inside a scroll area and in one exclusive button group. It keeps the
// current row and reports clicks, selection changes and removals. Every
// removal moves the selection to the removed position (or the last row).
// A removed row is deleted later, so a row may ask for its own removal from
// its event handlers. GUI thread.
class CMyCtrlList : public QScrollArea
{
    Q_OBJECT
public:
    explicit CMyCtrlList(QWidget *parent = nullptr);
    ~CMyCtrlList() override;

    // Appends the row (the current row does not change); its row number.
    int addItem(CMyListItem *row);
    // Appends a new row showing text whose associated widget is the list.
    CMyListItem *addItem(const QString &text);

    int count() const { return m_items.size(); }
    // The row of that number, or null.
    CMyListItem *item(int row) const;
    int itemIndexOf(CMyListItem *row) const { return m_items.indexOf(row); }
    // The checked row's number, or -1.
    int currentRow() const;
    int currentItemindex() const { return currentRow(); }
    // The checked row, or null.
    CMyListItem *currentItem() const;

    // Makes row current; with notify, reports it (even a null row).
    void setCurrentItem(CMyListItem *row, bool notify);
    // Makes the row of that number current (clamped to the rows) and reports
    // it; an empty list reports null and -1.
    void setCurrentItem(int row);

    // Takes the row out and deletes it (later), then moves the selection.
    virtual void removeItem(int row);
    // Takes the row out (hidden) without deleting it or reporting
    // itemRemoved, moves the selection; the iterator after the erased
    // element.
    QList<CMyListItem *>::iterator removeItem(QList<CMyListItem *>::iterator it);
    // Takes the row out and hands it over undeleted and hidden; nothing is
    // reported.
    CMyListItem *takeItem(int row);
    // Deletes every row (later); nothing is reported.
    void clear();
    // Does nothing: the list always selects one row.
    void setSelectionMode(bool multiple);

signals:
    void itemClicked(int row);
    void itemClicked(CMyListItem *row);
    void currentItemChanged(int row);
    void currentItemChanged(CMyListItem *row);
    void itemRemoved(int row);
    void currentItemRemoved(int row);

public slots:
    void removeItem(CMyListItem *row);
    void buttonClicked(int id);

protected:
    QList<CMyListItem *> m_items;

private:
    // Takes the row out of the box and the group.
    void Detach(CMyListItem *row);
    // After a row at position row left: the reports and the new selection.
    void AfterRemoval(int row);
    bool IsRow(int row) const { return row >= 0 && row < m_items.size(); }

    QVBoxLayout *m_layout;
    QButtonGroup *m_group;
    int m_currentRow = -1;
};
