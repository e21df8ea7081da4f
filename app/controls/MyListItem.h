#pragma once

#include "MyToolButton.h"

#include <QMap>
#include <QRect>
#include <QVariant>

// A row of a CMyCtrlList: a CMyToolButton with a small close cross at its
// right end and values stored by role. A press and the following release
// both on the cross report close(this); anything else clicks the row as a
// tool button would. A row made without the cross is a plain tool button
// with the list button's painting. GUI thread.
class CMyListItem : public CMyToolButton
{
    Q_OBJECT
public:
    enum class CloseCross { Shown, None };

    // An unskinned row (height 30) whose associated widget is widget.
    explicit CMyListItem(QWidget *widget = nullptr, CloseCross cross = CloseCross::Shown);
    // A row showing text, skinned by the picture "subItem" of "bus_subitem",
    // which also gives its height and maximum width.
    CMyListItem(const QString &text, QWidget *widget);

    virtual void setData(int role, const QVariant &value);
    // The value stored under role; invalid when none.
    QVariant data(int role) const { return m_data.value(role); }

    void *m_pUserData = nullptr; // free for the owner, not owned

signals:
    void close(CMyListItem *row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();

    const bool m_hasCross = true;
    QRect m_closeRect;
    bool m_bCloseHover = false;
    bool m_bClosePressed = false;
    QMap<int, QVariant> m_data;
};
