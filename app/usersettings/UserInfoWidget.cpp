/*
 * Shows one user as a card: name, type, phone, rights, picture and a table of assigned devices.
 * The card keeps two inputs, m_xmlUserInfo and m_xmlUserDev, and RefreshUI redraws it from them,
 * looking the device ids up in the data center. m_mapDevice mirrors the table rows; AddDevice and
 * DelDevice change both together, and SaveUserDeviceFile writes the ids found in that map.
 * Pictures arrive later through a CPictureLoader, whose urgency follows whether the label is on
 * screen.
 */
#include "UserInfoWidget.h"

#include "ui_UserInfoWidget.h"

#include "AppPaths.h"
#include "DataCenter.h"
#include "ElasticWnd.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "OperatorPicture.h"
#include "PersonnelManagePage.h"
#include "XMLDeviceInfo.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace {

// Right n of a user and how the card names it; the separator goes before
// the name.
struct UserCardRight
{
    // Passed to Tr when the text is built; QT_TR_NOOP only marks the string for translation.
    const char *key;
    const char *separator;
};
// The index is the bit number in the user's power value, so reordering the entries would give the
// rights wrong names.
const UserCardRight kUserCardRights[8] = {
    {QT_TR_NOOP("User.MonitorPlan"), ""},    {QT_TR_NOOP("User.Playback"), " "},
    {QT_TR_NOOP("User.PTZCtrl"), " "},       {QT_TR_NOOP("User.BackUp"), " "},
    {QT_TR_NOOP("User.Device Manage"), ","}, {QT_TR_NOOP("User.Decode Manage"), " "},
    {QT_TR_NOOP("User.Alarm Link"), " "},    {QT_TR_NOOP("User.E-map"), " "},
};

// Someone waits to see a label's picture only while the label is on screen:
// a card on a page no one sees gives way to the map the operator looks at.
class CWaitWhileShown : public QObject
{
public:
    // The loader is the parent, so the filter is deleted with it and m_loader stays valid for the
    // filter's whole life.
    CWaitWhileShown(QLabel *label, CPictureLoader *loader) : QObject(loader), m_loader(loader)
    {
        label->installEventFilter(this);
    }

    static void Install(QLabel *label, CPictureLoader *loader)
    {
        // A property on the loader records that the filter exists, so repeated calls do not stack
        // filters. The filter stays with the first label given, which means a loader serves one
        // label.
        static const char *const kInstalled = "wdWaitWhileShown";
        if (loader->property(kInstalled).toBool())
            return;
        loader->setProperty(kInstalled, true);
        new CWaitWhileShown(label, loader);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_loader->Want();
        else if (event->type() == QEvent::Hide)
            m_loader->Unwant();
        // The event is only observed and still reaches the label.
        return false;
    }

private:
    CPictureLoader *m_loader;
};

} // namespace

// An empty path stays empty, so callers can tell that there is no picture; joined to the folder it
// would become the folder itself. Relative paths are taken from the resources folder.
QString UserPicturePath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(CAppPaths::ResourcesDir()).filePath(path);
}

