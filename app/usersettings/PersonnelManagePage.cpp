/*
 * Shows the user accounts as a list of cards and lets the administrator add, edit and delete them.
 * Add and Edit fill the form, the device tree and the hidden m_editCard, and set m_editMode; OK
 * then goes to SaveAdded() or SaveEdited(), and success returns to the list. Clicks in the tree
 * reach m_editCard as sig_SingleDevice, so device changes gather there until they are saved.
 * m_activeCard is the card that Edit and Delete work on. m_checkStates remembers the tree's check
 * marks and must be reset together with the model's.
 */
#include "PersonnelManagePage.h"

#include "ui_PersonnelManagePage.h"

#include "AppClock.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "DamagedFiles.h"
#include "DataCenter.h"
#include "DialogFolders.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogWriteSearch.h"
#include "LogicMsg.h"
#include "MyToolBox.h"
#include "OperationLog.h"
#include "OperatorPicture.h"
#include "PageHost.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "UserDeviceModel.h"
#include "UserInfoWidget.h"
#include "UserPassword.h"
#include "UserSettingsHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>

namespace {

// The model's items carry the address of their TREENODEINFO as an integer under this role.
constexpr int kUsersPageNodeRole = Qt::UserRole + 1;

// The folder of a usable user name under User/, or an empty text.
QString UsersPageFolderOf(const QString &name)
{
    // Callers must test for the empty text before building a path: QDir of an empty path means the
    // current directory. It also serves as the verdict on a name: ReadAllUserInfo() drops such an
    // entry and SaveAdded() refuses it.
    QString folderName;
    if (!CAppPaths::UserFolderName(name, &folderName) || !CLogWriteSearch::IsSafeUserName(name))
        return QString();
    return QDir(CAppPaths::UserDir()).filePath(folderName);
}

// Removes the entries of a folder without following links; false when one
// could not be removed.
bool UsersPageRemoveTree(const QString &folder)
{
    // A failure is remembered but does not stop the walk, so as much as possible is removed.
    bool ok = true;
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString path = QDir::toNativeSeparators(entry.absoluteFilePath());
        // The link test comes first because isDir() follows links and is true for a link to a
        // folder; such a link is removed as an entry and its target stays.
        if (entry.isSymLink() || !entry.isDir()) {
            // Links are left out here, as setPermissions() would change the file they point to.
            if (!entry.isSymLink())
                QFile::setPermissions(path, QFileDevice::WriteOwner | QFileDevice::ReadOwner);
            // The removal stands to the left of &&, so it runs even when an earlier entry has
            // failed.
            ok = QFile::remove(path) && ok;
        } else {
            ok = UsersPageRemoveTree(path) && ok;
        }
    }
    // rmdir takes only an empty folder, so it fails too when an entry was left behind.
    return QDir().rmdir(folder) && ok;
}

} // namespace

// The order matters: setupUi() makes the widgets, translates() sets the texts that
// OEMInterFaceTweaks() measures for button widths, and OEMInterFaceTweaks() creates m_scrollArea
// and m_userList, which the layouts below need. ReadAllUserInfo() in turn needs m_userListLayout.
CPersonnelManagePage::CPersonnelManagePage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_CPersonnelManagePage>())
{
    // Made without a parent; inserting it into verticalLayout_4 below gives it one.
    m_editCard = new CUserInfoWidget(true, nullptr);
    m_editCard->setObjectName(QStringLiteral("CUserInfoWidget"));
    m_ui->setupUi(this);
    m_photoLoader = new CPictureLoader(this);
    translates();
    OEMInterFaceTweaks();

    // The page works on the shared instance: clickTree(), RefreshTreeCheckState() and
    // slot_OnBtnAdd() change check marks in this same model.
    m_ui->m_deviceTree->setModel(CUserDeviceModel::Instance());

    m_toolBox = new CMyToolBox(this);
    m_toolBox->setObjectName(QStringLiteral("m_toolBox"));
    m_ui->verticalLayout_5->addWidget(m_toolBox);
    m_toolBox->addItem(Tr("User.User Manager"), m_ui->m_backImage, 0);
    m_toolBox->setCurrentItem(0);

    QHeaderView *header = m_ui->m_deviceTree->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    header->hide();
    // The tree takes clicks only while a user is added or a normal user is edited; leaving the
    // form disables it again.
    m_ui->m_deviceTree->setEnabled(false);
    m_ui->m_deviceTree->expandAll();

    m_userListLayout = new QVBoxLayout(m_userList);
    m_userListLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_userList);
    m_scrollArea->setWidgetResizable(true);

    // The single entry only displays a type: Add and Edit rewrite its text, and saving does not
    // read it back.
    m_ui->m_cmbUserType->addItem(Tr("User.Normal user"), 0);

    m_ui->verticalLayout_4->insertWidget(0, m_scrollArea);
    m_ui->verticalLayout_4->insertWidget(1, m_editCard);
    m_editCard->hide();
    m_ui->verticalLayout->setAlignment(Qt::AlignBottom);

    m_ui->m_btnUpdate->hide();
    m_ui->m_btnAdd->show();
    m_ui->m_btnDelete->show();
    m_ui->m_btnEdit->show();
    m_ui->m_editWidget->hide();
    m_ui->m_btnOk->hide();
    m_ui->m_btnCancel->hide();
    // A normal user's devices and groups live in the administrator's file, so
    // the device management right could not be used: its button stays hidden.
    m_ui->m_btnDeviceMag->hide();

    ReadAllUserInfo();

    connect(m_ui->m_btnAdd, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnAdd);
    connect(m_ui->m_btnUpdate, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnUpdate);
    connect(m_ui->m_btnDelete, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtdDel);
    connect(m_ui->m_btnEdit, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnEdit);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnCancel);
    connect(m_ui->m_btnOk, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnOK);
    connect(m_ui->m_deviceTree, &QTreeView::clicked, this, &CPersonnelManagePage::slot_OnClickTree);
    connect(this, &CPersonnelManagePage::sig_SingleDevice, m_editCard, &CUserInfoWidget::slot_SingleDevice);
    connect(m_ui->m_btnEdit_2, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnEdit2);

    // An empty field counts as unfinished input, not as refused, so the validator does not ensure
    // a name; SaveAdded() checks for that itself.
    m_ui->m_editUserName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]+$")), this));
    m_ui->m_editPhone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]+$")), this));
    // The cap of the login and lock dialogs, so every password typed here can log in.
    m_ui->m_edPassword->setMaxLength(kMaxUserPasswordChars);
    m_ui->m_edPasswordCheck->setMaxLength(kMaxUserPasswordChars);
}

