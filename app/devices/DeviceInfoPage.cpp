/*
 * Runs the add/edit form around one record, m_info. The constructor fills the lists and defaults,
 * SetCurPar picks the mode and loads a given record, and the slots keep the fields in step with
 * the chosen login type and family. onOkClicked checks the fields, writes them into m_info and
 * hands that to the IDeviceGroupHost found above the dialog; the dialog closes as accepted only
 * when the host returns 0. A cloud ID is typed in the MAC field but stored in the record's
 * address, so loading and saving both move it across.
 */
#include "DeviceInfoPage.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DeviceFieldLimits.h"
#include "DeviceGroupHost.h"
#include "DeviceGroupList.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "OperationLog.h"
#include "PictureButton.h"
#include "PluginFamily.h"
#include "controls/TipsDlg.h"
#include "Utf8LimitValidator.h"
#include "ui_DeviceInfoPage.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

namespace {

// Login types as the record's loginType and the login list's item data hold them. The list offers
// 0, 1 and 3; the code also tests for 2, 4 and 5, which a loaded record may carry.
constexpr int kLoginIp = 0;
constexpr int kLoginDomain = 1;
constexpr int kLoginSerial = 2;
constexpr int kLoginCloudId = 3;
constexpr int kLoginCloudIdOther = 4;
constexpr int kLoginCloudIdLast = 5;

// With nothing selected (index -1) this gives 0, so an empty login type list reads as kLoginIp.
int SelectedData(const QComboBox *list)
{
    const int index = list->currentIndex();
    return index < 0 ? 0 : list->itemData(index).toInt();
}

// Group ids are stored as qlonglong item data, so they are read at full width; toInt would not
// hold an id above 2147483647.
int64_t SelectedData64(const QComboBox *list)
{
    const int index = list->currentIndex();
    return index < 0 ? 0 : list->itemData(index).toLongLong();
}

} // namespace

// The slots are connected after translation(), so filling the lists there does not run them. A
// caller still has to use SetCurPar to choose the mode and fill the group list.
DeviceInfoPage::DeviceInfoPage(QWidget *parent) :
    CTitleDialog(parent),
    m_info(std::make_unique<_DEVICE_INFO>()),
    m_ui(std::make_unique<Ui_DeviceInfoPage>())
{
    setMinimumSize(600, 350);
    setMaximumSize(618, 350);
    resize(600, 350);
    // The generated form goes into a child widget of its own, which is then placed in the title
    // dialog's body layout.
    auto *form = new QWidget(this);
    m_ui->setupUi(form);
    // The limits count UTF-8 bytes, not characters, because that is what the record's fields hold:
    // 255 address bytes are 255 ASCII letters but only 85 characters of three bytes each.
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_devName, devicefield::kNameBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_macAdd, devicefield::kMacBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_devIp, devicefield::kAddressBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_userName, devicefield::kUserBytes);
    wdkit::CUtf8LimitValidator::Limit(m_ui->m_passWord, devicefield::kPasswordBytes);
    bodyLayout()->addWidget(form);
    translation();
    m_rootGroupId = 0;
    m_mode = MODE_EDIT;
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_ui->m_btnSave, m_ui->m_btnCancel}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"),
                            CAppSkin::kPictureFile);
        button->setFixedSize(100, 24);
    }
    connect(m_ui->m_btnSave, &QAbstractButton::clicked, this, &DeviceInfoPage::onOkClicked);
    connect(m_ui->m_btnCancel, &QAbstractButton::clicked, this, &DeviceInfoPage::onCancelClicked);
    connect(m_ui->m_cmbDevModel, &QComboBox::activated, this, &DeviceInfoPage::slot_onCmbDevModel);
    connect(m_ui->m_cmbLoginType, &QComboBox::currentIndexChanged, this,
            &DeviceInfoPage::slot_OnChangeLoginType);
}

// Defined here, where Ui_DeviceInfoPage is a complete type; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
DeviceInfoPage::~DeviceInfoPage() = default;

// Preset for a new form, for a change to IP or domain login and for a family without a port of its
// own: 3333 for OEM type 2, otherwise 34567.
QString DeviceInfoPage::DefaultPort() const
{
    return CGlobalAppData::Instance()->GetOEMType() == 2 ? QStringLiteral("3333") : QStringLiteral("34567");
}

