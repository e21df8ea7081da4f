#include "DevRecordSearchWidget.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "PlaybackCalendar.h"
#include "PlaybackHandle.h"
#include "TipsDlg.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Record type codes by combo index: recordings; pictures add 10.
constexpr int kDevSearchTypeCodes[] = {0, 3, 4, 1, 2};
constexpr int kDevSearchPictureOffset = 10;
// What a multi-channel picture search sends whatever the combo shows.
constexpr int kDevSearchMultiPictureCode = 9;
// Channel-name table entries a device can have.
constexpr int kDevSearchNamedChannels = RQ_CHANNELNAME_MAX;

QString DevSearchText(const char *key)
{
    return CInitLanguage::Instance()->ConvertString(QLatin1String(key));
}

int DevSearchKind(const QTreeWidgetItem *item)
{
    return item ? item->data(0, CDevRecordSearchWidget::kRoleKind).toInt() : -1;
}

long DevSearchId(const QTreeWidgetItem *item)
{
    return static_cast<long>(item->data(0, CDevRecordSearchWidget::kRoleId).toLongLong());
}

} // namespace

void Ui_CDevRecordSearchWidget::setupUi(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("CDevRecordSearchWidget"));
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backwidget = new QWidget(panel);
    m_backwidget->setObjectName(QStringLiteral("m_backwidget"));
    outer->addWidget(m_backwidget);
    auto *column = new QVBoxLayout(m_backwidget);

    m_gpDevice = new QGroupBox(m_backwidget);
    m_gpDevice->setObjectName(QStringLiteral("m_gpDevice"));
    auto *deviceLayout = new QVBoxLayout(m_gpDevice);
    m_checkMulti = new QCheckBox(m_gpDevice);
    m_checkMulti->setObjectName(QStringLiteral("m_checkMulti"));
    m_deviceTree = new QTreeWidget(m_gpDevice);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
    deviceLayout->addWidget(m_checkMulti);
    deviceLayout->addWidget(m_deviceTree, 1);
    column->addWidget(m_gpDevice, 1);

    m_group2 = new QGroupBox(m_backwidget);
    m_group2->setObjectName(QStringLiteral("m_group2"));
    auto *timeLayout = new QVBoxLayout(m_group2);
    auto *begRow = new QHBoxLayout;
    m_lbStartTime = new QLabel(m_group2);
    m_lbStartTime->setObjectName(QStringLiteral("m_lbStartTime"));
    m_timeBeg = new QTimeEdit(m_group2);
    m_timeBeg->setObjectName(QStringLiteral("m_timeBeg"));
    m_timeBeg->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    begRow->addWidget(m_lbStartTime);
    begRow->addWidget(m_timeBeg, 1);
    auto *endRow = new QHBoxLayout;
    m_lbEndTime = new QLabel(m_group2);
    m_lbEndTime->setObjectName(QStringLiteral("m_lbEndTime"));
    m_timeEnd = new QTimeEdit(m_group2);
    m_timeEnd->setObjectName(QStringLiteral("m_timeEnd"));
    m_timeEnd->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    endRow->addWidget(m_lbEndTime);
    endRow->addWidget(m_timeEnd, 1);
    m_calendar = new QCalendarWidget(m_group2);
    m_calendar->setObjectName(QStringLiteral("m_calendar"));
    timeLayout->addLayout(begRow);
    timeLayout->addLayout(endRow);
    timeLayout->addWidget(m_calendar);
    column->addWidget(m_group2);

    groupBox = new QGroupBox(m_backwidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *typeLayout = new QVBoxLayout(groupBox);
    auto *kindRow = new QHBoxLayout;
    m_radioRecord = new QRadioButton(groupBox);
    m_radioRecord->setObjectName(QStringLiteral("m_radioRecord"));
    m_radioPicture = new QRadioButton(groupBox);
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
    typeLayout->addLayout(kindRow);
    typeLayout->addLayout(typeRow);
    column->addWidget(groupBox);

    auto *buttons = new QHBoxLayout;
    m_btnSearch = new CPictureButton(m_backwidget);
    m_btnSearch->setObjectName(QStringLiteral("m_btnSearch"));
    m_btnSearchResult = new CPictureButton(m_backwidget);
    m_btnSearchResult->setObjectName(QStringLiteral("m_btnSearchResult"));
    buttons->addWidget(m_btnSearch);
    buttons->addWidget(m_btnSearchResult);
    column->addLayout(buttons);
}

