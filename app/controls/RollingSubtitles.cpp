#include "RollingSubtitles.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

const int kRunMsPerPixel = 10;     // 100 pixels a second
const int kRestartMsPerPixel = 12; // a pause of 2 ms a pixel between runs

} // namespace

CRollingSubtitles::CRollingSubtitles(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(QString(112, QLatin1Char(' ')), this))
    , m_animation(new QPropertyAnimation(m_label, "geometry", this))
{
    m_label->adjustSize();
    m_label->setAlignment(Qt::AlignLeft);
    initRolling();
    connect(this, &CRollingSubtitles::sig_nextItem, this, &CRollingSubtitles::slot_nextItem);
}

CRollingSubtitles::~CRollingSubtitles()
{
    m_animation->stop();
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void CRollingSubtitles::initRolling()
{
    // The line comes in from the right edge and stops whole at the left one
    // (a line wider than the strip stops with its end at the right edge), so
    // that it never runs on under what stands left of the strip.
    m_distance = width() + m_label->width();
    const QRect start(width(), (height() - m_label->height()) / 2, m_label->width(), m_label->height());
    const int endX = std::min(0, width() - m_label->width());
    m_animation->setDuration((width() - endX) * kRunMsPerPixel);
    m_animation->setStartValue(start);
    m_animation->setEndValue(QRect(QPoint(endX, start.y()), start.size()));
    if (m_timerId != 0) {
        m_animation->stop();
        killTimer(m_timerId);
        m_animation->start();
        m_timerId = startTimer(m_distance * kRestartMsPerPixel);
    }
}

void CRollingSubtitles::startRolling()
{
    m_animation->stop();
    m_animation->start();
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = startTimer(m_distance * kRestartMsPerPixel);
}

void CRollingSubtitles::stopRolling()
{
    m_animation->stop();
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void CRollingSubtitles::slot_nextItem()
{
}

void CRollingSubtitles::timerEvent(QTimerEvent *)
{
    emit sig_nextItem();
    // The owner may have sized the label to a new line: the run follows it.
    if (m_timerId != 0) {
        initRolling();
    } else {
        m_animation->stop();
        m_animation->start();
    }
}

void CRollingSubtitles::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton)
        emit sig_mousePress();
    QWidget::mousePressEvent(event);
}

void CRollingSubtitles::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    initRolling();
}