CPersonnelManagePage::~CPersonnelManagePage() = default;

void CPersonnelManagePage::translates()
{
    Ui_CPersonnelManagePage &ui = *m_ui;
    ui.m_btnEdit_2->setText(Tr("User.Modify"));
    ui.m_lbUserName->setText(Tr("User.UserName"));
    ui.m_lbPassword->setText(Tr("User.Password"));
    ui.m_lbPasswordRedefine->setText(Tr("User.Password Check"));
    ui.m_lbType->setText(Tr("User.Type"));
    ui.m_lbphone->setText(Tr("User.Phone"));
    ui.m_lbPower->setText(Tr("User.Powers"));
    ui.m_btnMonitor->setText(Tr("User.MonitorPlan"));
    ui.m_btnPlayback->setText(Tr("User.Playback"));
    ui.m_btnPtz->setText(Tr("User.PTZCtrl"));
    ui.m_btnBackUp->setText(Tr("User.BackUp"));
    ui.m_btnAlarm->setText(Tr("User.AlarmLink"));
    ui.m_btnEmap->setText(Tr("User.E-map"));
    ui.m_btnDecod->setText(Tr("User.DecodeCtrl"));
    ui.m_btnDeviceMag->setText(Tr("User.DeviceManage"));
    ui.m_btnUpdate->setText(Tr("User.Update"));
    ui.m_btnAdd->setText(Tr("User.Add"));
    ui.m_btnDelete->setText(Tr("User.Delete"));
    ui.m_btnEdit->setText(Tr("User.Modify"));
    ui.m_btnOk->setText(Tr("User.OK"));
    ui.m_btnCancel->setText(Tr("User.Cancel"));
    // The TV-wall right stays shown, so the administrator can grant it.
}

void CPersonnelManagePage::OEMInterFaceTweaks()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString styleFile = CAppSkin::kOemStyleFile;
    const QString buttonsFile = CAppSkin::kPictureFile;
    const CSkinValues &skin = app->Skin();
    setStyleSheet(QStringLiteral("QWidget#m_editWidget{\t\t\t\t\t   %1}")
                      .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), styleFile)));
    m_ui->bottom->setStyleSheet(QStringLiteral("QWidget#bottom{%1}")
                                    .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TAIL_BKGround"), styleFile)));
    m_ui->m_deviceTree->setStyleSheet(
        QStringLiteral("QWidget#m_deviceTree{border:1px solid %1}").arg(skin.borderColorText));
    for (QToolButton *button : {m_ui->m_btnAdd, m_ui->m_btnUpdate, m_ui->m_btnDelete, m_ui->m_btnEdit,
                                m_ui->m_btnCancel, m_ui->m_btnOk}) {
        // Filled by GetBtnPicStyleSheet(); the size is fixed only when both values are positive,
        // otherwise the form's size stands.
        int width = 0;
        int height = 0;
        button->setStyleSheet(
            app->GetBtnPicStyleSheet(QStringLiteral("MainWig_Operate_Btn"), width, height, false, false, buttonsFile));
        if (width > 0 && height > 0)
            button->setFixedSize(width, height);
    }
    for (CPictureButton *button :
         {m_ui->m_btnEdit_2, m_ui->m_btnAlarm, m_ui->m_btnBackUp, m_ui->m_btnDecod, m_ui->m_btnDeviceMag,
          m_ui->m_btnEmap, m_ui->m_btnMonitor, m_ui->m_btnPlayback, m_ui->m_btnPtz}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), buttonsFile);
        // As wide as its words need, in any language: the skin's picture
        // stretches to the button.
        constexpr int kTextMargin = 12;
        // For example, a button 60 wide whose words take 70 becomes 70 + 12 = 82 wide; with words
        // of 40 it needs only 52 and stays at 60.
        button->setFixedWidth(
            std::max(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + kTextMargin));
    }

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border:1px solid %1;}").arg(skin.borderColorText));
    m_userList = new QWidget(m_scrollArea);
    m_userList->setObjectName(QStringLiteral("userlist"));
    m_userList->setStyleSheet(QStringLiteral("QWidget#userlist{%1}")
                                  .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), styleFile)));

    m_ui->Options->setFixedWidth(skin.playbackSideWidth);
    const QMargins side = skin.mainSideMargins;
    // The width left between the side margins: a side of 200 with margins of 5 and 5 gives 190.
    m_ui->m_backImage->setFixedWidth(skin.mainSideWidth - side.left() - side.right());
    m_ui->verticalLayout_5->setContentsMargins(skin.playbackSideMargins);
    // A value other than 0 moves the widget to the front of the row. It is taken out of the layout
    // first, so that it does not hold two places.
    if (skin.leftRight != 0) {
        m_ui->horizontalLayout_2->removeWidget(m_ui->widget);
        m_ui->horizontalLayout_2->insertWidget(0, m_ui->widget);
    }
    m_ui->horizontalLayout_2->setContentsMargins(skin.mainMargins);
    m_ui->horizontalLayout_2->setSpacing(skin.mainSpace);
}

