#pragma once

#include <QGraphicsWidget>
#include <QPointF>
#include <QString>

#include <memory>

class QFontMetrics;
namespace tinyxml2 { class XMLElement; }

// A hot spot on an e-map: a labelled plate marking a device's video channel
// or alarm input (from an IDEV element), or, as CMapImageItem, a link to
// another map (from an IIMG element). It keeps its size at every zoom, blinks
// its text during an alarm, and in edit mode can be dragged and closed. Its
// position is the element's posx, posy. GUI thread only.
class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    enum HotSpotType
    {
        AlarmInput = 0,
        VideoChannel = 1,
        MapLink = 2,
    };

    // The element stays the document's; the hot spot points into it.
    CMapLabelItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent = nullptr);
    // A text-only hot spot (no element), drawn as a video channel.
    CMapLabelItem(const QString &text, bool editable, QGraphicsItem *parent = nullptr);
    ~CMapLabelItem() override;

    virtual tinyxml2::XMLElement *getNodeInfo();
    // Builds the label of a device hot spot from its element and the store.
    virtual void initItem();
    virtual QPointF iconPosition() const;
    virtual QRectF textPosition() const;
    // The close button in edit mode; a null rectangle otherwise.
    virtual QRectF closeBtnPosition() const;
    virtual void drawIcon(QPainter *painter);

    // Connects this hot spot's signals to its scene when that is a CMapScene.
    void initSignals();
    // Takes the element out of the document and frees it.
    void clearXml();
    bool isAlarm() const { return true; }

    int key() const { return m_nKey; }
    void setKey(int key) { m_nKey = key; }
    int type() const override { return UserType + 1; }
    int hotSpotType() const { return m_nType; }
    QString text() const { return m_strText; }
    bool isEditable() const { return m_bEditable; }
    bool isBlinking() const { return m_nTimerId != 0; }
    int blinkTimerId() const { return m_nTimerId; }
    // Forgets the element (its scene freed it with the SCENE element).
    void detachNode() { m_pNodeInfo = nullptr; }
    // The text colour (a Qt::GlobalColor): white, or yellow and green in turn
    // while blinking.
    int textColor() const { return m_textColor; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void start(int loopCount);
    void start() { start(0); }
    void stop(int loopCount);
    void stop() { stop(1); }

signals:
    void Clicked();
    void RClicked();
    void DoubleClicked();
    void Clicked(int index);
    void RClicked(int index);
    void DoubleClicked(int index);
    void Clicked(void *item);
    void RClicked(void *item);
    void DoubleClicked(void *item);
    void itemRmoved(int index);
    void itemMoved();

protected:
    void timerEvent(QTimerEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    int m_nKey = 0;
    int m_nType = VideoChannel;
    tinyxml2::XMLElement *m_pNodeInfo = nullptr;
    std::unique_ptr<QFontMetrics> m_pFontMetrics;
    QString m_strText;
    bool m_bPressed = false;
    bool m_bEditable = false;
    QPointF m_pressItemPos;
    QPointF m_pressScenePos;
    int m_textColor = Qt::white;
    int m_nTimerId = 0;

private:
    void initSettings();
    qreal textWidth() const;
};
