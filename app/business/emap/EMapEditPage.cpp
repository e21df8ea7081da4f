#include "EMapEditPage.h"

#include "ui_EMapEditPage.h"

#include "AppClock.h"
#include "AtomicFile.h"
#include "DamagedFiles.h"
#include "DataCenter.h"
#include "EMapDlg.h"
#include "EditMapSources.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "ListWidgetWithDrag.h"
#include "LogicMsg.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyDeviceListModeModel.h"
#include "MyFilterTreeView.h"
#include "MyListWidgetItem.h"
#include "OperationLog.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <tinyxml2.h>

#include <cstring>

using tinyxml2::XMLElement;

CEMapEditPage::CEMapEditPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui_CEMapEditPage>())
{
    ui->setupUi(this);
    ui->cancelBtn->hide();
    OEMInterFaceTweaks();
    initPage();
    Translation();
    m_bCtrlPressed = false;
    m_bChanged = false;
    applySkin();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *viewer = qobject_cast<CEMapDlg *>(top)) {
            connect(this, &CEMapEditPage::sig_updateMap, viewer, &CEMapDlg::onUpdateMap);
            break;
        }
    }
}

CEMapEditPage::~CEMapEditPage()
{
    // The view's scenes point into the document: they go first.
    delete m_pMapView;
    m_pMapView = nullptr;
}

void CEMapEditPage::OEMInterFaceTweaks()
{
    if (CGlobalAppData::Instance()->Skin().leftRight == 0)
        return;
    ui->gridLayout->removeWidget(ui->m_deviceTreeView);
    ui->gridLayout->removeWidget(ui->widget);
    ui->gridLayout->addWidget(ui->m_deviceTreeView, 0, 0, 1, 1);
    ui->gridLayout->addWidget(ui->widget, 0, 1, 1, 1);
}

void CEMapEditPage::Translation()
{
    ui->label->setText(Tr("Emap.Preview"));
    ui->label_3->setText(Tr("Emap.Name"));
    ui->label_2->setText(Tr("Emap.Please drag the picture to emap for adding hot point"));
    ui->newMapSource->setText(Tr("Emap.Add picture"));
    ui->saveBtn->setText(Tr("Emap.Save"));
    ui->clearBtn->setText(Tr("Emap.Clear"));
    ui->backBtn->setText(Tr("Emap.Recover"));
    ui->cancelBtn->setText(Tr("Emap.Cancel"));
}

void CEMapEditPage::applySkin()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString oem = CAppSkin::kOemStyleFile;
    for (CPictureButton *button : {ui->saveBtn, ui->clearBtn, ui->backBtn, ui->cancelBtn}) {
        int width = 0;
        int height = 0;
        button->setStyleSheet(app->GetBtnPicStyleSheet(QStringLiteral("MainWig_Operate_Btn"), width, height, false,
                                                       false, CAppSkin::kPictureFile));
        if (width > 0 && height > 0)
            button->setFixedSize(width, height);
    }
    const QString titleStyle = app->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"), oem);
    ui->title->setStyleSheet(QStringLiteral("QWidget#title{%1}").arg(titleStyle));
    ui->mid->setStyleSheet(QStringLiteral("QWidget#mid{%1}").arg(titleStyle));
    ui->mapSourceList->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), oem)
                                     + QStringLiteral("border:0px"));
    ui->bottom->setStyleSheet(QStringLiteral("QWidget#bottom{%1}")
                                  .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TAIL_BKGround"), oem)));
    // The add button's faces lie in the run-time tree, wherever the program
    // was started from.
    const QString buttons = app->ButtonsDir();
    ui->newMapSource->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;background-image:url(%1/button_gray.png);}"
                       "QToolButton:disabled{color:white;background-image:url(%1/button2_disable.png);}"
                       "QToolButton:hover{color:white;background-image:url(%1/button2_hover.png);}"
                       "QToolButton:pressed{color:white;background-image:url(%1/button2_press.png);}")
            .arg(buttons));
}

