/*
 * Shows the e-maps as a tree of maps, devices and links beside a view that draws the chosen map,
 * and passes alarms on to that view. initMap loads the document, hands its elements to the view
 * and rebuilds the tree from them; both the first load and each update go through it. The view's
 * scenes point into the document, so they must be cleared or deleted before it is reloaded or
 * destroyed. Clicks on tree rows and on link hot spots end in setMapScene. Device removal prunes
 * the tree rows in place without reloading the document.
 */
#include "EMapDlg.h"

#include "AtomicFile.h"
#include "DamagedFiles.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "WindowBar.h"
#include "controls/TipsDlg.h"
#include "ui_EMapDlg.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <tinyxml2.h>

#include <cstring>

using tinyxml2::XMLElement;

namespace {

// The comparison is exact and case-sensitive, and a null element counts as no match.
bool IsEmapElement(const XMLElement *element, const char *name)
{
    return element && element->Name() && std::strcmp(element->Name(), name) == 0;
}

} // namespace

CEMapDlg::CEMapDlg(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_CEMapDlg>())
{
    ui->setupUi(this);
    // Where this window's buttons sit until the skin sizes them.
    ui->windowBar->SetButtonAreaGeometry(QRect(359, 0, 71, 37));
    connect(ui->windowBar, &CWindowBar::sig_minimise, this, &CEMapDlg::on_Minibtn_clicked);
    connect(ui->windowBar, &CWindowBar::sig_maximise, this, &CEMapDlg::on_maxBtn_clicked);
    connect(ui->windowBar, &CWindowBar::sig_close, this, &CEMapDlg::on_closeBtn_clicked);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(Tr("Emap.Emap"));
    ui->tabWidget_2->hide();
    // Must precede initMap, whose tree rows take their icons from the list filled here.
    CreateDevTreeImage();
    initMap();
    ui->m_structureTree->show();

    m_pTreeToggleBtn = new QToolButton(this);
    m_pTreeToggleBtn->setObjectName(QStringLiteral("treeToggle"));
    m_pTreeToggleBtn->setFixedSize(10, 40);
    m_pTreeToggleBtn->setCheckable(true);
    m_pTreeToggleBtn->setChecked(true);
    m_pTreeToggleBtn->hide();
    m_pTreeToggleBtn->setStyleSheet(QStringLiteral("QToolButton{background:qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                                   "stop:0 white,stop:1 #d4d4d4);border: 1px solid #b2b2b2;}"));
    connect(m_pTreeToggleBtn, &QToolButton::clicked, ui->m_structureTree, &QWidget::setVisible);
    applySkin();
    // With the default connection type, an alarm emitted from another thread is queued and handled
    // in this window's thread, where the view may be touched.
    connect(this, &CEMapDlg::sig_emapAlarm, this, &CEMapDlg::onEmapAlarm);
}

// Left to Qt, the child view would be deleted by the QWidget base destructor, which runs after the
// members, the document among them, are already gone.
CEMapDlg::~CEMapDlg()
{
    // The view's scenes point into the document: they go first.
    delete m_pMapView;
    m_pMapView = nullptr;
}

void CEMapDlg::applySkin()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString oem = CAppSkin::kOemStyleFile;
    const CSkinValues &skin = app->Skin();
    // The main window's bar: the logo once, the window's title beside it.
    ui->windowBar->ShowTitle(windowTitle());
    ui->m_structureTree->setStyleSheet(
        QStringLiteral("QTreeWidget{border:1px solid %1;%2}")
            .arg(skin.borderColorText, app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), oem)));
    // The object name in the selector keeps the border on this widget alone; a plain QWidget rule
    // would also reach the widgets inside it.
    ui->m_mapWidget->setStyleSheet(
        QStringLiteral("QWidget#m_mapWidget{border:1px solid %1;%2}")
            .arg(skin.borderColorText, app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), oem)));
    if (app->GetOEMType() == 2)
        ui->windowBar->SetLogoMinimumSize(QSize(465, 40));
    ui->windowBar->DressButtons();
    ui->topWiget->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_topWiget"), oem));
    ui->statusBar->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_statusBar"), oem));
}

