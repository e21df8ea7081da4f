#include "MapView.h"

#include "ui_ContralPanel.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MyMimeData.h"
#include "OperatorPicture.h"
#include "Thumbnail.h"

#include <QDebug>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTime>
#include <QToolButton>
#include <QWheelEvent>
#include <tinyxml2.h>

#include <cmath>

using tinyxml2::XMLElement;

namespace {

constexpr double kMapZoomStep = 1.125;
constexpr int kMapZoomOwnSize = 50;
constexpr int kMapZoomMin = 1;
constexpr int kMapZoomMax = 100;
constexpr int kMapPanStep = 50;

int RoundHalfUpView(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

QPoint MapPictureCentre(QSize picture)
{
    return QPoint(picture.width() / 2, picture.height() / 2);
}

} // namespace

CMapView::CMapView(QWidget *parent) : CMapView(true, parent)
{
}

CMapView::CMapView(const QString &picture, QWidget *parent) : CMapView(true, parent)
{
    newMapScene(0, picture);
}

CMapView::CMapView(bool editable, QWidget *parent) : QGraphicsView(parent), m_bEditable(editable)
{
    setMouseTracking(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAcceptDrops(true);
    CGlobalAppData *app = CGlobalAppData::Instance();
    setStyleSheet(QStringLiteral("QGraphicsView{%1 border-top:1px solid %2;}")
                      .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), CAppSkin::kOemStyleFile),
                           app->Skin().borderColorText));
    m_pControlPanel = new QWidget(this);
    m_pPanelUi = std::make_unique<Ui_ContralPanel>();
    m_pPanelUi->setupUi(m_pControlPanel);
    // Solid buttons: they stand out over any map.
    m_pControlPanel->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/EMap/controlPanel"), CAppSkin::kOemStyleFile));
    m_pControlPanel->move(10, 10);
    m_pThumbnail = new CThumbnail(this);
    m_pPanelUi->slider->setRange(kMapZoomMin, kMapZoomMax);
    m_pPanelUi->slider->setValue(kMapZoomOwnSize);
    connect(m_pPanelUi->up, &QToolButton::clicked, this, &CMapView::on_moveCenterUp);
    connect(m_pPanelUi->right, &QToolButton::clicked, this, &CMapView::on_moveCenterRight);
    connect(m_pPanelUi->down, &QToolButton::clicked, this, &CMapView::on_moveCenterDown);
    connect(m_pPanelUi->left, &QToolButton::clicked, this, &CMapView::on_moveCenterLeft);
    connect(m_pPanelUi->larger, &QToolButton::clicked, this, &CMapView::on_zoomLarger);
    connect(m_pPanelUi->smaller, &QToolButton::clicked, this, &CMapView::on_zoomSmaller);
    connect(m_pPanelUi->slider, &QSlider::valueChanged, this, &CMapView::on_zoomChanged);
    connect(m_pThumbnail, &CThumbnail::translateto, this, &CMapView::translateto);
    m_pLoading = new QLabel(Tr("Tip.Loading the picture..."), this);
    m_pLoading->setObjectName(QStringLiteral("emapLoading"));
    // Solid: readable over any map and any skin.
    m_pLoading->setStyleSheet(
        QStringLiteral("QLabel{background:#2b3440;color:#ffffff;padding:8px 16px;border:1px solid #8090a0;}"));
    m_pLoading->adjustSize();
    m_pLoading->hide();
}

CMapView::~CMapView() = default;

QString CMapView::UnreadablePictureText(const QString &picture)
{
    const QString path = CMapInfoFile::PicturePath(picture);
    return Tr("Tip.The map picture %1 could not be read: its data is damaged or cut short. The map is kept but not "
              "shown; put a whole copy of the picture there to show it.")
        .arg(QDir::toNativeSeparators(path.isEmpty() ? picture : path));
}

