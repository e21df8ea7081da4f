/*
 * Turns mouse events on the label into camera commands or a selected rectangle, and draws the
 * border around it. The eventFilter sees the label's events first and passes them to handlers that
 * act by mode; it returns false, so the label still gets them. In PTZ mode m_runCommand holds the
 * running direction, and a change of direction stops the old one before it starts the new one. The
 * region drag and the wheel zoom each have their own timer, both served by timerEvent.
 */
#include "SubWidget.h"

#include "GlobalIconData.h"
#include "viewpane/MyLabel.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kZoomIn = 9;
constexpr int kZoomOut = 10;
constexpr int kStart = 0;
constexpr int kStop = 1;
constexpr int kRegionTickMs = 10;
// A zoom in runs while wheel steps come closer than this; a zoom out runs
// at least a timer period of its own.
constexpr qint64 kWheelRestMs = 10;
constexpr int kZoomOutTickMs = 1000;

// Cursor pictures of the codes 0 to 8, in the icons folder.
const char *const kDirectionCursors[] = {"ptzcenter", "ptzup",       "ptzdown",    "ptzleft",     "ptzright",
                                         "ptzleftup", "ptzleftdown", "ptzrightup", "ptzrightdown"};
constexpr int kDragCursor = 11;
constexpr int kHandCursor = 12;

} // namespace

QSubWidget::QSubWidget(QWidget *pane, int index) : QFrame(pane), m_index(index)
{
    // The first wheel step reads elapsed(), which has a meaning only once the clock was started.
    m_clock.start();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetMaximumSize);

    m_label = new QMyLabel(this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    m_label->setBackGroundImage(skin->GetUiStylePath() + QStringLiteral("/wndBackGround.png"));
    QPalette pal = m_label->palette();
    pal.setBrush(QPalette::All, m_label->backgroundRole(), QBrush(skin->m_flushColor));
    m_label->setPalette(pal);
    m_label->setAutoFillBackground(true);
    layout->addWidget(m_label);
    m_label->installEventFilter(this);
}

void QSubWidget::setAction(bool active)
{
    m_active = active;
}

void QSubWidget::RectangleOrSimulate(int mode)
{
    switch (mode) {
    case 1:
        m_ptzMode = true;
        m_regionMode = false;
        break;
    case 2:
        // Has to come before the flag is cleared, because StopPtz sends the stop only while
        // m_ptzMode is set.
        StopPtz();
        m_ptzMode = false;
        m_regionMode = true;
        break;
    case 0:
    case -1:
        StopPtz();
        m_ptzMode = false;
        m_regionMode = false;
        break;
    default:
        break;
    }
}

void QSubWidget::StopPtz()
{
    // A movement that started must get its stop: without PTZ mode the
    // release would no longer send one and the camera would keep turning.
    if (m_ptzMode && m_runCommand > 0)
        emit sig_sendPtzCommand(m_runCommand, kStop);
    m_runCommand = 0;
}

void QSubWidget::SetMessage(const QString &text)
{
    m_label->setMessage(text);
}

void QSubWidget::Refresh()
{
    RectangleOrSimulate(0);
    m_label->setMessage(QString());
    m_label->update();
}

