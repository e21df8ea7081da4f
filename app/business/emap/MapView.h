#pragma once

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class CMapScene;
class CThumbnail;
class Ui_ContralPanel;
class QGraphicsWidget;
class QLabel;
class QMimeData;
namespace tinyxml2 { class XMLElement; }
namespace OperatorPicture { struct Picture; }

// The view of a window's e-maps: one scene per SCENE element, by map id, one
// shown at a time. It zooms by a 1..100 slider (50 is the picture's own size,
// each step a factor 1.125), pans by buttons, by dragging and through the
// navigator over the map (on an axis where the map fits, the map stays in the
// middle), turns drops into hot spots, and shows alarms by blinking hot
// spots. While the view is shown, the picture of the map it shows is waited
// for (read before the others still to come); showing another map or none,
// or the view being hidden (its window closed, its page left), takes that
// back, and showing it again waits for it again. A map asked for whose
// picture cannot be read is named each time (pictureUnreadable); when the
// shown map's picture fails, the map shown before it is back. GUI thread
// only.
class CMapView : public QGraphicsView
{
    Q_OBJECT
public:
    // Finds the map source (IMG) of the entry whose number a "mydata" drop
    // of this process carries, or null (no such entry, or one that may not
    // be linked yet); the editor resolves its own list's entries.
    using SourceResolver = std::function<tinyxml2::XMLElement *(quint64 ticket)>;

    explicit CMapView(QWidget *parent = nullptr);
    CMapView(bool editable, QWidget *parent = nullptr);
    // An editable view showing one picture of the maps folder as map 0.
    CMapView(const QString &picture, QWidget *parent = nullptr);
    ~CMapView() override;

    // Replaces every scene by those of MAPINFO (the elements stay in the
    // document); nothing is shown afterwards.
    void initView(tinyxml2::XMLElement *mapInfo, tinyxml2::XMLElement *imgInfo);
    // Shows the map of an existing scene; a map of MAPINFO without one (its
    // picture unread when the file was read, or failed since) is asked for
    // again, and named when its picture still cannot be read.
    void setMapScene(int id);
    // Asks the shown scene to drop hot spots of deleted devices.
    void refreshScene();
    // Removes every scene (with its SCENE element when removeXml), or one.
    void clearScene(bool removeXml);
    void removeScene(int id);
    tinyxml2::XMLElement *findMapSource(int id);
    // A hot spot for a dropped element at a scene point on the shown map.
    bool newMapitem(tinyxml2::XMLElement *element, int x, int y);
    bool newMapitem(tinyxml2::XMLElement *element, const QPoint &at) { return newMapitem(element, at.x(), at.y()); }
    // A hot spot showing a text, without element or key, on the shown map.
    void newMapitem(const QString &picture, int x, int y);
    void newMapitem(const QString &picture, const QPoint &at) { newMapitem(picture, at.x(), at.y()); }
    // What the operator is told of a map picture of the maps folder whose
    // header passed but whose data could not be read.
    static QString UnreadablePictureText(const QString &picture);
    // What the operator is told of a map picture of the maps folder that
    // failed so: no such file or not a picture, too large, or damaged.
    static QString PictureFailureText(const QString &picture, const OperatorPicture::Picture &failed);
    // Shows a scene of one picture of the maps folder under a map id, without
    // a SCENE element: 0, or -1 when the picture does not load or the id has
    // a scene.
    int newMapScene(int id, const QString &picture);
    // Centres the view there as far as it scrolls (a map that fits stays in
    // the middle); the remembered centre and the navigator's frame go where
    // the view went.
    void centerOn(double x, double y);
    void centerOn(const QPoint &at) { centerOn(at.x(), at.y()); }

    // Takes a drop at a viewport point: device-tree rows of this process
    // become device hot spots, a map source of this process a link. False
    // for anything else, and for a map source the resolver does not give.
    // (dropEvent passes the drag's source; the offscreen platform runs no
    // drag session, so tests call this with it.)
    bool takeDrop(const QMimeData *data, const QObject *source, const QPoint &viewPos);

    void setSourceResolver(SourceResolver resolver) { m_sourceResolver = std::move(resolver); }

