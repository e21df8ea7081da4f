#include "LocalRecordSearchWidget.h"

#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "PlayWndInfo.h"
#include "PlaybackCalendar.h"
#include "SearchSource.h"
#include "StoryageManager.h"
#include "TipsDlg.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The type entries by combo index, recordings and pictures, with their codes.
struct LocalSearchTypeEntry
{
    const char *key;
    int code;
};
constexpr LocalSearchTypeEntry kLocalRecordTypes[] = {
    {QT_TR_NOOP("Playback.Normal"), 3},
    {QT_TR_NOOP("Playback.Manual"), 4},
    {QT_TR_NOOP("Playback.Alarm"), 1},
    {QT_TR_NOOP("Playback.Motion"), 2},
};
constexpr LocalSearchTypeEntry kLocalPictureTypes[] = {
    {QT_TR_NOOP("Playback.Manual"), 14},
    {QT_TR_NOOP("Playback.Alarm"), 11},
    {QT_TR_NOOP("Playback.Motion"), 12},
};
// What an index outside the tables gives.
constexpr int kLocalRecordFallbackCode = 3;
constexpr int kLocalPictureFallbackCode = 14;
// A local file's playback port is the pane's number above the live ports.
constexpr int kLocalPlaybackPortBase = CDecodeManager::kLivePorts;
// Records carry the channel in one byte.
constexpr int kLocalMaxChannels = 256;

QString LocalSearchText(const char *key)
{
    return CInitLanguage::Instance()->ConvertString(QString::fromLatin1(key));
}

int LocalSearchKind(const QTreeWidgetItem *item)
{
    return item ? item->data(0, CLocalRecordSearchWidget::kRoleKind).toInt() : -1;
}

long LocalSearchId(const QTreeWidgetItem *item)
{
    return static_cast<long>(item->data(0, CLocalRecordSearchWidget::kRoleId).toLongLong());
}

QString LocalChannelText(int index, const RQ_CHANNELNAME_CFG *names)
{
    if (names && index < RQ_CHANNELNAME_MAX) {
        const char *name = names->entries[index].name;
        return QString::fromUtf8(name, static_cast<int>(strnlen(name, sizeof names->entries[index].name)));
    }
    return LocalSearchText("Playback.Channel") + QString::number(index + 1);
}

QString LocalDeviceText(const _DEVICE_INFO *device)
{
    const QString name =
        QString::fromUtf8(device->name, static_cast<int>(strnlen(device->name, sizeof device->name)));
    if (!name.isEmpty())
        return name;
    return QString::fromUtf8(device->address, static_cast<int>(strnlen(device->address, sizeof device->address)));
}

} // namespace

