/*
 * Runs two device tables: the managed devices read from the store, and the devices a network
 * search has found. A search empties the lower table, and answers then append rows to it vendor by
 * vendor until the announced number has come. Ticked rows go through a dialog, or straight to the
 * group host, to become managed devices, after which the upper table is rebuilt from the store.
 * Cells hold display text, so slots go back to the store by device id or IP for the full record.
 * The found devices' network change is passed on to two helper objects created in the constructor.
 */
#include "DeviceAddPage.h"

#include "AppClock.h"
#include "ChangeDeviceNetWidget.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceGroupHost.h"
#include "DeviceInfoPage.h"
#include "DeviceTypes.h"
#include "EladticTitle.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "OperationLog.h"
#include "PictureButton.h"
#include "PluginCodes.h"
#include "controls/TipsDlg.h"
#include "ui_DeviceAddPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The order in which select-all looks for the checked vendor button.
constexpr int kAddPageFamilyCheckOrder[] = {0, 3, 4, 2, 1, 5, 7, 6, 9, 10};
// Families 0 to 10; 11 stands for all of them.
constexpr int kAddPageFamilyCount = 11;
// m_familyRadio holds a null pointer at this index, so loops that dereference the buttons must
// skip it. kAddPageFamilyCheckOrder leaves it out for the same reason.
constexpr int kAddPageNoButtonFamily = 8;
constexpr int kAddPageOnvifFamily = 1;
// Login models of the device record.
constexpr int kAddPageLoginSerial = 2;
// For login models 3 to 5 the address field holds a cloud ID instead of an IP; slot_Ondel words
// its log line by this range.
constexpr int kAddPageLoginCloudFirst = 3;
constexpr int kAddPageLoginCloudLast = 5;
// Pixel widths indexed by Column, 820 in total. This list and the header keys below must keep the
// order of the enum, because both are read by column number.
constexpr int kAddPageColumnWidths[CDeviceAddPage::COL_COUNT] = {120, 100, 100, 160, 75, 150, 115};
constexpr const char *kAddPageHeaderKeys[CDeviceAddPage::COL_COUNT] = {
    QT_TR_NOOP("Dev.Device Name"),
    QT_TR_NOOP("Dev.Device Model"),
    QT_TR_NOOP("Dev.Device Type"),
    QT_TR_NOOP("Dev.Device Domain/IP/CloudID"),
    QT_TR_NOOP("Dev.Device Port"),
    QT_TR_NOOP("Dev.Device MACSerial"),
    QT_TR_NOOP("Dev.Group Name"),
};
// The role that carries a device or group id in the tables.
constexpr int kAddPageIdRole = Qt::WhatsThisRole;
// The text of a search result that is managed already: the skin's alert colour.
QColor AddPageAddedColour()
{
    return QColor(CGlobalAppData::Instance()->Skin().alertColor);
}

// Gate for the slots that search, add, edit and delete. Without the right they return silently,
// before any dialog opens or any record is touched.
bool DevicePageAllowed()
{
    return CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE);
}

QString AddPageFamilyName(int family)
{
    // The label in the plug-in record is a translation key, not finished text, hence the Tr call.
    // A vendor the store does not know gets the fallback key below.
    _SDK_ENABEL info;
    if (CDataCenter::Instance()->GetSDKFacInfo(family, info) == 0)
        return Tr(FixedText::Get(info.label).constData());
    return Tr("Dev.KQ");
}

QString AddPageDeviceTypeText(int type)
{
    // Any type without a case of its own, an unknown number included, is shown as a DVR, so a new
    // device type needs its own case here.
    switch (type) {
    case DeviceType::kIpCamera:
        return Tr("Dev.IPC");
    case DeviceType::kMarkedIpCamera:
        return Tr("Dev.ZC7300");
    case DeviceType::kNvr:
        return Tr("Dev.NVR");
    case DeviceType::kHvr:
        return Tr("Dev.HVR");
    default:
        return Tr("Dev.DVR");
    }
}

// Copies a search result's fields into a zeroed device record; false when
// the address does not fit.
bool AddPageAddressInto(_DEVICE_INFO &info, const QString &ip)
{
    const QByteArray bytes = ip.toUtf8();
    // The size is counted in UTF-8 bytes, and an equal length is refused too, which leaves room
    // for the terminating zero: a field of N bytes takes at most N-1. Refusing is better than
    // cutting, since a shortened address would look up a different device.
    if (size_t(bytes.size()) >= sizeof info.address)
        return false;
    FixedText::Copy(info.address, bytes);
    return true;
}

// The top of the group tree (the group with the lowest id), where devices go
// while no group is chosen; 0 without groups.
int64_t AddPageTopGroup()
{
    ORGINFO top;
    return CDataCenter::Instance()->ReadFirstOrgInfo(top) == 0 ? top.id : 0;
}

} // namespace