void CEMapDlg::CreateDevTreeImage()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    // Clearing first lets the icons be loaded again without the indices drifting: the map icon is
    // at 0 and the device icon at 1 after each run.
    m_icons.clear();
    m_icons.append(QIcon(app->GetIconPath(QStringLiteral("map"), QStringLiteral("MainWnd"))));
    m_nMapIconIndex = static_cast<int>(m_icons.size()) - 1;
    m_icons.append(QIcon(app->GetIconPath(QStringLiteral("CameraConnected"), QStringLiteral("MainWnd"))));
    m_nDevIconIndex = static_cast<int>(m_icons.size()) - 1;
}

// Only emits; the work is done in onEmapAlarm, reached through the signal.
void CEMapDlg::DealEmapAlarm(unsigned long lDevId, int nChannel, int nType, int Status)
{
    emit sig_emapAlarm(lDevId, nChannel, nType, Status);
}

// Uses the same signal as a single alarm, with channel 0, type -1 and status 0 in place of real
// values. The second argument is ignored.
void CEMapDlg::AllAlarmMiss(unsigned long lDevId, int)
{
    emit sig_emapAlarm(lDevId, 0, -1, 0);
}

void CEMapDlg::onEmapAlarm(ulong lDevId, int nChannel, int nType, int Status)
{
    if (m_pMapView)
        m_pMapView->on_emapAlarm(lDevId, nChannel, nType, Status);
}

void CEMapDlg::onUpdateMap()
{
    initMap();
}

void CEMapDlg::initMap()
{
    if (!m_pDoc)
        m_pDoc = std::make_unique<CMapInfoFile>();
    // The view's scenes point into the document that is about to be
    // replaced: they go before it is read again.
    int shownId = 0;
    QPoint centre;
    // Remembers the map on screen and its centre, so an update does not throw the operator back to
    // another place. On the first run there is no view and shownId stays 0.
    if (m_pMapView) {
        if (CMapScene *scene = m_pMapView->currentScene())
            shownId = scene->m_nMapId;
        centre = m_pMapView->center();
        m_pMapView->clearScene(false);
    }
    // Taken before the load, so the warning at the end covers only damage reported from here on.
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    m_pDoc->Load(CMapInfoFile::DefaultPath());
    parsermapsources();
    // A positive id was read from an existing view, so the pointer is valid here. The switch has
    // to wait until initView has given the view the new document's elements.
    if (shownId > 0)
        m_pMapView->switchMapScene(shownId, QPointF(centre));
    WarnFilesDamagedSince(this, reportedBefore, {CMapInfoFile::DefaultPath()});
}

void CEMapDlg::parsermapsources()
{
    m_sceneIds.clear();
    m_pMapInfo = m_pDoc->MapInfo();
    XMLElement *imgInfo = m_pDoc->ImgInfo();
    // The view and its connections are made once and kept across reloads. Connecting again on each
    // reload would handle one click several times.
    if (!m_pMapView) {
        m_pMapView = new CMapView(false, this);
        m_pMapView->setObjectName(QStringLiteral("emapView"));
        ui->m_mapLayout->addWidget(m_pMapView);
        m_pMapView->installEventFilter(this);
        connect(m_pMapView, QOverload<void *>::of(&CMapView::itemClicked), this, &CEMapDlg::mapItemClicked);
        // Said where the operator looks: a hidden window tells when the map
        // is picked.
        connect(m_pMapView, &CMapView::pictureUnreadable, this, [this](int, const QString &text) {
            if (isVisible())
                TipsDlg::Warn(this, text);
        });
        connect(ui->m_structureTree, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem *item, int) { onTreeItemClicked(item); });
    }
    // Comes before the rows are built, because ParserOneSencenode asks the view for each map's
    // source. Without map information the tree is left empty.
    m_pMapView->initView(m_pMapInfo, imgInfo);
    ui->m_structureTree->clear();
    if (!m_pMapInfo)
        return;
    for (XMLElement *scene = m_pMapInfo->FirstChildElement("SCENE"); scene; scene = scene->NextSiblingElement("SCENE"))
        ParserOneSencenode(scene, nullptr);
}