void Ui_CLocalRecordSearchWidget::setupUi(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("CLocalRecordSearchWidget"));
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new QWidget(panel);
    m_backWidget->setObjectName(QStringLiteral("m_backWidget"));
    outer->addWidget(m_backWidget);
    auto *column = new QVBoxLayout(m_backWidget);

    m_gbDevice = new QGroupBox(m_backWidget);
    m_gbDevice->setObjectName(QStringLiteral("m_gbDevice"));
    auto *deviceLayout = new QVBoxLayout(m_gbDevice);
    m_deviceTree = new QTreeWidget(m_gbDevice);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
    deviceLayout->addWidget(m_deviceTree, 1);
    column->addWidget(m_gbDevice, 1);

    m_gbParam = new QGroupBox(m_backWidget);
    m_gbParam->setObjectName(QStringLiteral("m_gbParam"));
    auto *timeLayout = new QVBoxLayout(m_gbParam);
    auto *begRow = new QHBoxLayout;
    m_lbStartTime = new QLabel(m_gbParam);
    m_lbStartTime->setObjectName(QStringLiteral("m_lbStartTime"));
    m_timeBeg = new QTimeEdit(m_gbParam);
    m_timeBeg->setObjectName(QStringLiteral("m_timeBeg"));
    m_timeBeg->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    begRow->addWidget(m_lbStartTime);
    begRow->addWidget(m_timeBeg, 1);
    auto *endRow = new QHBoxLayout;
    m_lbEndTime = new QLabel(m_gbParam);
    m_lbEndTime->setObjectName(QStringLiteral("m_lbEndTime"));
    m_timeEnd = new QTimeEdit(m_gbParam);
    m_timeEnd->setObjectName(QStringLiteral("m_timeEnd"));
    m_timeEnd->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    endRow->addWidget(m_lbEndTime);
    endRow->addWidget(m_timeEnd, 1);
    m_calendar = new QCalendarWidget(m_gbParam);
    m_calendar->setObjectName(QStringLiteral("m_calendar"));
    timeLayout->addLayout(begRow);
    timeLayout->addLayout(endRow);
    timeLayout->addWidget(m_calendar);
    column->addWidget(m_gbParam);

    groupBox = new QGroupBox(m_backWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *typeLayout = new QVBoxLayout(groupBox);
    m_group3 = new QWidget(groupBox);
    m_group3->setObjectName(QStringLiteral("m_group3"));
    auto *kindRow = new QHBoxLayout(m_group3);
    kindRow->setContentsMargins(0, 0, 0, 0);
    m_radioRecord = new QRadioButton(m_group3);
    m_radioRecord->setObjectName(QStringLiteral("m_radioRecord"));
    m_radioPicture = new QRadioButton(m_group3);
    m_radioPicture->setObjectName(QStringLiteral("m_radioPicture"));
    kindRow->addWidget(m_radioRecord);
    kindRow->addWidget(m_radioPicture);
    auto *typeRow = new QHBoxLayout;
    m_lbtype = new QLabel(groupBox);
    m_lbtype->setObjectName(QStringLiteral("m_lbtype"));
    m_cmbsearchtype = new QComboBox(groupBox);
    m_cmbsearchtype->setObjectName(QStringLiteral("m_cmbsearchtype"));
    typeRow->addWidget(m_lbtype);
    typeRow->addWidget(m_cmbsearchtype, 1);
    typeLayout->addWidget(m_group3);
    typeLayout->addLayout(typeRow);
    column->addWidget(groupBox);

    auto *buttons = new QHBoxLayout;
    m_btnSearch = new CPictureButton(m_backWidget);
    m_btnSearch->setObjectName(QStringLiteral("m_btnSearch"));
    m_btnSearchResult = new CPictureButton(m_backWidget);
    m_btnSearchResult->setObjectName(QStringLiteral("m_btnSearchResult"));
    buttons->addWidget(m_btnSearch);
    buttons->addWidget(m_btnSearchResult);
    column->addLayout(buttons);
}

CLocalRecordSearchWidget::CLocalRecordSearchWidget(QWidget *parent) : QWidget(parent)
{
    RegisterPlaybackMetaTypes();
    m_ui.setupUi(this);
    CGlobalAppData *app = CGlobalAppData::Instance();

    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->addButton(m_ui.m_radioRecord, 0);
    m_kindGroup->addButton(m_ui.m_radioPicture, 1);
    m_ui.m_radioRecord->setChecked(true);
    m_picture = 0;

    PlaybackCalendar::Prepare(m_ui.m_calendar);
    m_ui.m_timeBeg->setTime(QTime(0, 0, 0));
    m_ui.m_timeEnd->setTime(QTime(23, 59, 59));

    QTreeWidget *tree = m_ui.m_deviceTree;
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);

    translations();
    m_timerId = startTimer(kPositionIntervalMs);

    for (const LocalSearchTypeEntry &entry : kLocalRecordTypes)
        m_ui.m_cmbsearchtype->addItem(LocalSearchText(entry.key));
    app->SetBtnPicState(m_ui.m_btnSearch, QStringLiteral("UIInside_Operate_Chk"), QStringLiteral("PicSetting.Conf"));
    app->SetBtnPicState(m_ui.m_btnSearchResult, QStringLiteral("UIInside_Operate_Chk"),
                        QStringLiteral("PicSetting.Conf"));
    const CSkinValues &skin = app->Skin();
    if (skin.playbackSideWidth > 0)
        setFixedWidth(skin.playbackSideWidth - skin.playbackSideMargins.left() - skin.playbackSideMargins.right());
    m_ui.m_backWidget->setStyleSheet(QStringLiteral("QWidget#m_backWidget{%1}").arg(app->GetBorderStyle(1)));
    // Filled once styled and sized: the tree sizes its column to every item
    // at each style or size change.
    CreateTree();

    connect(m_kindGroup, &QButtonGroup::idClicked, this, &CLocalRecordSearchWidget::slot_btnRecordOrPic);
    connect(m_ui.m_cmbsearchtype, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLocalRecordSearchWidget::slot_OnChangeType);
    connect(m_ui.m_btnSearch, &QAbstractButton::clicked, this, &CLocalRecordSearchWidget::slot_btnSearch);
    connect(m_ui.m_btnSearchResult, &QAbstractButton::clicked, this, &CLocalRecordSearchWidget::sig_showSearchResult);
    m_ui.m_btnSearchResult->hide();
    m_ui.m_cmbsearchtype->setCurrentIndex(1);
}