CDeviceAddPage::CDeviceAddPage(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CDeviceAddPage>())
{
    m_ui->setupUi(this);
    // The position in this list is the family number, so the order matters. It has to be filled
    // before initInterface, which reaches the buttons through it.
    m_familyRadio = {m_ui->radio_family0, m_ui->radio_family1, m_ui->radio_family2,
                     m_ui->radio_family3, m_ui->radio_family4, m_ui->radio_family5,
                     m_ui->radio_family6, m_ui->radio_family7, nullptr,
                     m_ui->radio_family9, m_ui->radio_family10};
    initInterface();
    m_searchExpected = 0;
    m_searchReceived = 0;
    m_curGroupId = 0;
    m_curFamily = kDeviceFamilyAll;

    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString border = app->Skin().borderColorText;
    const QString sub = app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), CAppSkin::kOemStyleFile);
    // The #name selector keeps the border on this one widget; a plain QWidget rule would also draw
    // it around the child widgets. The two-argument arg fills both places in one pass, so a
    // percent sign in the skin text is not taken for a placeholder.
    m_ui->m_btnWidget->setStyleSheet(
        QStringLiteral("QWidget#m_btnWidget{border:1px solid %1;border-radius:3px;%2}").arg(border, sub));
    m_ui->widget_2->setStyleSheet(
        QStringLiteral("QWidget#widget_2{border:1px solid %1;border-radius:3px;%2}").arg(border, sub));
    const QString title =
        app->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_POPBKGround"), CAppSkin::kOemStyleFile);
    m_ui->labelup->setStyleSheet(title);
    m_ui->labdown->setStyleSheet(title);
    for (CPictureButton *button : {m_ui->m_btnAdd, m_ui->m_btnEdit, m_ui->m_btnDel, m_ui->m_btnsearch,
                                   m_ui->m_btnadd_all, m_ui->m_btnchgDevNet, m_ui->m_btnSetIPC}) {
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
        button->setFixedSize(100, 24);
    }

    // The network change reads the computer's interfaces once, here.
    m_netChange = std::make_unique<CDeviceNetChange>(m_ui->m_searchtableWidget, this);
    // Built on the network change, so it is created second. As the later member it is also
    // destroyed first, which keeps the object it works on alive for its whole life.
    m_netAnswers = std::make_unique<CDeviceNetAnswers>(*m_netChange);
    m_ui->radio_All->setChecked(true);
    m_ui->widget_radio->hide();
    m_ui->m_senior->hide();

    connect(m_ui->m_btnadd_all, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_OnaddSelected);
    connect(m_ui->m_btnAdd, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_Onaddnew);
    connect(m_ui->m_btnDel, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_Ondel);
    connect(m_ui->m_btnEdit, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_Onedit);
    connect(m_ui->m_btnsearch, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_Onsearch);
    connect(m_ui->m_senior, &CEladticTitle::checked, m_ui->widget_radio, &QWidget::setVisible);
    connect(m_ui->m_btnchgDevNet, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_ChangeDevNetInfo);
    connect(m_ui->m_tableWidget, &QTableWidget::cellClicked, this, &CDeviceAddPage::slot_OnListSelected);
    connect(m_ui->m_searchtableWidget, &QTableWidget::cellClicked, this,
            &CDeviceAddPage::slot_OnSearchItemSel);
    // Uses clicked, which a click by the operator emits but setChecked does not. That lets
    // slot_Onsearch untick the box without running slot_SelectAll.
    connect(m_ui->m_ckAll, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_SelectAll);
    connect(m_ui->m_searchtableWidget, &QTableWidget::itemDoubleClicked, this,
            &CDeviceAddPage::slot_SearchItemDbClicked);
    connect(m_ui->m_tableWidget, &QTableWidget::itemDoubleClicked, this, &CDeviceAddPage::slot_ItemDbClicked);
    connect(m_ui->m_btnSetIPC, &QAbstractButton::clicked, this, &CDeviceAddPage::slot_OnSetIPC);
}

CDeviceAddPage::~CDeviceAddPage()
{
    // Done before the members are destroyed, because answers come in on the message thread and
    // must not reach the network change while it is being torn down.
    StopAnswers();
}

