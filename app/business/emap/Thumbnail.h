#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

// The navigator of an e-map view: the whole map scaled to 200 pixels wide, a
// green frame around the part the view shows (on each axis) and a red dot per
// hot spot.
// A left press or drag in it centres the view there. It starts collapsed to
// its toggle button. GUI thread only.
class CThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit CThumbnail(QWidget *parent = nullptr);
    CThumbnail(const QPixmap &pixmap, QWidget *parent = nullptr);

    // The map picture; a null one resets the navigator to its start. size is
    // the map's own size in scene pixels when the picture was read smaller.
    void setPixmap(const QPixmap &pixmap, QSize size = QSize());
    // Dots for the hot spots, in key order.
    void setItems(QMap<int, QGraphicsWidget *> &items);
    // The view's height / width: the navigator's height at the next expansion.
    void sethwscale(double ratio);
    void initWidget();

    QPoint mapToScene(const QPoint &point) const;
    QPoint mapToThumbnail(const QPoint &point) const;

    // What the navigator shows, in navigator pixels.
    QSize navigatorSize() const { return QSize(m_nWidth, m_nHeight); }
    QRect frameRect() const;
    const QList<QPoint> &itemPoints() const { return m_itemPoints; }
    double zoom() const { return m_dZoom; }
    double scaleX() const { return m_dScaleX; }
    double scaleY() const { return m_dScaleY; }
    QToolButton *toggleButton() const { return m_pToggleBtn; }

public slots:
    // The frame's size from how many view widths and heights the zoomed map
    // spans.
    void scaled(double zoomX, double zoomY);
    void translate(int x, int y);
    void translate(const QPoint &pos) { translate(pos.x(), pos.y()); }
    void showHide(bool expand);
    void updateItems(QMap<int, QGraphicsWidget *> &items);

signals:
    void translateto(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pick(const QPointF &at);

    int m_nWidth = 200;
    int m_nHeight = 150;
    QPixmap m_pixmap;
    // The map's own size, in scene pixels.
    QSize m_mapSize;
    // How many view widths and heights the zoomed map spans.
    double m_dZoom = 1;
    double m_dZoomY = 1;
    double m_dScaleX = 1;
    double m_dScaleY = 1;
    QPoint m_framePos;
    QPoint m_frame[4];
    QList<QPoint> m_itemPoints;
    QToolButton *m_pToggleBtn = nullptr;
};