CDevRecordSearchWidget::CDevRecordSearchWidget(QWidget *parent) : QWidget(parent)
{
    m_ui.setupUi(this);
    CGlobalAppData *app = CGlobalAppData::Instance();

    PlaybackCalendar::Prepare(m_ui.m_calendar);
    m_ui.m_timeBeg->setTime(QTime(0, 0, 0));
    m_ui.m_timeEnd->setTime(QTime(23, 59, 59));

    translations();

    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->addButton(m_ui.m_radioRecord, 0);
    m_kindGroup->addButton(m_ui.m_radioPicture, 1);
    m_ui.m_radioRecord->setChecked(true);

    QTreeWidget *tree = m_ui.m_deviceTree;
    tree->setColumnCount(2);
    tree->setHeaderLabels({DevSearchText("Playback.DevName"), DevSearchText("Playback.Check state")});
    tree->header()->show();
    // The names take the width; the check column only what its boxes need.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tree->header()->resizeSection(
        1, std::max(tree->fontMetrics().height() * 3,
                    tree->header()->fontMetrics().horizontalAdvance(tree->headerItem()->text(1)) + 16));

    for (const char *key : {"Playback.Record All", "Playback.Normal", "Playback.Manual", "Playback.Alarm",
                            "Playback.Motion"})
        m_ui.m_cmbsearchtype->addItem(DevSearchText(key));
    const CSkinValues &skin = app->Skin();
    if (skin.playbackSideWidth > 0)
        setFixedWidth(skin.playbackSideWidth - skin.playbackSideMargins.left() - skin.playbackSideMargins.right());
    app->SetBtnPicState(m_ui.m_btnSearch, QStringLiteral("UIInside_Operate_Chk"), QStringLiteral("PicSetting.Conf"));
    app->SetBtnPicState(m_ui.m_btnSearchResult, QStringLiteral("UIInside_Operate_Chk"),
                        QStringLiteral("PicSetting.Conf"));

    connect(m_ui.m_btnSearch, &QAbstractButton::clicked, this, &CDevRecordSearchWidget::slot_btnSearch);
    connect(m_ui.m_cmbsearchtype, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDevRecordSearchWidget::slot_OnChangeType);
    connect(m_kindGroup, &QButtonGroup::idClicked, this, &CDevRecordSearchWidget::slot_btnRecordOrPic);
    connect(m_ui.m_checkMulti, &QCheckBox::toggled, this, &CDevRecordSearchWidget::slot_MultiChecked);
    connect(tree, &QTreeWidget::itemClicked, this, &CDevRecordSearchWidget::slot_OnClickTree);
    connect(this, &CDevRecordSearchWidget::sig_EnableSearch, m_ui.m_btnSearch, &QWidget::setEnabled);
    connect(m_ui.m_btnSearchResult, &QAbstractButton::clicked, this, &CDevRecordSearchWidget::sig_showSearchResult);
    m_ui.m_backwidget->setStyleSheet(QStringLiteral("QWidget#m_backwidget{%1}").arg(app->GetBorderStyle(1)));
}

CDevRecordSearchWidget::~CDevRecordSearchWidget()
{
    // Items go with the tree; the boxes with their items.
    qDeleteAll(m_selection);
    m_selection.clear();
    m_boxes.clear();
}

void CDevRecordSearchWidget::translations()
{
    m_ui.m_gpDevice->setTitle(DevSearchText("Playback.Device"));
    m_ui.m_checkMulti->setText(DevSearchText("Playback.Multi-Channel"));
    m_ui.m_lbStartTime->setText(DevSearchText("Playback.StartTime"));
    m_ui.m_lbEndTime->setText(DevSearchText("Playback.EndTime"));
    m_ui.groupBox->setTitle(DevSearchText("Playback.Type"));
    m_ui.m_radioRecord->setText(DevSearchText("Playback.Record"));
    m_ui.m_radioPicture->setText(DevSearchText("Playback.Picture"));
    m_ui.m_lbtype->setText(DevSearchText("Playback.Search Type"));
    m_ui.m_btnSearch->setText(DevSearchText("Playback.Query"));
    m_ui.m_btnSearchResult->setText(DevSearchText("Playback.ShowSearchResult"));
}

void CDevRecordSearchWidget::Message(const QString &key)
{
    TipsDlg box(this);
    box.ExecWithStyle(CInitLanguage::Instance()->ConvertString(key),
                      CInitLanguage::Instance()->ConvertString(QStringLiteral("Prompt")), true, TIPS_WARNING);
}