QString CMapView::PictureFailureText(const QString &picture, const OperatorPicture::Picture &failed)
{
    if (failed.outcome == OperatorPicture::Outcome::TooLarge)
        return OperatorPicture::TooLargeText(failed);
    // Its header passed: its data failed.
    if (failed.size.isValid())
        return UnreadablePictureText(picture);
    const QString path = CMapInfoFile::PicturePath(picture);
    return Tr("Tip.The map picture %1 could not be read: there is no such file, or it is not a picture. The map is "
              "kept but not shown; put the picture there to show it.")
        .arg(QDir::toNativeSeparators(path.isEmpty() ? picture : path));
}

void CMapView::tellUnreadable(int id, const QString &text)
{
    // Asked again while it is told (an alarm while the message is open): the
    // same ask.
    if (m_telling.contains(text))
        return;
    m_telling.insert(text);
    const QPointer<CMapView> alive(this);
    emit pictureUnreadable(id, text);
    if (alive)
        m_telling.remove(text);
}

void CMapView::centerOn(double x, double y)
{
    {
        const QScopedValueRollback<bool> placing(m_bPlacing, true);
        QGraphicsView::centerOn(x, y);
    }
    followView();
}

void CMapView::followView()
{
    // A view whose new size it has not yet been told of has no place of
    // its own: it centres on the remembered centre once it is told.
    if (m_pCurScene && !testAttribute(Qt::WA_PendingResizeEvent)) {
        const QPointF middle =
            viewportTransform().inverted().map(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
        // The view stands on whole view pixels: a centre less than one away
        // is where the view is.
        const double viewPixel = 1.0 / qMax(1e-9, transform().m11());
        if (std::abs(middle.x() - m_center.x()) >= viewPixel || std::abs(middle.y() - m_center.y()) >= viewPixel)
            m_center = QPoint(RoundHalfUpView(middle.x()), RoundHalfUpView(middle.y()));
    }
    placeFrame();
}

void CMapView::placeFrame()
{
    if (m_pMapPicture && !m_mapSize.isEmpty()) {
        const QPointF zoom = thumbnailZoom();
        m_pThumbnail->scaled(zoom.x(), zoom.y());
    }
    m_pThumbnail->translate(m_center);
}

void CMapView::showLoading()
{
    const bool loading = m_pCurScene && m_pCurScene->isLoading();
    if (loading) {
        m_pLoading->adjustSize();
        const QRect area = viewport()->geometry();
        m_pLoading->move(area.center() - QPoint(m_pLoading->width() / 2, m_pLoading->height() / 2));
        m_pLoading->raise();
    }
    m_pLoading->setVisible(loading);
    // It has no picture to show yet.
    m_pThumbnail->setVisible(!loading);
}

void CMapView::dropUnreadScene(CMapScene *scene)
{
    const int id = scene->m_nSceneKey;
    if (m_scenes.value(id) != scene)
        return;
    m_scenes.remove(id);
    const OperatorPicture::Picture &failure = scene->pictureFailure();
    const QString told = PictureFailureText(scene->pictureName(), failure);
    // Damaged data stays damaged; a file that went or changed since its
    // header was read is looked at again when the map is asked for.
    if (failure.outcome == OperatorPicture::Outcome::Unreadable && failure.size.isValid())
        m_unreadable.insert(id, scene->pictureName());
    const bool shown = scene == m_pCurScene;
    CMapScene *before = m_pShownBefore;
    if (shown && before && before != scene && m_scenes.value(before->m_nSceneKey) == before) {
        // The map shown before it is back, where it was.
        const QPoint centre = m_shownBeforeCentre;
        showScene(before);
        m_center = centre;
        centerOn(m_center.x(), m_center.y());
        feedThumbnail();
    } else if (shown) {
        showScene(nullptr);
        m_pThumbnail->setPixmap(QPixmap());
    } else if (m_pMapPicture == scene->getMapPicture()) {
        holdPicture(m_pCurScene);
    }
    // A SCENE element this view added for it goes with it, unless hot spots
    // were placed on the map meanwhile; one read from the file stays.
    if (scene->m_bNodeAppended && scene->sceneNode() && !scene->sceneNode()->FirstChild())
        scene->clearXml();
    scene->disconnect(this);
    // From inside the scene's own loader: it goes once that has returned.
    scene->deleteLater();
    if (shown)
        tellUnreadable(id, told);
}

QRectF CMapView::contentRect() const
{
    const QSize map = m_pCurScene->pictureSize();
    QRectF content(QPointF(0, 0), QSizeF(map));
    // Hot spots keep their size on screen: at this zoom their labels reach
    // that far in the scene.
    const double zoomX = qMax(1e-9, transform().m11());
    const double zoomY = qMax(1e-9, transform().m22());
    for (QGraphicsItem *item : m_pCurScene->items()) {
        const auto *hotSpot = dynamic_cast<const CMapLabelItem *>(item->toGraphicsObject());
        if (!hotSpot)
            continue;
        const QRectF label = hotSpot->boundingRect();
        content |= QRectF(hotSpot->pos() + QPointF(label.left() / zoomX, label.top() / zoomY),
                          QSizeF(label.width() / zoomX, label.height() / zoomY));
    }
    return content;
}

void CMapView::fitScrollRange()
{
    if (!m_pCurScene || m_pCurScene->pictureSize().isEmpty()) {
        setSceneRect(QRectF());
        return;
    }
    // The view scrolls over the map and every hot spot on it: a scroll bar
    // at its end shows the map's edge, or the farthest label beyond it, at
    // the view's edge. On an axis where they all fit, the view keeps the map
    // in its middle while that shows every label, else all of them: no
    // scroll bar to push them aside. A scroll bar that appears narrows the
    // room of the other axis: a second look.
    const QSize map = m_pCurScene->pictureSize();
    const QRectF content = contentRect();
    const QPointF middle(map.width() / 2.0, map.height() / 2.0);
    const double halfX = qMax(middle.x() - content.left(), content.right() - middle.x());
    const double halfY = qMax(middle.y() - content.top(), content.bottom() - middle.y());
    // Around the map's middle, as far as the farthest label on each axis.
    const QRectF centred(middle.x() - halfX, middle.y() - halfY, 2 * halfX, 2 * halfY);
    QSize room = maximumViewportSize();
    for (int pass = 0; pass < 3; ++pass) {
        const QSizeF shown(room.width() / transform().m11(), room.height() / transform().m22());
        const bool fitsX = content.width() <= shown.width();
        const bool fitsY = content.height() <= shown.height();
        const bool mapInMiddleX = centred.width() <= shown.width();
        const bool mapInMiddleY = centred.height() <= shown.height();
        // The view centres a range that fits on half its width in whole
        // pixels: on an odd width, half a pixel short of its middle.
        const double shiftX = fitsX && room.width() % 2 ? 0.5 / transform().m11() : 0.0;
        const double shiftY = fitsY && room.height() % 2 ? 0.5 / transform().m22() : 0.0;
        const QRectF alongX = mapInMiddleX ? centred : content;
        const QRectF alongY = mapInMiddleY ? centred : content;
        const QRectF range(alongX.left() - shiftX, alongY.top() - shiftY, alongX.width(), alongY.height());
        if (range != sceneRect())
            setSceneRect(range);
        if (viewport()->size() == room)
            break;
        room = viewport()->size();
    }
}

QPointF CMapView::thumbnailZoom() const
{
    // The map as zoomed, against what the view shows of it.
    const double zoom = std::pow(kMapZoomStep, m_dZoom - kMapZoomOwnSize);
    const QSize shown = viewport()->size();
    if (!m_pMapPicture)
        return QPointF(0, 0);
    return QPointF(zoom * m_mapSize.width() / qMax(1, shown.width()),
                   zoom * m_mapSize.height() / qMax(1, shown.height()));
}

void CMapView::holdPicture(CMapScene *scene)
{
    m_pMapPicture = scene ? scene->getMapPicture() : nullptr;
    m_mapSize = scene ? scene->pictureSize() : QSize();
}

void CMapView::feedThumbnail()
{
    if (m_pMapPicture && !m_pMapPicture->isNull()) {
        m_pThumbnail->setPixmap(*m_pMapPicture, m_mapSize);
    } else if (m_pMapPicture && !m_mapSize.isEmpty()) {
        // A map still being read: the navigator, hidden meanwhile, keeps
        // its geometry from the map's size.
        QPixmap blank(1, 1);
        blank.fill(palette().color(QPalette::Window));
        m_pThumbnail->setPixmap(blank, m_mapSize);
    } else {
        m_pThumbnail->setPixmap(QPixmap());
    }
    placeFrame();
    if (m_pCurScene)
        m_pThumbnail->updateItems(*m_pCurScene->getItems());
}

void CMapView::showScene(CMapScene *scene)
{
    // A map left from inside a hot spot's own mouse press keeps that hot spot
    // as its mouse grabber: the release goes to the new map, and back on the
    // old one the hot spot would take the next click or follow the mouse.
    if (m_pCurScene && m_pCurScene != scene) {
        if (QGraphicsItem *grabber = m_pCurScene->mouseGrabberItem())
            grabber->ungrabMouse();
        // The view waits for the map it shows now, and for none it showed
        // before.
        m_pCurScene->unwant();
        m_pShownBefore = m_pCurScene;
        m_shownBeforeCentre = m_center;
    }
    const QScopedValueRollback<bool> placing(m_bPlacing, true);
    setScene(scene);
    m_pCurScene = scene;
    // The other maps' pictures are read after the one shown, while someone
    // can see it.
    if (scene && isVisible())
        scene->want();
    holdPicture(scene);
    fitScrollRange();
    showLoading();
}

CMapScene *CMapView::MakeScene(int id, const QString &image, XMLElement *nodeInfo, bool show, QString *failure)
{
    auto *scene = new CMapScene(this, m_bEditable);
    scene->m_nMapId = id;
    if (!scene->setMapPicture(image)) {
        if (failure)
            *failure = PictureFailureText(image, scene->pictureFailure());
        delete scene;
        return nullptr;
    }
    holdPicture(scene);
    if (nodeInfo)
        scene->initScene(nodeInfo);
    if (show)
        showScene(scene);
    m_scenes.insert(id, scene);
    scene->m_nSceneKey = id;
    if (show) {
        m_center = MapPictureCentre(m_mapSize);
        centerOn(m_center.x(), m_center.y());
    }
    RelayScene(scene);
    return scene;
}

int CMapView::newMapScene(int id, const QString &picture)
{
    if (m_scenes.contains(id))
        return -1;
    return MakeScene(id, picture, nullptr, true) ? 0 : -1;
}

int CMapView::setMapScene(XMLElement *nodeInfo, bool bNew, bool bset)
{
    return makeScene(nodeInfo, bNew, bset, nullptr);
}

int CMapView::makeScene(XMLElement *nodeInfo, bool bNew, bool bset, QString *failure)
{
    if (!nodeInfo)
        return 0;
    int id = 0;
    if (!nodeInfo->Attribute("id") || (id = CMapInfoFile::IntAttribute(nodeInfo, "id", -1)) < 0)
        return -1;
    // A second SCENE of one map id gets no scene of its own.
    if (m_scenes.contains(id))
        return -1;
    XMLElement *source = findMapSource(id);
    if (!source)
        return -1;
    CMapScene *scene = MakeScene(id, CMapInfoFile::TextAttribute(source, "image"), nodeInfo, bset, failure);
    if (!scene)
        return -1;
    if (bNew && m_pMapInfo) {
        m_pMapInfo->InsertEndChild(nodeInfo);
        scene->m_bNodeAppended = true;
    }
    connect(scene, &CMapScene::updateItems, m_pThumbnail, &CThumbnail::updateItems);
    return 0;
}

void CMapView::RelayScene(CMapScene *scene)
{
    connect(scene, QOverload<int>::of(&CMapScene::itemClicked), this, QOverload<int>::of(&CMapView::itemClicked));
    connect(scene, QOverload<void *>::of(&CMapScene::itemClicked), this, QOverload<void *>::of(&CMapView::itemClicked));
    connect(scene, QOverload<int>::of(&CMapScene::itemDoubleClicked), this,
            QOverload<int>::of(&CMapView::itemDoubleClicked));
    connect(scene, QOverload<void *>::of(&CMapScene::itemDoubleClicked), this,
            QOverload<void *>::of(&CMapView::itemDoubleClicked));
    connect(scene, QOverload<int>::of(&CMapScene::itemRClicked), this, QOverload<int>::of(&CMapView::itemRClicked));
    // A right click on a hot spot reaches the view's listeners as a click.
    connect(scene, QOverload<void *>::of(&CMapScene::itemRClicked), this, QOverload<void *>::of(&CMapView::itemClicked));
    connect(scene, &CMapScene::itemChanged, this, &CMapView::mapChanged);
    // Hot spots added, moved or removed change what the view scrolls over.
    const auto refit = [this, scene] {
        if (scene != m_pCurScene)
            return;
        {
            const QScopedValueRollback<bool> placing(m_bPlacing, true);
            fitScrollRange();
        }
        centerOn(m_center.x(), m_center.y());
    };
    connect(scene, &CMapScene::itemChanged, this, refit);
    connect(scene, &CMapScene::updateItems, this, refit);
    connect(scene, &CMapScene::pictureLoaded, this, [this, scene](bool read) {
        if (!read) {
            dropUnreadScene(scene);
            return;
        }
        if (scene != m_pCurScene) {
            // The navigator shows the picture the view holds, shown or not.
            if (m_pMapPicture == scene->getMapPicture())
                m_pThumbnail->setPixmap(*m_pMapPicture, m_mapSize);
            return;
        }
        feedThumbnail();
        showLoading();
        viewport()->update();
    });
}

void CMapView::initView(XMLElement *mapInfo, XMLElement *imgInfo)
{
    clearScene(false);
    m_pMapInfo = mapInfo;
    m_pImgInfo = imgInfo;
    if (!mapInfo)
        return;
    for (XMLElement *node = mapInfo->FirstChildElement("SCENE"); node; node = node->NextSiblingElement("SCENE"))
        setMapScene(node, false, false);
    if (m_pMapPicture && !m_pMapPicture->isNull())
        m_pThumbnail->setPixmap(*m_pMapPicture, m_mapSize);
    if (m_pCurScene)
        m_pThumbnail->setItems(*m_pCurScene->getItems());
}

XMLElement *CMapView::sceneElement(int id) const
{
    if (!m_pMapInfo)
        return nullptr;
    for (XMLElement *node = m_pMapInfo->FirstChildElement("SCENE"); node; node = node->NextSiblingElement("SCENE"))
        if (node->Attribute("id") && CMapInfoFile::IntAttribute(node, "id", -1) == id)
            return node;
    return nullptr;
}

bool CMapView::showAskedMap(int id, XMLElement *nodeInfo, bool bNew)
{
    if (m_unreadable.contains(id)) {
        // Read once and found damaged: no map; told again.
        tellUnreadable(id, UnreadablePictureText(m_unreadable.value(id)));
        return false;
    }
    if (!nodeInfo)
        return false;
    QString failure;
    if (makeScene(nodeInfo, bNew, true, &failure) == 0)
        return true;
    if (!failure.isEmpty())
        tellUnreadable(id, failure);
    return false;
}

void CMapView::setMapScene(int id)
{
    CMapScene *scene = m_scenes.value(id);
    if (!scene) {
        // No scene: its picture did not load when the file was read, or
        // failed since.
        XMLElement *node = sceneElement(id);
        if ((node || m_unreadable.contains(id)) && showAskedMap(id, node, false))
            feedThumbnail();
        return;
    }
    if (scene == m_pCurScene)
        return;
    scene->checkAllItems();
    showScene(scene);
    m_center = MapPictureCentre(m_mapSize);
    centerOn(m_center.x(), m_center.y());
    feedThumbnail();
}

bool CMapView::switchMapScene(XMLElement *mapSource)
{
    if (!mapSource)
        return false;
    const int id = CMapInfoFile::IntAttribute(mapSource, "id", -1);
    bool shown = true;
    if (CMapScene *scene = m_scenes.value(id)) {
        scene->checkAllItems();
        showScene(scene);
        m_center = MapPictureCentre(m_mapSize);
        centerOn(m_center.x(), m_center.y());
        if (!mapSource->Parent() && mapSource != scene->sceneNode())
            mapSource->GetDocument()->DeleteNode(mapSource);
    } else if (!showAskedMap(id, mapSource, true)) {
        // No map source or an unreadable picture: the shown map stays.
        if (!mapSource->Parent())
            mapSource->GetDocument()->DeleteNode(mapSource);
        shown = false;
    }
    feedThumbnail();
    return shown;
}

bool CMapView::switchMapScene(CMapScene *scene, QPointF center)
{
    if (!scene)
        return false;
    showScene(scene);
    if (center == QPointF(0.0, 0.0))
        m_center = MapPictureCentre(m_mapSize);
    else
        m_center = QPoint(RoundHalfUpView(center.x()), RoundHalfUpView(center.y()));
    centerOn(m_center.x(), m_center.y());
    feedThumbnail();
    return true;
}

bool CMapView::switchMapScene(int ID, QPointF center)
{
    return switchMapScene(m_scenes.value(ID), center);
}

void CMapView::refreshScene()
{
    if (m_pCurScene)
        m_pCurScene->checkAllItems();
}

void CMapView::removeScene(int id)
{
    m_unreadable.remove(id);
    CMapScene *scene = m_scenes.value(id);
    if (!scene)
        return;
    if (scene == m_pCurScene) {
        showScene(nullptr);
        m_pThumbnail->setPixmap(QPixmap());
    }
    scene->clearXml();
    m_scenes.remove(id);
    delete scene;
}

void CMapView::clearScene(bool removeXml)
{
    m_unreadable.clear();
    showScene(nullptr);
    const QList<CMapScene *> scenes = m_scenes.values();
    m_scenes.clear();
    for (CMapScene *scene : scenes) {
        if (removeXml)
            scene->clearXml();
        delete scene;
    }
    m_pThumbnail->setPixmap(QPixmap());
}

XMLElement *CMapView::findMapSource(int id)
{
    if (!m_pImgInfo)
        return nullptr;
    for (XMLElement *child = m_pImgInfo->FirstChildElement(); child; child = child->NextSiblingElement())
        if (child->Attribute("id") && CMapInfoFile::IntAttribute(child, "id", -1) == id)
            return child;
    return nullptr;
}

void CMapView::newMapitem(const QString &picture, int x, int y)
{
    if (!m_pCurScene)
        return;
    m_pCurScene->setMapitem(picture, x, y);
    emit mapChanged();
}

bool CMapView::newMapitem(XMLElement *element, int x, int y)
{
    if (!element || !element->Attribute("id"))
        return false;
    // A map that already links to the shown map cannot be linked from it.
    if (CMapScene *linked = m_scenes.value(CMapInfoFile::IntAttribute(element, "id", -1))) {
        if (m_pCurScene && linked->getItems()->contains(m_pCurScene->m_nMapId * 1024))
            return false;
    }
    if (!m_pCurScene)
        return false;
    const bool added = m_pCurScene->setMapitem(element, x, y);
    if (added)
        emit mapChanged();
    return added;
}

void CMapView::on_moveCenterUp()
{
    moveCenterBy(0, -kMapPanStep);
}

void CMapView::on_moveCenterRight()
{
    moveCenterBy(-kMapPanStep, 0);
}

void CMapView::on_moveCenterDown()
{
    moveCenterBy(0, kMapPanStep);
}

void CMapView::on_moveCenterLeft()
{
    moveCenterBy(kMapPanStep, 0);
}

void CMapView::moveCenterBy(int dx, int dy)
{
    m_center += QPoint(dx, dy);
    centerOn(m_center.x(), m_center.y());
}

void CMapView::translateto(QPoint pos)
{
    m_center = pos;
    centerOn(m_center.x(), m_center.y());
}

void CMapView::on_zoomLarger()
{
    m_pPanelUi->slider->setValue(static_cast<int>(m_dZoom + 1));
}

void CMapView::on_zoomSmaller()
{
    m_pPanelUi->slider->setValue(static_cast<int>(m_dZoom - 1));
}

void CMapView::on_zoomChanged(int val)
{
    if (val == m_dZoom || val < kMapZoomMin || val > kMapZoomMax || !m_pMapPicture)
        return;
    const double factor = std::pow(kMapZoomStep, val - m_dZoom);
    {
        const QScopedValueRollback<bool> placing(m_bPlacing, true);
        scale(factor, factor);
        fitScrollRange();
        QGraphicsView::centerOn(m_center);
    }
    m_dZoom = val;
    followView();
    emit zoomChanged(static_cast<int>(m_dZoom));
}

void CMapView::wheelEvent(QWheelEvent *event)
{
    // Forward (positive) zooms out; the wheel never scrolls the map.
    const double notches = event->angleDelta().y() / 120.0;
    m_pPanelUi->slider->setValue(static_cast<int>(m_dZoom - notches));
    event->accept();
}

void CMapView::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging the map scrolled the view, and the centre with it; dragging
    // a hot spot moved neither.
    QGraphicsView::mouseReleaseEvent(event);
    followView();
}

