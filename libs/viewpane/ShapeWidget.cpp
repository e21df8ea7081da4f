/*
 * Draws a thumb in the shape of its picture and drags it sideways. A left press records where the
 * cursor and the widget are, each move works out the new place from that record, and the release
 * ends the drag. SetMoveRect has to come before a drag, since both bounds start at 0.
 */
#include "ShapeWidget.h"

#include "SkinFile.h"

#include <QBitmap>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

CShapeWidget::CShapeWidget(QWidget *parent, Qt::WindowFlags flags) :
    QWidget(parent, flags),
    m_picturePath(QStringLiteral("%1/%2").arg(
        QDir(viewpane::AppDir() + QStringLiteral("/../Resources/buttons/")).absolutePath(),
        QStringLiteral("PlaybackThumb.png")))
{
    const QPixmap picture(m_picturePath, nullptr, Qt::ThresholdDither);
    resize(picture.size());
    const QBitmap mask = picture.mask();
    if (!mask.isNull())
        setMask(mask);
}

void CShapeWidget::SetMoveRect(int left, int right, int y)
{
    m_leftBound = left;
    m_rightBound = right;
    m_moveY = y;
}

void CShapeWidget::MoveThumb()
{
    // The bounds hold for the centre, so half the width comes off both: bounds 100 and 500 with a
    // width of 20 keep x within 90 to 490. The std::max keeps the upper limit from falling below
    // the lower one, which std::clamp does not allow.
    const int half = width() / 2;
    const int x = std::clamp(m_pressTopLeft.x() + (m_moveGlobal.x() - m_pressGlobal.x()), m_leftBound - half,
                             std::max(m_leftBound, m_rightBound) - half);
    const int y = m_pressTopLeft.y();
    move(x, y);
    m_x = x;
    m_y = y;
    emit sig_btnMove(x, y);
}

void CShapeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, QPixmap(m_picturePath));
}

void CShapeWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Global coordinates, because the widget moves under the cursor and local ones would shift
    // with it.
    m_pressGlobal = event->globalPosition().toPoint();
    m_moveGlobal = m_pressGlobal;
    m_pressTopLeft = pos();
    event->accept();
}

void CShapeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    m_moveGlobal = event->globalPosition().toPoint();
    MoveThumb();
    event->accept();
}

void CShapeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    emit sig_btnRelease(x(), y());
}