void CDeviceAddPage::initInterface()
{
    for (QTableWidget *table : {m_ui->m_tableWidget, m_ui->m_searchtableWidget}) {
        table->setColumnCount(COL_COUNT);
        table->setRowCount(0);
        for (int c = 0; c < COL_COUNT; ++c)
            table->setColumnWidth(c, kAddPageColumnWidths[c]);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Selection and ticks are separate things here: adding works on the ticked rows of the
        // search table, while edit, delete and the network change button work on the current row.
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    translations();
    InitRadioGroup();
}

void CDeviceAddPage::translations()
{
    m_ui->m_btnAdd->setText(Tr("Dev.Add"));
    m_ui->m_btnDel->setText(Tr("Dev.Delete"));
    m_ui->m_btnEdit->setText(Tr("Dev.Modify"));
    m_ui->m_btnsearch->setText(Tr("Dev.AutoSearch"));
    m_ui->m_ckAll->setText(Tr("Dev.SelAll"));
    m_ui->m_senior->setTitle(Tr("Dev.sort select"));
    m_ui->labelup->setText(Tr("Dev.Managed devices"));
    m_ui->labdown->setText(Tr("Dev.Devices in the net"));
    m_ui->m_btnadd_all->setText(Tr("Dev.Add"));
    m_ui->m_btnchgDevNet->setText(Tr("Dev.Modify"));
    // Never shown to the operator.
    m_ui->m_btnSetIPC->setText(QStringLiteral("Dev.Modify IPC"));
    QStringList headers;
    for (const char *key : kAddPageHeaderKeys)
        headers << Tr(key);
    m_ui->m_tableWidget->setHorizontalHeaderLabels(headers);
    m_ui->m_searchtableWidget->setHorizontalHeaderLabels(headers);
    m_ui->m_btnSetIPC->hide();
    m_familyRadio[kAddPageOnvifFamily]->hide();
}

void CDeviceAddPage::InitRadioGroup()
{
    // Starts with the vendor buttons hidden, then shows those for which the store lists a plug-in.
    // The null entry of the family without a button is skipped.
    for (QRadioButton *radio : m_familyRadio)
        if (radio)
            radio->hide();
    // Each call creates another group with its own connection; initInterface makes the call once,
    // during construction.
    m_radioGroup = new QButtonGroup(this);
    CDataCenter *store = CDataCenter::Instance();
    _SDK_ENABEL info;
    for (int more = store->GetFirstSDKFac(info); more == 0; more = store->GetNetxtSDKFac(info)) {
        const int family = info.vendor;
        // The vendor number comes from the plug-in record and is used as an array index below.
        // Numbers outside 0 to 10 would read past the array, and 8 would give a null button.
        if (family < 0 || family >= kAddPageFamilyCount || family == kAddPageNoButtonFamily)
            continue;
        QRadioButton *radio = m_familyRadio[family];
        radio->show();
        m_radioGroup->addButton(radio);
        radio->setText(Tr(FixedText::Get(info.label).constData()));
    }
    // Joining the same group makes the button for all families exclusive with the vendor buttons.
    // It is not in m_familyRadio, so slot_tabChange finds no match for it and keeps the value 11.
    m_radioGroup->addButton(m_ui->radio_All);
    connect(m_radioGroup, &QButtonGroup::buttonClicked, this, &CDeviceAddPage::slot_tabChange);
}

void CDeviceAddPage::SetSearchControlsEnabled(bool enabled)
{
    m_ui->m_btnsearch->setEnabled(enabled);
    m_ui->widget_radio->setEnabled(enabled);
    m_ui->m_ckAll->setEnabled(enabled);
}

void CDeviceAddPage::setPageType(int type)
{
    // Type 1 hides edit and delete, other types show them. Only type 0 goes on to rebuild both
    // tables from the store.
    showsubControl(type);
    if (type != 0)
        return;
    updateLocalTableWidgetinfo();
    updateSerchTableWidgetInfo(-1);
    // Equal counts mean that no announced answer is outstanding, so the controls open; 0 and 0
    // count as equal too.
    SetSearchControlsEnabled(m_searchReceived == m_searchExpected);
}

void CDeviceAddPage::showsubControl(int type)
{
    m_ui->m_btnEdit->setVisible(type != 1);
    m_ui->m_btnDel->setVisible(type != 1);
}

void CDeviceAddPage::clearLocalTableWidget()
{
    if (m_ui->m_tableWidget->rowCount() > 0) {
        m_ui->m_tableWidget->clearContents();
        m_ui->m_tableWidget->setRowCount(0);
    }
}

void CDeviceAddPage::clearSearchTableWidget()
{
    if (m_ui->m_searchtableWidget->rowCount() > 0) {
        m_ui->m_searchtableWidget->clearContents();
        m_ui->m_searchtableWidget->setRowCount(0);
    }
}

void CDeviceAddPage::updateLocalTableWidgetinfo()
{
    clearLocalTableWidget();
    // Stops a repaint for each inserted row; it must be switched on again at the end, or the table
    // would stay frozen.
    m_ui->m_tableWidget->setUpdatesEnabled(false);
    // Group 0 means that no group is chosen: every stored device is listed in store order, except
    // those whose group cannot be read. Otherwise the chosen group and all groups below it are
    // listed.
    if (m_curGroupId != 0) {
        int row = 0;
        updateTableWidgetInfo(row, static_cast<long>(m_curGroupId));
    } else {
        CDataCenter *store = CDataCenter::Instance();
        int row = 0;
        ORGINFO org;
        for (CDeviceRef dev(store->GetFirstDevInfo()); dev; dev = CDeviceRef(store->GetNextDevInfo())) {
            if (store->GetOrgInfo(static_cast<uint64_t>(dev->groupId), org) != 0)
                continue;
            InsertOneDeviceInfo(row++, dev.get(), QString::fromUtf8(FixedText::Get(org.name)));
        }
    }
    m_ui->m_tableWidget->setUpdatesEnabled(true);
}

// Walks the group tree with an explicit stack in place of recursion. The row is passed by
// reference and moves on by one for each device inserted, so on return it is the next free row.
void CDeviceAddPage::updateTableWidgetInfo(int &row, long groupId)
{
    // A file whose groups name each other as children would recurse forever;
    // each group is visited once.
    std::vector<int64_t> pending{groupId};
    std::vector<int64_t> seen;
    CDataCenter *store = CDataCenter::Instance();
    while (!pending.empty()) {
        // Taking from the back while children are pushed in reverse gives the listed order. With
        // group 1 holding 2 and 3, and 2 holding 4: 1 is taken and 3, 2 are pushed; 2 is taken and
        // 4 is pushed; then come 4 and 3. The rows appear as 1, 2, 4, 3.
        const int64_t id = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        ORGINFO org;
        if (store->GetOrgInfo(static_cast<uint64_t>(id), org) != 0)
            continue;
        const QString name = QString::fromUtf8(FixedText::Get(org.name));
        std::vector<int64_t> devices;
        store->GetDevVecByOrgID(id, devices);
        for (int64_t devId : devices) {
            CDeviceRef dev(store->GetDevcInfo(devId));
            if (dev)
                InsertOneDeviceInfo(row++, dev.get(), name);
        }
        // Depth first, children in their listed order.
        pending.insert(pending.end(), org.children.rbegin(), org.children.rend());
    }
}

// The row must lie between 0 and the present row count. insertRow ignores a larger number, and the
// item fetched at the end would then be null. The group name comes from the caller because the
// record holds just the group's id.
void CDeviceAddPage::InsertOneDeviceInfo(int row, _DEVICE_INFO *info, QString groupName)
{
    if (!info)
        return;
    m_ui->m_tableWidget->insertRow(row);
    const QString address = QString::fromUtf8(FixedText::Get(info->address));
    const QString name = QString::fromUtf8(FixedText::Get(info->name));
    const QString texts[COL_COUNT] = {
        name.isEmpty() ? address : name,
        AddPageFamilyName(info->vendor),
        AddPageDeviceTypeText(info->devType),
        address,
        QString::number(info->port),
        QString::fromUtf8(FixedText::Get(info->mac)),
        groupName,
    };
    for (int c = 0; c < COL_COUNT; ++c)
        m_ui->m_tableWidget->setItem(row, c, new QTableWidgetItem(texts[c]));
    // The id in the name cell is the row's only link to the stored device; slot_Onedit and
    // slot_Ondel read it back from there.
    m_ui->m_tableWidget->item(row, COL_NAME)
        ->setData(kAddPageIdRole, QVariant::fromValue<qlonglong>(info->id));
}

void CDeviceAddPage::updateSerchTableWidgetInfo(int family)
{
    // -1 rebuilds the table, family by family from 0 to 10. A single family only appends its rows,
    // which is how the answers of a running search add up. Other values outside 0 to 11 are
    // ignored.
    if (family == -1) {
        clearSearchTableWidget();
        for (int f = 0; f < kAddPageFamilyCount; ++f)
            updateSerchTableWidgetFac(f);
    } else if (family >= 0 && family <= kDeviceFamilyAll) {
        updateSerchTableWidgetFac(family);
    }
}

void CDeviceAddPage::updateSerchTableWidgetFac(int family)
{
    CDataCenter *store = CDataCenter::Instance();
    // Group shown for results that are not managed yet: the one chosen in the side panel, or the
    // top group while none is chosen.
    const int64_t currentId = m_curGroupId != 0 ? int64_t(m_curGroupId) : AddPageTopGroup();
    ORGINFO current;
    const QString currentName = store->GetOrgInfo(uint64_t(currentId), current) == 0
        ? QString::fromUtf8(FixedText::Get(current.name))
        : QString();
    // New rows take over the state of the select-all box. A new search unticks that box first, so
    // its results start unticked.
    const Qt::CheckState boxState = m_ui->m_ckAll->checkState();
    m_ui->m_searchtableWidget->setUpdatesEnabled(false);
    Qon_DevSearchInfo found{};
    for (int more = store->GetFirstSearchDevice(found, family); more == 0;
         more = store->GetNestSearchDevice(found, family)) {
        const QString ip = QString::fromUtf8(FixedText::Get(found.ip));
        qlonglong groupId = currentId;
        QString groupName = currentName;
        bool managed = false;
        {
            // A result counts as managed when the store has a device with the same IP and port
            // together; the same IP on another port is still offered for adding. A managed device
            // shows its own group, or the current one if its group id is 0.
            CDeviceRef dev(store->GetDevcInfobyIPPort(
                QStringLiteral("%1:%2").arg(ip).arg(static_cast<uint32_t>(found.port))));
            if (dev) {
                managed = true;
                if (dev->groupId != 0) {
                    groupId = dev->groupId;
                    ORGINFO org;
                    if (store->GetOrgInfo(static_cast<uint64_t>(dev->groupId), org) == 0)
                        groupName = QString::fromUtf8(FixedText::Get(org.name));
                }
            }
        }
        const QString name = QString::fromUtf8(FixedText::Get(found.name));
        const QString texts[COL_COUNT] = {
            name.isEmpty() ? ip : name,
            AddPageFamilyName(found.vendor),
            AddPageDeviceTypeText(found.deviceType),
            ip,
            QString::number(found.port),
            QString::fromUtf8(FixedText::Get(found.mac)),
            groupName,
        };
        const int row = m_ui->m_searchtableWidget->rowCount();
        m_ui->m_searchtableWidget->insertRow(row);
        for (int c = 0; c < COL_COUNT; ++c)
            m_ui->m_searchtableWidget->setItem(row, c, new QTableWidgetItem(texts[c]));
        m_ui->m_searchtableWidget->item(row, COL_GROUP)->setData(kAddPageIdRole, groupId);
        QTableWidgetItem *check = m_ui->m_searchtableWidget->item(row, COL_NAME);
        if (managed) {
            for (int c = 0; c < COL_COUNT; ++c) {
                QTableWidgetItem *item = m_ui->m_searchtableWidget->item(row, c);
                item->setForeground(AddPageAddedColour());
                // Having no flags greys the row out and stops the operator from ticking it. It is
                // also the mark by which slot_SelectAll and SetfacChecked recognise managed rows
                // and pass over them.
                item->setFlags(Qt::NoItemFlags);
            }
            check->setCheckState(Qt::Unchecked);
        } else {
            check->setCheckState(boxState);
        }
    }
    // One record serves the whole loop, so its password field is wiped once, after the last use.
    explicit_bzero(found.password, sizeof found.password);
    m_ui->m_searchtableWidget->setUpdatesEnabled(true);
}

void CDeviceAddPage::slot_Onsearch()
{
    if (!DevicePageAllowed())
        return;
    m_searchExpected = 0;
    m_searchReceived = 0;
    // Locked until the answers are in, so that no second search or select-all runs on a
    // half-filled table. slot_searchResult opens the controls again.
    SetSearchControlsEnabled(false);
    const bool sent = CConfigureHandle::Instance()->SearchDevices();
    CDataCenter::Instance()->ClearSearchDevice();
    clearSearchTableWidget();
    m_ui->m_ckAll->setChecked(false);
    // Nobody to answer: the search ends at once.
    if (!sent)
        SetSearchControlsEnabled(true);
}

// A type of -1 announces how many answers will follow; every other call is one answer. With a
// total of 3 the controls stay locked for two answers and open on the third, when 3 equals 3. A
// total of 0 or less opens them at once.
void CDeviceAddPage::slot_searchResult(int result, int nTotal, int nType)
{
    if (nType == -1) {
        if (nTotal > 0) {
            m_searchExpected = nTotal;
            m_searchReceived = 0;
        } else {
            SetSearchControlsEnabled(true);
        }
        return;
    }
    if (result >= 0)
        updateSerchTableWidgetInfo(nType);
    // Failed answers are counted as well, though they add no rows. Otherwise one failing plug-in
    // would leave the count short and the search controls locked.
    ++m_searchReceived;
    if (m_searchReceived == m_searchExpected)
        SetSearchControlsEnabled(true);
}

bool CDeviceAddPage::SearchResultByIp(const QString &ip, _DEVICE_INFO &info) const
{
    // The lookup uses the record both ways: it reads the address as the key and fills in the rest.
    // Clearing first keeps fields of an earlier device out, since callers reuse one record in
    // loops.
    info = _DEVICE_INFO();
    return AddPageAddressInto(info, ip) && CDataCenter::Instance()->GetSearchDeviceByIP(info) == 0;
}

bool CDeviceAddPage::SearchResultOfRow(int row, _DEVICE_INFO &info) const
{
    // The item is null for a row that does not exist, such as -1 when nothing is current; the
    // result is then false and the record is left as it was.
    const QTableWidgetItem *address = m_ui->m_searchtableWidget->item(row, COL_ADDRESS);
    return address && SearchResultByIp(address->text(), info);
}

void CDeviceAddPage::slot_SelectAll(bool checked)
{
    // Unticking clears the rows of all vendors, not only those of the chosen one, and leaves
    // m_curFamily as it is.
    if (!checked) {
        for (int row = 0; row < m_ui->m_searchtableWidget->rowCount(); ++row) {
            QTableWidgetItem *check = m_ui->m_searchtableWidget->item(row, COL_NAME);
            if (check && check->flags() != Qt::NoItemFlags)
                check->setCheckState(Qt::Unchecked);
        }
        return;
    }
    for (int family : kAddPageFamilyCheckOrder) {
        if (m_familyRadio[family]->isChecked()) {
            SetfacChecked(family);
            return;
        }
    }
    if (m_ui->radio_All->isChecked())
        SetfacChecked(kDeviceFamilyAll);
}

void CDeviceAddPage::slot_tabChange(QAbstractButton *btn)
{
    // Changing the vendor alters ticks only while select-all is on; otherwise the rows ticked by
    // hand stay as they are.
    if (!m_ui->m_ckAll->isChecked())
        return;
    // The test for a null button in the loop matters: the entry of family 8 is null as well and
    // would match it, giving 8 instead of all families.
    DEVC_FAC family = kDeviceFamilyAll;
    for (int f = 0; f < kAddPageFamilyCount; ++f)
        if (btn && m_familyRadio[f] == btn)
            family = f;
    SetfacChecked(family);
}

// Remembers the family, which slot_OnaddSelected checks later, and sets the ticks to match. For
// family 3, rows of vendor 3 are ticked and the others unticked, even if they were ticked by hand.
// A row whose record is not found keeps its tick.
void CDeviceAddPage::SetfacChecked(DEVC_FAC family)
{
    m_curFamily = family;
    for (int row = 0; row < m_ui->m_searchtableWidget->rowCount(); ++row) {
        QTableWidgetItem *check = m_ui->m_searchtableWidget->item(row, COL_NAME);
        if (!check || check->flags() == Qt::NoItemFlags)
            continue;
        if (family == kDeviceFamilyAll) {
            check->setCheckState(Qt::Checked);
            continue;
        }
        _DEVICE_INFO info;
        if (SearchResultOfRow(row, info))
            check->setCheckState(info.vendor == family ? Qt::Checked : Qt::Unchecked);
        explicit_bzero(info.password, sizeof info.password);
    }
}

void CDeviceAddPage::slot_OnSearchItemSel(int row, int)
{
    _DEVICE_INFO info;
    // The network of a found device can be changed from the button only for the Own plug-in
    // family. If the lookup fails, the button keeps its last state.
    if (SearchResultOfRow(row, info))
        m_ui->m_btnchgDevNet->setEnabled(info.vendor == ToInt(PluginFamily::Own));
    explicit_bzero(info.password, sizeof info.password);
}

void CDeviceAddPage::slot_OnListSelected(int, int)
{
    // The managed table has no check boxes: a click there leaves the search
    // table's select-all box as it is.
}

void CDeviceAddPage::slot_selOrg(unsigned long lOrgID)
{
    // Rebuilds the upper table only. The search table takes up the new group when rows are next
    // added to it.
    m_curGroupId = lOrgID;
    updateLocalTableWidgetinfo();
}

void CDeviceAddPage::ShowAddedTip()
{
    if (IDeviceGroupHost *host = HostOf<IDeviceGroupHost>(this))
        host->ShowTipMessage(Tr("Tip.The selected devices have been added successfully"), true);
}

void CDeviceAddPage::PushLogLine(const QString &line) const
{
    PushOperationLog(line, static_cast<uint32_t>(CAppClock::Seconds()));
}

void CDeviceAddPage::slot_Onaddnew()
{
    if (!DevicePageAllowed())
        return;
    DeviceInfoPage dialog(this);
    // The null record makes this an entry for a new device, with the top group preset.
    dialog.SetCurPar(static_cast<unsigned long>(AddPageTopGroup()), nullptr, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    updateLocalTableWidgetinfo();
    ShowAddedTip();
}

void CDeviceAddPage::slot_ItemDbClicked(QTableWidgetItem *)
{
    slot_Onedit();
}

void CDeviceAddPage::slot_Onedit()
{
    if (!DevicePageAllowed())
        return;
    const int row = m_ui->m_tableWidget->currentRow();
    QTableWidgetItem *item = row >= 0 ? m_ui->m_tableWidget->item(row, COL_NAME) : nullptr;
    if (!item) {
        TipsDlg::Warn(this, Tr("Tip.Please select a device!"));
        return;
    }
    // The table may be older than the store: if the device is gone by now, nothing opens. The
    // reference is declared before the dialog and so outlives it, which keeps the record passed to
    // SetCurPar valid.
    CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(item->data(kAddPageIdRole).toLongLong()));
    if (!stored)
        return;
    DeviceInfoPage dialog(this);
    dialog.SetCurPar(static_cast<unsigned long>(AddPageTopGroup()), stored.get(), false);
    if (dialog.exec() == QDialog::Accepted)
        updateLocalTableWidgetinfo();
}

void CDeviceAddPage::slot_Ondel()
{
    if (!DevicePageAllowed())
        return;
    const int row = m_ui->m_tableWidget->currentRow();
    QTableWidgetItem *item = row >= 0 ? m_ui->m_tableWidget->item(row, COL_NAME) : nullptr;
    if (!item)
        return;
    // Read before the box opens, because its event loop can let the table be rebuilt, and that
    // deletes the item. After the answer only the id and the row number are used.
    const qlonglong id = item->data(kAddPageIdRole).toLongLong();
    TipsDlg box(this);
    const int answer = box.ExecWithStyle(Tr("Tip.Are you sure to delete the device?"), Tr("System.Prompt"),
                                         false, wdkit::TIPS_WARNING);
    if (answer == QDialog::Accepted) {
        CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(id));
        if (stored) {
            // The host and the log get a copy of the record, whose password can be wiped here
            // without touching the stored one.
            _DEVICE_INFO copy;
            copy.AssignFields(*stored.get());
            const int loginType = copy.loginType;
            QString line;
            // The log names the device by what identifies it for its login model: model 2 by the
            // serial in the mac field, model 4 by the cloud ID in the address field, model 0 by
            // the IP.
            if (loginType == kAddPageLoginSerial)
                line = Tr("Tip.Del device,Serial:") + QString::fromUtf8(FixedText::Get(copy.mac));
            else if (loginType >= kAddPageLoginCloudFirst && loginType <= kAddPageLoginCloudLast)
                line = Tr("Tip.Del device,CloudID:") + QString::fromUtf8(FixedText::Get(copy.address));
            else
                line = Tr("Tip.Del device,Ip:") + QString::fromUtf8(FixedText::Get(copy.address));
            PushLogLine(line);
            if (IDeviceGroupHost *host = HostOf<IDeviceGroupHost>(this))
                host->DelDevice(copy);
            explicit_bzero(copy.password, sizeof copy.password);
        }
    }
    updateLocalTableWidgetinfo();
    // After a deletion the next device has moved up into this row, so it becomes the selected one.
    m_ui->m_tableWidget->selectRow(row);
    slot_OnListSelected(row, COL_NAME);
}