void CMapView::scrollContentsBy(int dx, int dy)
{
    // The scroll bars, their arrows and the dragged map move the view; the
    // remembered centre follows, save while the view places itself.
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!m_bPlacing)
        followView();
}

void CMapView::resizeEvent(QResizeEvent *event)
{
    {
        const QScopedValueRollback<bool> placing(m_bPlacing, true);
        QGraphicsView::resizeEvent(event);
        fitScrollRange();
    }
    const int w = qMax(1, width());
    const int h = height();
    m_pThumbnail->sethwscale(static_cast<double>(h) / w);
    // The lower right corner of the visible map, clear of the scroll bars.
    m_pThumbnail->move(viewport()->width() - m_pThumbnail->width(), viewport()->height() - m_pThumbnail->height());
    centerOn(m_center.x(), m_center.y());
    showLoading();
}

void CMapView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_pCurScene)
        m_pCurScene->want();
}

void CMapView::hideEvent(QHideEvent *event)
{
    // Closed, or its page left: no one looks at its map meanwhile.
    if (m_pCurScene)
        m_pCurScene->unwant();
    QGraphicsView::hideEvent(event);
}

void CMapView::dropEvent(QDropEvent *event)
{
    CDeviceNodeDrag::Answer(*event, takeDrop(event->mimeData(), event->source(), event->position().toPoint()));
}

