/*
 * Paints one stored string on top of the frame's own drawing, so an empty string leaves the bare
 * frame.
 */
#include "MyHeaderLabel.h"

#include <QPainter>

CMyHeaderLabel::CMyHeaderLabel(const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
{
}

void CMyHeaderLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(QRect(3, 0, width() - 3, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