// Asked anew at each Add, Edit, Delete and OK, not just once when the page is built.
bool CPersonnelManagePage::MayManage() const
{
    return CDataCenter::Instance()->IsManagerUser();
}

void CPersonnelManagePage::ShowTip(const QString &text)
{
    TipsDlg::Warn(this, text);
}

// Builds one card per entry of the user list, for the "admin" login only; any other login keeps an
// empty list. Entries without a usable folder name or without a userinfo.xml file are dropped from
// the list, which is then saved once after the loop.
void CPersonnelManagePage::ReadAllUserInfo()
{
    QDir users(CAppPaths::AppDir());
    // Only the outcome of cd() counts, as a test that the folder exists; the paths below come from
    // UsersPageFolderOf().
    if (!users.cd(QStringLiteral("../User"))) {
        ShowTip(Tr("Tip.Can't find the user!"));
        return;
    }
    CDataCenter *store = CDataCenter::Instance();
    if (store->m_userName != QLatin1String("admin"))
        return;
    XMLUserList &list = store->Accounts().List();
    bool removed = false;
    // Other operators' files are read first here, not at the login: their
    // damage is named now.
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    QStringList read;
    XMLUser user;
    // The loop runs while the list answers 0. Each pass must fetch the next entry itself, with
    // true to drop the current one and false to keep it.
    for (int at = list.FirstUser(user); at == 0;) {
        const QString name = FixedText::Text(user.UserName);
        const QString folder = UsersPageFolderOf(name);
        const QString info = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("userinfo.xml"));
        if (info.isEmpty() || !QFileInfo(info).isFile()) {
            removed = true;
            at = list.NextUser(user, true);
            continue;
        }
        auto *card = new CUserInfoWidget(false, nullptr);
        XMLUserInfo record;
        record.loadFile(QFile::encodeName(info).constData());
        read << info;
        // The list decides the id and the name the card stands for.
        record.UserID = user.UserID;
        FixedText::Copy(record.UserName, name.toUtf8());
        card->SetXmlUserInfo(record);
        const QString devices = QDir(folder).filePath(QStringLiteral("data.xml"));
        // Folder names are compared, not user names, so the test holds for whatever spelling leads
        // to the same folder.
        if (QString own; CAppPaths::UserFolderName(store->m_userName, &own) && QDir(folder).dirName() == own) {
            // The logged-in manager's data.xml is the store's device file,
            // which the store may not have written yet: his devices are the store's.
            CUserDeviceFile mine;
            mine.path = devices;
            mine.exists = true;
            for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo()))
                mine.ids.push_back(device->id);
            card->SetXmlUserDev(mine);
        } else {
            card->LoadXmlUserDev(devices);
            // Noted only for files this loop opens, so that the damage warning below speaks of
            // these; the manager's own data.xml is not read here.
            read << devices;
        }
        card->SetPersonalPage(this);
        // Inserting at the top puts the last entry of the list first on the page. The layout gives
        // the card its parent, which then owns it.
        m_userListLayout->insertWidget(0, card);
        at = list.NextUser(user, false);
    }
    WarnFilesDamagedSince(this, reportedBefore, read);
    if (removed && store->SaveUserListInfo() != 0)
        ShowTip(Tr("Tip.The file could not be written:") + QStringLiteral(" userlist.xml"));
}

// Takes over the card: the layout makes it a child of m_userList. SetPersonalPage() ties it to
// this page just as for the cards built here.
void CPersonnelManagePage::AddUserInfoWidget(CUserInfoWidget *card)
{
    if (!card)
        return;
    card->SetPersonalPage(this);
    m_userListLayout->insertWidget(0, card);
}