bool CMapView::takeDrop(const QMimeData *data, const QObject *source, const QPoint &viewPos)
{
    if (!data)
        return false;
    const QPointF at = mapToScene(viewPos);
    const int x = RoundHalfUpView(at.x());
    const int y = RoundHalfUpView(at.y());
    const std::vector<CDeviceNodeDrag::Node> nodes = CDeviceNodeDrag::Read(data, source);
    if (!nodes.empty()) {
        for (const CDeviceNodeDrag::Node &node : nodes) {
            if (node.kind != 1 && node.kind != 2)
                continue;
            CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node.id));
            if (!device || !m_pCurScene || !m_pCurScene->sceneNode())
                continue;
            XMLElement *element = m_pCurScene->sceneNode()->GetDocument()->NewElement("IDEV");
            element->SetAttribute("id", static_cast<int64_t>(device->id));
            element->SetAttribute("channel", node.kind == 1 ? 0 : node.channel);
            element->SetAttribute("channelType", node.kind == 1 ? 1 : node.channelType);
            if (!newMapitem(element, x, y))
                element->GetDocument()->DeleteNode(element);
        }
        return true;
    }
    // The system's own payload, only from a drag of this process.
    const auto *payload = qobject_cast<const MyMimeData *>(data);
    if (!source || !payload || !payload->hasFormat(QStringLiteral("mydata")) || !payload->m_ticket
        || !m_sourceResolver)
        return false;
    XMLElement *mapSource = m_sourceResolver(payload->m_ticket);
    if (!mapSource)
        return false;
    newMapitem(mapSource, x, y);
    return true;
}