void ShowUserPicture(QLabel *label, CPictureLoader *loader, const QString &picturePath,
                     std::function<void(const OperatorPicture::Picture &)> answered)
{
    // Cancelling and clearing come before the early return, so a user without a picture ends with
    // an empty label. In that case, or when the label has no area, answered is not called.
    loader->Cancel();
    label->clear();
    const QString path = UserPicturePath(picturePath);
    const QSize frame = label->size();
    if (path.isEmpty() || frame.isEmpty())
        return;
    // Its header is read with it, off the GUI thread, at the frame's size
    // and in the screen's form: the label only wraps it.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setText(Tr("Tip.Loading the picture..."));
    // Runs when the load has finished, so it holds copies of path and answered. The label is held
    // as a plain pointer and has to live until then.
    const auto show = [label, path, answered](const OperatorPicture::Picture &picture) {
        label->clear();
        if (picture.outcome == OperatorPicture::Outcome::Read)
            label->setPixmap(OperatorPicture::ToPixmap(picture.image));
        // One whose header passed and whose data then failed is named.
        else if (picture.outcome == OperatorPicture::Outcome::Unreadable && picture.size.isValid())
            qWarning().noquote() << QStringLiteral("Picture %1 not shown: it could not be read, its data damaged "
                                                   "or cut short")
                                        .arg(QDir::toNativeSeparators(path));
        if (answered)
            answered(picture);
    };
    // Someone waits to see it while it is on screen: read before the maps'
    // pictures still to come.
    CWaitWhileShown::Install(label, loader);
    // Sets the urgency for the label's state now; the filter adjusts it when the label is shown or
    // hidden later.
    loader->Load(path, frame, show, label->isVisible() ? CPictureLoader::Need::Now : CPictureLoader::Need::Later);
}

// Keeps the path even when the file is missing, so a later save knows where to write. The exists
// flag turns true only after the file has loaded, and ids follow the order of the records.
void CUserDeviceFile::Load(const QString &file)
{
    path = file;
    exists = false;
    ids.clear();
    if (!QFileInfo::exists(file))
        return;
    XMLDeviceInfo reader;
    reader.SetReadOnly(true);
    if (reader.loadFile(file) != 0)
        return;
    exists = true;
    _DEVICE_INFO device;
    // Both read calls return 0 while there is a record; another value ends the loop.
    for (int at = reader.ReadFirstDeviceInfo(device); at == 0; at = reader.ReadNextDeviceInfo(device))
        ids.push_back(device.id);
}

CUserInfoWidget::CUserInfoWidget(bool fixedOpen, QWidget *parent)
    : QFrame(parent), m_ui(std::make_unique<Ui_CUserInfoWidget>())
{
    m_ui->setupUi(this);
    // Has to exist before RefreshUI at the end of the constructor, which hands it to
    // ShowUserPicture.
    m_pictureLoader = new CPictureLoader(this);
    QTableWidget *table = m_ui->m_tableDevice;
    table->setColumnCount(4);
    table->setColumnWidth(0, 100);
    table->setColumnWidth(1, 250);
    table->setColumnWidth(2, 250);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // The rule selects by object name, so the border does not spread to child widgets.
    setStyleSheet(QStringLiteral("QWidget#CUserInfoWidget{border:1px solid %1;border-radius:6px;%2}")
                      .arg(app->Skin().borderColorText,
                           app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"),
                                                CAppSkin::kOemStyleFile)));

    table->setHorizontalHeaderLabels(
        {Tr("User.DeviceID"), Tr("User.Device Name"), Tr("User.Device Ip"), Tr("User.Device Port")});
    m_ui->m_lbUserName1->setText(Tr("User.UserName"));
    m_ui->m_lbNameType1->setText(Tr("User.Type"));
    m_ui->m_lbPhone1->setText(Tr("User.Phone"));
    m_ui->m_lbPower1->setText(Tr("User.Powers"));

    m_pElasticWnd = new CElasticWnd(this);
    m_pElasticWnd->setObjectName(QStringLiteral("m_pElasticWnd"));
    m_pElasticWnd->setTitleWidget(m_ui->m_baseInfoWidget, false);
    m_pElasticWnd->setCenterWidget(m_ui->m_tableDevice);
    m_pElasticWnd->setSpacing(6);
    m_pElasticWnd->setMargin(0);
    m_pElasticWnd->setExpanding(false);
    if (fixedOpen)
        m_pElasticWnd->setFixExpand(true);
    m_ui->verticalLayout->addWidget(m_pElasticWnd);
    connect(m_pElasticWnd, &CElasticWnd::sig_activeWidget, this, &CUserInfoWidget::slot_activeWidget);
    RefreshUI();
}

