#include "MyLabel.h"

#include <QFileInfo>
#include <QPainter>

QMyLabel::QMyLabel(QWidget *parent) : QLabel(parent) { }

void QMyLabel::slot_BufferChange(const QImage &picture)
{
    m_picture = picture;
    update();
}

void QMyLabel::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    update();
}

void QMyLabel::setBackGroundImage(const QString &path)
{
    if (QFileInfo::exists(path))
        m_background.load(path);
}

void QMyLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pictures are scaled to the whole label and start 2 pixels in, so their
    // last two columns and rows fall outside it.
    const QRect target(2, 2, width(), height());
    if (!m_message.isEmpty()) {
        QFont font = painter.font();
        if (height() / 8 > 0)
            font.setPixelSize(height() / 8);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }
    if (!m_picture.isNull())
        painter.drawImage(target, m_picture);
    else if (m_message.isEmpty() && !m_background.isNull())
        painter.drawImage(target, m_background);
}
