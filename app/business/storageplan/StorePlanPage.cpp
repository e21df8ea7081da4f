/*
 * Edits the backup plan held by the data centre's two models, one for the channels and packet
 * times and one for the weekly periods. UpdateInterface copies both into the page; what the
 * operator changes stays in m_selection and the week table until slot_SaveStoragePlan has
 * WritePlanFiles put it back and save both files, and cancelling copies the models in again. A
 * double click in the tree remembers the node and adds its channel. The list rows, m_selection and
 * m_renameIndex describe the same channels, so they must change together.
 */
#include "StorePlanPage.h"

#include "AppClock.h"
#include "BackupControl.h"
#include "CameraItem.h"
#include "DataCenter.h"
#include "DeviceEvents.h"
#include "DeviceNodeDrag.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "MyDeviceListModel.h"
#include "OperationLog.h"
#include "PageHost.h"
#include "StorePlanTable.h"
#include "controls/TipsDlg.h"
#include "ui_StorePlanPage.h"

#include <QHeaderView>
#include <QIntValidator>

#include <cstring>

namespace {

// Backup channel kinds of the selection.
constexpr int64_t kStorePlanCamera = 2;
constexpr int64_t kStorePlanAlarmPort = 3;
// The period status the backup program records by.
constexpr int kStorePlanPeriodStatus = 2;
constexpr int kStorePlanItemDeviceRole = 33;
constexpr int kStorePlanItemChannelRole = 34;

// "<name or address>_<channel + 1>"; empty when the device is gone.
QString StorePlanItemText(int64_t deviceId, int64_t channel)
{
    DeviceInfoFields device;
    if (!CDataCenter::Instance()->Devices().Fields(deviceId, device))
        return QString();
    return QStringLiteral("%1_%2").arg(FixedText::TextOr(device.name, device.address)).arg(channel + 1);
}

QString StorePlanSkinStyle(const char *pattern, const char *key)
{
    return QString::fromLatin1(pattern).arg(
        CGlobalAppData::Instance()->GetUIStyleSheet(QLatin1String(key), CAppSkin::kOemStyleFile));
}

// Splits seconds of a day: 45296 gives 12:34:56, and 86400 gives 24:00:00 rather than wrapping to
// 0. WritePlanFiles puts the parts together again.
void StorePlanSplit(int seconds, int &hour, int &minute, int &second)
{
    hour = seconds / 3600;
    minute = seconds % 3600 / 60;
    second = seconds % 60;
}

} // namespace

CStorePlanPage::CStorePlanPage(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CStorePlanPage>())
{
    // The form binds on_addCamera_clicked by name.
    m_ui->setupUi(this);
    OEMInterFaceTweaks();
    m_table = new CStorePlanTable(m_ui->mid);
    m_table->setObjectName(QStringLiteral("weekTable"));
    m_ui->table_layout->addWidget(m_table, 1, 0, 1, 2);

    // Hidden, yet still read and written: the file keeps what they hold.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->m_lbPackInterval), static_cast<QWidget *>(m_ui->m_cmbPlanPackettime),
                       static_cast<QWidget *>(m_ui->m_lbAlarmRdTime),
                       static_cast<QWidget *>(m_ui->m_EditAlarmPacketTime),
                       static_cast<QWidget *>(m_ui->m_ckbOverWrite)})
        w->setVisible(false);
    // This limits typing only: setText does not consult the validator, so a stored time outside 5
    // to 999 is shown and saved unchanged.
    m_ui->m_EditAlarmPacketTime->setValidator(new QIntValidator(5, 999, m_ui->m_EditAlarmPacketTime));

    m_ui->m_TreeDevice->setModel(CMyDeviceListModel::Instance());
    m_ui->m_TreeDevice->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->m_TreeDevice->header()->setStretchLastSection(false);
    m_ui->m_cmbPlanPackettime->addItems({QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45"),
                                         QStringLiteral("60")});
    m_ui->search->layout()->setAlignment(Qt::AlignCenter);
    ApplySkin();

    connect(m_ui->m_TreeDevice, &QTreeView::doubleClicked, this, &CStorePlanPage::slot_DbClickDeviceTree);
    connect(m_ui->m_TreeDevice, &QTreeView::clicked, this, &CStorePlanPage::slot_ClickDeviceTree);
    connect(m_ui->m_btnSavePlan, &QToolButton::clicked, this, &CStorePlanPage::slot_SaveStoragePlan);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &CStorePlanPage::slot_CancelStoragePlan);
    ConnectMainWindow();

    // Comes after the table and the combo's entries are made, since it writes into m_table and
    // selects one of those entries.
    UpdateInterface();
    translations();
}