QString CDevRecordSearchWidget::ChannelText(int index, const RQ_CHANNELNAME_CFG *names) const
{
    if (names && index < kDevSearchNamedChannels) {
        const char *name = names->entries[index].name;
        return QString::fromUtf8(name, static_cast<int>(strnlen(name, sizeof names->entries[index].name)));
    }
    return DevSearchText("Playback.Channel") + QString::number(index + 1);
}

// ---- The tree -----------------------------------------------------------------

QTreeWidgetItem *CDevRecordSearchWidget::FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const
{
    if (!from || DevSearchKind(from) != 0)
        return nullptr;
    if (DevSearchId(from) == groupId)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem *found = FindOrgNodeByID(from->child(i), groupId))
            return found;
    return nullptr;
}

QTreeWidgetItem *CDevRecordSearchWidget::FindDeviceNodeByID(long devId, long groupId) const
{
    QTreeWidgetItem *group = FindOrgNodeByID(m_root, groupId);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *child = group->child(i);
        if (DevSearchKind(child) == 1 && DevSearchId(child) == devId)
            return child;
    }
    return nullptr;
}

int CDevRecordSearchWidget::FindDevice(long devId, long groupId) const
{
    return FindDeviceNodeByID(devId, groupId) ? 0 : -1;
}

int CDevRecordSearchWidget::CreateParentItem(ORGINFO &org, QTreeWidgetItem *&groupItem)
{
    if (QTreeWidgetItem *found = FindOrgNodeByID(m_root, static_cast<long>(org.id))) {
        groupItem = found;
        org.treeItem = found;
        return 0;
    }
    auto makeItem = [&org]() {
        auto *item = new QTreeWidgetItem(0);
        const std::string name(org.name, strnlen(org.name, sizeof org.name));
        item->setText(0, tr(name.c_str()));
        item->setData(0, kRoleKind, 0);
        item->setData(0, kRoleId, static_cast<qlonglong>(org.id));
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(0, 0));
        return item;
    };
    if (org.parentId == org.id) {
        if (m_root)
            return -1; // a second top group: not shown
        m_root = makeItem();
        m_ui.m_deviceTree->addTopLevelItem(m_root);
        m_root->setExpanded(true);
        groupItem = m_root;
        org.treeItem = m_root;
        return 0;
    }
    ORGINFO parent;
    if (CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(org.parentId), parent) != 0)
        return -1;
    QTreeWidgetItem *parentItem = nullptr;
    if (CreateParentItem(parent, parentItem) != 0 || !parentItem)
        return -1;
    groupItem = makeItem();
    parentItem->addChild(groupItem);
    groupItem->setExpanded(true);
    org.treeItem = groupItem;
    return 0;
}

void CDevRecordSearchWidget::InsertDevice(long devId)
{
    CDataCenter *store = CDataCenter::Instance();
    const CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    if (FindDevice(devId, static_cast<long>(device->groupId)) == 0)
        return;
    ORGINFO org;
    if (store->GetOrgInfo(static_cast<uint64_t>(device->groupId), org) != 0)
        return;
    QTreeWidgetItem *groupItem = nullptr;
    if (CreateParentItem(org, groupItem) != 0 || !groupItem)
        return;
    CreateDeviceItem(groupItem, device.get());
}

void CDevRecordSearchWidget::CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device)
{
    auto *item = new QTreeWidgetItem(0);
    const QString name = QString::fromUtf8(device->name, static_cast<int>(strnlen(device->name, sizeof device->name)));
    item->setText(0, name.isEmpty() ? QString::fromUtf8(device->address,
                                                        static_cast<int>(strnlen(device->address, sizeof device->address)))
                                    : name);
    item->setData(0, kRoleKind, 1);
    item->setData(0, kRoleId, static_cast<qlonglong>(device->id));
    item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(1, 0));
    groupItem->addChild(item);
    slot_refreshChannel(item);
    item->setExpanded(true);
}

void CDevRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    if (!deviceItem || deviceItem->childCount() > 0)
        return;
    const long devId = DevSearchId(deviceItem);
    CDataCenter *store = CDataCenter::Instance();
    const CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    const int channels = std::max(0, device->channelCount);
    RQ_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    const bool named = store->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    for (int i = 0; i < channels; ++i) {
        auto *item = new QTreeWidgetItem(1);
        item->setText(0, ChannelText(i, named ? &names : nullptr));
        item->setData(0, kRoleId, i);
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(2, 0));
        deviceItem->addChild(item);
        auto *box = new QCheckBox;
        box->setChecked(false);
        m_ui.m_deviceTree->setItemWidget(item, 1, box);
        connect(box, &QCheckBox::clicked, this, &CDevRecordSearchWidget::slot_OnCheckBox);
        m_boxes.insert(box, BoxEntry{devId, item});
    }
}