CLocalRecordSearchWidget::~CLocalRecordSearchWidget()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    // The items go with the tree.
    m_root = nullptr;
}

void CLocalRecordSearchWidget::translations()
{
    m_ui.m_gbDevice->setTitle(LocalSearchText("Playback.Device"));
    m_ui.m_lbStartTime->setText(LocalSearchText("Playback.StartTime"));
    m_ui.m_lbEndTime->setText(LocalSearchText("Playback.EndTime"));
    m_ui.groupBox->setTitle(LocalSearchText("Playback.Type"));
    m_ui.m_radioRecord->setText(LocalSearchText("Playback.Record"));
    m_ui.m_radioPicture->setText(LocalSearchText("Playback.Picture"));
    m_ui.m_lbtype->setText(LocalSearchText("Playback.Search Type"));
    m_ui.m_btnSearch->setText(LocalSearchText("Playback.Query"));
    m_ui.m_btnSearchResult->setText(LocalSearchText("Playback.ShowSearchResult"));
}

void CLocalRecordSearchWidget::Message(const char *key)
{
    TipsDlg box(this);
    box.ExecWithStyle(LocalSearchText(key), LocalSearchText("System.Prompt"), true, TIPS_WARNING);
}

// ---- The tree -------------------------------------------------------------------

void CLocalRecordSearchWidget::CreateTree()
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        ORGINFO org;
        if (store->GetOrgInfo(static_cast<uint64_t>(device->groupId), org) != 0)
            continue;
        QTreeWidgetItem *groupItem = nullptr;
        if (CreateParentItem(org, groupItem) != 0 || !groupItem)
            continue;
        CreateDeviceItem(groupItem, device.get());
    }
}

QTreeWidgetItem *CLocalRecordSearchWidget::FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const
{
    if (!from || LocalSearchKind(from) != 0)
        return nullptr;
    if (LocalSearchId(from) == groupId)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem *found = FindOrgNodeByID(from->child(i), groupId))
            return found;
    return nullptr;
}

QTreeWidgetItem *CLocalRecordSearchWidget::FindDeviceNodeByID(long devId, long groupId) const
{
    QTreeWidgetItem *group = FindOrgNodeByID(m_root, groupId);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *child = group->child(i);
        if (LocalSearchKind(child) == 1 && LocalSearchId(child) == devId)
            return child;
    }
    return nullptr;
}

int CLocalRecordSearchWidget::CreateParentItem(ORGINFO &org, QTreeWidgetItem *&groupItem)
{
    // The chain is as deep as the store's groups; a group that names itself
    // its own ancestor ends it here instead of looping.
    std::vector<ORGINFO> chain;
    ORGINFO current = org;
    QTreeWidgetItem *attachTo = nullptr;
    for (;;) {
        if (QTreeWidgetItem *found = FindOrgNodeByID(m_root, static_cast<long>(current.id))) {
            attachTo = found;
            break;
        }
        for (const ORGINFO &seen : chain)
            if (seen.id == current.id)
                return -1;
        chain.push_back(current);
        if (current.parentId == current.id)
            break;
        ORGINFO parent;
        if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(current.parentId), parent) != 0)
            return -1;
        current = parent;
    }
    if (!attachTo && m_root)
        return -1; // a second top group: not shown
    auto makeItem = [](const ORGINFO &group) {
        auto *item = new QTreeWidgetItem(0);
        item->setText(0, QString::fromUtf8(group.name, static_cast<int>(strnlen(group.name, sizeof group.name))));
        item->setData(0, kRoleKind, 0);
        item->setData(0, kRoleId, static_cast<qlonglong>(group.id));
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(0, 0));
        return item;
    };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QTreeWidgetItem *item = makeItem(*it);
        if (attachTo) {
            attachTo->addChild(item);
        } else {
            m_root = item;
            m_ui.m_deviceTree->addTopLevelItem(item);
        }
        item->setExpanded(true);
        attachTo = item;
    }
    groupItem = attachTo;
    org.treeItem = attachTo;
    return 0;
}