CStorePlanPage::~CStorePlanPage() = default;

void CStorePlanPage::ConnectMainWindow()
{
    // Both hosts are looked up from the parent given to the constructor, and only once. Without a
    // device events host the rows keep their names until the plan is loaded again.
    QObject *main = HostObjectOf<IBackupControlHost>(parent());
    ConnectToHost<IBackupControlHost>(this, &CStorePlanPage::sig_SendBackUpProgressInfo, main,
                                      &IBackupControlHost::slot_SendBackUpProgress);
    if (auto *devices = HostOf<IDeviceEventsHost>(parent()))
        connect(devices->DeviceEvents(), &CDeviceEvents::sig_UpdateDevice, this,
                &CStorePlanPage::slot_UpdateDevice);
}

void CStorePlanPage::OEMInterFaceTweaks()
{
    if (CGlobalAppData::Instance()->Skin().leftRight != 0) {
        m_ui->gridLayout->removeWidget(m_ui->search);
        m_ui->gridLayout->removeWidget(m_ui->center);
        m_ui->gridLayout->addWidget(m_ui->search, 0, 0, 2, 1);
        m_ui->gridLayout->addWidget(m_ui->center, 0, 1, 2, 1);
    }
    // Channels are added by double-clicking the tree.
    m_ui->addCamera->hide();
}

void CStorePlanPage::ApplySkin()
{
    const CGlobalAppData *app = CGlobalAppData::Instance();
    int width = 0;
    int height = 0;
    m_ui->addCamera->setStyleSheet(
        app->GetBtnPicStyleSheet(QStringLiteral("Bus_addCamera"), width, height, false, false,
                                 CAppSkin::kPictureFile));
    // A size left at 0 means the button keeps the one from the form instead of vanishing.
    if (width > 0 && height > 0)
        m_ui->addCamera->setFixedSize(width, height);
    const std::pair<QWidget *, QString> areas[] = {
        {m_ui->search, StorePlanSkinStyle("QWidget#search{%1}", "/MultiView/MAIN_BKGround")},
        {m_ui->center, StorePlanSkinStyle("QWidget#center{%1}", "/MultiView/SUB_BKGround")},
        {m_ui->bottom,
         StorePlanSkinStyle("QWidget#bottom{border-top:1px solid rgb(176, 176, 176);%1}", "/MultiView/TAIL_BKGround")}};
    for (const auto &[area, style] : areas) {
        area->setAttribute(Qt::WA_StyledBackground);
        area->setStyleSheet(style);
    }
    // The chosen cameras as the rows of the skin's tables.
    m_ui->CameraList->setStyleSheet(
        QStringLiteral("QListWidget{border:0px;background:transparent;}"
                       "QListWidget::item{font-size:8px;border:1px solid %1%2color:rgba(0,0,0,0);}")
            .arg(app->Skin().borderColorText,
                 app->GetUIStyleSheet(QStringLiteral("/MultiView/table_row"),
                                      CAppSkin::kOemStyleFile)));
    for (QToolButton *button : {static_cast<QToolButton *>(m_ui->m_btnSavePlan),
                                static_cast<QToolButton *>(m_ui->m_btnCancel)}) {
        // Reset for each button, or the first one's size would be applied to the second when the
        // skin gives none.
        width = 0;
        height = 0;
        button->setStyleSheet(app->GetBtnPicStyleSheet(QStringLiteral("MainWig_Operate_Btn"), width, height, false,
                                                       false, CAppSkin::kPictureFile));
        if (width > 0 && height > 0)
            button->setFixedSize(width, height);
    }
}