// Gives the row the look and flags that a rebuild gives to managed devices, without searching
// again. Unticked and without flags, it is not picked by the next add.
void CDeviceAddPage::MarkRowAdded(int row)
{
    for (int c = 0; c < COL_COUNT; ++c) {
        QTableWidgetItem *item = m_ui->m_searchtableWidget->item(row, c);
        if (!item)
            continue;
        item->setForeground(AddPageAddedColour());
        item->setSelected(false);
        item->setFlags(Qt::NoItemFlags);
    }
    if (QTableWidgetItem *check = m_ui->m_searchtableWidget->item(row, COL_NAME))
        check->setCheckState(Qt::Unchecked);
}

// One ticked row opens the full device dialog; several are added in a loop, with at most one
// dialog for them all. Records are looked up afresh by IP just before use, and a result the store
// no longer has is skipped.
void CDeviceAddPage::slot_OnaddSelected()
{
    if (!DevicePageAllowed())
        return;
    struct Picked {
        QString ip;
        int row;
    };
    std::vector<Picked> picked;
    // Rows are taken from the top until the limit. With 600 ticked, the first 499 are handled and
    // the other 101 stay ticked for another press.
    for (int row = 0; row < m_ui->m_searchtableWidget->rowCount() && int(picked.size()) < kMaxAddRows;
         ++row) {
        const QTableWidgetItem *check = m_ui->m_searchtableWidget->item(row, COL_NAME);
        const QTableWidgetItem *address = m_ui->m_searchtableWidget->item(row, COL_ADDRESS);
        if (check && address && check->checkState() == Qt::Checked)
            picked.push_back({address->text(), row});
    }
    if (picked.empty())
        return;

    _DEVICE_INFO info;
    if (picked.size() == 1) {
        if (!SearchResultByIp(picked[0].ip, info))
            return;
        // A device that reported no name is stored under its address, so that its name is not
        // empty.
        if (!info.name[0])
            FixedText::Copy(info.name, FixedText::Get(info.address));
        info.groupId = AddPageTopGroup();
        DeviceInfoPage dialog(this);
        dialog.SetCurPar(static_cast<unsigned long>(AddPageTopGroup()), &info, true);
        // Wiped before the dialog runs, so SetCurPar must have taken the password by the time it
        // returns.
        explicit_bzero(info.password, sizeof info.password);
        if (dialog.exec() != QDialog::Accepted)
            return;
        MarkRowAdded(picked[0].row);
        updateLocalTableWidgetinfo();
        ShowAddedTip();
        return;
    }

    IDeviceGroupHost *host = HostOf<IDeviceGroupHost>(this);
    int added = 0;
    // Adds one record and wipes its password whatever the outcome. Only a result of 0 logs the
    // device and marks its row; without a host, or on a failure, the row stays ticked and can be
    // tried again.
    auto addOne = [&](const Picked &p, _DEVICE_INFO &record) {
        if (host && host->AddDevice(record) == 0) {
            PushLogLine(Tr("Tip.Add device,Ip:") + QString::fromUtf8(FixedText::Get(record.address)));
            ++added;
            MarkRowAdded(p.row);
        }
        explicit_bzero(record.password, sizeof record.password);
    };

    // With select-all on for all families nothing is asked: each device keeps the login from its
    // search record and goes to the chosen group, or to the top one.
    if (m_curFamily == kDeviceFamilyAll && m_ui->m_ckAll->isChecked()) {
        for (const Picked &p : picked) {
            if (!SearchResultByIp(p.ip, info))
                continue;
            info.groupId = m_curGroupId != 0 ? static_cast<int64_t>(m_curGroupId) : AddPageTopGroup();
            if (!info.name[0])
                FixedText::Copy(info.name, FixedText::Get(info.address));
            addOne(p, info);
        }
    } else {
        // The dialog needs one record to show, so the first ticked result that the store still
        // knows stands for the whole selection.
        bool known = false;
        for (const Picked &p : picked)
            if ((known = SearchResultByIp(p.ip, info)))
                break;
        if (!known)
            return;
        CChangeDeviceNetWidget dialog(this);
        dialog.SetInfo(&info);
        dialog.SetforAddPage(static_cast<long>(AddPageTopGroup()));
        explicit_bzero(info.password, sizeof info.password);
        if (dialog.exec() != QDialog::Accepted) {
            explicit_bzero(dialog.m_loginPassword, sizeof dialog.m_loginPassword);
            return;
        }
        for (const Picked &p : picked) {
            if (!SearchResultByIp(p.ip, info))
                continue;
            info.groupId = dialog.m_groupId;
            // The user, password and group entered once replace those of every picked record; the
            // other fields stay as the search found them.
            FixedText::Copy(info.userName, FixedText::Get(dialog.m_loginUser));
            FixedText::Copy(info.password, FixedText::Get(dialog.m_loginPassword));
            addOne(p, info);
        }
        explicit_bzero(dialog.m_loginPassword, sizeof dialog.m_loginPassword);
    }
    if (added > 0) {
        updateLocalTableWidgetinfo();
        ShowAddedTip();
    }
}