// Sets the texts, puts the edit fields back to the state of a new device and fills the lists. The
// item data, not the translated text, is what the rest of the page reads and searches for, so a
// language change cannot alter what is saved.
void DeviceInfoPage::translation()
{
    m_ui->labeldevname->setText(Tr("Dev.Device name:"));
    m_ui->labelGroupName->setText(Tr("Dev.Group Name:"));
    m_ui->labelmodel->setText(Tr("Dev.Model:"));
    m_ui->labeldevtype->setText(Tr("Dev.Device type:"));
    m_ui->labeldevlogintype->setText(Tr("Dev.Login type:"));
    m_ui->labemac_serial->setText(Tr("Dev.Device MAC:"));
    m_ui->labeldevip->setText(Tr("Dev.Device Domain/IP:"));
    m_ui->labeldevport->setText(Tr("Dev.Device port:"));
    m_ui->labeldevusername->setText(Tr("Dev.User name:"));
    m_ui->labeldevpwd->setText(Tr("Dev.PassWord:"));
    m_ui->m_btnSave->setText(Tr("Dev.Save"));
    m_ui->m_btnCancel->setText(Tr("Cancel"));

    m_ui->m_devIp->clear();
    m_ui->m_devName->clear();
    m_ui->m_passWord->clear();
    m_ui->m_macAdd->clear();
    m_ui->m_userName->setText(QStringLiteral("admin"));
    m_ui->m_devPort->setText(DefaultPort());

    CDataCenter *store = CDataCenter::Instance();
    _SDK_ENABEL family;
    // The store hands out the plugin families one by one; a result other than 0 ends the walk. The
    // vendor number becomes the item data that slot_onCmbDevModel turns back into a PluginFamily.
    for (int more = store->GetFirstSDKFac(family); more == 0; more = store->GetNetxtSDKFac(family))
        m_ui->m_cmbDevModel->addItem(Tr(FixedText::Get(family.label).constData()), family.vendor);

    m_ui->m_cmbLoginType->clear();
    m_ui->m_cmbLoginType->addItem(Tr("Dev.IP"), kLoginIp);
    m_ui->m_cmbLoginType->addItem(Tr("Dev.Domain"), kLoginDomain);
    m_ui->m_cmbLoginType->addItem(Tr("Dev.P2P_V1"), kLoginCloudId);
    m_ui->m_cmbLoginType->setCurrentIndex(0);

    m_ui->m_cmbDevType->addItem(Tr("Dev.DVR"), DeviceType::kDvr);
    m_ui->m_cmbDevType->addItem(Tr("Dev.IPC"), DeviceType::kIpCamera);
    m_ui->m_cmbDevType->addItem(Tr("Dev.ZC7300"), DeviceType::kMarkedIpCamera);
    m_ui->m_cmbDevType->addItem(Tr("Dev.NVR"), DeviceType::kNvr);
    m_ui->m_cmbDevType->addItem(Tr("Dev.HVR"), DeviceType::kHvr);
    m_ui->m_cmbDevType->setCurrentIndex(0);
}

// Runs when the operator changes the type and also when SetCurPar selects another item. It
// overwrites the port and may overwrite the MAC field, so code that loads a record must set those
// fields after the login type. No selection counts as IP.
void DeviceInfoPage::slot_OnChangeLoginType(int index)
{
    const int value = index < 0 ? 0 : m_ui->m_cmbLoginType->itemData(index).toInt();
    if (value == kLoginIp || value == kLoginDomain) {
        m_ui->labemac_serial->setText(Tr("Dev.Device MAC:"));
        m_ui->m_macAdd->setEnabled(false);
        m_ui->m_devIp->setEnabled(true);
        m_ui->m_devPort->setEnabled(true);
        m_ui->m_devPort->setText(DefaultPort());
        // The element type is spelled out because the list mixes labels and line edits, from which
        // no common pointer type can be deduced.
        for (QWidget *widget : std::initializer_list<QWidget *>{m_ui->labeldevip, m_ui->m_devIp,
                                                                m_ui->labeldevport, m_ui->m_devPort})
            widget->setVisible(true);
        // The field may hold a cloud ID typed before the switch, so the loaded record's MAC is put
        // back. A new device has no record to take one from.
        if (m_mode != MODE_NEW && m_info->mac[0])
            m_ui->m_macAdd->setText(QString::fromUtf8(FixedText::Get(m_info->mac)));
        m_ui->labeldevip->setText(Tr("Dev.Device Domain/IP:"));
    } else if (value == kLoginCloudId) {
        // For a cloud login the MAC field becomes the entry for the ID, under a changed label. The
        // port is emptied, and onOkClicked then stores an empty port as 0.
        m_ui->labemac_serial->setText(Tr("Dev.Device Cloud ID:"));
        m_ui->m_macAdd->setEnabled(true);
        m_ui->m_macAdd->clear();
        m_ui->m_devIp->setEnabled(false);
        m_ui->m_devPort->setEnabled(false);
        m_ui->m_devPort->clear();
        for (QWidget *widget : std::initializer_list<QWidget *>{m_ui->labeldevip, m_ui->m_devIp,
                                                                m_ui->labeldevport, m_ui->m_devPort})
            widget->setVisible(false);
    }
}