// Goes by the layout, from top to bottom, so the answer follows the order shown. Items that hold
// no card are passed over.
QList<CUserInfoWidget *> CPersonnelManagePage::Cards() const
{
    QList<CUserInfoWidget *> cards;
    for (int i = 0; i < m_userListLayout->count(); ++i)
        if (auto *card = qobject_cast<CUserInfoWidget *>(m_userListLayout->itemAt(i)->widget()))
            cards << card;
    return cards;
}

// 1 is a new user, 2 an existing one, 3 and 4 the list. In case 2 the name is locked, because the
// user's folder is found by it. These numbers are not those of m_editMode, where 1 means adding
// and 3 means editing.
void CPersonnelManagePage::SetUIWidget(int nType)
{
    bool browse = false;
    if (nType == 1)
        m_ui->m_editUserName->setEnabled(true);
    else if (nType == 2)
        m_ui->m_editUserName->setEnabled(false);
    else if (nType == 3 || nType == 4)
        browse = true;
    m_ui->m_btnAdd->setVisible(browse);
    m_ui->m_btnDelete->setVisible(browse);
    m_ui->m_btnEdit->setVisible(browse);
    m_ui->m_editWidget->setVisible(!browse);
    m_ui->m_btnOk->setVisible(!browse);
    m_ui->m_btnCancel->setVisible(!browse);
    m_ui->m_btnUpdate->hide();
}

// Keeps at most one card chosen. Clicks on A, A, B and C choose A, choose none, choose B, then
// collapse B and choose C.
void CPersonnelManagePage::slot_activeWidger(CUserInfoWidget *pWidget)
{
    if (!m_activeCard) {
        m_activeCard = pWidget;
    } else if (m_activeCard == pWidget) {
        m_activeCard = nullptr;
    } else {
        m_activeCard->SetExpand(false);
        m_activeCard = pWidget;
    }
}

void CPersonnelManagePage::slot_OnClickTree(const QModelIndex &index)
{
    // An item without this data yields 0, hence a null pointer, and the click does nothing. The
    // node is only pointed to, not owned.
    m_clickedNode = reinterpret_cast<TREENODEINFO *>(
        static_cast<quintptr>(index.data(kUsersPageNodeRole).toLongLong()));
    if (m_clickedNode)
        clickTree(m_clickedNode->pItem);
}

// Turns a changed check mark into sig_SingleDevice signals, one per device whose state differs
// from the remembered one. A node of type 1 is a device; any other passes its mark down to its
// children. Checking a group of two devices, one of them already checked, therefore emits one
// signal, for the other.
void CPersonnelManagePage::clickTree(QStandardItem *item)
{
    if (!item)
        return;
    const quintptr key = reinterpret_cast<quintptr>(item);
    // An item not in the map counts as unchecked, since Qt::Unchecked is 0.
    const auto seen = m_checkStates.find(key);
    const int before = seen == m_checkStates.end() ? 0 : seen->second;
    const int now = item->data(Qt::CheckStateRole).toInt();
    // A click that only selects the row leaves the mark as it was and ends here.
    if (before == now)
        return;
    m_checkStates[key] = now;
    const bool del = now == Qt::Unchecked;
    const TREENODEINFO *node = TreeNodeOf(item);
    if (!node)
        return;
    if (node->nType == 1) {
        emit sig_SingleDevice(static_cast<long>(node->lID), del);
        return;
    }
    CUserDeviceModel *model = CUserDeviceModel::Instance();
    // No row count is asked for: the first row without a child ends the loop.
    for (int row = 0;; ++row) {
        QStandardItem *child = model->GetChildNode(item, row);
        if (!child)
            break;
        // The mark is set before the recursion, because clickTree() reads the child's new state
        // from the item.
        child->setData(now, Qt::CheckStateRole);
        const TREENODEINFO *childNode = TreeNodeOf(child);
        if (!childNode)
            continue;
        // Devices are settled here without a recursive call, with the same rule: remember the new
        // state, and signal only on a change.
        if (childNode->nType == 1) {
            const quintptr childKey = reinterpret_cast<quintptr>(child);
            const auto was = m_checkStates.find(childKey);
            const int previous = was == m_checkStates.end() ? 0 : was->second;
            m_checkStates[childKey] = now;
            if (previous != now)
                emit sig_SingleDevice(static_cast<long>(childNode->lID), del);
        } else {
            clickTree(child);
        }
    }
}

// Makes the tree show a user's devices. Marks and m_checkStates are set together, so that the next
// click on a checked device is seen as a change to unchecked. No signal goes out, since only
// clickTree() emits sig_SingleDevice; the caller hands the device list to m_editCard itself.
void CPersonnelManagePage::RefreshTreeCheckState(const CUserDeviceFile &devices)
{
    CUserDeviceModel *model = CUserDeviceModel::Instance();
    model->ResetAllCheckState();
    m_checkStates.clear();
    for (int64_t id : devices.ids) {
        QStandardItem *node = model->FindDeviceNodeByID(static_cast<long>(id), 0);
        // An id that has no node in the tree lands under key 0, which clickTree() does not look up
        // because it returns early on a null item.
        m_checkStates[reinterpret_cast<quintptr>(node)] = Qt::Checked;
        if (node)
            node->setData(Qt::Checked, Qt::CheckStateRole);
    }
}

