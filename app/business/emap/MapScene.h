#pragma once

#include "OperatorPicture.h"

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QString>

class CPictureLoader;
class QGraphicsPixmapItem;
class QGraphicsWidget;
namespace tinyxml2 { class XMLElement; }

// The scene of one e-map: the map picture at scene point (0, 0) and the hot
// spots of one SCENE element of the window's document, registered by hot-spot
// key. It adds hot spots for drops, removes them with their elements, and
// relays their clicks. GUI thread only.
class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // How far the scene reaches beyond the picture on every side, in pixels.
    static constexpr int kMargin = 500;

    CMapScene(QObject *parent, bool editable);
    CMapScene(const QString &picture, QObject *parent, bool editable);
    ~CMapScene() override;

    // Loads the picture of that file name from the maps folder; the scene's
    // picture, or null when its header does not pass (or the name is not a
    // plain file name there, or it is too large to read). A picture larger
    // than the program keeps is read smaller and drawn at its own size. It is
    // read off the GUI thread: the picture stays null, and the scene is laid
    // out at its size, until pictureLoaded.
    QPixmap *setMapPicture(const QString &image);
    // The file name of the picture asked for.
    QString pictureName() const { return m_pictureName; }
    // Why the picture is not there, once its header check or its read
    // failed: what that gave (no image).
    const OperatorPicture::Picture &pictureFailure() const { return m_failure; }
    QPixmap *getMapPicture() { return &m_mapPicture; }
    // The picture is being read.
    bool isLoading() const;
    // The map is shown: its picture, if still to be read, is read next.
    void want();
    // The map is no longer shown: its picture is read in its turn.
    void unwant();
    // The picture's own size, in scene pixels (the picture held may be
    // smaller); empty until a picture loads.
    QSize pictureSize() const { return m_pictureSize; }

    // Builds the hot spots of a SCENE element; elements that form no key, and
    // later elements with a key already taken, get none and stay as they are.
    void initScene(tinyxml2::XMLElement *sceneNode);
    void parserFromXML(tinyxml2::XMLElement *sceneNode);
    tinyxml2::XMLElement *sceneNode() const { return m_pSceneNode; }

    // Adds the hot spot for a dropped element at (x, y): an IDEV (taken over
    // into the SCENE element) or a map source's IMG (a new IIMG link is made).
    // False, and nothing changed, for an element without a usable key, a key
    // already on this map, or a link to this map itself.
    bool setMapitem(tinyxml2::XMLElement *element, int x, int y);
    bool setMapitem(tinyxml2::XMLElement *element, const QPoint &at) { return setMapitem(element, at.x(), at.y()); }
    // A text-only hot spot, without element or key.
    void setMapitem(const QString &text, int x, int y);
    void setMapitem(const QString &text, const QPoint &at) { setMapitem(text, at.x(), at.y()); }

    // Removes the hot spots of devices the device store no longer has.
    void checkAllItems();
    // Takes the SCENE element out of the document and frees it; the scene
    // must be destroyed right after.
    void clearXml();

    QMap<int, QGraphicsWidget *> *getItems() { return &m_items; }

    bool m_bEditable = false;
    // The view appended the SCENE element to the document for this scene.
    bool m_bNodeAppended = false;
    int m_nSceneKey = -1;
    int m_nMapId = 0;
    int m_nAlarmCount = 0;

public slots:
    void removeItem(int index);
    void removeItem(QGraphicsItem *item);
    void removeAll();

signals:
    void itemClicked();
    void itemRClicked();
    void itemDoubleClicked();
    void itemClicked(int index);
    void itemRClicked(int index);
    void itemDoubleClicked(int index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);
    void itemChanged();
    void updateItems(QMap<int, QGraphicsWidget *> &items);
    // The read of the picture ended: read, or not (its data damaged or cut
    // short), when the scene has no picture and never will.
    void pictureLoaded(bool read);

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void addHotSpot(QGraphicsWidget *item, int x, int y);
    // The scene at a picture's own size, and the picture (read at that size
    // or smaller) placed on it.
    void layOut(QSize pictureSize);
    void placePicture(const QImage &image);

    QPixmap m_mapPicture;
    QString m_pictureName;
    OperatorPicture::Picture m_failure;
    QSize m_pictureSize;
    QGraphicsPixmapItem *m_pPictureItem = nullptr;
    CPictureLoader *m_pLoader = nullptr;
    // A view shows the map: its picture is waited for.
    bool m_bWanted = false;
    tinyxml2::XMLElement *m_pSceneNode = nullptr;
    QMap<int, QGraphicsWidget *> m_items;
};