void CLocalRecordSearchWidget::CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device)
{
    auto *item = new QTreeWidgetItem(0);
    item->setText(0, LocalDeviceText(device));
    item->setData(0, kRoleKind, 1);
    item->setData(0, kRoleId, static_cast<qlonglong>(device->id));
    item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(1, 0));
    groupItem->addChild(item);
    slot_refreshChannel(item);
    item->setExpanded(true);
}

void CLocalRecordSearchWidget::InsetDevice(long devId)
{
    CDataCenter *store = CDataCenter::Instance();
    const CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    if (FindDeviceNodeByID(devId, static_cast<long>(device->groupId)))
        return;
    ORGINFO org;
    if (store->GetOrgInfo(static_cast<uint64_t>(device->groupId), org) != 0)
        return;
    QTreeWidgetItem *groupItem = nullptr;
    if (CreateParentItem(org, groupItem) != 0 || !groupItem)
        return;
    CreateDeviceItem(groupItem, device.get());
}

void CLocalRecordSearchWidget::UpDateDevice(long devId)
{
    QTreeWidgetItem *item = nullptr;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
        item = FindDeviceNodeByID(devId, static_cast<long>(device->groupId));
        if (!item)
            return;
        const QString text = LocalDeviceText(device.get());
        if (item->text(0) != text)
            item->setText(0, text);
    }
    slot_refreshChannel(item);
}

void CLocalRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    if (!deviceItem)
        return;
    const long devId = LocalSearchId(deviceItem);
    CDataCenter *store = CDataCenter::Instance();
    int channels = 0;
    {
        const CDeviceRef device(store->GetDevcInfo(devId));
        if (!device)
            return;
        channels = std::clamp(static_cast<int>(device->channelCount), 0, kLocalMaxChannels);
    }
    RQ_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    const bool named = store->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    const RQ_CHANNELNAME_CFG *table = named ? &names : nullptr;

    // The first channel items stay where they are, so that the chosen one
    // stays current; only their texts are taken again.
    while (deviceItem->childCount() > channels)
        delete deviceItem->takeChild(deviceItem->childCount() - 1);
    const int kept = deviceItem->childCount();
    for (int i = 0; i < kept; ++i) {
        QTreeWidgetItem *item = deviceItem->child(i);
        item->setText(0, LocalChannelText(i, table));
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
    }
    for (int i = kept; i < channels; ++i) {
        auto *item = new QTreeWidgetItem(1);
        item->setText(0, LocalChannelText(i, table));
        item->setData(0, kRoleId, i);
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(2, 0));
        deviceItem->addChild(item);
    }
}

void CLocalRecordSearchWidget::DelDevice(long devId, long groupId)
{
    long group = groupId;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (device)
            group = static_cast<long>(device->groupId);
    }
    QTreeWidgetItem *item = FindDeviceNodeByID(devId, group);
    if (!item)
        return;
    QTreeWidgetItem *toDelete = item;
    for (QTreeWidgetItem *parent = item->parent();
         parent && parent != m_root && LocalSearchKind(parent) == 0 && parent->childCount() == 1;
         parent = parent->parent())
        toDelete = parent;
    delete toDelete;
}

QTreeWidgetItem *CLocalRecordSearchWidget::DeviceItem(long devId) const
{
    const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    return device ? FindDeviceNodeByID(devId, static_cast<long>(device->groupId)) : nullptr;
}

QTreeWidgetItem *CLocalRecordSearchWidget::ChannelItem(long devId, int channel) const
{
    QTreeWidgetItem *device = DeviceItem(devId);
    return device && channel >= 0 && channel < device->childCount() ? device->child(channel) : nullptr;
}

// ---- Record type ----------------------------------------------------------------

void CLocalRecordSearchWidget::slot_OnChangeType(int index)
{
    if (m_picture) {
        const bool known = index >= 0 && index < static_cast<int>(std::size(kLocalPictureTypes));
        m_recordType = known ? kLocalPictureTypes[index].code : kLocalPictureFallbackCode;
    } else {
        const bool known = index >= 0 && index < static_cast<int>(std::size(kLocalRecordTypes));
        m_recordType = known ? kLocalRecordTypes[index].code : kLocalRecordFallbackCode;
    }
}

