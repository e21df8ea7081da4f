#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CEditMapSources;
class CMapInfoFile;
class CMapView;
class CMyDeviceListModeModel;
class CMyListWidgetItem;
class CPictureLoader;
class QListWidgetItem;
class Ui_CEMapEditPage;
namespace tinyxml2 { class XMLElement; }

// The e-map editor of the business page: the map sources of map.info in a
// list, the shown map in an editable view, the device tree as the source of
// hot spots. It adds and removes map sources, clears a map, saves map.info
// (atomically; the viewer window reloads it), discards unsaved edits and asks
// to save before the business page leaves it or the program ends, logs out or
// restarts. GUI thread only.
class CEMapEditPage : public QWidget
{
    Q_OBJECT
public:
    // Runs the map source dialog; the default runs it modally. Tests on a
    // headless machine fill and answer it in their own runner.
    using SourceDialogRunner = std::function<int(CEditMapSources &dialog)>;

    explicit CEMapEditPage(QWidget *parent = nullptr);
    ~CEMapEditPage() override;

    void initPage();
    void parsermapsources();
    void OEMInterFaceTweaks();
    void Translation();

    // The changed mark: unsaved edits in memory, a map added and still
    // being read among them.
    bool isMapChanged() const { return m_bChanged || !m_addedUnread.isEmpty(); }
    void setMapChanged(bool changed);

    CMapView *mapView() const { return m_pMapView; }
    CMapInfoFile *document() const { return m_pDoc.get(); }
    Ui_CEMapEditPage *form() const { return ui.get(); }
    void setSourceDialogRunner(SourceDialogRunner runner) { m_sourceDialogRunner = std::move(runner); }

signals:
    void sig_updateMap();

public slots:
    // Asks whether to save unsaved edits: OK saves, anything else brings the
    // page back to map.info as saved, with a map shown or not. Nothing is
    // asked while the question is open.
    void onShowWaringMesaage();

private slots:
    void on_newMapSource_clicked();
    void on_saveBtn_clicked();
    void on_clearBtn_clicked();
    void on_backBtn_clicked();
    void on_cancelBtn_clicked();
    void on_mapSourceList_itemActivated(QListWidgetItem *item);
    void mapItemClicked(void *item);
    void switchMapScene(tinyxml2::XMLElement *mapSource);
    void listItemRclicked(CMyListWidgetItem *item);
    void removeMapSource();
    void removeMapSource(CMyListWidgetItem *item);
    void onMapChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applySkin();
    // Lists a map source with a picture; false when it names none. Its icon
    // comes once the picture is read, its header with it off the GUI thread;
    // until then the entry cannot be linked, and activated it shows its map
    // as a map being read. When its header does not pass, the entry goes;
    // when its data then cannot be read, the entry goes and the operator is
    // told. One the operator added is a change from the moment it is listed
    // and its picture is waited for while the page is shown; when it does
    // not load, the operator is told whatever the cause, and the add's share
    // of the mark is withdrawn. So is one activated while it loads; a
    // failure the view tells of is not told again.
    bool addListEntry(tinyxml2::XMLElement *mapSource, bool added = false);
    // The entry of this page's list of that number, or null.
    CMyListWidgetItem *listedEntry(quint64 ticket) const;
    // The map source of an entry whose picture has been read, or null.
    tinyxml2::XMLElement *readySource(quint64 ticket) const;
    // Stops the read of an entry's picture, if it is still being read.
    void dropEntryRead(quint64 ticket);
    // Tells the operator, one message at a time.
    void tell(const QString &text);
    // Writes map.info; false, after telling the operator, when it failed.
    bool save();
    // Rebuilds the list, the document and the view from map.info, showing
    // the map shown before when the file has it, and clears the mark.
    void reloadSaved();
    void showMapName(tinyxml2::XMLElement *mapSource, const char *noNameKey);
    // The name field names the map the view shows, or is empty.
    void showShownMapName();
    // The view shows that map while its picture is read: it tells if that
    // read fails.
    bool viewReads(int mapId) const;

    std::unique_ptr<Ui_CEMapEditPage> ui;
    CMapView *m_pMapView = nullptr;
    std::unique_ptr<CMapInfoFile> m_pDoc;
    CMyDeviceListModeModel *m_pDeviceModel = nullptr;
    bool m_bCtrlPressed = false;
    bool m_bChanged = false;
    bool m_listConnected = false;
    // The unsaved-changes question is open.
    bool m_asking = false;
    // The reads of the entries' pictures under way, by entry number; those
    // of entries the operator added are waited for while the page is shown.
    struct EntryRead
    {
        CPictureLoader *loader = nullptr;
        bool added = false;
        int mapId = -1;
        // Activated while it loads, and no other entry since.
        bool shown = false;
        // The view told that its map's picture cannot be read.
        bool told = false;
    };
    QHash<quint64, EntryRead> m_entryReads;
    // Entries the operator added whose pictures are still being read: each a
    // share of the changed mark. A save, Recover or the warning forgets them.
    QSet<quint64> m_addedUnread;
    // Messages still to tell while one is open.
    QStringList m_toTell;
    bool m_telling = false;
    SourceDialogRunner m_sourceDialogRunner;
};