void CDevRecordSearchWidget::GetTheRootDeleteParent(QTreeWidgetItem *item, QTreeWidgetItem *&toDelete) const
{
    toDelete = item;
    QTreeWidgetItem *parent = item->parent();
    while (parent && parent != m_root && DevSearchKind(parent) == 0 && parent->childCount() == 1) {
        toDelete = parent;
        parent = parent->parent();
    }
}

void CDevRecordSearchWidget::DeleteDevTreeItem(QTreeWidgetItem *item, bool top)
{
    while (item->childCount() > 0)
        DeleteDevTreeItem(item->child(0), false);
    if (DevSearchKind(item) == 1)
        DelDevInfo(DevSearchId(item));
    Q_UNUSED(top);
    delete item; // takes its item widgets with it
}

void CDevRecordSearchWidget::DelDevInfo(long devId)
{
    {
        QMutexLocker lock(&m_selectionLock);
        for (auto it = m_selection.begin(); it != m_selection.end();) {
            if ((*it)->devId == devId) {
                delete *it;
                it = m_selection.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (it.value().devId == devId)
            it = m_boxes.erase(it);
        else
            ++it;
    }
}

void CDevRecordSearchWidget::DelDevice(long devId, long groupId)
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
    QTreeWidgetItem *toDelete = nullptr;
    GetTheRootDeleteParent(item, toDelete);
    if (!toDelete || toDelete == m_root)
        return;
    DeleteDevTreeItem(toDelete, true);
}

// ---- Ticking --------------------------------------------------------------------

void CDevRecordSearchWidget::slot_OnCheckBox(bool)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const auto found = m_boxes.constFind(box);
    if (found == m_boxes.constEnd())
        return;
    slot_OnClickTree(found.value().item, 0);
}

void CDevRecordSearchWidget::slot_OnClickTree(QTreeWidgetItem *item, int)
{
    if (!item || item->type() != 1)
        return;
    auto *box = qobject_cast<QCheckBox *>(m_ui.m_deviceTree->itemWidget(item, 1));
    if (!box)
        return;
    bool showStored = false;
    {
        QMutexLocker lock(&m_selectionLock);
        itemNode *entry = nullptr;
        for (itemNode *node : std::as_const(m_selection))
            if (node->item == item)
                entry = node;
        if (entry) {
            if (box->isChecked()) {
                box->setChecked(true);
                showStored = true;
            } else {
                m_selection.removeOne(entry);
                delete entry;
                box->setChecked(false);
            }
        } else if (box->isChecked()) {
            const int limit = m_ui.m_checkMulti->isChecked() ? kMaxTicked : 1;
            const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
            const int channel = item->data(0, kRoleId).toInt();
            if (limit == 1 && !m_selection.isEmpty()) {
                itemNode *reused = m_selection.front();
                if (reused->box)
                    reused->box->setChecked(false);
                *reused = itemNode{devId, channel, item, box};
            } else {
                if (m_selection.size() >= limit) {
                    itemNode *last = m_selection.takeLast();
                    if (last->box)
                        last->box->setChecked(false);
                    delete last;
                }
                m_selection.append(new itemNode{devId, channel, item, box});
            }
        }
    }
    // Outside the lock: its receivers may show a result.
    if (showStored)
        slot_chanelListChange(item);
}

void CDevRecordSearchWidget::slot_MultiChecked(bool on)
{
    emit sig_MultiChecked(on);
    if (on)
        return;
    QMutexLocker lock(&m_selectionLock);
    while (!m_selection.isEmpty()) {
        itemNode *node = m_selection.takeFirst();
        if (node->box)
            node->box->setChecked(false);
        delete node;
    }
}

std::vector<std::pair<long, int>> CDevRecordSearchWidget::Ticked() const
{
    std::vector<std::pair<long, int>> out;
    for (const itemNode *node : m_selection)
        out.emplace_back(node->devId, node->channel);
    return out;
}

QTreeWidgetItem *CDevRecordSearchWidget::ChannelItem(long devId, int channel) const
{
    for (auto it = m_boxes.constBegin(); it != m_boxes.constEnd(); ++it)
        if (it.value().devId == devId && it.value().item->data(0, kRoleId).toInt() == channel)
            return it.value().item;
    return nullptr;
}

