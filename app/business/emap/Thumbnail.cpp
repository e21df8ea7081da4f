/*
 * Draws a map picture squeezed into a navigator 200 pixels wide, with a frame for the visible part
 * and a dot per hot spot, and reports a left press as a scene point. setPixmap derives the two
 * scale factors from the navigator's size and the map's; frame, dots and picks are converted with
 * them, so the picture comes first. scaled sets the frame's size and translate places it by that
 * size, so they are called in that order.
 */
#include "Thumbnail.h"

#include "GlobalAppData.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kNavigatorWidth = 200;
constexpr int kNavigatorStartHeight = 150;
constexpr int kThumbnailCollapsedSide = 15;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int RoundHalfUpThumb(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

CThumbnail::CThumbnail(QWidget *parent) : QWidget(parent)
{
    initWidget();
}

CThumbnail::CThumbnail(const QPixmap &pixmap, QWidget *parent) : CThumbnail(parent)
{
    setPixmap(pixmap);
}

void CThumbnail::initWidget()
{
    setFixedSize(kThumbnailCollapsedSide, kThumbnailCollapsedSide);
    m_nWidth = kNavigatorWidth;
    m_nHeight = kNavigatorStartHeight;
    m_dZoom = m_dZoomY = m_dScaleX = m_dScaleY = 1;
    m_frame[0] = QPoint(0, 0);
    m_frame[1] = QPoint(m_nWidth, 0);
    m_frame[2] = QPoint(m_nWidth, m_nHeight);
    m_frame[3] = QPoint(0, m_nHeight);
    m_framePos = QPoint(0, 0);
    m_itemPoints.clear();
    if (m_pToggleBtn)
        return;
    m_pToggleBtn = new QToolButton(this);
    m_pToggleBtn->setObjectName(QStringLiteral("thumbnailToggle"));
    m_pToggleBtn->setCheckable(true);
    m_pToggleBtn->setFixedSize(kThumbnailCollapsedSide, kThumbnailCollapsedSide);
    m_pToggleBtn->setChecked(false);
    m_pToggleBtn->setStyleSheet(
        QStringLiteral(
            "QToolButton{%1 background-image:url(:/images/topleft.png);background-repeat:no-repeat;"
            "background-position:center;}"
            "QToolButton:checked{background-image:url(:/images/bottomright.png)}")
            .arg(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/EMap/navigatorToggle"),
                                                             CAppSkin::kOemStyleFile)));
    m_pToggleBtn->setWindowOpacity(0.8);
    connect(m_pToggleBtn, &QToolButton::clicked, this, &CThumbnail::showHide);
}

void CThumbnail::showHide(bool expand)
{
    if (expand) {
        // One pixel more each way, because the frame's right and bottom edges are drawn at
        // m_nWidth and m_nHeight themselves.
        setFixedSize(m_nWidth + 1, m_nHeight + 1);
        return;
    }
    setFixedSize(kThumbnailCollapsedSide, kThumbnailCollapsedSide);
    hide();
    show();
}

void CThumbnail::sethwscale(double ratio)
{
    // A ratio from a degenerate view size is not a height.
    if (!std::isfinite(ratio) || ratio < 0 || ratio > 100)
        return;
    // Only the number changes here; the widget takes the height when showHide next expands it. A
    // ratio of 0 passes and, with a picture set, makes the vertical scale 0, which mapToScene and
    // pick check for before dividing.
    m_nHeight = static_cast<int>(m_nWidth * ratio);
    // The picture is drawn at the new height: the frame and picks follow it.
    if (!m_pixmap.isNull() && m_mapSize.height() > 0)
        m_dScaleY = static_cast<double>(m_nHeight) / m_mapSize.height();
}

// Keeps the widget in its parent's bottom right corner when its own size changes, as on expanding.
// In a scroll area the viewport is measured, so the scroll bars are not covered.
void CThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QWidget *area = parentWidget();
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(area))
        area = scroll->viewport();
    if (area)
        move(area->width() - width(), area->height() - height());
}