void QSubWidget::MouseStyle(int code)
{
    m_cursorDirect = code;
    QString name;
    if (code >= 0 && code < static_cast<int>(std::size(kDirectionCursors)))
        name = QLatin1String(kDirectionCursors[code]);
    else if (code == kDragCursor)
        name = QStringLiteral("window_Drag");
    if (!name.isEmpty()) {
        // A file name without suffix: the loader also tries the known ones.
        const QPixmap picture(CGlobalIconData::Instance()->GetIconPath(name));
        m_label->setCursor(picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture));
    } else {
        m_label->setCursor(code == kHandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

// Compares the absolute offsets with the two tangents, so no angle is computed. For (100, 30) the
// 30 is below 41.4, which is sector 0 of the right-down quadrant and gives 4, right. For (-50, 50)
// the 50 lies between 20.7 and 120.7, which is sector 1 of the left-down quadrant and gives 6.
int QSubWidget::ConfirmDirectOfMouse(long dx, long dy)
{
    if (dx == 0)
        return dy > 0 ? 2 : dy < 0 ? 1 : 3;
    if (dy == 0)
        return dx > 0 ? 4 : 3;
    const double a = std::labs(dx);
    const double b = std::labs(dy);
    const int sector = b < a * s_Multiple1 ? 0 : b <= a * s_Multiple2 ? 1 : 2;
    // Per quadrant: near the x axis, diagonal, near the y axis.
    static const int table[4][3] = {{4, 8, 2}, {3, 6, 2}, {3, 5, 1}, {4, 7, 1}};
    const int quadrant = dy > 0 ? (dx > 0 ? 0 : 1) : (dx < 0 ? 2 : 3);
    return table[quadrant][sector];
}

// Integer halves and fifths: a label of 643 by 360 gives the centre (321, 180) and a dead zone of
// 64 and 36 to either side. OnMove takes twice the centre as the far edge, here 642 and 360.
void QSubWidget::SetCentre(const QSize &size)
{
    m_centreX = size.width() / 2;
    m_centreY = size.height() / 2;
    m_deadZoneX = m_centreX / s_nStepAmount;
    m_deadZoneY = m_centreY / s_nStepAmount;
}

bool QSubWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Without tracking, Qt sends moves only while a button is held, and the PTZ cursor could
        // not follow a free mouse.
        m_label->setMouseTracking(true);
        m_label->setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::Leave:
        m_label->setMouseTracking(false);
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLeftPress(mouse->position().toPoint());
        else if (mouse->button() == Qt::RightButton)
            emit sig_rightBtnClick();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            OnLeftRelease();
        break;
    case QEvent::MouseMove:
        OnMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::Wheel:
        if (m_ptzMode)
            OnWheel(static_cast<QWheelEvent *>(event));
        break;
    case QEvent::Resize:
        SetCentre(m_label->size());
        break;
    default:
        break;
    }
    return false;
}

void QSubWidget::OnLeftPress(const QPoint &pos)
{
    m_leftHeld = true;
    emit action(this);
    if (m_ptzMode) {
        // Takes the code that the last MouseStyle call stored, normally the direction OnMove found
        // for this place, so the command matches the cursor shown.
        m_runCommand = m_cursorDirect;
        emit sig_sendPtzCommand(m_runCommand, kStart);
    } else if (m_regionMode) {
        m_startPoint = pos;
        // Marks that no move has come yet: timerEvent reports only points above 0 on both axes. A
        // click without a move hands this value on as the end point in sig_selectRegion.
        m_curPoint = QPoint(-1, -1);
        // A second startTimer would overwrite the only id by which the running timer can be
        // stopped.
        if (m_regionTimer == 0)
            m_regionTimer = startTimer(kRegionTickMs);
    }
}

void QSubWidget::OnLeftRelease()
{
    m_leftHeld = false;
    if (m_regionTimer != 0) {
        killTimer(m_regionTimer);
        m_regionTimer = 0;
    }
    if (m_ptzMode) {
        // Goes out even when m_runCommand is 0, as after a press in the dead zone or after the
        // drag left the label.
        emit sig_sendPtzCommand(m_runCommand, kStop);
        m_runCommand = 0;
    }
    if (m_regionMode) {
        emit sig_selectRegion(m_index, m_startPoint, m_curPoint);
        // Sends both points once more as zeros, so that receivers of sig_RectanglePoint end up
        // with an empty rectangle.
        m_startPoint = QPoint(0, 0);
        m_curPoint = QPoint(0, 0);
        emit sig_RectanglePoint(m_index, m_startPoint, m_curPoint);
    } else {
        emit sig_mouseRelease();
    }
}