// Connected to activated, which Qt emits only for a choice by the operator. Selecting the model in
// SetCurPar therefore does not replace the loaded user, password and port with these defaults.
void DeviceInfoPage::slot_onCmbDevModel(int index)
{
    // An earlier choice of Onvif may have locked the type list, so it is opened again before the
    // new family's row is applied.
    m_ui->m_cmbDevType->setEnabled(true);
    m_ui->m_passWord->clear();
    m_ui->m_devPort->setText(DefaultPort());
    m_ui->m_userName->setText(QStringLiteral("admin"));
    const PluginFamily family =
        index < 0 ? PluginFamily::Own : FromInt<PluginFamily>(m_ui->m_cmbDevModel->itemData(index).toInt());
    struct FamilyDefaults {
        PluginFamily family;
        int devType; // 0 leaves the type as it is
        bool lockType;
        const char *password;
        const char *port; // null keeps the port above
    };
    // Families without a row keep the general defaults set above. OtherMaker6, for example,
    // selects the IP camera type but leaves the list open and sets port 6666, while Onvif locks
    // the type and keeps the default port.
    static const FamilyDefaults kDefaults[] = {
        {PluginFamily::Onvif, DeviceType::kIpCamera, true, "", nullptr},
        {PluginFamily::OtherMaker3, 0, false, "velor", "37777"},
        {PluginFamily::OtherMaker4, 0, false, "60813", "8000"},
        {PluginFamily::OtherMaker5, 0, false, "", "34567"},
        {PluginFamily::OtherMaker6, DeviceType::kIpCamera, false, "velor", "6666"},
        {PluginFamily::OtherMaker7, 0, false, "velor", "554"},
        {PluginFamily::OtherMaker9, 0, false, "", "80"},
    };
    for (const FamilyDefaults &row : kDefaults) {
        if (row.family != family)
            continue;
        if (row.devType)
            setCmbDevTypeIndex(row.devType);
        if (row.lockType)
            m_ui->m_cmbDevType->setEnabled(false);
        m_ui->m_passWord->setText(QString::fromLatin1(row.password));
        if (row.port)
            m_ui->m_devPort->setText(QString::fromLatin1(row.port));
        break;
    }
}

// findData gives -1 for a type that is not in the list, which clears the selection; SelectedData
// then reads it as 0.
void DeviceInfoPage::setCmbDevTypeIndex(int devType)
{
    m_ui->m_cmbDevType->setCurrentIndex(m_ui->m_cmbDevType->findData(devType));
}

void DeviceInfoPage::InitGroupCombox(long groupId, QComboBox *list, bool clear)
{
    FillDeviceGroupList(groupId, list, clear);
}