// Nothing needs undoing: tree clicks and typed text have touched only m_editCard and the form, and
// the next Add or Edit fills both anew. The cards in the list still hold the saved state.
void CPersonnelManagePage::slot_OnBtnCancel()
{
    m_editCard->hide();
    m_scrollArea->show();
    SetUIWidget(4);
    m_ui->m_deviceTree->setEnabled(false);
}

void CPersonnelManagePage::slot_OnBtnUpdate() {}

void CPersonnelManagePage::slot_OnBtnAdd()
{
    if (!MayManage())
        return;
    m_ui->m_deviceTree->setEnabled(true);
    // Goes together with clearing m_checkStates below. If old states stayed in the map, checking a
    // device that the last user had would look like no change and send no signal.
    CUserDeviceModel::Instance()->ResetAllCheckState();
    // Empty records replace what an earlier Add or Edit left in the card, which is used again each
    // time.
    m_editCard->SetXmlUserDev(CUserDeviceFile());
    m_editCard->SetXmlUserInfo(XMLUserInfo());
    m_editCard->RefreshUI();
    m_editCard->show();
    m_scrollArea->hide();
    m_checkStates.clear();
    m_picturePath.clear();
    // Stops a photo still being loaded for the user edited before, ahead of clearing the frame.
    m_photoLoader->Cancel();
    m_ui->m_lbPic->clear();
    SetUIWidget(1);
    m_ui->m_editUserName->clear();
    m_ui->m_editPhone->clear();
    m_ui->m_edPassword->clear();
    m_ui->m_edPasswordCheck->clear();
    m_ui->m_cmbUserType->setItemText(0, Tr("User.Normal user"));
    for (CPictureButton *button : {m_ui->m_btnMonitor, m_ui->m_btnPlayback, m_ui->m_btnPtz, m_ui->m_btnBackUp,
                                   m_ui->m_btnDeviceMag, m_ui->m_btnDecod, m_ui->m_btnAlarm, m_ui->m_btnEmap}) {
        // Enabled again as well, because editing a manager leaves these buttons disabled.
        button->setChecked(false);
        button->setEnabled(true);
    }
    // Makes OK go to SaveAdded().
    m_editMode = 1;
}

// The common entry check of Edit and Delete. Without the right to manage it returns null silently,
// without a chosen card it returns null after a tip. The pointer leads into the active card and
// must not be used once that card is deleted.
const XMLUserInfo *CPersonnelManagePage::ChosenUser()
{
    if (!MayManage())
        return nullptr;
    if (!m_activeCard) {
        ShowTip(Tr("Tip.Please select one user!"));
        return nullptr;
    }
    return &m_activeCard->UserInfo();
}

void CPersonnelManagePage::slot_OnBtnEdit()
{
    const XMLUserInfo *chosen = ChosenUser();
    if (!chosen)
        return;
    const XMLUserInfo &user = *chosen;
    // A manager's devices and rights are shown but locked; phone, picture and password can still
    // be changed.
    const bool manager = user.UserType == 1;
    m_ui->m_deviceTree->setEnabled(!manager);
    // Tree and edit card get the same device list, so later clicks change it from a common
    // starting point.
    RefreshTreeCheckState(m_activeCard->XmlUserDev());
    m_editCard->SetXmlUserInfo(user);
    m_editCard->SetXmlUserDev(m_activeCard->XmlUserDev());
    m_picturePath = FixedText::Text(user.PicturePath);
    m_editCard->show();
    m_ui->m_editUserName->setText(FixedText::Text(user.UserName));
    m_ui->m_editPhone->setText(FixedText::Text(user.UserPhone));
    // The stored form is never shown: empty fields keep the password.
    m_ui->m_edPassword->clear();
    m_ui->m_edPasswordCheck->clear();
    m_ui->m_cmbUserType->setItemText(0, manager ? Tr("User.System manager") : Tr("User.Normal user"));
    // The index is the bit number in UserPower and must agree with the order in
    // RightsFromButtons(). A UserPower of 5, bits 0 and 2, checks m_btnMonitor and m_btnPtz.
    CPictureButton *const rights[8] = {m_ui->m_btnMonitor,   m_ui->m_btnPlayback, m_ui->m_btnPtz,
                                       m_ui->m_btnBackUp,    m_ui->m_btnDeviceMag, m_ui->m_btnDecod,
                                       m_ui->m_btnAlarm,     m_ui->m_btnEmap};
    for (int bit = 0; bit < 8; ++bit) {
        rights[bit]->setEnabled(!manager);
        rights[bit]->setChecked((user.UserPower & (1 << bit)) != 0);
    }
    ShowPicture(m_picturePath);
    m_scrollArea->hide();
    SetUIWidget(2);
    // Makes OK go to SaveEdited().
    m_editMode = 3;
}

void CPersonnelManagePage::ShowPicture(const QString &path)
{
    ShowUserPicture(m_ui->m_lbPic, m_photoLoader, path);
}

