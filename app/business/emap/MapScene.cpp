/*
 * Keeps the children of a SCENE element, the graphics items and the key map m_items in step.
 * Loading a map builds items from the elements, a drop adds to all three, and a removal takes from
 * all three before it is announced. The picture follows its own path: a header check gives the
 * size and lays out the scene, and the pixels arrive later beneath hot spots that may already be
 * there. The SCENE element must be set by parserFromXML before drops are accepted. Hot spots point
 * into the document, so they have to be detached before their elements are freed from outside.
 */
#include "MapScene.h"

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "MapImageItem.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "OperatorPicture.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>
#include <tinyxml2.h>

#include <cstring>

using tinyxml2::XMLElement;

namespace {

bool IsSceneElementNamed(const XMLElement *element, const char *name)
{
    return element && element->Name() && std::strcmp(element->Name(), name) == 0;
}

} // namespace

CMapScene::CMapScene(QObject *parent, bool editable) : QGraphicsScene(parent), m_bEditable(editable)
{
}

CMapScene::CMapScene(const QString &picture, QObject *parent, bool editable) : CMapScene(parent, editable)
{
    // The result is dropped here, so a failed header check shows only in pictureFailure. m_bWanted
    // is still false, so the read is asked for as Later until want is called.
    setMapPicture(picture);
}

CMapScene::~CMapScene()
{
    // The hot spots go with the scene (scene items); stop their blinking
    // first so that no timer of theirs outlives the map.
    for (QGraphicsWidget *item : std::as_const(m_items))
        static_cast<CMapLabelItem *>(item)->stop();
}

// The header is checked during the call and the pixels are read afterwards. Null means the check
// failed: the layout and any earlier picture stay, and this call emits no pictureLoaded. Otherwise
// the returned pointer is to m_mapPicture, which is filled only when the read ends.
QPixmap *CMapScene::setMapPicture(const QString &image)
{
    // A picture asked for before and still being read is not wanted now.
    if (m_pLoader)
        m_pLoader->Cancel();
    m_pictureName = image;
    const QString path = CMapInfoFile::PicturePath(image);
    OperatorPicture::Picture checked;
    if (!path.isEmpty())
        checked = OperatorPicture::Check(path);
    if (checked.outcome != OperatorPicture::Outcome::Read) {
        m_failure = checked;
        qDebug().noquote() << QStringLiteral("Load picture from \"%1\" false!").arg(image);
        return nullptr;
    }
    // Read off the GUI thread, whatever its size; the map is laid out at its
    // size meanwhile, and shown once it is read.
    layOut(checked.size);
    if (!m_pLoader)
        m_pLoader = new CPictureLoader(this);
    m_pLoader->Load(
        path, QSize(),
        [this, image](const OperatorPicture::Picture &read) {
            const bool placed = read.outcome == OperatorPicture::Outcome::Read;
            if (placed) {
                placePicture(read.image);
            } else {
                m_failure = read;
                // Only the reason for the failure is kept, not the pixels.
                m_failure.image = QImage();
                qDebug().noquote() << QStringLiteral("Load picture from \"%1\" false!").arg(image);
            }
            // Emitted last, so that listeners already find the new picture or the failure in
            // place.
            emit pictureLoaded(placed);
        },
        // Shown before its picture was asked for (a picture asked again).
        m_bWanted ? CPictureLoader::Need::Now : CPictureLoader::Need::Later);
    return &m_mapPicture;
}

bool CMapScene::isLoading() const
{
    return m_pLoader && m_pLoader->IsLoading();
}

void CMapScene::want()
{
    // Remembered even without a loader, because setMapPicture takes the urgency of its next read
    // from this flag.
    m_bWanted = true;
    if (m_pLoader)
        m_pLoader->Want();
}

void CMapScene::unwant()
{
    m_bWanted = false;
    if (m_pLoader)
        m_pLoader->Unwant();
}

void CMapScene::layOut(QSize pictureSize)
{
    m_pictureSize = pictureSize;
    // The margin goes on both sides: an 800 x 600 picture gives a scene from (-500, -500) that is
    // 1800 x 1600 in size, with the picture's corner still at (0, 0).
    setSceneRect(-kMargin, -kMargin, m_pictureSize.width() + 2 * kMargin, m_pictureSize.height() + 2 * kMargin);
}

void CMapScene::placePicture(const QImage &image)
{
    m_mapPicture = OperatorPicture::ToPixmap(image);
    if (m_pPictureItem) {
        // Qualified because this class's own removeItem ignores anything that is not a hot spot.
        QGraphicsScene::removeItem(m_pPictureItem);
        delete m_pPictureItem;
    }
    m_pPictureItem = addPixmap(m_mapPicture);
    m_pPictureItem->setPos(0, 0);
    // Under the hot spots, whenever it arrives.
    m_pPictureItem->setZValue(-1);
    // A picture read smaller is drawn at its own size: hot spots are placed
    // in its own pixels.
    if (m_mapPicture.size() != m_pictureSize) {
        // A picture of 8000 x 4000 read at 4000 x 2000 is scaled by 2 both ways, so a hot spot
        // stored at x 6000 sits over pixel 3000 of the smaller one.
        m_pPictureItem->setTransform(QTransform::fromScale(double(m_pictureSize.width()) / m_mapPicture.width(),
                                                           double(m_pictureSize.height()) / m_mapPicture.height()));
        m_pPictureItem->setTransformationMode(Qt::SmoothTransformation);
    }
}

void CMapScene::initScene(XMLElement *sceneNode)
{
    parserFromXML(sceneNode);
}

void CMapScene::addHotSpot(QGraphicsWidget *item, int x, int y)
{
    item->setPos(x, y);
    // Adding comes before initSignals, which finds the scene to connect to through the item.
    addItem(item);
    static_cast<CMapLabelItem *>(item)->initSignals();
}

