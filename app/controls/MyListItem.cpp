/*
 * Adds a self-drawn close cross and role-keyed values to the list button. The cross is no child
 * widget: resizing computes its rectangle, mouse moves compare the pointer with it, and painting
 * reads the resulting hover and press flags. A press inside the rectangle is kept from the button
 * code, so the row is not pushed down; other presses go straight to QToolButton.
 */
#include "MyListItem.h"

#include "GlobalAppData.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CMyListItem::CMyListItem(QWidget *widget, CloseCross cross)
    : CMyToolButton(QString(), widget)
    , m_hasCross(cross == CloseCross::Shown)
{
    Init();
}

// The close cross stays on here, since m_hasCross keeps its default of true. The style sheet set
// below replaces the one from the base constructor.
CMyListItem::CMyListItem(const QString &text, QWidget *widget)
    : CMyToolButton(text, widget)
{
    Init();
    const QString picture =
        CGlobalAppData::Instance()->GetIconPath(QStringLiteral("subItem"), QStringLiteral("bus_subitem"));
    const QPixmap face(picture);
    setMaximumWidth(face.width());
    setFixedHeight(face.height());
    // The row is transparent on the skin's dark panels: its resting text takes
    // the skin's text colour.
    QString restingColor = CGlobalAppData::Instance()->Skin().mainColorText;
    // The sheet puts its own semicolon after the colour, so one that comes with the skin value is
    // dropped.
    if (restingColor.endsWith(QLatin1Char(';')))
        restingColor.chop(1);
    setStyleSheet(QStringLiteral("QToolButton{border:0px;background:rgba(255,255,255,0);text-align:left;"
                                 "padding-left:22px;color:%2;} "
                                 "QToolButton:hover{background-image:url(%1);color:white;} "
                                 "QToolButton:checked{background-image:url(%1);color:white;}")
                      .arg(picture, restingColor));
}

void CMyListItem::Init()
{
    setCheckable(true);
    // Without tracking, moves would arrive only while a button is held and the cross could not
    // light up under a hovering pointer.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
}

void CMyListItem::setData(int role, const QVariant &value)
{
    m_data.insert(role, value);
}

void CMyListItem::mousePressEvent(QMouseEvent *event)
{
    if (m_hasCross && m_closeRect.contains(event->position().toPoint())) {
        m_bClosePressed = true;
        return;
    }
    // Calls QToolButton directly, past CMyToolButton, whose handler would emit pressed(this) and
    // not push the button down.
    QToolButton::mousePressEvent(event);
}

void CMyListItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Both flags are needed: dragging off the cross clears the hover flag, and the release then
    // closes nothing.
    if (m_hasCross && m_bClosePressed && m_bCloseHover) {
        emit close(this);
        return;
    }
    m_bClosePressed = false;
    QToolButton::mouseReleaseEvent(event);
}

void CMyListItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_hasCross) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    m_bCloseHover = m_closeRect.contains(event->position().toPoint());
    update();
}

void CMyListItem::resizeEvent(QResizeEvent *event)
{
    CMyToolButton::resizeEvent(event);
    // Measured from the right edge: a row 200 wide gets its cross at x 180 to 189, y 8 to 17.
    if (m_hasCross)
        m_closeRect = QRect(width() - 20, 8, 10, 10);
}

void CMyListItem::paintEvent(QPaintEvent *event)
{
    CMyToolButton::paintEvent(event);
    if (!m_hasCross)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen = painter.pen();
    if (m_bClosePressed)
        pen.setWidth(2);
    painter.setPen(pen);
    painter.drawLine(m_closeRect.topLeft(), m_closeRect.bottomRight());
    painter.drawLine(m_closeRect.topRight(), m_closeRect.bottomLeft());
    // Drawn last and translucent, so the cross shows through; the patch reaches 3 pixels beyond it
    // on each side.
    if (m_bCloseHover) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 190, 0, 70));
        painter.drawRoundedRect(m_closeRect.adjusted(-3, -3, 3, 3), 3, 3);
    }
}