// Loads in a fixed order: groups, mode, record, login type, the remaining fields, and last what
// may be edited. The mode and m_info must be set before the login type is selected, because
// slot_OnChangeLoginType reads both.
void DeviceInfoPage::SetCurPar(unsigned long rootGroupId, _DEVICE_INFO *info, bool fromSearch)
{
    m_rootGroupId = rootGroupId;
    m_ui->m_cmbGroupName->setEditable(false);
    InitGroupCombox(static_cast<long>(rootGroupId), m_ui->m_cmbGroupName, true);
    m_ui->m_cmbGroupName->setCurrentIndex(m_ui->m_cmbGroupName->count() > 0 ? 0 : -1);
    // A new device keeps the defaults from translation() and the first group in the list; m_info
    // stays as it was constructed until OK.
    if (!info) {
        m_mode = MODE_NEW;
        setTitle(Tr("Dev.add new device"));
        return;
    }
    // The model of a search result is already known from the search, so the operator cannot change
    // it.
    if (fromSearch) {
        m_mode = MODE_FROM_SEARCH;
        setTitle(Tr("Dev.add new device"));
        m_ui->m_cmbDevModel->setEnabled(false);
    } else {
        m_mode = MODE_EDIT;
        setTitle(Tr("Dev.change local device information"));
    }
    m_info->AssignFields(*info);
    // The copied char arrays are closed with a terminator before they are read as text below.
    FixedText::Terminate(m_info->name);
    FixedText::Terminate(m_info->address);
    FixedText::Terminate(m_info->userName);
    FixedText::Terminate(m_info->password);
    FixedText::Terminate(m_info->mac);

    const int loginType = m_info->loginType;
    // Selecting another item runs slot_OnChangeLoginType at once, which shows or hides the address
    // fields and sets its own port. No signal comes when the item is already current, so the label
    // is also set here. A type that is not in the list selects nothing.
    m_ui->m_cmbLoginType->setCurrentIndex(m_ui->m_cmbLoginType->findData(loginType));
    if (loginType == kLoginCloudId || loginType == kLoginCloudIdOther)
        m_ui->labeldevip->setText(Tr("Dev.Device Cloud ID:"));
    else if (loginType == kLoginSerial)
        m_ui->labeldevip->setText(Tr("Dev.Device Serial Num:"));
    else if (loginType == kLoginIp || loginType == kLoginDomain)
        m_ui->labeldevip->setText(Tr("Dev.Device Domain/IP:"));

    const QString address = QString::fromUtf8(FixedText::Get(m_info->address));
    const QString name = QString::fromUtf8(FixedText::Get(m_info->name));
    m_ui->m_devIp->setText(address);
    m_ui->m_devPort->setText(QString::number(m_info->port));
    // A record without a name, as a search result may be, is offered under its address, so that OK
    // does not refuse it for an empty name.
    m_ui->m_devName->setText(name.isEmpty() ? address : name);
    m_ui->m_userName->setText(QString::fromUtf8(FixedText::Get(m_info->userName)));
    m_ui->m_passWord->setText(QString::fromUtf8(FixedText::Get(m_info->password)));
    m_ui->m_macAdd->setText(QString::fromUtf8(FixedText::Get(m_info->mac)));
    // The reverse of the move in onOkClicked: a cloud device's address field holds its ID, which
    // belongs in the MAC field on the form.
    if (loginType == kLoginCloudId || loginType == kLoginCloudIdOther) {
        m_ui->m_macAdd->setText(address);
        m_ui->m_devIp->clear();
    }

    m_ui->m_cmbDevModel->setCurrentIndex(m_ui->m_cmbDevModel->findData(m_info->vendor));
    setCmbDevTypeIndex(m_info->devType);
    // What identifies a loaded device is locked in both modes. This must come before
    // updateDevStatus, which opens the MAC field again when it serves as the cloud ID.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_ui->m_devIp, m_ui->m_devPort, m_ui->m_macAdd, m_ui->m_cmbDevType})
        widget->setEnabled(false);
    // The search value is wrapped as qlonglong to match the type FillDeviceGroupList stores. A
    // group outside the listed tree selects nothing.
    m_ui->m_cmbGroupName->setCurrentIndex(
        m_ui->m_cmbGroupName->findData(QVariant::fromValue<qlonglong>(m_info->groupId)));
    updateDevStatus();
}

// A stored device also keeps its login type and group. The cloud ID test comes second because it
// has to undo the lock on the MAC field, in edit mode as well.
void DeviceInfoPage::updateDevStatus()
{
    if (m_mode == MODE_EDIT) {
        for (QWidget *widget :
             std::initializer_list<QWidget *>{m_ui->m_devIp, m_ui->m_cmbDevType, m_ui->m_macAdd,
                                              m_ui->m_cmbLoginType, m_ui->m_cmbGroupName})
            widget->setEnabled(false);
    }
    if (m_ui->m_cmbLoginType->currentIndex() >= 0 && SelectedData(m_ui->m_cmbLoginType) == kLoginCloudId)
        m_ui->m_macAdd->setEnabled(true);
}

// The callers pass untranslated keys: QT_TR_NOOP only marks a string for translation and returns
// it unchanged, so the lookup happens here.
void DeviceInfoPage::Refuse(const char *key)
{
    TipsDlg::Warn(this, Tr(key), Tr("Dev.Dev manage"));
}