void CLocalRecordSearchWidget::slot_btnRecordOrPic(int id)
{
    m_picture = id == 1 ? 1 : 0;
    QComboBox *combo = m_ui.m_cmbsearchtype;
    {
        // Filled whole before the code is set once, below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        if (m_picture) {
            for (const LocalSearchTypeEntry &entry : kLocalPictureTypes)
                combo->addItem(LocalSearchText(entry.key));
        } else {
            for (const LocalSearchTypeEntry &entry : kLocalRecordTypes)
                combo->addItem(LocalSearchText(entry.key));
        }
        combo->setCurrentIndex(0);
    }
    m_recordType = m_picture ? kLocalPictureFallbackCode : kLocalRecordFallbackCode;
}

// ---- Searching ------------------------------------------------------------------

bool CLocalRecordSearchWidget::GetSingleSearchInfo()
{
    const QDate day = m_ui.m_calendar->selectedDate();
    m_begin = QDateTime(day, m_ui.m_timeBeg->time());
    m_end = QDateTime(day, m_ui.m_timeEnd->time());
    if (m_begin.toSecsSinceEpoch() >= m_end.toSecsSinceEpoch()) {
        Message(QT_TR_NOOP("Tip.The set time is error!"));
        return false;
    }
    QTreeWidgetItem *item = m_ui.m_deviceTree->currentItem();
    if (LocalSearchKind(item) != 2) {
        Message(QT_TR_NOOP("Tip.Please select one channel to search!"));
        return false;
    }
    const int channel = item->data(0, kRoleId).toInt();
    const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return false;
    }
    m_query.snapshots = m_picture ? 1 : 0;
    m_query.deviceId = static_cast<uint64_t>(devId);
    m_query.channel = channel;
    m_query.beginTime = m_begin.toSecsSinceEpoch();
    m_query.endTime = m_end.toSecsSinceEpoch();
    m_query.recordType = m_recordType;
    m_query.maxResults = kMaxRecords;
    return true;
}

void CLocalRecordSearchWidget::slot_btnSearch()
{
    emit sig_ClearResult();
    if (!GetSingleSearchInfo())
        return;

    // The result table keeps the list while its rows show it.
    auto records = std::make_shared<std::vector<RQ_RECORD_INFO>>(static_cast<size_t>(kMaxRecords));
    int found = CStoryageManager::Instance()->SearchRecordFile(m_query, records->data(), kMaxRecords);
    found = std::min(found, kMaxRecords);
    if (found > 0) {
        records->resize(static_cast<size_t>(found));
        RQ_Record_Result_Info result;
        result.count = found;
        result.batch = 0;
        result.records = std::move(records);
        emit sig_InsertRecords(result);
    } else {
        Message(m_picture ? QT_TR_NOOP("Tip.There is no picture!") : QT_TR_NOOP("Tip.There is no record!"));
    }

    QTreeWidgetItem *item = m_ui.m_deviceTree->currentItem();
    if (LocalSearchKind(item) != 2)
        return;
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    emit sig_Searched(static_cast<long>(item->data(0, kRoleDevice).toLongLong()), item->data(0, kRoleId).toInt(),
                      QStringLiteral("%1-%2").arg(m_begin.toString(format), m_end.toString(format)),
                      SEARCH_SOURCE_LOCAL);
    if (found > 0)
        emit sig_showSearchResult();
}

// ---- Local playback position ----------------------------------------------------

void CLocalRecordSearchWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    ReportLocalPosition();
}

void CLocalRecordSearchWidget::ReportLocalPosition()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const int pane = app->activePlaybackWnd.load();
    CPlayWndInfo *record = app->GetPlaybackWndInfo(pane);
    if (!record)
        return;
    {
        auto lock = record->Lock();
        if (record->state != CPlayWndInfo::STATE_FILE_PLAYBACK)
            return;
    }
    CDecodeChannel *channel = CDecodeManager::Instance()->Channel(kLocalPlaybackPortBase + pane);
    if (!channel)
        return;
    const float fraction = channel->GetPlayPos(0);
    unsigned long position = 0;
    if (std::isfinite(fraction)) {
        const double thousandths = std::trunc(static_cast<double>(fraction) * 1000.0);
        if (thousandths >= 0.0 && thousandths <= 1000.0)
            position = static_cast<unsigned long>(thousandths);
    }
    emit sig_setWndPose(pane, position, false);
}