void CPersonnelManagePage::slot_OnBtnEdit2()
{
    const QString file =
        CSeams::Files().OpenFileName(this, Tr("Select File"), DialogFolders::StartIn("operator picture"),
                                     Tr("pictures (*.jpg *.png *.jpeg)"));
    DialogFolders::Chosen("operator picture", file, false);
    if (file.isEmpty())
        return;
    // Counted in UTF-8 bytes, not characters, as the record stores it. A path that fills the whole
    // field is refused too, for it would leave no room for the closing zero.
    if (file.toUtf8().size() >= static_cast<int>(sizeof XMLUserInfo::PicturePath)) {
        ShowTip(Tr("Tip.The picture path is too long!"));
        return;
    }
    // Its header is read with it, off the GUI thread. The pick counts at
    // once, so an OK pressed before the read answers keeps it; one refused as
    // too large puts back the photo that was shown and the path before it.
    QLabel *frame = m_ui->m_lbPic;
    // Picture and path are taken before ShowUserPicture() changes the frame, so that a refusal can
    // bring both back.
    const QPixmap shown = frame->pixmap();
    const QString before = m_picturePath;
    m_picturePath = file;
    ShowUserPicture(frame, m_photoLoader, file, [this, frame, shown, before, file](const OperatorPicture::Picture &picture) {
        if (picture.outcome != OperatorPicture::Outcome::TooLarge)
            return;
        // Put back only while this pick is still the current one; a path chosen since then stays.
        if (m_picturePath == file)
            m_picturePath = before;
        // Without an earlier pixmap to restore, the photo is loaded again from the path now in
        // force.
        if (shown.isNull())
            ShowPicture(m_picturePath);
        else
            frame->setPixmap(shown);
        ShowTip(OperatorPicture::TooLargeText(picture));
    });
}

// Goes from the highest bit to the lowest, shifting before each button, so the last one,
// m_btnMonitor, ends up in bit 0. With only m_btnPtz and m_btnMonitor checked, power runs 0, 0, 0,
// 0, 0, 1, 2, 5. The order is the reverse of the array in slot_OnBtnEdit().
int CPersonnelManagePage::RightsFromButtons() const
{
    int power = 0;
    for (const CPictureButton *button : {m_ui->m_btnEmap, m_ui->m_btnAlarm, m_ui->m_btnDecod, m_ui->m_btnDeviceMag,
                                         m_ui->m_btnBackUp, m_ui->m_btnPtz, m_ui->m_btnPlayback, m_ui->m_btnMonitor})
        power = (power << 1) | (button->isChecked() ? 1 : 0);
    return power;
}

// A save that returns false has already shown its reason; the form then stays open with what was
// typed. Unwritten files alone do not always mean false, see the two save methods.
void CPersonnelManagePage::slot_OnBtnOK()
{
    if (!MayManage())
        return;
    bool done = true;
    if (m_editMode == 3 && m_activeCard)
        done = SaveEdited();
    else if (m_editMode == 1)
        done = SaveAdded();
    if (done)
        ReturnToBrowsing();
}

// Changes the record inside m_editCard, writes its files and only then copies it to the card in
// the list. Returns false only for a password problem, before any file is written. A file that
// cannot be written is named in a tip, but the edit still counts as done.
bool CPersonnelManagePage::SaveEdited()
{
    const QString password = m_ui->m_edPassword->text();
    if (password != m_ui->m_edPasswordCheck->text()) {
        ShowTip(Tr("Tip.Please make sure the input password is right!"));
        return false;
    }
    // A reference, so the changes below go straight into the card that writes the file.
    XMLUserInfo &record = m_editCard->UserInfo();
    const QString name = FixedText::Text(record.UserName);
    if (password.isEmpty()) {
        // Unchanged: keep what the file holds now, which a password change
        // since the page was built may have renewed.
        XMLUserInfo current;
        // The stored password is taken over only if the file loads and holds one; otherwise the
        // record keeps the one it got from the list's card.
        const QString folder = UsersPageFolderOf(name);
        if (!folder.isEmpty() &&
            current.loadFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("userinfo.xml"))).constData()) == 0 &&
            current.UserPassword[0] != '\0')
            std::memcpy(record.UserPassword, current.UserPassword, sizeof record.UserPassword);
    } else if (CDataCenter::SetUserPassword(record, password) != USER_PASSWORD_OK) {
        ShowTip(Tr("Tip.Please make sure the input password is right!"));
        return false;
    }
    // Both fields are zeroed first, so that no bytes of a longer old text remain behind a shorter
    // new one.
    std::memset(record.UserPhone, 0, sizeof record.UserPhone);
    std::memset(record.PicturePath, 0, sizeof record.PicturePath);
    FixedText::Copy(record.UserPhone, m_ui->m_editPhone->text().toUtf8());
    FixedText::Copy(record.PicturePath, m_picturePath.toUtf8());
    // A manager's rights stay as they are, since his buttons are locked.
    if (record.UserType != 1)
        record.UserPower = RightsFromButtons();

    // A failed userinfo.xml does not keep data.xml from being tried; the tip at the end names
    // both.
    QStringList unwritten;
    if (m_editCard->SaveUserInfoFile() != 0)
        unwritten << QStringLiteral("userinfo.xml");
    if (m_editCard->SaveUserDeviceFile(false) != 0)
        unwritten << QStringLiteral("data.xml");

    CDataCenter *store = CDataCenter::Instance();
    // When the edited user is the one logged in, the store reads his record again. This must
    // follow the save, or it would bring back the old values.
    if (name.compare(store->m_userName, Qt::CaseInsensitive) == 0) {
        store->ReadUserInfo();
        // A remembered login follows the new password; otherwise the key is left alone.
        if (!password.isEmpty() && CDataCenter::RememberLoginChosen())
            store->RememberLogin(store->m_userName);
    }
    // The list's card follows only now, so a refused password leaves it unchanged.
    m_activeCard->SetXmlUserInfo(record);
    m_activeCard->SetXmlUserDev(m_editCard->XmlUserDev());
    LogOperation(QT_TR_NOOP("User.Edit user"), m_ui->m_editUserName->text());
    if (!unwritten.isEmpty())
        ShowTip(Tr("Tip.The file could not be written:") + QLatin1Char(' ') +
                unwritten.join(QStringLiteral(", ")));
    return true;
}

