#pragma once

#include <QFrame>
#include <QList>

class CItemButton;
class QVBoxLayout;

// A column of buttons of which one is current (a CMyToolBox without pages).
// GUI thread.
class CItemButtonBox : public QFrame
{
    Q_OBJECT
public:
    explicit CItemButtonBox(QWidget *parent = nullptr);

    void addItem(CItemButton *button);
    void addItem(const QString &text);
    // The current button's position, or -1.
    int currentIndex() const;

signals:
    void currentItemChanging(QWidget *button);
    void currentItemChanging(int index);
    void currentItemChanged(QWidget *button);
    void currentItemChanged(int index);

public slots:
    // Makes button current; a widget that is not one of the buttons changes
    // nothing.
    void setCurrentItem(QWidget *button);
    // The button at index; a negative index only unchecks the current button
    // (which stays recorded), an index past the last changes nothing.
    void setCurrentItem(int index);

private:
    int IndexOf(const QWidget *button) const;

    QVBoxLayout *m_layout;
    QList<CItemButton *> m_items;
    QList<QWidget *> m_pages; // stays empty
    CItemButton *m_currentItem = nullptr;
    QWidget *m_currentPage = nullptr; // stays null
};