namespace {

// The device hot spot under a key; links share the key form of alarm input 0
// but never take an alarm.
CMapLabelItem *AlarmHotSpot(CMapScene *scene, int key)
{
    auto *item = static_cast<CMapLabelItem *>(scene->getItems()->value(key));
    return item && item->hotSpotType() != CMapLabelItem::MapLink ? item : nullptr;
}

} // namespace

XMLElement *CMapView::alarmSceneElement(int key) const
{
    if (!m_pMapInfo)
        return nullptr;
    for (XMLElement *node = m_pMapInfo->FirstChildElement("SCENE"); node; node = node->NextSiblingElement("SCENE")) {
        if (!node->Attribute("id") || m_scenes.contains(CMapInfoFile::IntAttribute(node, "id", -1)))
            continue;
        for (XMLElement *child = node->FirstChildElement("IDEV"); child; child = child->NextSiblingElement("IDEV"))
            if (CMapInfoFile::HotSpotKey(child) == key)
                return node;
    }
    return nullptr;
}

void CMapView::recountAlarms(CMapScene *scene)
{
    int blinking = 0;
    for (QGraphicsWidget *item : std::as_const(*scene->getItems()))
        blinking += static_cast<CMapLabelItem *>(item)->isBlinking() ? 1 : 0;
    scene->m_nAlarmCount = blinking;
}