void CEMapEditPage::initPage()
{
    // The entries of the last reading go with their reads.
    for (const quint64 ticket : m_entryReads.keys())
        dropEntryRead(ticket);
    ui->mapSourceList->clear();
    auto *model = new CMyDeviceListModeModel(static_cast<CMyDeviceListModeModel::ListMode>(15), this);
    ui->m_deviceTreeView->setModel(model);
    delete m_pDeviceModel;
    m_pDeviceModel = model;
    ui->m_deviceTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->m_deviceTreeView->header()->setStretchLastSection(false);

    m_pDoc = std::make_unique<CMapInfoFile>();
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    m_pDoc->Load(CMapInfoFile::DefaultPath());
    parsermapsources();

    if (!m_pMapView) {
        m_pMapView = new CMapView(true, this);
        m_pMapView->setObjectName(QStringLiteral("emapEditView"));
        m_pMapView->initView(m_pDoc->MapInfo(), m_pDoc->ImgInfo());
        ui->mapviewLayout->addWidget(m_pMapView);
        connect(m_pMapView, QOverload<void *>::of(&CMapView::itemClicked), this, &CEMapEditPage::mapItemClicked);
        connect(m_pMapView, &CMapView::mapChanged, this, &CEMapEditPage::onMapChanged);
        connect(m_pMapView, &CMapView::pictureUnreadable, this, [this](int mapId, const QString &text) {
            // Told once: an entry of that map still being read leaves it to
            // the view.
            for (EntryRead &read : m_entryReads)
                if (read.mapId == mapId)
                    read.told = true;
            // The view shows the map it showed before, or none.
            showShownMapName();
            tell(text);
        });
        m_pMapView->setSourceResolver([this](quint64 ticket) { return readySource(ticket); });
    }
    if (!m_listConnected) {
        connect(ui->mapSourceList, &CListWidgetWithDrag::itemRclicked, this, &CEMapEditPage::listItemRclicked);
        m_listConnected = true;
    }
    // The page is whole before the box's own event loop runs.
    WarnFilesDamagedSince(this, reportedBefore, {CMapInfoFile::DefaultPath()});
}

namespace {

constexpr QSize kMapIconSize(130, 90);
// The last number given to a list entry: a picture read later, or a drag,
// finds its entry by it.
quint64 g_mapEntryTickets = 0;

// What an entry shows while its picture is read.
QIcon LoadingIcon(const QFont &font)
{
    QPixmap face(kMapIconSize);
    face.fill(QColor(0x2b, 0x34, 0x40));
    QPainter painter(&face);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(face.rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     Tr("Tip.Loading the picture..."));
    return QIcon(face);
}

} // namespace

bool CEMapEditPage::addListEntry(XMLElement *mapSource, bool added)
{
    const QString image = CMapInfoFile::TextAttribute(mapSource, "image");
    const QString path = CMapInfoFile::PicturePath(image);
    if (path.isEmpty())
        return false;
    auto *entry = new CMyListWidgetItem(LoadingIcon(ui->mapSourceList->font()),
                                        CMapInfoFile::TextAttribute(mapSource, "name"));
    entry->m_pMapSource = mapSource;
    entry->setData(Qt::ToolTipRole, CMapInfoFile::TextAttribute(mapSource, "desc"));
    entry->setData(Qt::SizeHintRole, QSize(130, 110));
    const quint64 ticket = ++g_mapEntryTickets;
    entry->m_ticket = ticket;
    ui->mapSourceList->addItem(entry);
    // An added one is a change as soon as it shows.
    if (added)
        m_addedUnread.insert(ticket);
    // The picture is read off the GUI thread, its header with it, whatever
    // its size; the entry, if it is still listed, takes it when it comes.
    // One whose header does not pass leaves the list as it was; one whose
    // data then cannot be read leaves it too, its map source kept in the
    // document, and is named.
    auto *loader = new CPictureLoader(this);
    EntryRead read;
    read.loader = loader;
    read.added = added;
    read.mapId = CMapInfoFile::IntAttribute(mapSource, "id", -1);
    m_entryReads.insert(ticket, read);
    loader->Load(
        path, kMapIconSize,
        [this, loader, ticket, image, added](const OperatorPicture::Picture &picture) {
            const EntryRead read = m_entryReads.take(ticket);
            loader->deleteLater();
            const bool addedUnsaved = m_addedUnread.remove(ticket);
            CMyListWidgetItem *listed = listedEntry(ticket);
            if (!listed)
                return;
            if (picture.outcome == OperatorPicture::Outcome::Read) {
                listed->setIcon(QIcon(OperatorPicture::ToPixmap(picture.image)));
                listed->m_bPictureRead = true;
                if (addedUnsaved)
                    m_bChanged = true;
                return;
            }
            delete listed;
            // The view that showed its map, or shows it still being read,
            // tells of it.
            if (read.told || viewReads(read.mapId))
                return;
            // The operator who added it, or asked for it, is told whatever
            // the cause.
            const bool damaged = picture.outcome == OperatorPicture::Outcome::Unreadable && picture.size.isValid();
            if (damaged || added || read.shown)
                tell(CMapView::PictureFailureText(image, picture));
        },
        // The operator who adds a map looks at it.
        added && isVisible() ? CPictureLoader::Need::Now : CPictureLoader::Need::Later);
    return true;
}

void CEMapEditPage::dropEntryRead(quint64 ticket)
{
    const auto read = m_entryReads.find(ticket);
    if (read == m_entryReads.end())
        return;
    read->loader->Cancel();
    read->loader->deleteLater();
    m_entryReads.erase(read);
    m_addedUnread.remove(ticket);
}