// Defined here because unique_ptr needs the complete Ui_CUserInfoWidget to delete it.
CUserInfoWidget::~CUserInfoWidget() = default;

bool CUserInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

// Tests bits 0 to 7 and ignores higher ones. A power of 17 has bits 0 and 4 set and gives the
// monitor plan name, a comma and the device manage name.
QString CUserInfoWidget::PowerText(int power)
{
    QString text;
    for (int bit = 0; bit < 8; ++bit)
        if (power & (1 << bit))
            text += QLatin1String(kUserCardRights[bit].separator) + Tr(kUserCardRights[bit].key);
    return text;
}

// Rebuilds the map and the table from m_xmlUserDev.ids. A device added by slot_SingleDevice and
// not yet saved is not in that list and disappears, and an id the data center does not know gets
// no row.
void CUserInfoWidget::RefreshUI()
{
    m_mapDevice.clear();
    m_ui->m_tableDevice->setRowCount(0);
    m_ui->m_lbUserName->setText(FixedText::Text(m_xmlUserInfo.UserName));
    m_ui->m_lbPhone->setText(FixedText::Text(m_xmlUserInfo.UserPhone));
    // A type other than 1 reads as a normal user.
    m_ui->m_lbNameType->setText(m_xmlUserInfo.UserType == 1 ? Tr("User.System manager")
                                                            : Tr("User.Normal user"));
    ShowUserPicture(m_ui->m_lbPicture, m_pictureLoader, FixedText::Text(m_xmlUserInfo.PicturePath));
    m_ui->m_lbPower->setText(PowerText(m_xmlUserInfo.UserPower));
    CDataCenter *store = CDataCenter::Instance();
    for (int64_t id : m_xmlUserDev.ids) {
        CDeviceRef device(store->GetDevcInfo(id));
        if (device)
            AddDevice(*device.get());
    }
}

void CUserInfoWidget::AddDevice(const _DEVICE_INFO &device)
{
    // An id is shown once; a repeat leaves the existing row as it is.
    if (m_mapDevice.count(device.id))
        return;
    // Copies just the DeviceInfoFields part of the device, so the map does not depend on the
    // record passed in.
    m_mapDevice[device.id] = static_cast<const DeviceInfoFields &>(device);
    const QString address = FixedText::Text(device.address);
    QString name = FixedText::Text(device.name);
    if (name.isEmpty())
        name = address;
    QTableWidget *table = m_ui->m_tableDevice;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(QString::number(device.id)));
    table->setItem(row, 1, new QTableWidgetItem(name));
    table->setItem(row, 2, new QTableWidgetItem(address));
    table->setItem(row, 3, new QTableWidgetItem(QString::number(device.port)));
}

void CUserInfoWidget::DelDevice(long devId)
{
    QTableWidget *table = m_ui->m_tableDevice;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *id = table->item(row, 0);
        // The row is found by the id text AddDevice wrote in column 0. AddDevice admits an id
        // once, so the search can stop at the first match; an unknown id changes nothing.
        if (id && id->text().toLongLong() == devId) {
            table->removeRow(row);
            m_mapDevice.erase(devId);
            return;
        }
    }
}

void CUserInfoWidget::SetExpand(bool expand)
{
    m_pElasticWnd->setExpanding(expand);
}

bool CUserInfoWidget::IsExpanded() const
{
    return m_pElasticWnd->isExpanded();
}

// Setting the same page again returns early, which avoids a second connection and a doubled
// signal. A null page just detaches the card.
void CUserInfoWidget::SetPersonalPage(CPersonnelManagePage *page)
{
    if (page == m_pPersonalPage)
        return;
    if (m_pPersonalPage)
        disconnect(this, &CUserInfoWidget::sig_activeWidger, m_pPersonalPage, nullptr);
    m_pPersonalPage = page;
    if (page)
        connect(this, &CUserInfoWidget::sig_activeWidger, page, &CPersonnelManagePage::slot_activeWidger);
}