// Adds a row for one map and, below it, rows for its devices and links. A null parent puts the map
// at the top level.
void CEMapDlg::ParserOneSencenode(XMLElement *sceneNode, QTreeWidgetItem *parent)
{
    if (!sceneNode || !sceneNode->Attribute("id"))
        return;
    const int id = CMapInfoFile::IntAttribute(sceneNode, "id");
    // The first element with an id wins; later ones with the same id add no row.
    if (m_sceneIds.contains(id))
        return;
    m_sceneIds.append(id);
    auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->m_structureTree);
    XMLElement *source = m_pMapView->findMapSource(id);
    // The row stays in the tree without text, id or kind. The click and removal code test the
    // kind, so they pass over it.
    if (!source)
        return;
    row->setText(0, CMapInfoFile::TextAttribute(source, "name"));
    row->setData(0, RowIdRole, id);
    row->setData(0, RowKindRole, QStringLiteral("SCENE"));
    row->setIcon(0, m_icons.value(m_nMapIconIndex));
    for (XMLElement *child = sceneNode->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("id"))
            continue;
        // Positions are kept as text in the rows and turned into numbers only when a row is
        // clicked.
        const QString posX = CMapInfoFile::TextAttribute(child, "posx");
        const QString posY = CMapInfoFile::TextAttribute(child, "posy");
        if (IsEmapElement(child, "IDEV")) {
            const int deviceId = CMapInfoFile::IntAttribute(child, "id");
            CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
            // A device the store no longer holds gets no row, though its element stays in the
            // document.
            if (!device)
                continue;
            // Stored channels count from 0 and shown ones from 1: channel 2 is shown as 3, and an
            // element without a channel as 0.
            const int number = child->Attribute("channel") ? CMapInfoFile::IntAttribute(child, "channel") + 1 : 0;
            QString name = FixedText::Text(device->name);
            QString text;
            // For a device named Gate with number 3, a nonzero type gives Gate:3, while type 0
            // puts the translated alarm channel word before the 3. Only the latter form falls back
            // to the address when the name is empty.
            if (CMapInfoFile::ChannelTypeOf(child) != 0) {
                text = QStringLiteral("%1:%2").arg(name).arg(number);
            } else {
                if (name.isEmpty())
                    name = FixedText::Text(device->address);
                text = QStringLiteral("%1:%2%3").arg(name, Tr("AlarmChannel")).arg(number);
            }
            auto *deviceRow = new QTreeWidgetItem(row);
            deviceRow->setText(0, text);
            deviceRow->setData(0, RowKindRole, QStringLiteral("IDEV"));
            deviceRow->setData(0, RowIdRole, deviceId);
            deviceRow->setData(0, RowPosXRole, posX);
            deviceRow->setData(0, RowPosYRole, posY);
            deviceRow->setIcon(0, m_icons.value(m_nDevIconIndex));
        } else if (IsEmapElement(child, "IIMG")) {
            auto *linkRow = new QTreeWidgetItem(row);
            const int linked = CMapInfoFile::IntAttribute(child, "id");
            if (XMLElement *linkedSource = m_pMapView->findMapSource(linked)) {
                linkRow->setText(0, CMapInfoFile::TextAttribute(linkedSource, "name"));
                linkRow->setData(0, RowIdRole, linked);
                linkRow->setIcon(0, m_icons.value(m_nMapIconIndex));
            } else {
                // A link whose target has no source gets neither id nor icon. Its kind and
                // position are still set below, so clicking it centres the map it lies on.
                linkRow->setText(0, QStringLiteral("?"));
            }
            linkRow->setData(0, RowKindRole, QStringLiteral("IIMG"));
            linkRow->setData(0, RowPosXRole, posX);
            linkRow->setData(0, RowPosYRole, posY);
        }
    }
}