void CStorePlanPage::translations()
{
    const std::pair<QLabel *, const char *> labels[] = {
        {m_ui->m_lbAlarmRdTime, QT_TR_NOOP("Storage.AlarmRecordingTime:")},
        {m_ui->m_lbRecordPlanTime, QT_TR_NOOP("Storage.TimeApplied")},
        {m_ui->m_lbCamersApply, QT_TR_NOOP("Storage.CamersApplied")}};
    for (const auto &[label, key] : labels)
        label->setText(Tr(key));
    m_ui->m_ckbOverWrite->setText(Tr("Storage.OverwritedEnable"));
    m_ui->addCamera->setText(Tr("Storage.AddCamera"));
    m_ui->m_btnSavePlan->setText(Tr("Storage.SavePlan"));
    m_ui->m_btnCancel->setText(Tr("Storage.Cancel"));
}

void CStorePlanPage::RememberNode(const QModelIndex &index)
{
    // Forgotten first, so a click on an index without a kind does not leave the earlier node ready
    // to be added.
    m_node = ClickedNode();
    if (!index.isValid() || !index.data(DeviceNodeRole::Kind).isValid())
        return;
    m_node.kind = index.data(DeviceNodeRole::Kind).toInt();
    m_node.deviceId = index.data(DeviceNodeRole::Id).toLongLong();
    m_node.channel = m_node.kind == 2 ? index.data(DeviceNodeRole::Channel).toInt() : 0;
}

void CStorePlanPage::slot_ClickDeviceTree(const QModelIndex &index)
{
    RememberNode(index);
}

void CStorePlanPage::slot_DbClickDeviceTree(const QModelIndex &index)
{
    RememberNode(index);
    on_addCamera_clicked();
}

// Adds a row without looking for duplicates: on_addCamera_clicked asks bExitChannel first, and
// UpdateInterface takes the plan's channels as they come. Both callers have checked that the
// device exists, so the text is not empty.
void CStorePlanPage::AddCameraItem(int64_t deviceId, int64_t channel, int64_t kind)
{
    auto *item = new QListWidgetItem();
    item->setSizeHint(QSize(153, 28));
    item->setData(kStorePlanItemDeviceRole, static_cast<qlonglong>(deviceId));
    item->setData(kStorePlanItemChannelRole, static_cast<qlonglong>(channel));
    const QString text = StorePlanItemText(deviceId, channel);
    // The list's style sheet draws this text transparent; the operator reads the same name from
    // the row widget laid over it.
    item->setText(text);
    m_ui->CameraList->addItem(item);
    auto *entry = new CCameraItem(item, m_ui->CameraList);
    entry->setCameraName(text);
    connect(entry, &CCameraItem::removeItem, this, &CStorePlanPage::slot_deleteChannel);
    m_ui->CameraList->setItemWidget(item, entry);
    // The kind is kept because an alarm port read from the plan has to be written back as one;
    // channels added from the tree are cameras.
    m_selection.push_back({deviceId, channel, kind});
    m_renameIndex.insert(static_cast<unsigned long>(deviceId), item);
}

void CStorePlanPage::on_addCamera_clicked()
{
    if (m_node.kind < 0 || m_node.kind == 0)
        return;
    DeviceInfoFields device;
    // The node was remembered at the click; its device may have been deleted since.
    if (!CDataCenter::Instance()->Devices().Fields(m_node.deviceId, device))
        return;
    // Two sorts of node pass: kind 2, with its own channel, and kind 1 when the device is an IP
    // camera, which is added as channel 0.
    if (m_node.kind != 2 && !(m_node.kind == 1 && DeviceType::IsIpCamera(device.devType)))
        return;
    const int64_t channel = m_node.kind == 2 ? m_node.channel : 0;
    if (bExitChannel(static_cast<int>(m_node.deviceId), static_cast<int>(channel))) {
        TipsDlg::Warn(this, Tr("Tip.This channel has been added!"), Tr("Prompt"));
        return;
    }
    AddCameraItem(m_node.deviceId, channel, kStorePlanCamera);
}

bool CStorePlanPage::bExitChannel(int devId, int channel) const
{
    for (const Selection &s : m_selection)
        if (s.deviceId == devId && s.channel == channel)
            return true;
    return false;
}