QCheckBox *CDevRecordSearchWidget::ChannelCheckBox(long devId, int channel) const
{
    QTreeWidgetItem *item = ChannelItem(devId, channel);
    return item ? qobject_cast<QCheckBox *>(m_ui.m_deviceTree->itemWidget(item, 1)) : nullptr;
}

// ---- Record type ----------------------------------------------------------------

void CDevRecordSearchWidget::slot_OnChangeType(int index)
{
    const int count = static_cast<int>(sizeof kDevSearchTypeCodes / sizeof kDevSearchTypeCodes[0]);
    m_recordType = (index >= 0 && index < count) ? kDevSearchTypeCodes[index] : 0;
    if (m_picture)
        m_recordType += kDevSearchPictureOffset;
}

void CDevRecordSearchWidget::slot_btnRecordOrPic(int id)
{
    m_picture = id;
    if (id == 1 && m_recordType < kDevSearchPictureOffset)
        m_recordType += kDevSearchPictureOffset;
    else if (id == 0 && m_recordType >= kDevSearchPictureOffset)
        m_recordType -= kDevSearchPictureOffset;
}

// ---- Searching ------------------------------------------------------------------

bool CDevRecordSearchWidget::ReadSearchTimes()
{
    const QDate day = m_ui.m_calendar->selectedDate();
    m_begin = QDateTime(day, m_ui.m_timeBeg->time());
    m_end = QDateTime(day, m_ui.m_timeEnd->time());
    if (m_begin.toSecsSinceEpoch() >= m_end.toSecsSinceEpoch()) {
        Message(QStringLiteral("Tip.The set time is error!"));
        return false;
    }
    return true;
}

void CDevRecordSearchWidget::FillQuery(RQ_QUERY_RECORD &query, const itemNode &node, const _DEVICE_INFO *device,
                                       bool multi) const
{
    std::memset(&query, 0, sizeof query);
    query.snapshots = m_picture ? 1 : 0;
    query.deviceId = static_cast<uint64_t>(multi && device ? device->id : node.devId);
    if (multi && device)
        query.reserved0[0] = device->versionLow;
    query.channel = node.channel;
    query.beginTime = m_begin.toSecsSinceEpoch();
    query.endTime = m_end.toSecsSinceEpoch();
    query.recordType = (multi && m_picture) ? kDevSearchMultiPictureCode : m_recordType;
    query.maxResults = kMaxRecords;
}

bool CDevRecordSearchWidget::GetSingleSearchInfo()
{
    if (!ReadSearchTimes())
        return false;
    m_queries.clear();
    QMutexLocker lock(&m_selectionLock);
    if (m_selection.isEmpty()) {
        lock.unlock();
        Message(QStringLiteral("Tip.Please select one channel to search!"));
        return false;
    }
    FillQuery(m_singleQuery, *m_selection.front(), nullptr, false);
    m_singleQueryId = 0;
    return true;
}

bool CDevRecordSearchWidget::GetMultiSearchInfo()
{
    if (!ReadSearchTimes())
        return false;
    QMutexLocker lock(&m_selectionLock);
    if (m_selection.isEmpty()) {
        lock.unlock();
        Message(QStringLiteral("Tip.Please select channel to search!"));
        return false;
    }
    m_queries.clear();
    m_queryIndex = 0;
    for (const itemNode *node : std::as_const(m_selection)) {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node->devId));
        if (!device)
            continue;
        QueuedQuery queued;
        FillQuery(queued.query, *node, device.get(), true);
        m_queries.push_back(queued);
    }
    return true;
}

void CDevRecordSearchWidget::EraseLastResults()
{
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    if (m_multi) {
        for (const QueuedQuery &queued : m_queries)
            if (queued.id != 0)
                store->EraseQueryRecordResult(queued.id);
    } else if (m_singleQueryId != 0) {
        store->EraseQueryRecordResult(m_singleQueryId);
    }
}

void CDevRecordSearchWidget::SearchRecordFile(int index)
{
    RQ_QUERY_RECORD *query = &m_singleQuery;
    unsigned int *id = &m_singleQueryId;
    if (m_multi) {
        if (index < 0 || index >= static_cast<int>(m_queries.size())) {
            emit sig_EnableSearch(true);
            return;
        }
        m_queryIndex = index;
        query = &m_queries[static_cast<size_t>(index)].query;
        id = &m_queries[static_cast<size_t>(index)].id;
    }
    *id = CGlobalAppData::Instance()->NewRequestSeq();
    CPlaybackDataCenter::Instance()->AddQueryInfo(*id, *query);
    m_lastQueryId = *id;
    CPlaybackHandle::Instance()->SendQueryRecord(*id, false);
}