void CEMapEditPage::parsermapsources()
{
    XMLElement *imgInfo = m_pDoc->ImgInfo();
    if (!imgInfo)
        return;
    for (XMLElement *img = imgInfo->FirstChildElement("IMG"); img; img = img->NextSiblingElement())
        addListEntry(img);
}

CMyListWidgetItem *CEMapEditPage::listedEntry(quint64 ticket) const
{
    for (int i = 0; i < ui->mapSourceList->count(); ++i) {
        auto *listed = static_cast<CMyListWidgetItem *>(ui->mapSourceList->item(i));
        if (listed->m_ticket == ticket)
            return listed;
    }
    return nullptr;
}

XMLElement *CEMapEditPage::readySource(quint64 ticket) const
{
    const CMyListWidgetItem *listed = ticket ? listedEntry(ticket) : nullptr;
    return listed && listed->m_bPictureRead ? listed->m_pMapSource : nullptr;
}

void CEMapEditPage::showMapName(XMLElement *mapSource, const char *noNameKey)
{
    const QString name = CMapInfoFile::TextAttribute(mapSource, "name");
    ui->m_leMapName->setText(name.isEmpty() ? Tr(noNameKey) : name);
}

void CEMapEditPage::showShownMapName()
{
    if (CMapScene *scene = m_pMapView ? m_pMapView->currentScene() : nullptr)
        showMapName(m_pMapView->findMapSource(scene->m_nMapId), QT_TR_NOOP("get map's name failed!"));
    else
        ui->m_leMapName->clear();
}

bool CEMapEditPage::viewReads(int mapId) const
{
    const CMapScene *scene = m_pMapView ? m_pMapView->currentScene() : nullptr;
    return scene && scene->m_nMapId == mapId && scene->isLoading();
}

void CEMapEditPage::on_mapSourceList_itemActivated(QListWidgetItem *item)
{
    auto *entry = static_cast<CMyListWidgetItem *>(item);
    if (!entry)
        return;
    // One still being read is shown as a map being read, its read first; a
    // later activation replaces it.
    for (auto read = m_entryReads.begin(); read != m_entryReads.end(); ++read)
        read->shown = read.key() == entry->m_ticket;
    switchMapScene(entry->m_pMapSource);
}

void CEMapEditPage::switchMapScene(XMLElement *mapSource)
{
    if (!mapSource || !mapSource->Attribute("id") || !m_pMapView)
        return;
    XMLElement *scene = m_pDoc->Document().NewElement("SCENE");
    scene->SetAttribute("id", CMapInfoFile::IntAttribute(mapSource, "id"));
    // The view takes the element; the name follows only a map it showed.
    if (m_pMapView->switchMapScene(scene))
        showMapName(mapSource, QT_TR_NOOP("get map's name failed!"));
}

void CEMapEditPage::on_newMapSource_clicked()
{
    // Said before the picture is chosen and copied: no id is left for it.
    if (!m_pDoc->HasMapIdLeft()) {
        TipsDlg::Warn(this, Tr("Tip.No more maps can be added!"));
        return;
    }
    CEditMapSources dialog;
    const int result = m_sourceDialogRunner ? m_sourceDialogRunner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const int id = m_pDoc->TakeMapId();
    if (id == 0)
        return;
    XMLElement *img = m_pDoc->AppendImg(id, dialog.name(), dialog.image(), dialog.description());
    if (img)
        addListEntry(img, true);
}

bool CEMapEditPage::save()
{
    CReason error;
    if (m_pDoc->Save(&error))
        return true;
    TipsDlg::Warn(this, Tr("Tip.The e-map could not be saved to %1: %2. The changes are kept.")
                            .arg(QDir::toNativeSeparators(m_pDoc->Path()), Tr(error)));
    return false;
}

void CEMapEditPage::on_saveBtn_clicked()
{
    if (!m_pDoc || !CDataCenter::Instance()->GetPower(RIGHT_EMAP))
        return;
    if (save()) {
        emit sig_updateMap();
        setMapChanged(false);
    }
    PushOperationLog(Tr("Tip.Edit emap configure!"), CAppClock::Seconds());
}

void CEMapEditPage::on_clearBtn_clicked()
{
    if (!m_pMapView || !m_pMapView->currentScene())
        return;
    m_pMapView->currentScene()->removeAll();
    m_bChanged = true;
}

void CEMapEditPage::on_backBtn_clicked()
{
    // The button goes back from the map shown: without one it does nothing.
    if (!m_pMapView || !m_pMapView->currentScene())
        return;
    reloadSaved();
}