void CDeviceAddPage::slot_ChangeDevNetInfo()
{
    // Works on the current row, not on the ticked ones.
    m_netChange->ChangeNetOfRow(m_ui->m_searchtableWidget->currentRow());
}

void CDeviceAddPage::slot_SearchItemDbClicked(QTableWidgetItem *item)
{
    m_netChange->ChangeNetOfItem(item);
}

void CDeviceAddPage::slot_OnSetIPC()
{
    m_netChange->SetIPC();
}

void CDeviceAddPage::OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    m_netAnswers->OnChangeNetDevinfo(request, response);
}

void CDeviceAddPage::OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    m_netAnswers->OnChangeOverNetDevinfo(request, response);
}

void CDeviceAddPage::StopAnswers()
{
    m_netAnswers->Stop();
}

// Lets the network change ask the operator for new values. The output arguments are written only
// when the dialog is accepted; after a cancel they keep what the caller had in them.
bool CDeviceAddPage::EditDeviceNet(const _DEVICE_INFO &device, RQ_NET_CONFIGURE &net, QString &user,
                                   QString &password)
{
    // SetInfo takes a pointer to a modifiable record, while the device passed in is const, hence
    // the copy. It can be wiped before exec because SetInfo has already seeded the dialog's
    // fields.
    _DEVICE_INFO shown;
    shown.AssignFields(device);
    CChangeDeviceNetWidget dialog(this);
    dialog.SetInfo(&shown);
    explicit_bzero(shown.password, sizeof shown.password);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        net = dialog.m_netConfig;
        user = QString::fromUtf8(FixedText::Get(dialog.m_loginUser));
        password = QString::fromUtf8(FixedText::Get(dialog.m_loginPassword));
    }
    explicit_bzero(dialog.m_loginPassword, sizeof dialog.m_loginPassword);
    return accepted;
}

void CDeviceAddPage::ShowNetNotice(const QString &key)
{
    // The argument is a translation key. The temporary byte array lives until the end of the whole
    // statement, so the pointer stays valid during Tr.
    TipsDlg::Warn(this, Tr(key.toUtf8().constData()));
}

void CDeviceAddPage::ShowNetTip(const QString &key)
{
    if (IDeviceGroupHost *host = HostOf<IDeviceGroupHost>(this))
        host->ShowTipMessage(Tr(key.toUtf8().constData()), true);
}