void CUserInfoWidget::LoadXmlUserDev(const QString &path)
{
    ReadAllUserDevInfo(path);
    RefreshUI();
}

// Reads without redrawing; the card shows the old devices until RefreshUI runs.
void CUserInfoWidget::ReadAllUserDevInfo(const QString &path)
{
    m_xmlUserDev.Load(path);
}

void CUserInfoWidget::SetXmlUserDev(const CUserDeviceFile &devices)
{
    m_xmlUserDev = devices;
    RefreshUI();
}

// Copies the data without redrawing, so RefreshUI has to follow for the card to show it.
int CUserInfoWidget::SetXmlUserInfo(const XMLUserInfo &info)
{
    m_xmlUserInfo.copy(&info);
    return 0;
}

// Returns 0 on success, -101 when there is no user folder and -102 when writing fails.
int CUserInfoWidget::SaveUserInfoFile()
{
    const QString folder =
        CAppPaths::UserFolder(FixedText::Text(m_xmlUserInfo.UserName), true);
    if (folder.isEmpty())
        return -101;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("userinfo.xml")));
    return m_xmlUserInfo.saveFile(path.constData()) == 0 ? 0 : -102;
}

// Writes the ids in m_mapDevice with the same return codes as SaveUserInfoFile. A user of type 1
// gets no device file and 0. A new user's file goes into the user's folder, and is skipped with 0
// when there are no devices and no loaded file; otherwise the path of the last load or save is
// used.
int CUserInfoWidget::SaveUserDeviceFile(bool newUser)
{
    if (m_xmlUserInfo.UserType == 1)
        return 0;
    QString path = m_xmlUserDev.path;
    if (newUser) {
        if (m_mapDevice.empty() && !m_xmlUserDev.exists)
            return 0;
        const QString folder =
            CAppPaths::UserFolder(FixedText::Text(m_xmlUserInfo.UserName), true);
        if (folder.isEmpty())
            return -101;
        path = QDir(folder).filePath(QStringLiteral("data.xml"));
    }
    if (path.isEmpty())
        return -101;
    XMLDeviceInfo writer;
    writer.SetFullRecordMode(false);
    // The result is not checked, since a new user's file may not exist yet, and ClearXml drops the
    // old records before the new ones are added.
    writer.loadFile(path);
    writer.ClearXml();
    for (const auto &entry : m_mapDevice) {
        _DEVICE_INFO element;
        element.id = entry.first;
        writer.AddXmlDeviceNode(element);
    }
    if (writer.saveFile() != 0)
        return -102;
    // Updated only after a successful write, so a failed save leaves the remembered path and ids
    // as they were.
    m_xmlUserDev.path = path;
    m_xmlUserDev.exists = true;
    m_xmlUserDev.ids = DeviceIds();
    return 0;
}

std::vector<int64_t> CUserInfoWidget::DeviceIds() const
{
    std::vector<int64_t> ids;
    ids.reserve(m_mapDevice.size());
    for (const auto &entry : m_mapDevice)
        ids.push_back(entry.first);
    return ids;
}

QString CUserInfoWidget::ShownPowerText() const
{
    return m_ui->m_lbPower->text();
}

QString CUserInfoWidget::ShownName() const
{
    return m_ui->m_lbUserName->text();
}

void CUserInfoWidget::slot_activeWidget()
{
    emit sig_activeWidger(this);
}

// Removal also updates m_xmlUserInfo. Adding takes the device from the data center and does
// nothing for an unknown id; the device file changes only with SaveUserDeviceFile.
void CUserInfoWidget::slot_SingleDevice(long lID, bool bDel)
{
    if (bDel) {
        m_xmlUserInfo.DelDevice(lID);
        DelDevice(lID);
        return;
    }
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(lID));
    if (device)
        AddDevice(*device.get());
}

void CUserInfoWidget::slot_AllDevice(bool, int) {}