void CEMapEditPage::reloadSaved()
{
    const CMapScene *scene = m_pMapView ? m_pMapView->currentScene() : nullptr;
    const bool showing = scene != nullptr;
    const int shown = showing ? scene->m_nSceneKey : 0;
    delete m_pMapView;
    m_pMapView = nullptr;
    m_pDoc.reset();
    initPage();
    if (showing)
        m_pMapView->setMapScene(shown);
    // The name field follows the map now shown, or is empty without one.
    showShownMapName();
    setMapChanged(false);
}

void CEMapEditPage::on_cancelBtn_clicked()
{
}

void CEMapEditPage::setMapChanged(bool changed)
{
    m_bChanged = changed;
    if (!changed)
        m_addedUnread.clear();
}

void CEMapEditPage::onShowWaringMesaage()
{
    // Asked once: a way out taken while the question is open finds the
    // change still unsettled and asks nothing more.
    if (!isMapChanged() || m_asking)
        return;
    int answer = 0;
    {
        const QScopedValueRollback<bool> asking(m_asking, true);
        TipsDlg box(this);
        answer = box.ExecWithStyle(Tr("Tip.The map setting has changed,do you want to save now?"),
                                   Tr("System.Prompt"), false, wdkit::TIPS_WARNING);
    }
    if (answer == QDialog::Accepted) {
        // A failed save keeps the mark: the edits are still unsaved.
        on_saveBtn_clicked();
        return;
    }
    // What the operator declined goes, with a map shown or not: nothing of
    // it may be saved later.
    reloadSaved();
}

void CEMapEditPage::listItemRclicked(CMyListWidgetItem *item)
{
    if (!item)
        return;
    QMenu menu(ui->mapSourceList);
    QAction *remove = menu.addAction(Tr("remove it"));
    if (CSeams::Menu().Exec(menu, QCursor::pos()) == remove)
        removeMapSource();
}

void CEMapEditPage::removeMapSource()
{
    auto *entry = static_cast<CMyListWidgetItem *>(ui->mapSourceList->currentItem());
    if (!entry)
        return;
    dropEntryRead(entry->m_ticket);
    XMLElement *source = entry->m_pMapSource;
    if (source) {
        if (source->Attribute("id") && m_pMapView)
            m_pMapView->removeScene(CMapInfoFile::IntAttribute(source, "id"));
        if (tinyxml2::XMLNode *parent = source->Parent())
            parent->DeleteChild(source);
        else
            source->GetDocument()->DeleteNode(source);
    }
    delete entry;
    m_bChanged = true;
}

void CEMapEditPage::removeMapSource(CMyListWidgetItem *)
{
}

void CEMapEditPage::onMapChanged()
{
    m_bChanged = true;
}

void CEMapEditPage::tell(const QString &text)
{
    m_toTell.append(text);
    // One message at a time: pictures found while one is open follow it.
    if (m_telling)
        return;
    m_telling = true;
    while (!m_toTell.isEmpty())
        TipsDlg::Warn(this, m_toTell.takeFirst());
    m_telling = false;
}

void CEMapEditPage::mapItemClicked(void *item)
{
    auto *hotSpot = static_cast<CMapLabelItem *>(item);
    if (!m_bCtrlPressed || !hotSpot || !m_pMapView)
        return;
    XMLElement *element = hotSpot->getNodeInfo();
    if (!element || std::strcmp(element->Name(), "IIMG") != 0 || !element->Attribute("id"))
        return;
    XMLElement *linked = m_pMapView->findMapSource(CMapInfoFile::IntAttribute(element, "id"));
    if (linked) {
        XMLElement *scene = m_pDoc->Document().NewElement("SCENE");
        scene->SetAttribute("id", CMapInfoFile::IntAttribute(linked, "id"));
        if (m_pMapView->switchMapScene(scene))
            showMapName(linked, QT_TR_NOOP("Emap.Get map's name failed!"));
        return;
    }
    TipsDlg box(this);
    if (box.ExecWithStyle(Tr("Tip.Map source error!"), Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted
        && m_pMapView->currentScene())
        m_pMapView->currentScene()->removeItem(static_cast<QGraphicsItem *>(hotSpot));
}

void CEMapEditPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        m_bCtrlPressed = true;
    QWidget::keyPressEvent(event);
}

void CEMapEditPage::keyReleaseEvent(QKeyEvent *event)
{
    m_bCtrlPressed = false;
    QWidget::keyReleaseEvent(event);
}

void CEMapEditPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (const EntryRead &read : std::as_const(m_entryReads))
        if (read.added)
            read.loader->Want();
}

void CEMapEditPage::hideEvent(QHideEvent *event)
{
    // The e-map entry left: no one looks at the maps added meanwhile.
    for (const EntryRead &read : std::as_const(m_entryReads))
        if (read.added)
            read.loader->Unwant();
    QWidget::hideEvent(event);
}