void CMapScene::parserFromXML(XMLElement *sceneNode)
{
    if (!sceneNode)
        return;
    for (XMLElement *child = sceneNode->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const bool device = IsSceneElementNamed(child, "IDEV");
        if (!device && !IsSceneElementNamed(child, "IIMG"))
            continue;
        const int key = CMapInfoFile::HotSpotKey(child);
        // For example, video channel 3 of device 5 has the key 5 * 1024 + 512 + 3 = 5635. An
        // element skipped here stays in the document and so is still written on a save.
        if (key < 0 || m_items.contains(key))
            continue;
        CMapLabelItem *item = device ? new CMapLabelItem(child, m_bEditable) : new CMapImageItem(child, m_bEditable);
        addHotSpot(item, CMapInfoFile::IntAttribute(child, "posx"), CMapInfoFile::IntAttribute(child, "posy"));
        item->setKey(key);
        m_items.insert(key, item);
    }
    m_pSceneNode = sceneNode;
}

// On false the element is untouched and still the caller's. On success an IDEV itself moves under
// the SCENE element, so it must come from the same document, as tinyxml2 does not insert nodes of
// another one; an IMG stays where it is.
bool CMapScene::setMapitem(XMLElement *element, int x, int y)
{
    if (!element || !m_pSceneNode)
        return false;
    const int key = CMapInfoFile::HotSpotKey(element);
    if (key < 0 || m_items.contains(key))
        return false;
    CMapLabelItem *item = nullptr;
    if (IsSceneElementNamed(element, "IDEV")) {
        element->SetAttribute("posx", x);
        element->SetAttribute("posy", y);
        m_pSceneNode->InsertEndChild(element);
        item = new CMapLabelItem(element, m_bEditable);
    } else {
        const int sourceId = CMapInfoFile::IntAttribute(element, "id");
        if (CMapInfoFile::IntAttribute(m_pSceneNode, "id", -1) == sourceId)
            return false;
        // Created only after the last check, so a refused drop leaves no stray element in the
        // document.
        XMLElement *link = m_pSceneNode->GetDocument()->NewElement("IIMG");
        link->SetAttribute("id", sourceId);
        link->SetAttribute("posx", x);
        link->SetAttribute("posy", y);
        if (const char *name = element->Attribute("name"))
            link->SetAttribute("name", name);
        m_pSceneNode->InsertEndChild(link);
        item = new CMapImageItem(link, m_bEditable);
    }
    addHotSpot(item, x, y);
    item->setKey(key);
    m_items.insert(key, item);
    emit updateItems(m_items);
    return true;
}

void CMapScene::setMapitem(const QString &text, int x, int y)
{
    // Not entered in m_items, so removeAll and checkAllItems pass it by.
    addHotSpot(new CMapLabelItem(text, m_bEditable), x, y);
}

void CMapScene::removeItem(QGraphicsItem *item)
{
    auto *hotSpot = dynamic_cast<CMapLabelItem *>(item);
    if (!hotSpot || hotSpot->scene() != this)
        return;
    hotSpot->clearXml();
    const auto registered = m_items.find(hotSpot->key());
    // The item is compared as well as the key: a text-only hot spot keeps key 0, and must not
    // unregister another one stored under that key.
    if (registered != m_items.end() && registered.value() == hotSpot)
        m_items.erase(registered);
    hotSpot->stop();
    // Cuts the relays to this scene, so nothing the hot spot emits before its deferred deletion
    // reaches the listeners.
    hotSpot->disconnect(this);
    QGraphicsScene::removeItem(hotSpot);
    // The close button removes a hot spot from inside its own mouse press:
    // the object goes once that event has been handled.
    hotSpot->deleteLater();
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::removeItem(int index)
{
    const auto found = m_items.constFind(index);
    if (found != m_items.constEnd())
        removeItem(static_cast<QGraphicsItem *>(found.value()));
}

void CMapScene::removeAll()
{
    // Starts again from the first entry each time, because every removal changes the map and runs
    // listeners.
    while (!m_items.isEmpty())
        removeItem(static_cast<QGraphicsItem *>(m_items.first()));
}

void CMapScene::checkAllItems()
{
    // Works on a copy of the keys, since removeItem changes the map; each key is looked up again
    // in case a listener has removed it meanwhile.
    const QList<int> keys = m_items.keys();
    for (const int key : keys) {
        const auto found = m_items.constFind(key);
        if (found == m_items.constEnd())
            continue;
        auto *item = static_cast<CMapLabelItem *>(found.value());
        if (item->hotSpotType() == CMapLabelItem::MapLink)
            continue;
        // Type and channel take at most 512 + 511 = 1023, so the division leaves the device id:
        // 5635 / 1024 = 5. Links were skipped above because their id names a map.
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(key / 1024));
        if (!device)
            removeItem(static_cast<QGraphicsItem *>(item));
    }
}

void CMapScene::clearXml()
{
    if (!m_pSceneNode)
        return;
    // Deleting the SCENE element frees its children too, so the hot spots must let go of them
    // first.
    for (QGraphicsWidget *item : std::as_const(m_items))
        static_cast<CMapLabelItem *>(item)->detachNode();
    if (tinyxml2::XMLNode *parent = m_pSceneNode->Parent())
        parent->DeleteChild(m_pSceneNode);
    else
        m_pSceneNode->GetDocument()->DeleteNode(m_pSceneNode);
    m_pSceneNode = nullptr;
}

// Every drag is taken on its way; the view answers the drop.
void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    // The base handler is not called: it would refuse the drag wherever no item accepts drops.
    CDeviceNodeDrag::Answer(*event, true);
}