// Runs while the row's item still exists, since CCameraItem emits removeItem before deleting it.
// The item passed is null once a row has let go of it.
void CStorePlanPage::slot_deleteChannel(QListWidgetItem *item)
{
    if (!item)
        return;
    const int64_t deviceId = item->data(kStorePlanItemDeviceRole).toLongLong();
    const int64_t channel = item->data(kStorePlanItemChannelRole).toLongLong();
    for (auto it = m_selection.begin(); it != m_selection.end(); ++it) {
        if (it->deviceId == deviceId && it->channel == channel) {
            m_selection.erase(it);
            break;
        }
    }
    // Looked up by pointer, since one device may have several rows. An entry left behind would
    // point to a deleted item, which slot_UpdateDevice would then use.
    for (auto it = m_renameIndex.begin(); it != m_renameIndex.end(); ++it) {
        if (it.value() == item) {
            m_renameIndex.erase(it);
            break;
        }
    }
}

void CStorePlanPage::slot_UpdateDevice(long devId)
{
    const auto range = m_renameIndex.equal_range(static_cast<unsigned long>(devId));
    for (auto it = range.first; it != range.second; ++it) {
        QListWidgetItem *item = it.value();
        const QString text = StorePlanItemText(devId, item->data(kStorePlanItemChannelRole).toLongLong());
        // An empty text means the device is gone; the row keeps its last name.
        if (text.isEmpty())
            continue;
        item->setText(text);
        if (auto *entry = qobject_cast<CCameraItem *>(m_ui->CameraList->itemWidget(item)))
            entry->setCameraName(text);
    }
}

void CStorePlanPage::UpdateInterface()
{
    // Clearing the list deletes the items without any removeItem signal, so the other two are
    // emptied by hand, before a stale item pointer in m_renameIndex can be used.
    m_ui->CameraList->clear();
    m_renameIndex.clear();
    m_selection.clear();

    CDataCenter *store = CDataCenter::Instance();
    CXmlBackUpManager &plan = store->m_backUpManager;
    m_loadedPacketTime = plan.m_packetTime;
    // 15, 30, 45 and 60 select their entries; 64 and above none.
    const int index = plan.m_packetTime / 16;
    m_ui->m_cmbPlanPackettime->setCurrentIndex(index >= 0 && index < m_ui->m_cmbPlanPackettime->count() ? index : -1);
    // Lets WritePlanFiles tell whether the combo was moved. A packet time of 20 selects entry 20 /
    // 16 = 1, shown as 30, yet is saved as 20 while the entry stays the same.
    m_loadedPacketIndex = m_ui->m_cmbPlanPackettime->currentIndex();
    m_ui->m_EditAlarmPacketTime->setText(QString::number(plan.m_linkPacketTime));
    m_ui->m_ckbOverWrite->setChecked(plan.m_cover);

    // The plan itself keeps the position of this walk, so nothing in the loop may start another.
    for (CXmlBackupChannel *c = plan.firstChannel(); c; c = plan.nextChannel()) {
        DeviceInfoFields device;
        // A channel whose device is unknown gets no row and no entry in m_selection, so the next
        // save leaves it out of the plan.
        if (!store->Devices().Fields(c->m_deviceId, device))
            continue;
        AddCameraItem(c->m_deviceId, c->m_channelNo, c->m_channelType);
    }

    // Unused sections stay all zero, which WritePlanFiles passes over because their begin is not
    // before their end.
    std::memset(m_table->m_week, 0, sizeof m_table->m_week);
    for (const auto &week : store->m_backupPeriod.weeks()) {
        if (week->m_weekNo < 0 || week->m_weekNo >= CStorePlanTable::kDays)
            continue;
        RQ_TSECT *day = m_table->m_week[week->m_weekNo];
        // Periods fill the day's sections from the first without gaps; those beyond kSections are
        // not loaded.
        int next = 0;
        for (const auto &period : week->periods()) {
            if (next >= CStorePlanTable::kSections)
                break;
            if (period->m_startTime == period->m_endTime)
                continue;
            RQ_TSECT &sect = day[next++];
            StorePlanSplit(period->m_startTime, sect.beginHour, sect.beginMinute, sect.beginSecond);
            StorePlanSplit(period->m_endTime, sect.endHour, sect.endMinute, sect.endSecond);
        }
    }
    m_table->SetPaintRect();
}