// A map row opens its map. A device or link row opens the map it lies on and centres on its
// position, so a link is not followed from the tree; that happens through its hot spot in the
// view.
void CEMapDlg::onTreeItemClicked(QTreeWidgetItem *item)
{
    if (!item || !m_pMapView)
        return;
    if (item->data(0, RowKindRole).toString() == QLatin1String("SCENE")) {
        m_pMapView->setMapScene(item->data(0, RowIdRole).toInt());
        return;
    }
    // An empty row (a map without its source) has nothing to show.
    QTreeWidgetItem *map = item->parent();
    if (!map || map->data(0, RowKindRole).toString() != QLatin1String("SCENE"))
        return;
    m_pMapView->setMapScene(map->data(0, RowIdRole).toInt());
    // The position belongs to the parent map, so that map has to be set first. Text that is not a
    // whole number counts as 0.
    m_pMapView->centerOn(item->data(0, RowPosXRole).toString().toInt(), item->data(0, RowPosYRole).toString().toInt());
}

void CEMapDlg::mapItemClicked(void *item)
{
    // The cast is unchecked, so the signal must carry a pointer that was a CMapLabelItem when it
    // became void.
    auto *hotSpot = static_cast<CMapLabelItem *>(item);
    // The key holds the target map's id above its lowest 1024 values, and integer division drops
    // the rest: 3079 is 3 * 1024 + 7 and opens map 3.
    if (hotSpot && m_pMapView && hotSpot->hotSpotType() == CMapLabelItem::MapLink)
        m_pMapView->setMapScene(hotSpot->key() / 1024);
}

// Removes matching device rows at or below the item and returns whether any went. After true for a
// device row the item has been deleted and must not be used.
bool CEMapDlg::DelDevice(QTreeWidgetItem *item, long lDevID)
{
    if (!item)
        return false;
    const QString kind = item->data(0, RowKindRole).toString();
    if (kind == QLatin1String("SCENE")) {
        bool removed = false;
        // The number of visits is fixed at the start and index advances only past a child that
        // stays. With children A, X, B and X matching, the second visit deletes X, B moves to
        // index 1, and the third visit looks at B.
        const int visits = item->childCount();
        int index = 0;
        for (int i = 0; i < visits; ++i) {
            if (DelDevice(item->child(index), lDevID))
                removed = true;
            else
                ++index;
        }
        return removed;
    }
    if (kind != QLatin1String("IDEV"))
        return false;
    const long deviceId = item->data(0, RowIdRole).toLongLong();
    bool gone = false;
    // A nonzero id removes that device's rows; 0 removes the rows of devices the store can no
    // longer find.
    if (lDevID != 0) {
        gone = deviceId == lDevID;
    } else {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
        gone = !device;
    }
    if (gone)
        delete item;
    return gone;
}

void CEMapDlg::slot_DelDevice(long lDevID, long)
{
    bool removed = false;
    for (int i = 0; i < ui->m_structureTree->topLevelItemCount(); ++i)
        removed = DelDevice(ui->m_structureTree->topLevelItem(i), lDevID) || removed;
    if (removed && m_pMapView)
        m_pMapView->refreshScene();
}

// The group id is not used. Rows go by the store's contents, so the group's devices must have left
// the store before this runs; one still found there keeps its row.
void CEMapDlg::slot_DelGroupOrg(long)
{
    for (int i = 0; i < ui->m_structureTree->topLevelItemCount(); ++i)
        DelDevice(ui->m_structureTree->topLevelItem(i), 0);
}

void CEMapDlg::on_Minibtn_clicked()
{
    ui->windowBar->Minimise();
}

void CEMapDlg::on_maxBtn_clicked(bool clicked)
{
    ui->windowBar->Maximise(clicked);
}

// Hiding keeps the view and its current map, and alarms go on reaching it while the window is
// closed.
void CEMapDlg::on_closeBtn_clicked()
{
    hide();
}

bool CEMapDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The filter is installed during initMap, before the constructor makes the button, so a
        // resize may arrive while the button is still null.
        if (watched == m_pMapView && m_pTreeToggleBtn) {
            const QRect area = ui->m_mapWidget->geometry();
            // Leaves 2 pixels free below the 40-pixel button. For an area with top 50 and height
            // 400, bottom is 449 and the button goes to 408, covering 408 to 447.
            m_pTreeToggleBtn->move(area.left(), area.bottom() - 2 - m_pTreeToggleBtn->height() + 1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CEMapDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}
