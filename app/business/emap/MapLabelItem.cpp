/*
 * Draws a hot spot as a labelled plate and turns mouse input on it into signals and position
 * changes. The constructors settle the label and the font metrics, and the geometry methods derive
 * from them the rectangles used for painting and for hit tests. The hot spot must be in its scene
 * before initSignals runs, because the connections are made to scene(). In edit mode a press
 * records the starting point, moves shift the item, and the release writes the position to the
 * element. Blinking runs beside this on a timer that changes only the text colour.
 */
#include "MapLabelItem.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MapInfoFile.h"
#include "MapScene.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>
#include <tinyxml2.h>

#include <cmath>
#include <cstring>

namespace {

// The time between two colour changes: the text is yellow for 400 ms and green for the next 400,
// so a full cycle takes 800 ms.
constexpr int kHotSpotBlinkMs = 400;

// Scene positions are stored as whole pixels, halves rounded up.
int RoundHotSpotPos(qreal value)
{
    // Floor rather than a plain cast, so that points left of or above the picture round the same
    // way: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3, where casting value + 0.5 would give -2.
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent), m_strText(QStringLiteral("new item"))
{
    initSettings();
    m_pNodeInfo = element;
    m_bEditable = editable;
    m_pFontMetrics = std::make_unique<QFontMetrics>(font());
    // Inside a constructor this call reaches CMapLabelItem's own initItem, even when a derived
    // object is being built, so an override does not run here.
    initItem();
}

CMapLabelItem::CMapLabelItem(const QString &text, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent), m_strText(text)
{
    initSettings();
    m_bEditable = editable;
    m_pFontMetrics = std::make_unique<QFontMetrics>(font());
}

CMapLabelItem::~CMapLabelItem()
{
    if (m_nTimerId > 0)
        killTimer(m_nTimerId);
}

void CMapLabelItem::initSettings()
{
    setAcceptHoverEvents(true);
    // The painted plate is kept as a pixmap and reused, so a new text colour shows only after
    // update().
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // Ignoring the view's transformations keeps the plate's size at every
    // zoom; Qt's own selection and moving stay off.
    setFlags(QGraphicsItem::ItemIgnoresTransformations);
}

tinyxml2::XMLElement *CMapLabelItem::getNodeInfo()
{
    return m_pNodeInfo;
}

void CMapLabelItem::initItem()
{
    if (!m_pNodeInfo || std::strcmp(m_pNodeInfo->Name(), "IDEV") != 0)
        return;
    // The element counts channels from 0 and the label from 1: channel 3 of a device named Gate
    // reads "Gate:4". An element without a channel shows 0.
    const int number = m_pNodeInfo->Attribute("channel")
        ? CMapInfoFile::IntAttribute(m_pNodeInfo, "channel") + 1
        : 0;
    const qint64 deviceId = CMapInfoFile::IntAttribute(m_pNodeInfo, "id");
    const int channelType = CMapInfoFile::ChannelTypeOf(m_pNodeInfo);
    // Only channel type 0 makes an alarm input; every other value is treated as a video channel.
    m_nType = channelType == AlarmInput ? AlarmInput : VideoChannel;

    QString name;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
    if (device) {
        name = FixedText::TextOr(device->name, device->address);
    } else {
        // A device the store does not know still gets a label, with its id in place of the name.
        name = QString::number(deviceId);
    }
    if (m_nType != AlarmInput)
        m_strText = QStringLiteral("%1:%2").arg(name).arg(number);
    else
        m_strText = QStringLiteral("%1:%2%3").arg(name, Tr("Emap.Alarm Channel")).arg(number);
}

qreal CMapLabelItem::textWidth() const
{
    return m_pFontMetrics->horizontalAdvance(m_strText);
}

QPointF CMapLabelItem::iconPosition() const
{
    return QPointF(-8, -18);
}

QRectF CMapLabelItem::textPosition() const
{
    return QRectF(12, -20, textWidth(), 21);
}

QRectF CMapLabelItem::closeBtnPosition() const
{
    if (!m_bEditable)
        return QRectF();
    // Both paint and mousePressEvent take the button from here, so what is drawn and what reacts
    // stay together. For a text 50 pixels wide it spans x 60 to 76, which ends at the plate's
    // right edge.
    return QRectF(textWidth() + 10, -18, 16, 16);
}

// The width follows m_strText, so Qt has to be told through prepareGeometryChange before the text
// of a hot spot already in a scene changes.
QRectF CMapLabelItem::boundingRect() const
{
    return QRectF(-10, -21, textWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    // Hits follow the ellipse inside the rectangle, so the mouse passes through the rectangle's
    // corners to whatever lies beneath.
    path.addEllipse(boundingRect());
    return path;
}

void CMapLabelItem::drawIcon(QPainter *painter)
{
    const QString icon = m_nType == AlarmInput ? QStringLiteral(":/images/map_Alarm.png")
                                               : QStringLiteral(":/images/map_camera.png");
    painter->drawPixmap(iconPosition(), QPixmap(icon));
}

void CMapLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF plate = boundingRect().translated(1, 1).adjusted(0, 0, -5, -5);
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->setOpacity(0.6);
    const QStyle::State state = option ? option->state : QStyle::State_None;
    // Qt reports an item as sunken while it holds the mouse. The shift applies to all that is
    // drawn after it, so icon and text move with the plate.
    if (state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(plate, 3, 3, Qt::AbsoluteSize);
    // Only the plate is translucent; icon and text need full opacity again.
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(static_cast<Qt::GlobalColor>(m_textColor));
    painter->drawText(textPosition(), Qt::AlignLeft | Qt::AlignVCenter, m_strText);
    if (m_bEditable && (state & QStyle::State_MouseOver)) {
        const QPixmap close(CGlobalAppData::Instance()->GetIconPath(QStringLiteral("close_white"),
                                                                   QStringLiteral("MainWnd")));
        painter->drawPixmap(closeBtnPosition().topLeft(), close);
    }
}

void CMapLabelItem::initSignals()
{
    // Before the hot spot is added to a scene, scene() is null and nothing gets connected. Call
    // this once per hot spot: a second call would double every connection, and each click would be
    // relayed twice.
    auto *mapScene = qobject_cast<CMapScene *>(scene());
    if (!mapScene)
        return;
    connect(this, QOverload<>::of(&CMapLabelItem::Clicked), mapScene, QOverload<>::of(&CMapScene::itemClicked));
    connect(this, QOverload<int>::of(&CMapLabelItem::Clicked), mapScene,
            QOverload<int>::of(&CMapScene::itemClicked));
    connect(this, QOverload<void *>::of(&CMapLabelItem::Clicked), mapScene,
            QOverload<void *>::of(&CMapScene::itemClicked));
    connect(this, QOverload<>::of(&CMapLabelItem::DoubleClicked), mapScene,
            QOverload<>::of(&CMapScene::itemDoubleClicked));
    connect(this, QOverload<int>::of(&CMapLabelItem::DoubleClicked), mapScene,
            QOverload<int>::of(&CMapScene::itemDoubleClicked));
    connect(this, QOverload<void *>::of(&CMapLabelItem::DoubleClicked), mapScene,
            QOverload<void *>::of(&CMapScene::itemDoubleClicked));
    connect(this, QOverload<>::of(&CMapLabelItem::RClicked), mapScene, QOverload<>::of(&CMapScene::itemRClicked));
    connect(this, QOverload<int>::of(&CMapLabelItem::RClicked), mapScene,
            QOverload<int>::of(&CMapScene::itemRClicked));
    // A right click reaches the scene's listeners as a click on the hot spot.
    connect(this, QOverload<void *>::of(&CMapLabelItem::RClicked), mapScene,
            QOverload<void *>::of(&CMapScene::itemClicked));
    connect(this, &CMapLabelItem::itemRmoved, mapScene, QOverload<int>::of(&CMapScene::removeItem));
    connect(this, &CMapLabelItem::itemMoved, mapScene, &CMapScene::itemChanged);
}

void CMapLabelItem::clearXml()
{
    if (!m_pNodeInfo)
        return;
    // DeleteChild both unlinks and frees the element; one that was never inserted has no parent
    // and is freed through its document. The pointer is cleared afterwards so that a later release
    // does not write to it.
    tinyxml2::XMLNode *parent = m_pNodeInfo->Parent();
    if (parent)
        parent->DeleteChild(m_pNodeInfo);
    else
        m_pNodeInfo->GetDocument()->DeleteNode(m_pNodeInfo);
    m_pNodeInfo = nullptr;
}

void CMapLabelItem::start(int)
{
    // A second start keeps the running timer. The loop count is not used: blinking goes on until
    // stop.
    if (m_nTimerId == 0)
        m_nTimerId = startTimer(kHotSpotBlinkMs);
}

void CMapLabelItem::stop(int)
{
    if (m_nTimerId > 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nTimerId) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    m_textColor = m_textColor == Qt::yellow ? Qt::green : Qt::yellow;
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handlers are not called: every press is taken, so the hot spot
    // grabs the mouse and the view does not start scrolling.
    if (event->button() == Qt::LeftButton) {
        const QPoint at(RoundHotSpotPos(event->pos().x()), RoundHotSpotPos(event->pos().y()));
        const QRectF close = closeBtnPosition();
        // Tested before anything else, so that closing neither starts a drag nor counts as a
        // click. The signal runs the scene's removeItem at once, which frees the element, hence
        // the immediate return.
        if (!close.isNull() && close.toRect().contains(at)) {
            emit itemRmoved(m_nKey);
            return;
        }
        m_bPressed = m_bEditable;
        m_pressItemPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked();
        emit Clicked(m_nKey);
        emit Clicked(static_cast<void *>(this));
    } else if (event->button() == Qt::RightButton) {
        emit RClicked();
        emit RClicked(m_nKey);
        emit RClicked(static_cast<void *>(this));
    }
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
        emit DoubleClicked(m_nKey);
        emit DoubleClicked(static_cast<void *>(this));
    }
    update();
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Measured from the press, not from the last move, so rounding cannot add up: an item at (100,
    // 50) grabbed at (110, 45) and dragged to (130, 60) lands at (120, 65).
    if (m_bEditable && m_bPressed)
        setPos(event->scenePos() - m_pressScenePos + m_pressItemPos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_bPressed = false;
    if (m_bEditable && event->button() == Qt::LeftButton) {
        // During a drag only the item moves; the element gets its new position here, in memory. A
        // text-only hot spot has no element but still reports the move.
        if (m_pNodeInfo) {
            m_pNodeInfo->SetAttribute("posx", RoundHotSpotPos(pos().x()));
            m_pNodeInfo->SetAttribute("posy", RoundHotSpotPos(pos().y()));
        }
        emit itemMoved();
    }
    update();
}
