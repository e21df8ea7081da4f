#pragma once

#include <QFrame>
#include <QList>

class CToolBoxItem;
class QVBoxLayout;

// An accordion: header buttons each followed by its page; pressing a header
// opens its page and closes the one that was open (pressing the open header
// closes and opens it again). GUI thread.
class CMyToolBox : public QFrame
{
    Q_OBJECT
public:
    explicit CMyToolBox(QWidget *parent = nullptr);

    // Appends a closed header titled title for page, skinned by pictureType.
    void addItem(const QString &title, QWidget *page, int pictureType);
    // The current header's position, or -1.
    int currentIndex() const;
    // The current header's page (remembered as the current page), or the page
    // remembered last.
    QWidget *currentItem();

signals:
    void currentItemChanging(QWidget *page);
    void currentItemChanging(int index);
    void currentItemChanged(QWidget *page);
    void currentItemChanged(int index);

public slots:
    // Opens header's page; a widget that is not one of the headers changes
    // nothing.
    void setCurrentItem(QWidget *header);
    // Opens the page at index; a negative index only closes the open page
    // (the header stays current), an index past the last changes nothing.
    void setCurrentItem(int index);

private:
    QVBoxLayout *m_layout;
    QList<CToolBoxItem *> m_items;
    QList<QWidget *> m_pages;
    CToolBoxItem *m_currentItem = nullptr;
    QWidget *m_currentPage = nullptr;
};