// Checks the input, enters the user in the list, writes his files and adds a card. Up to AddUser()
// a refusal leaves the list untouched; a userinfo.xml that cannot be written takes the entry out
// again. Later failures are only reported, and the user stays added.
bool CPersonnelManagePage::SaveAdded()
{
    // Lower case makes "Bob" and "bob" the same user, for the duplicate check as well as for the
    // folder.
    const QString name = m_ui->m_editUserName->text().toLower();
    const QString password = m_ui->m_edPassword->text();
    if (password != m_ui->m_edPasswordCheck->text()) {
        ShowTip(Tr("Tip.Please make sure the input password is right!"));
        return false;
    }
    CDataCenter *store = CDataCenter::Instance();
    XMLUserList &list = store->Accounts().List();
    const QByteArray nameBytes = name.toUtf8();
    // The limit is in bytes: 63 pass, 64 are refused. A name that gives no usable folder gets the
    // same tip as an empty one.
    if (name.isEmpty() || nameBytes.size() >= 64 || UsersPageFolderOf(name).isEmpty()) {
        ShowTip(Tr("Tip.Please input the user name!"));
        return false;
    }
    // The logged-in name is compared separately, ignoring case, so it is refused even if the list
    // does not hold it.
    if (list.IsUserExist(nameBytes.constData()) || name.compare(store->m_userName, Qt::CaseInsensitive) == 0) {
        ShowTip(Tr("Tip.The user exists,please change another name!"));
        return false;
    }
    if (password.isEmpty()) {
        ShowTip(Tr("Tip.Please input the password!"));
        return false;
    }
    // The device list clicked in the tree is already in this card; only the user record is filled
    // in here.
    XMLUserInfo &record = m_editCard->UserInfo();
    std::memset(record.UserName, 0, sizeof record.UserName);
    std::memset(record.UserPhone, 0, sizeof record.UserPhone);
    std::memset(record.PicturePath, 0, sizeof record.PicturePath);
    // Done before AddUser(), so that a password that cannot be set leaves no entry behind.
    if (CDataCenter::SetUserPassword(record, password) != USER_PASSWORD_OK) {
        ShowTip(Tr("Tip.Please make sure the input password is right!"));
        return false;
    }
    FixedText::Copy(record.UserName, nameBytes);
    FixedText::Copy(record.UserPhone, m_ui->m_editPhone->text().toUtf8());
    FixedText::Copy(record.PicturePath, m_picturePath.toUtf8());
    // Users added here are normal users; this page does not create managers.
    record.UserType = 0;
    // The device management right is never given here (see the constructor).
    record.UserPower = RightsFromButtons() & ~(1 << RIGHT_DEVICE_MANAGE);

    XMLUser entry;
    FixedText::Copy(entry.UserName, nameBytes);
    // A negative id means refused, with -1 for a name already in the list; other negative values
    // are shown as a bad name.
    const int64_t id = list.AddUser(entry);
    if (id < 0) {
        ShowTip(id == -1 ? Tr("Tip.The user exists,please change another name!")
                         : Tr("Tip.Please input the user name!"));
        return false;
    }
    // The id comes from the list and must be in the record before the file is written.
    record.UserID = id;
    // This file is essential: ReadAllUserInfo() drops a user without it, so the list entry is
    // withdrawn when it cannot be written.
    if (m_editCard->SaveUserInfoFile() != 0) {
        list.DelUser(id);
        ShowTip(Tr("Tip.The file could not be written:") + QStringLiteral(" userinfo.xml"));
        return false;
    }
    QStringList unwritten;
    if (m_editCard->SaveUserDeviceFile(true) != 0)
        unwritten << QStringLiteral("data.xml");
    // Written after userinfo.xml, so the saved list does not name the new user before his record
    // exists.
    if (store->SaveUserListInfo() != 0)
        unwritten << QStringLiteral("userlist.xml");

    // The list gets a card of its own with copies of record and devices, because m_editCard is
    // refilled for the next user.
    auto *card = new CUserInfoWidget(false, nullptr);
    card->SetXmlUserInfo(record);
    card->SetXmlUserDev(m_editCard->XmlUserDev());
    card->SetPersonalPage(this);
    m_userListLayout->insertWidget(0, card);
    m_ui->m_deviceTree->setEnabled(false);
    LogOperation(QT_TR_NOOP("User.Add user"), name);
    RefreshAlarmPanelUsers();
    if (!unwritten.isEmpty())
        ShowTip(Tr("Tip.The file could not be written:") + QLatin1Char(' ') +
                unwritten.join(QStringLiteral(", ")));
    return true;
}

