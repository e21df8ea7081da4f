/*
 * Passes a left press on as a signal that carries the button itself.
 */
#include "ItemButton.h"

#include <QMouseEvent>

CItemButton::CItemButton(QWidget *parent)
    : QToolButton(parent)
{
}

CItemButton::CItemButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    setText(text);
}

void CItemButton::setFixedWidthHeight(int width, int height)
{
    setFixedHeight(height);
    setFixedWidth(width);
}

void CItemButton::mousePressEvent(QMouseEvent *event)
{
    // The signal goes out first, so directly connected receivers run before the tool button
    // handles the press.
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
    QToolButton::mousePressEvent(event);
}