void CStorePlanPage::slot_CancelStoragePlan()
{
    UpdateInterface();
}

// Both models from the page, both files written (each atomically); false
// when either write failed.
bool CStorePlanPage::WritePlanFiles()
{
    CDataCenter *store = CDataCenter::Instance();
    CXmlBackUpManager &plan = store->m_backUpManager;
    // The hidden combo cannot show every packet time: one it was not moved
    // from goes back as it was read.
    plan.m_packetTime = m_ui->m_cmbPlanPackettime->currentIndex() == m_loadedPacketIndex
                            ? m_loadedPacketTime
                            : m_ui->m_cmbPlanPackettime->currentText().toInt();
    plan.m_linkPacketTime = m_ui->m_EditAlarmPacketTime->text().toInt();
    plan.m_cover = m_ui->m_ckbOverWrite->isChecked();
    plan.clearChannels();
    for (const Selection &s : m_selection) {
        // The stored name carries the channel number as it is, from 0: the row shown as "Gate_1"
        // is saved as "Channel0". Entries of a kind other than these two are not written.
        if (s.kind == kStorePlanAlarmPort)
            plan.addChannel(s.deviceId, static_cast<int>(s.channel),
                            QStringLiteral("Port%1").arg(s.channel).toUtf8().constData(),
                            static_cast<int>(kStorePlanAlarmPort));
        else if (s.kind == kStorePlanCamera)
            plan.addChannel(s.deviceId, static_cast<int>(s.channel),
                            QStringLiteral("Channel%1").arg(s.channel).toUtf8().constData(),
                            static_cast<int>(kStorePlanCamera));
    }
    const bool planWritten = plan.saveFile() == 0;

    CXmlBackupPeriodTimeManager &periods = store->m_backupPeriod;
    periods.ClearWeeks();
    for (int d = 0; d < CStorePlanTable::kDays; ++d) {
        CXmlBackupWeek *week = periods.addWeek(d);
        for (int s = 0; s < CStorePlanTable::kSections; ++s) {
            const RQ_TSECT &sect = m_table->m_week[d][s];
            // The inverse of StorePlanSplit: 12:30:00 becomes 43200 + 1800 = 45000.
            const int begin = sect.beginHour * 3600 + sect.beginMinute * 60 + sect.beginSecond;
            const int end = sect.endHour * 3600 + sect.endMinute * 60 + sect.endSecond;
            // Drops unused sections, 0 to 0, and also one that runs over midnight: 22:00 to 06:00
            // is 79200 to 21600. The period's number is its place in the table, so the numbers may
            // have gaps.
            if (begin < end)
                week->addPeriod(s, kStorePlanPeriodStatus, begin, end);
        }
    }
    const bool periodsWritten = periods.saveFile() == 0;
    // Both results are taken before this, so a failed plan file does not keep the periods from
    // being saved.
    return planWritten && periodsWritten;
}

void CStorePlanPage::LogOperation()
{
    PushOperationLog(Tr("Tip.Edit backup configure!"), CAppClock::Seconds());
}

void CStorePlanPage::slot_SaveStoragePlan()
{
    if (!WritePlanFiles()) {
        // The backup program would restart on the old plan: not offered.
        TipsDlg box(this);
        box.ExecWithStyle(Tr("Tip.Save backup plan failed!"), Tr("Prompt"), true, wdkit::TIPS_WARNING);
    } else {
        TipsDlg box(this);
        // The dialog is modal, so the signal goes out only after the operator has accepted, when
        // both files are already written.
        if (box.ExecWithStyle(Tr("Tip.Restart the backup progress to use the configure?"), Tr("Prompt"),
                              false, wdkit::TIPS_WARNING) == QDialog::Accepted)
            emit sig_SendBackUpProgressInfo(4);
    }
    // Reached on either branch and whatever the answer, once the dialog has closed, so the time
    // logged is not that of the click on save.
    LogOperation();
}