// Leaves m_editMode as it is: OK is hidden along with the form, and the next Add or Edit sets the
// mode again.
void CPersonnelManagePage::ReturnToBrowsing()
{
    m_editCard->hide();
    m_scrollArea->show();
    SetUIWidget(3);
    m_ui->m_deviceTree->setEnabled(false);
}

// Deletes the chosen user after a confirmation: first his folder, then the list entry and the
// card, and last the list is saved. Managers are refused before the question is asked.
void CPersonnelManagePage::slot_OnBtdDel()
{
    const XMLUserInfo *chosen = ChosenUser();
    if (!chosen)
        return;
    const XMLUserInfo &user = *chosen;
    if (user.UserType == 1) {
        ShowTip(Tr("Tip.Administrator can't be deleted!"));
        return;
    }
    // A copy, because user lies inside the card deleted below and the log entry still needs the
    // name.
    const QString name = FixedText::Text(user.UserName);
    TipsDlg box(this);
    const int answer = box.ExecWithStyle(Tr("Tip.Are you sure to delete the user :") + name,
                                         Tr("System.Prompt"), false, wdkit::TIPS_WARNING);
    if (answer == 1) {
        // Without a usable folder name nothing on the disk is touched; the list entry and the card
        // still go.
        const QString folder = UsersPageFolderOf(name);
        if (!folder.isEmpty())
            DelUserDirectory(folder);
        CDataCenter *store = CDataCenter::Instance();
        // Must come before the card is deleted, as the id is read from the card's record.
        store->DelUserInfo(user.UserID);
        CUserInfoWidget *card = m_activeCard;
        // Cleared before the delete, so that no later click works on a card that is gone.
        m_activeCard = nullptr;
        m_userListLayout->removeWidget(card);
        delete card;
        if (store->SaveUserListInfo() != 0)
            ShowTip(Tr("Tip.The file could not be written:") + QStringLiteral(" userlist.xml"));
        LogOperation(QT_TR_NOOP("User.Del user"), name);
    }
    RefreshAlarmPanelUsers();
}

// Checks path step by step before anything is removed: it must be a real folder, lie directly in
// the user folder, carry a proper user folder name and not belong to the logged-in user. Returns
// false when a check refuses it or something could not be removed.
bool CPersonnelManagePage::DelUserDirectory(const QString &path)
{
    const QFileInfo target(path);
    // A folder that is already gone counts as success. A link to nowhere also reports that it does
    // not exist, so links are asked for separately and refused below.
    if (!target.exists() && !target.isSymLink())
        return true;
    // Only a real folder directly inside User/, named as a user's folder is.
    const QString users = QFileInfo(CAppPaths::UserDir()).canonicalFilePath();
    if (target.isSymLink() || !target.isDir() || users.isEmpty())
        return false;
    // Resolves links and ".." in the whole path, so the comparison with the user folder is made on
    // real locations.
    const QString canonical = target.canonicalFilePath();
    const QFileInfo resolved(canonical);
    QString folderName;
    // With a user folder U, U/bob passes if "bob" is its own folder name, while U/bob/x fails
    // because its parent is U/bob. U itself fails too, as its parent lies above.
    if (canonical.isEmpty() || resolved.absolutePath() != users ||
        !CAppPaths::UserFolderName(resolved.fileName(), &folderName) || folderName != resolved.fileName())
        return false;
    QString own;
    // Keeps the folder of the session in use, even if the list holds an entry that leads to it.
    if (CAppPaths::UserFolderName(CDataCenter::Instance()->m_userName, &own) && own == folderName)
        return false;
    // Works on the resolved path that was checked, not on the one passed in.
    return UsersPageRemoveTree(canonical);
}

// Callers pass the key through QT_TR_NOOP, which marks it for translation without translating it;
// that happens here, so the log text is in the language in use at that moment.
void CPersonnelManagePage::LogOperation(const char *key, const QString &name)
{
    PushOperationLog(Tr(key) + name, CAppClock::Seconds());
}

// Called after a user is added and at the end of the delete slot, so that the alarm panel's user
// list can follow the change. Without a host above the page nothing happens.
void CPersonnelManagePage::RefreshAlarmPanelUsers()
{
    // The panel belongs to the main window, above this page.
    if (auto *host = HostOf<IUserSettingsHost>(this))
        host->ReloadAlarmPanelUsers();
}