void CDevRecordSearchWidget::slot_btnSearch()
{
    EraseLastResults();
    m_multi = m_ui.m_checkMulti->isChecked();
    if (!(m_multi ? GetMultiSearchInfo() : GetSingleSearchInfo()))
        return;
    SearchRecordFile(0);
    long devId = 0;
    int channel = 0;
    {
        QMutexLocker lock(&m_selectionLock);
        if (m_selection.isEmpty())
            return;
        devId = m_selection.front()->devId;
        channel = m_selection.front()->channel;
        m_ui.m_deviceTree->setCurrentItem(m_selection.front()->item);
    }
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    emit sig_Searched(devId, channel,
                      QStringLiteral("%1-%2").arg(m_begin.toString(format), m_end.toString(format)), 0);
}

unsigned int CDevRecordSearchWidget::GetQueryID(int index, bool multi) const
{
    if (index >= 0 && index < static_cast<int>(m_queries.size()))
        return m_queries[static_cast<size_t>(index)].id;
    if (multi)
        return 0;
    return m_queries.empty() ? m_singleQueryId : 0;
}

void CDevRecordSearchWidget::OnQueryNextRecord()
{
    const int next = m_queryIndex + 1;
    if (!m_multi || next >= static_cast<int>(m_queries.size())) {
        emit sig_EnableSearch(true);
        return;
    }
    SearchRecordFile(next);
}

void CDevRecordSearchWidget::EnableSearchBtn(bool enable)
{
    emit sig_EnableSearch(enable);
}

// ---- Stored results ---------------------------------------------------------------

void CDevRecordSearchWidget::slot_chanelListChange(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
    const int channel = item->data(0, kRoleId).toInt();
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
    }
    // Copied: a receiver may start a new search.
    const std::vector<QueuedQuery> queries = m_queries;
    for (const QueuedQuery &queued : queries) {
        if (static_cast<long>(queued.query.deviceId) != devId || queued.query.channel != channel)
            continue;
        if (queued.id == 0)
            emit sig_ClearResult();
        else
            emit sig_chanelListChange(devId, channel, m_begin, m_end, static_cast<int>(queued.id));
    }
}

void CDevRecordSearchWidget::slot_ShowLastQueryResult()
{
    QTreeWidgetItem *item = m_ui.m_deviceTree->currentItem();
    if (DevSearchKind(item) != 2)
        return;
    const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
    }
    if (m_multi) {
        slot_chanelListChange(item);
        return;
    }
    emit sig_chanelListChange(devId, m_singleQuery.channel, m_begin, m_end, static_cast<int>(m_singleQueryId));
}

// ---- Playback by time ---------------------------------------------------------------

int CDevRecordSearchWidget::GetTimePlayinfo(Time_Play_Info *infos, int hour, int minute, int second, bool &multi)
{
    multi = m_ui.m_checkMulti->isChecked();
    const QDate day = m_ui.m_calendar->selectedDate();
    const int64_t dayStart = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    const int64_t from = QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    const int64_t until = QDateTime(day, m_ui.m_timeEnd->time()).toSecsSinceEpoch();
    if (!QTime(hour, minute, second).isValid() || from >= until) {
        Message(QStringLiteral("Tip.The set time is error!"));
        return 0;
    }
    std::vector<std::pair<long, int>> ticked;
    {
        QMutexLocker lock(&m_selectionLock);
        const int k = multi ? kMaxTicked : 1;
        for (int i = 0; i < m_selection.size() && i < k; ++i)
            ticked.emplace_back(m_selection[i]->devId, m_selection[i]->channel);
    }
    if (ticked.empty()) {
        Message(QStringLiteral("Tip.Please select channel to play!"));
        return 0;
    }
    int filled = 0;
    for (const auto &[devId, channel] : ticked) {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device || !CPlaybackDataCenter::Instance()->IsDeviceChannlQueryID(static_cast<uint64_t>(devId), channel))
            continue;
        Time_Play_Info &info = infos[filled++];
        info.devId = devId;
        info.channel = static_cast<uint32_t>(channel);
        info.begin = dayStart;
        info.position = from;
        info.end = until;
    }
    multi = filled > 1;
    if (filled == 0)
        Message(QStringLiteral("Tip.Please make sure you have searched the record!"));
    return filled;
}
