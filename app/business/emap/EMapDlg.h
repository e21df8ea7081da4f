#pragma once

#include "MapInfoFile.h"
#include "MonitorPeers.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>

#include <memory>

class CMapView;
class QToolButton;
class QTreeWidgetItem;
class Ui_CEMapDlg;
namespace tinyxml2 { class XMLElement; }

// The e-map window of the live view: the operator's maps in a tree with the
// devices, alarm inputs and links placed on each, and a map view that is not
// editable. It reads map.info (never writes it), reloads it after every save
// in the editor, and takes the device alarms whose linkage asks for the
// e-map, shown or hidden. Closing it only hides it. GUI thread only.
class CEMapDlg : public QDialog, public IEmapWindow
{
    Q_OBJECT
public:
    // Item data roles of the tree rows.
    static constexpr int RowKindRole = Qt::UserRole + 1; // "SCENE", "IDEV" or "IIMG"
    static constexpr int RowIdRole = Qt::UserRole + 2;   // map id or device id
    static constexpr int RowPosXRole = Qt::UserRole + 3; // the hot spot's posx, as text
    static constexpr int RowPosYRole = Qt::UserRole + 4;

    explicit CEMapDlg(QWidget *parent = nullptr);
    ~CEMapDlg() override;

    // An alarm start (status 1) or end of a device channel: type 0 alarm
    // input, 1 video channel.
    void DealEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status) override;
    // The device went offline: every alarm of it ends.
    void AllAlarmMiss(unsigned long lDevId, int alarmInputs) override;

    // Reads map.info again and rebuilds the tree and the view, keeping the
    // shown map and its centre.
    void initMap();
    void parsermapsources();
    void ParserOneSencenode(tinyxml2::XMLElement *sceneNode, QTreeWidgetItem *parent);
    void CreateDevTreeImage();
    // Removes the rows of that device (0: of every device the store no
    // longer knows) under a row; whether any went.
    bool DelDevice(QTreeWidgetItem *item, long lDevID);

    CMapView *mapView() const { return m_pMapView; }
    Ui_CEMapDlg *form() const { return ui.get(); }

public slots:
    void onTreeItemClicked(QTreeWidgetItem *item);
    void onEmapAlarm(ulong lDevId, int nChannel, int nType, int Status);
    void onUpdateMap();
    void on_Minibtn_clicked();
    void on_maxBtn_clicked(bool clicked);
    void on_closeBtn_clicked();
    void mapItemClicked(void *item);
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DelGroupOrg(long lOrgID);

signals:
    void sig_emapAlarm(ulong lDevId, int nChannel, int nType, int Status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applySkin();

    std::unique_ptr<Ui_CEMapDlg> ui;
    CMapView *m_pMapView = nullptr;
    QList<int> m_sceneIds;
    std::unique_ptr<CMapInfoFile> m_pDoc;
    tinyxml2::XMLElement *m_pMapInfo = nullptr;
    QToolButton *m_pTreeToggleBtn = nullptr;
    QList<QIcon> m_icons;
    int m_nMapIconIndex = 0;
    int m_nDevIconIndex = 0;
};