    CMapScene *currentScene() const { return m_pCurScene; }
    const QMap<int, CMapScene *> &scenes() const { return m_scenes; }
    double zoom() const { return m_dZoom; }
    QPoint center() const { return m_center; }
    CThumbnail *thumbnail() const { return m_pThumbnail; }
    // Shown while the shown map's picture is being read.
    QLabel *loadingNotice() const { return m_pLoading; }
    QWidget *controlPanel() const { return m_pControlPanel; }
    Ui_ContralPanel *panelUi() const { return m_pPanelUi.get(); }
    bool isEditable() const { return m_bEditable; }

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(QPoint pos);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int val);
    // An alarm of a device channel: type 1 video channel, 0 alarm input, -1
    // every alarm of the device; status 1 starts, anything else ends.
    void on_emapAlarm(ulong lDevId, int nChannel, int nType, int Status);
    void AllAlarmMiss(ulong lDevId);
    // Makes the scene of a SCENE element: 0 when done (or no element), -1
    // when no scene could be made. bNew appends the element to MAPINFO,
    // bset shows the scene.
    int setMapScene(tinyxml2::XMLElement *nodeInfo, bool bNew = true, bool bset = true);
    // Shows the map of a new SCENE element made by the caller, making its
    // scene when it has none; the element is taken over (deleted when a
    // scene exists or none can be made). False when no map was shown for it
    // (a null element, no map source, a picture that does not load, named):
    // the shown map stays.
    bool switchMapScene(tinyxml2::XMLElement *mapSource);
    bool switchMapScene(CMapScene *scene, QPointF center);
    bool switchMapScene(int ID, QPointF center);

signals:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(int index);
    void itemRClicked(int index);
    void itemDoubleClicked(int index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);
    // The picture of a map asked for (shown, picked, followed, switched to
    // by an alarm) cannot be read: what the operator is told. A map whose
    // data failed has no scene afterwards and is told whenever it is asked
    // for; one whose file is missing, not a picture or too large is looked
    // at again each time.
    void pictureUnreadable(int mapId, const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A scene of a picture under a map id, built from a SCENE element when
    // one is given, stored and relayed (shown when show); null when the
    // picture does not load, and what the operator is told of it in failure.
    CMapScene *MakeScene(int id, const QString &image, tinyxml2::XMLElement *nodeInfo, bool show,
                         QString *failure = nullptr);
    int makeScene(tinyxml2::XMLElement *nodeInfo, bool bNew, bool bset, QString *failure);
    // A map asked for that has no scene: made and shown when its picture's
    // header passes now (one whose data failed stays without a scene), else
    // named. nodeInfo is its SCENE element, appended to MAPINFO when bNew.
    // Whether it is shown.
    bool showAskedMap(int id, tinyxml2::XMLElement *nodeInfo, bool bNew);
    // The first SCENE element of MAPINFO of that map id, or null.
    tinyxml2::XMLElement *sceneElement(int id) const;
    // The SCENE element of a map without a scene that places a device hot
    // spot of that key, or null.
    tinyxml2::XMLElement *alarmSceneElement(int key) const;
    void tellUnreadable(int id, const QString &text);
    // The scene's clicks and changes as the view's.
    void RelayScene(CMapScene *scene);
    void showScene(CMapScene *scene);
    void moveCenterBy(int dx, int dy);
    // The remembered centre becomes the view's own, unless less than a view
    // pixel from it, and the navigator's frame moves there.
    void followView();
    // What the view scrolls over for the shown map at this zoom and size.
    void fitScrollRange();
    // The shown map and the labels of every hot spot on it, at this zoom.
    QRectF contentRect() const;
    // The picture of that scene (or none) as the one the view and the
    // navigator measure by.
    void holdPicture(CMapScene *scene);
    void feedThumbnail();
    // How many viewport widths and heights the zoomed map spans.
    QPointF thumbnailZoom() const;
    // The navigator's frame on what the view shows.
    void placeFrame();
    // The loading notice over a map whose picture is still being read, and
    // the navigator hidden meanwhile.
    void showLoading();
    // A scene whose picture could not be read goes; its map is remembered
    // as unreadable.
    void dropUnreadScene(CMapScene *scene);
    static void recountAlarms(CMapScene *scene);

    std::unique_ptr<Ui_ContralPanel> m_pPanelUi;
    double m_dZoom = 50;
    QMap<int, CMapScene *> m_scenes;
    // Maps whose picture could not be read once its header passed, by map
    // id: the picture's file name.
    QMap<int, QString> m_unreadable;
    // What is being told: an ask made again meanwhile (an alarm) is the same.
    QSet<QString> m_telling;
    // The map shown before the shown one, and where: back when the shown
    // one's picture fails.
    QPointer<CMapScene> m_pShownBefore;
    QPoint m_shownBeforeCentre;
    QPixmap *m_pMapPicture = nullptr;
    // That picture's own size (the picture held may be smaller).
    QSize m_mapSize;
    QWidget *m_pControlPanel = nullptr;
    CThumbnail *m_pThumbnail = nullptr;
    QLabel *m_pLoading = nullptr;
    tinyxml2::XMLElement *m_pMapInfo = nullptr;
    tinyxml2::XMLElement *m_pImgInfo = nullptr;
    bool m_bEditable = true;
    CMapScene *m_pCurScene = nullptr;
    QPoint m_center;
    // The view is placing itself: its scrolling is not the operator's.
    bool m_bPlacing = false;
    SourceResolver m_sourceResolver;
};