void CMapView::on_emapAlarm(ulong lDevId, int nChannel, int nType, int Status)
{
    if (nType == -1) {
        AllAlarmMiss(lDevId);
        return;
    }
    const int key = CMapInfoFile::MakeKey(static_cast<std::int64_t>(lDevId), nChannel, nType);
    if (key < 0)
        return;
    const QString now = CAppClock::Now().time().toString(QStringLiteral("mm:ss"));
    if (Status != 1) {
        // An end stops its hot spot on whichever map it is.
        bool found = false;
        for (CMapScene *scene : std::as_const(m_scenes)) {
            if (CMapLabelItem *item = AlarmHotSpot(scene, key)) {
                item->stop();
                recountAlarms(scene);
                found = true;
            }
        }
        if (found)
            qDebug().noquote() << "Alarm miss" << now;
        return;
    }
    CMapScene *target = nullptr;
    CMapLabelItem *item = nullptr;
    if (m_pCurScene)
        item = AlarmHotSpot(m_pCurScene, key);
    if (item) {
        target = m_pCurScene;
    } else {
        for (CMapScene *scene : std::as_const(m_scenes)) {
            if ((item = AlarmHotSpot(scene, key))) {
                target = scene;
                break;
            }
        }
        if (!item && (!m_pCurScene || m_pCurScene->m_nAlarmCount < 1)) {
            // On a map without a scene, its picture unread when the file was
            // read or failed since: that map is asked for.
            XMLElement *node = alarmSceneElement(key);
            const int id = node ? CMapInfoFile::IntAttribute(node, "id", -1) : -1;
            if (node && showAskedMap(id, node, false) && (target = m_scenes.value(id)))
                item = AlarmHotSpot(target, key);
        }
        if (!item)
            return;
        // The shown map keeps its place while it has alarms of its own.
        if (!m_pCurScene || m_pCurScene->m_nAlarmCount < 1)
            switchMapScene(target, item->pos());
    }
    item->start();
    recountAlarms(target);
    qDebug().noquote() << "Alarm accept" << now;
}

void CMapView::AllAlarmMiss(ulong lDevId)
{
    for (CMapScene *scene : std::as_const(m_scenes)) {
        for (QGraphicsWidget *item : std::as_const(*scene->getItems())) {
            auto *hotSpot = static_cast<CMapLabelItem *>(item);
            if (hotSpot->hotSpotType() != CMapLabelItem::MapLink
                && static_cast<ulong>(hotSpot->key() / 1024) == lDevId)
                hotSpot->stop();
        }
        recountAlarms(scene);
    }
}