void QSubWidget::OnMove(const QPoint &pos)
{
    if (m_ptzMode) {
        // While the button is held, Qt keeps sending moves from outside the label, so a drag off
        // the picture stops the camera here.
        if (pos.x() < 0 || pos.y() < 0 || pos.x() > 2 * m_centreX || pos.y() > 2 * m_centreY) {
            MouseStyle(-1);
            emit sig_sendPtzCommand(m_runCommand, kStop);
            m_runCommand = 0;
            // MouseStyle has just stored -1 here; without the reset a following press could send
            // that as a command.
            m_cursorDirect = 0;
            return;
        }
        const int dx = pos.x() - m_centreX;
        const int dy = pos.y() - m_centreY;
        // Both axes must lie within the zone: with 64 and 36, the offset (60, 40) is already
        // outside and gives 8.
        const int direction =
            std::abs(dx) <= m_deadZoneX && std::abs(dy) <= m_deadZoneY ? 0 : ConfirmDirectOfMouse(dx, dy);
        MouseStyle(direction);
        // A drag within one sector sends nothing new while its movement runs.
        if (!m_leftHeld || (direction == m_runCommand && m_runCommand != 0))
            return;
        // Going from 4 to 8 sends the stop of 4, then the start of 8. Entering the dead zone sends
        // only the stop and leaves m_runCommand at 0.
        if (m_runCommand > 0) {
            emit sig_sendPtzCommand(m_runCommand, kStop);
            m_runCommand = direction;
        }
        if (direction > 0) {
            emit sig_sendPtzCommand(direction, kStart);
            m_runCommand = direction;
        }
    } else if (m_regionMode && m_leftHeld) {
        m_curPoint = QPoint(std::clamp(pos.x(), 0, 2 * m_centreX), std::clamp(pos.y(), 0, 2 * m_centreY));
    }
}

// A wheel has steps but no release, so the first step starts the zoom and the timer decides when
// it ends. Further steps the same way only renew m_lastWheelMs; a step the other way swaps the
// command but keeps the period the timer was started with.
void QSubWidget::OnWheel(const QWheelEvent *event)
{
    const int zoom = event->angleDelta().y() > 0 ? kZoomIn : kZoomOut;
    m_lastWheelMs = m_clock.elapsed();
    if (m_wheelTimer != 0) {
        if (m_runZoom != zoom) {
            emit sig_sendPtzCommand(m_runZoom, kStop);
            emit sig_sendPtzCommand(zoom, kStart);
            m_runZoom = zoom;
        }
        return;
    }
    emit sig_sendPtzCommand(zoom, kStart);
    m_runZoom = zoom;
    // Precise: a coarse timer may end a zoom out up to 5 % early.
    m_wheelTimer =
        startTimer(zoom == kZoomIn ? static_cast<int>(kWheelRestMs) : kZoomOutTickMs, Qt::PreciseTimer);
}

void QSubWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_regionTimer) {
        if (m_leftHeld && m_curPoint.x() > 0 && m_curPoint.y() > 0)
            emit sig_RectanglePoint(m_index, m_startPoint, m_curPoint);
    } else if (event->timerId() == m_wheelTimer) {
        // The timer repeats, so returning here only puts the end off to the next tick: a step at
        // 995 ms carries a zoom out past its tick at 1000 ms to the one at 2000 ms.
        if (m_clock.elapsed() - m_lastWheelMs < kWheelRestMs)
            return;
        emit sig_sendPtzCommand(m_runZoom, kStop);
        killTimer(m_wheelTimer);
        m_wheelTimer = 0;
        m_runZoom = 0;
    } else {
        QFrame::timerEvent(event);
    }
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClickVideoWidget(m_index, m_regionMode ? 1 : 0);
    QFrame::mouseDoubleClickEvent(event);
}

void QSubWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(m_active ? Qt::cyan : Qt::gray, 2, Qt::SolidLine));
    const int w = width();
    const int h = height();
    // The 2-pixel pen is centred on the line, so at 1 it covers the outermost two pixels; at 0
    // half of it would be cut off.
    painter.drawLine(1, 0, 1, h);
    painter.drawLine(w - 1, 0, w - 1, h);
    painter.drawLine(0, 1, w, 1);
    painter.drawLine(0, h - 1, w, h - 1);
}

void QSubWidget::resizeEvent(QResizeEvent *event)
{
    // The layout has usually resized the label already; its size decides.
    SetCentre(m_label->size());
    QFrame::resizeEvent(event);
}