void CThumbnail::setPixmap(const QPixmap &pixmap, QSize size)
{
    if (pixmap.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0) {
        initWidget();
        m_pixmap = QPixmap();
        return;
    }
    // A height of 0 would give a null pixmap, which scaled and translate take for no map, hence at
    // least 1.
    m_pixmap = pixmap.scaled(m_nWidth, qMax(1, m_nHeight), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (size.isEmpty())
        size = pixmap.size();
    // For an 800 pixel map read at 400, the scale is 200 / 800 = 0.25 and scene x 400 lands at
    // 100, the middle; the picture's own width would put it at the right edge.
    m_mapSize = size;
    m_dScaleX = static_cast<double>(m_nWidth) / size.width();
    m_dScaleY = static_cast<double>(m_nHeight) / size.height();
}

void CThumbnail::scaled(double zoomX, double zoomY)
{
    if (m_pixmap.isNull())
        return;
    m_dZoom = zoomX;
    m_dZoomY = zoomY;
    // On an axis where the view shows the whole map the frame spans the
    // navigator; elsewhere it is the part the view shows.
    const int fw = zoomX >= 1 ? static_cast<int>(m_nWidth / zoomX) : m_nWidth;
    const int fh = zoomY >= 1 ? static_cast<int>(m_nHeight / zoomY) : m_nHeight;
    m_frame[0] = QPoint(0, 0);
    m_frame[1] = QPoint(fw, 0);
    m_frame[2] = QPoint(fw, fh);
    m_frame[3] = QPoint(0, fh);
    update();
}

void CThumbnail::translate(int x, int y)
{
    if (m_pixmap.isNull()) {
        m_framePos = QPoint(0, 0);
        return;
    }
    // Corner 2 holds the frame's size, since scaled starts it at 0,0. With scale 0.25 and a frame
    // 80 wide, centre x 400 gives 100 - 40 = 60.
    const int halfWidth = m_frame[2].x() / 2;
    const int halfHeight = m_frame[2].y() / 2;
    m_framePos = QPoint(m_dZoom < 1 ? 0 : static_cast<int>(x * m_dScaleX - halfWidth),
                        m_dZoomY < 1 ? 0 : static_cast<int>(y * m_dScaleY - halfHeight));
    update();
}

QRect CThumbnail::frameRect() const
{
    return QRect(m_framePos, QSize(m_frame[2].x(), m_frame[2].y()));
}

void CThumbnail::setItems(QMap<int, QGraphicsWidget *> &items)
{
    // The dots are converted now with the present scales, and the items are not kept: after a new
    // picture or height they have to be given again.
    m_itemPoints.clear();
    for (QGraphicsWidget *item : std::as_const(items)) {
        const int x = RoundHalfUpThumb(item->pos().x());
        const int y = RoundHalfUpThumb(item->pos().y());
        m_itemPoints.append(QPoint(static_cast<int>(x * m_dScaleX), static_cast<int>(y * m_dScaleY)));
    }
}

void CThumbnail::updateItems(QMap<int, QGraphicsWidget *> &items)
{
    setItems(items);
    update();
}

QPoint CThumbnail::mapToScene(const QPoint &point) const
{
    if (m_dScaleX <= 0 || m_dScaleY <= 0)
        return QPoint();
    return QPoint(static_cast<int>(point.x() / m_dScaleX), static_cast<int>(point.y() / m_dScaleY));
}

QPoint CThumbnail::mapToThumbnail(const QPoint &point) const
{
    return QPoint(static_cast<int>(point.x() * m_dScaleX), static_cast<int>(point.y() * m_dScaleY));
}

void CThumbnail::pick(const QPointF &at)
{
    if (m_dScaleX <= 0 || m_dScaleY <= 0)
        return;
    // A drag can leave the widget, so the point may lie outside the map and the receiver has to
    // keep it in range. The frame moves only when translate is called in answer.
    emit translateto(QPoint(static_cast<int>(std::round(at.x() / m_dScaleX)),
                            static_cast<int>(std::round(at.y() / m_dScaleY))));
}

void CThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pick(event->position());
}

void CThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

void CThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_pixmap.isNull())
        painter.drawPixmap(QRect(0, 0, m_nWidth, m_nHeight), m_pixmap);
    painter.translate(m_framePos);
    painter.setPen(QPen(Qt::green, 1));
    painter.drawPolygon(m_frame, 4);
    // The dots are already in navigator pixels, so the frame's shift must not apply to them.
    painter.resetTransform();
    painter.setPen(QPen(Qt::red, 3));
    for (const QPoint &point : std::as_const(m_itemPoints))
        painter.drawEllipse(QRect(QPoint(point.x() - 3, point.y() - 3), QPoint(point.x() + 2, point.y() + 2)));
}