// The checks stop at the first failure and leave the dialog open with its text. m_info is not
// touched until they have passed, and the form is read again at the next OK.
void DeviceInfoPage::onOkClicked()
{
    const QString name = m_ui->m_devName->text();
    const QString address = m_ui->m_devIp->text();
    const QString mac = m_ui->m_macAdd->text();
    const QString portText = m_ui->m_devPort->text();
    const QString user = m_ui->m_userName->text();
    const QString password = m_ui->m_passWord->text();
    const int loginType = SelectedData(m_ui->m_cmbLoginType);

    // Address and port matter only for IP and domain logins; a cloud login hides both and needs
    // its ID from the MAC field instead.
    if (loginType == kLoginIp || loginType == kLoginDomain) {
        // The address field keeps a terminator: 256 bytes do not fit.
        if (address.isEmpty() || address.toUtf8().size() > devicefield::kAddressBytes) {
            Refuse(QT_TR_NOOP("Tip.DomainName or Ip address error"));
            return;
        }
        if (portText.isEmpty()) {
            Refuse(QT_TR_NOOP("Tip.Port cann't be null"));
            return;
        }
    } else if (loginType == kLoginSerial || loginType == kLoginCloudId || loginType == kLoginCloudIdOther) {
        if (mac.isEmpty()) {
            Refuse(QT_TR_NOOP("Tip.Serial Num cann't be null"));
            return;
        }
    }
    if (name.isEmpty()) {
        Refuse(QT_TR_NOOP("Tip.Name cann't be null"));
        return;
    }

    const int devType = SelectedData(m_ui->m_cmbDevType);
    const int vendor = SelectedData(m_ui->m_cmbDevModel);
    const int64_t groupId = SelectedData64(m_ui->m_cmbGroupName);

    // The stored record is read afresh, so that fields the form does not show keep their present
    // values instead of those from when the dialog opened. If the device has gone from the store
    // meanwhile, nothing is saved and the dialog stays open.
    if (m_mode == MODE_EDIT) {
        CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(m_info->id));
        if (!stored)
            return;
        m_info->AssignFields(*stored.get());
    }

    FixedText::Copy(m_info->name, name.toUtf8());
    FixedText::Copy(m_info->address, address.toUtf8());
    FixedText::Copy(m_info->mac, mac.toUtf8());
    FixedText::Copy(m_info->userName, user.toUtf8());
    FixedText::Copy(m_info->password, password.toUtf8());
    bool isNumber = false;
    // Text that is not a number, including the empty port of a cloud login, is stored as 0.
    const qlonglong port = portText.toLongLong(&isNumber);
    m_info->port = isNumber ? port : 0;
    m_info->devType = devType;
    m_info->vendor = vendor;
    m_info->loginType = loginType;
    m_info->groupId = groupId;
    // The ID was copied to mac above along with the other fields. Here mac is emptied and the ID
    // replaces whatever the hidden address field held, so SetCurPar finds it in address when the
    // device is edited later.
    if (loginType == kLoginCloudId || loginType == kLoginCloudIdOther || loginType == kLoginCloudIdLast) {
        std::memset(m_info->mac, 0, sizeof m_info->mac);
        FixedText::Copy(m_info->address, mac.toUtf8());
    }

    // The host is looked up at each save. Finding none is handled like a refusal by the store.
    IDeviceGroupHost *host = HostOf<IDeviceGroupHost>(this);
    if (m_mode == MODE_EDIT) {
        if (!host || host->ModifyDevice(*m_info) != 0) {
            Refuse(QT_TR_NOOP("Tip.The device name has been used by other device!"));
            return;
        }
    } else {
        // A search result may bring an id of its own, which must not pass for that of a stored
        // device. AddDevice takes the record by value, so the id stays 0 here afterwards.
        m_info->id = 0;
        if (!host || host->AddDevice(*m_info) != 0) {
            Refuse(QT_TR_NOOP("Tip.The device name or the devIp has already exist!"));
            return;
        }
    }
    // Logged only once the host has taken the record, so refused attempts leave no line.
    LogLine(loginType, address, mac);
    accept();
}

// A device from a search is logged by its address even when the cloud login was chosen, since the
// search supplied one.
void DeviceInfoPage::LogLine(int loginType, const QString &address, const QString &cloudId)
{
    const bool byCloudId = loginType == kLoginCloudId && m_mode != MODE_FROM_SEARCH;
    QString line;
    if (m_mode == MODE_EDIT)
        line = byCloudId ? Tr("Tip.Edit device,CloudID:") + cloudId : Tr("Tip.Edit device,Ip:") + address;
    else
        line = byCloudId ? Tr("Tip.Add device,CloudID:") + cloudId : Tr("Tip.Add device,Ip:") + address;
    PushOperationLog(line, CAppClock::Seconds());
}

void DeviceInfoPage::onCancelClicked()
{
    reject();
}
