#pragma once

#include "MyCtrlList.h"

class CPushButton;

// A CMyCtrlList with a floating add button that sits under the last row
// (in steps of 27 pixels, at most 30 pixels above the bottom) and creates a
// new current row titled "List.new Item". GUI thread.
class CListManageBase : public CMyCtrlList
{
    Q_OBJECT
public:
    explicit CListManageBase(QWidget *parent = nullptr);

    using CMyCtrlList::addItem;
    // Appends a row and moves the add button one step down.
    virtual CMyListItem *addItem(const QString &text);
    // Deletes every row; the add button goes back to the top.
    void ClearAll();
    void setAddButtonText(const QString &text);

signals:
    // A new row is about to be made by the add button.
    void itemCreated();

public slots:
    virtual void newItem();
    void listItemRemoved(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CPushButton *m_addButton;
    int m_maxRows = 0;
    int m_addButtonX = 0;
    int m_addButtonWidth = 0;
};
