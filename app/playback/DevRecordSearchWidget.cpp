/*
 * Turns ticks in a device tree and a picked time window into record queries. m_boxes ties each
 * check box to its channel item, while m_selection holds the ticked channels in the order ticked
 * and is what a search reads. A search erases the results of the one before, fills its queries
 * from the times and ticks, then stores and sends the first; OnQueryNextRecord sends the others
 * one at a time. The id given to a query when it is sent ties its stored results to the channel,
 * so they can be shown again without a new search.
 */
#include "DevRecordSearchWidget.h"

#include "ui_RecordSearchPanel.h"

#include "ChannelLabel.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PlaybackHandle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMutexLocker>
#include <QTimeEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

// Record type codes by combo index: recordings; pictures add 10.
constexpr int kDevSearchTypeCodes[] = {0, 3, 4, 1, 2};
// The codes above run from 0 to 4, all below this offset, so a type of 10 or more tells that the
// offset is already in it. slot_btnRecordOrPic relies on that.
constexpr int kDevSearchPictureOffset = 10;
// What a multi-channel picture search sends whatever the combo shows.
constexpr int kDevSearchMultiPictureCode = 9;

} // namespace

CDevRecordSearchWidget::CDevRecordSearchWidget(QWidget *parent)
    : CRecordSearchPanel(parent, QStringLiteral("CDevRecordSearchWidget"), QT_TR_NOOP("Prompt"))
{
    QTreeWidget *tree = m_ui->m_deviceTree;
    tree->setColumnCount(2);
    tree->setHeaderLabels({Tr("Playback.DevName"), Tr("Playback.Check state")});
    tree->header()->show();
    // The names take the width; the check column only what its boxes need.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The wider of three text lines and the column's title plus 16 pixels wins: with a line height
    // of 16 and a title 80 pixels wide, max(48, 96) gives 96.
    tree->header()->resizeSection(
        1, std::max(tree->fontMetrics().height() * 3,
                    tree->header()->fontMetrics().horizontalAdvance(tree->headerItem()->text(1)) + 16));

    // The order must match kDevSearchTypeCodes, since slot_OnChangeType uses the combo index as
    // the index into that table. The items go in before the combo is connected, so adding the
    // first one does not call the slot.
    for (const char *key :
         {QT_TR_NOOP("Playback.Record All"), QT_TR_NOOP("Playback.Normal"), QT_TR_NOOP("Playback.Manual"),
          QT_TR_NOOP("Playback.Alarm"), QT_TR_NOOP("Playback.Motion")})
        m_ui->m_cmbsearchtype->addItem(Tr(key));

    connect(m_ui->m_btnSearch, &QAbstractButton::clicked, this, &CDevRecordSearchWidget::slot_btnSearch);
    connect(m_ui->m_cmbsearchtype, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDevRecordSearchWidget::slot_OnChangeType);
    connect(m_kindGroup, &QButtonGroup::idClicked, this, &CDevRecordSearchWidget::slot_btnRecordOrPic);
    connect(m_ui->m_checkMulti, &QCheckBox::toggled, this, &CDevRecordSearchWidget::slot_MultiChecked);
    connect(tree, &QTreeWidget::itemClicked, this, &CDevRecordSearchWidget::slot_OnClickTree);
    // The button follows the signal, so the end of a query chain and a caller of EnableSearchBtn
    // reach it the same way.
    connect(this, &CDevRecordSearchWidget::sig_EnableSearch, m_ui->m_btnSearch, &QWidget::setEnabled);
    connect(m_ui->m_btnSearchResult, &QAbstractButton::clicked, this,
            &CDevRecordSearchWidget::sig_showSearchResult);
}

CDevRecordSearchWidget::~CDevRecordSearchWidget()
{
    // Items go with the tree; the boxes with their items.
    qDeleteAll(m_selection);
    m_selection.clear();
    m_boxes.clear();
}

// ---- The tree -----------------------------------------------------------------

void CDevRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    // A device that already has children is left alone, so a repeated call neither doubles its
    // channels nor loses their ticks.
    if (!deviceItem || deviceItem->childCount() > 0)
        return;
    const long devId = ItemId(deviceItem);
    CDataCenter *store = CDataCenter::Instance();
    const CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    const int channels = std::max(0, device->channelCount);
    RQ_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    // Only a result of 0 means the names were read; otherwise ChannelLabel gets null in place of
    // the names for every channel.
    const bool named = store->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    for (int i = 0; i < channels; ++i) {
        // Type 1 marks a channel item. slot_OnClickTree ignores items of any other type.
        auto *item = new QTreeWidgetItem(1);
        item->setText(0, ChannelLabel(named ? &names : nullptr, i));
        item->setData(0, kRoleId, i);
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(2, 0));
        // The item must be in the tree before setItemWidget below: Qt finds the cell by the item's
        // index, and an item outside the tree has none.
        deviceItem->addChild(item);
        auto *box = new QCheckBox;
        box->setChecked(false);
        m_ui->m_deviceTree->setItemWidget(item, 1, box);
        // clicked, unlike toggled, is not emitted by setChecked, so the code can untick boxes
        // without running the tick handling again.
        connect(box, &QCheckBox::clicked, this, &CDevRecordSearchWidget::slot_OnCheckBox);
        m_boxes.insert(box, BoxEntry{devId, item});
    }
}

// Deletes depth first, so each device below a removed group also loses its ticks. Deleting a child
// takes it out of its parent, which is why the loop asks for child 0 each time until none is left.
void CDevRecordSearchWidget::DeleteDevTreeItem(QTreeWidgetItem *item)
{
    while (item->childCount() > 0)
        DeleteDevTreeItem(item->child(0));
    // The channel items are gone by now, while the tick and box records still hold pointers to
    // them. DelDevInfo drops those records by device id alone and never follows the pointers.
    if (ItemKind(item) == 1)
        DelDevInfo(ItemId(item));
    delete item; // takes its item widgets with it
}

// Forgets the ticks and the box records of one device. Both loops go on from the iterator that
// erase returns, as the erased one is no longer valid.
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
    QTreeWidgetItem *item = LeavingDeviceItem(devId, groupId);
    if (!item)
        return;
    QTreeWidgetItem *removed = RemovedWith(item);
    // The root stays even when the last device leaves, so there is nothing to delete then.
    if (removed == m_root)
        return;
    DeleteDevTreeItem(removed);
}

// ---- Ticking --------------------------------------------------------------------

void CDevRecordSearchWidget::slot_OnCheckBox(bool)
{
    // A box knows nothing of its item, so the sender is looked up in m_boxes, and the click is
    // then handled like one on the item's row.
    auto *box = qobject_cast<QCheckBox *>(sender());
    const auto found = m_boxes.constFind(box);
    if (found == m_boxes.constEnd())
        return;
    slot_OnClickTree(found.value().item, 0);
}

// Brings m_selection in line with the box, whose state Qt has already changed when the box itself
// was clicked. A recorded channel still ticked means a click on its row, which shows its stored
// result; a recorded one now unticked is dropped; an unrecorded one now ticked is added. A click
// on the row of an unticked channel does nothing.
void CDevRecordSearchWidget::slot_OnClickTree(QTreeWidgetItem *item, int)
{
    if (!item || item->type() != 1)
        return;
    auto *box = qobject_cast<QCheckBox *>(m_ui->m_deviceTree->itemWidget(item, 1));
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
            const int limit = m_ui->m_checkMulti->isChecked() ? kMaxTicked : 1;
            const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
            const int channel = item->data(0, kRoleId).toInt();
            // In single mode the new tick takes over the one record there is: the old box is
            // unticked first, then the record is overwritten in place, so nothing is allocated or
            // freed.
            if (limit == 1 && !m_selection.isEmpty()) {
                itemNode *reused = m_selection.front();
                if (reused->box)
                    reused->box->setChecked(false);
                *reused = itemNode{devId, channel, item, box};
            } else {
                // At the limit the latest tick makes room, not the oldest: with A, B, C and D
                // ticked, ticking E leaves A, B, C and E.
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

// Switching multi mode on keeps the present tick. Switching it off drops them all, so single mode
// starts with no tick and m_selection never holds more than one there.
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

// Searches the box records, so a channel is found only once slot_refreshChannel has filled its
// device. Where there is no such item, ChannelCheckBox gives null too.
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
    return item ? qobject_cast<QCheckBox *>(m_ui->m_deviceTree->itemWidget(item, 1)) : nullptr;
}

// ---- Record type ----------------------------------------------------------------

void CDevRecordSearchWidget::slot_OnChangeType(int index)
{
    const int count = static_cast<int>(sizeof kDevSearchTypeCodes / sizeof kDevSearchTypeCodes[0]);
    // An index outside the table, such as the -1 of an empty combo, falls back to 0. Index 3 gives
    // code 1, or 11 while pictures are chosen.
    m_recordType = (index >= 0 && index < count) ? kDevSearchTypeCodes[index] : 0;
    if (m_picture)
        m_recordType += kDevSearchPictureOffset;
}

// The group reports a click on the button already chosen as well, so the offset is added or taken
// off only when the type is on the other side of 10: 4 becomes 14, a second click leaves 14, and
// going back gives 4.
void CDevRecordSearchWidget::slot_btnRecordOrPic(int id)
{
    m_picture = id;
    if (id == 1 && m_recordType < kDevSearchPictureOffset)
        m_recordType += kDevSearchPictureOffset;
    else if (id == 0 && m_recordType >= kDevSearchPictureOffset)
        m_recordType -= kDevSearchPictureOffset;
}

// ---- Searching ------------------------------------------------------------------

void CDevRecordSearchWidget::FillQuery(RQ_QUERY_RECORD &query, const itemNode &node, const _DEVICE_INFO *device,
                                       bool multi) const
{
    // Fields not set below go out as zero. m_begin and m_end must be current, so ReadSearchTimes
    // has to succeed before this is called.
    std::memset(&query, 0, sizeof query);
    query.snapshots = m_picture ? 1 : 0;
    // device may be null in single mode, where the id comes from the ticked node. Multi mode takes
    // the id and a version value from the device record.
    query.deviceId = static_cast<uint64_t>(multi && device ? device->id : node.devId);
    if (multi && device)
        query.reserved0[0] = device->versionLow;
    query.channel = node.channel;
    query.beginTime = m_begin.toSecsSinceEpoch();
    query.endTime = m_end.toSecsSinceEpoch();
    // With pictures chosen and the combo at index 3, a single search sends 11 and a multi-channel
    // search 9.
    query.recordType = (multi && m_picture) ? kDevSearchMultiPictureCode : m_recordType;
    query.maxResults = kMaxRecords;
}

bool CDevRecordSearchWidget::GetSingleSearchInfo()
{
    if (!ReadSearchTimes())
        return false;
    // GetQueryID gives out the single query's id only while this list is empty, so what a
    // multi-channel search left must go.
    m_queries.clear();
    QMutexLocker lock(&m_selectionLock);
    if (m_selection.isEmpty()) {
        // Unlocked before the message, so that nothing run while it shows can block on the lock.
        lock.unlock();
        Message(QT_TR_NOOP("Tip.Please select one channel to search!"));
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
        Message(QT_TR_NOOP("Tip.Please select channel to search!"));
        return false;
    }
    m_queries.clear();
    m_queryIndex = 0;
    for (const itemNode *node : std::as_const(m_selection)) {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node->devId));
        // A ticked device that the data centre does not know is skipped. The list may thus be
        // shorter than the selection, or empty, and an index into it is not an index into the
        // ticks.
        if (!device)
            continue;
        QueuedQuery queued;
        FillQuery(queued.query, *node, device.get(), true);
        m_queries.push_back(queued);
    }
    return true;
}

// Goes by the m_multi of the search that made the results, so slot_btnSearch must call it before
// it takes over the check box's new state. Queries with id 0 were never sent and have nothing
// stored.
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

// Sends one query under a fresh id. Single mode ignores index; in multi mode an index past the
// list ends the chain and enables the button, which also covers an empty list.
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
    // Stored before it is sent, because SendQueryRecord is handed only the id.
    CPlaybackDataCenter::Instance()->AddQueryInfo(*id, *query);
    m_lastQueryId = *id;
    CPlaybackHandle::Instance()->SendQueryRecord(*id, false);
}

void CDevRecordSearchWidget::slot_btnSearch()
{
    EraseLastResults();
    // Fixed here for the whole chain: toggling the check box while answers come in does not change
    // how the next query is chosen.
    m_multi = m_ui->m_checkMulti->isChecked();
    if (!(m_multi ? GetMultiSearchInfo() : GetSingleSearchInfo()))
        return;
    // Sends the first query only; each call of OnQueryNextRecord sends one more.
    SearchRecordFile(0);
    long devId = 0;
    int channel = 0;
    {
        QMutexLocker lock(&m_selectionLock);
        if (m_selection.isEmpty())
            return;
        devId = m_selection.front()->devId;
        channel = m_selection.front()->channel;
        // Makes the first ticked channel the current item, which is where slot_ShowLastQueryResult
        // looks for the channel to show.
        m_ui->m_deviceTree->setCurrentItem(m_selection.front()->item);
    }
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    emit sig_Searched(devId, channel,
                      QStringLiteral("%1-%2").arg(m_begin.toString(format), m_end.toString(format)), 0);
}

// An index within the list gives that query's id whatever multi says, and 0 if it has not been
// sent. After a single search the list is empty, so index 0 without multi falls through to the
// single id.
unsigned int CDevRecordSearchWidget::GetQueryID(int index, bool multi) const
{
    if (index >= 0 && index < static_cast<int>(m_queries.size()))
        return m_queries[static_cast<size_t>(index)].id;
    if (multi)
        return 0;
    return m_queries.empty() ? m_singleQueryId : 0;
}

// With three queries, the calls after the first two answers send index 1 and 2; the next call
// finds 3 outside the list and enables the button. A single search gets there on its first call.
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
        // The scope ends the use of the device before any signal goes out; only its existence
        // matters here.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
    }
    // Copied: a receiver may start a new search.
    const std::vector<QueuedQuery> queries = m_queries;
    for (const QueuedQuery &queued : queries) {
        if (static_cast<long>(queued.query.deviceId) != devId || queued.query.channel != channel)
            continue;
        // Id 0 means the channel's query is still waiting its turn, so the view is cleared instead
        // of keeping another channel's records.
        if (queued.id == 0)
            emit sig_ClearResult();
        else
            emit sig_chanelListChange(devId, channel, m_begin, m_end, static_cast<int>(queued.id));
    }
}

void CDevRecordSearchWidget::slot_ShowLastQueryResult()
{
    QTreeWidgetItem *item = m_ui->m_deviceTree->currentItem();
    if (ItemKind(item) != 2)
        return;
    const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
    }
    // Each channel of a multi-channel search has an id of its own, found through the list; a
    // single search has just the one id.
    if (m_multi) {
        slot_chanelListChange(item);
        return;
    }
    emit sig_chanelListChange(devId, m_singleQuery.channel, m_begin, m_end, static_cast<int>(m_singleQueryId));
}

// ---- Playback by time ---------------------------------------------------------------

int CDevRecordSearchWidget::GetTimePlayinfo(Time_Play_Info *infos, int hour, int minute, int second, bool &multi)
{
    // On the early returns below multi keeps the check box's state, so it tells something about
    // the requests only when the count returned is above 0.
    multi = m_ui->m_checkMulti->isChecked();
    const QDate day = m_ui->m_calendar->selectedDate();
    const int64_t dayStart = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    const int64_t from = QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    const int64_t until = QDateTime(day, m_ui->m_timeEnd->time()).toSecsSinceEpoch();
    // The validity test is needed as well: Qt takes an invalid time such as hour 24 as midnight,
    // which could pass the comparison. A start equal to the end is refused too.
    if (!QTime(hour, minute, second).isValid() || from >= until) {
        Message(QT_TR_NOOP("Tip.The set time is error!"));
        return 0;
    }
    std::vector<std::pair<long, int>> ticked;
    {
        QMutexLocker lock(&m_selectionLock);
        // The ticks are copied under the lock, so it is not held during the store calls and
        // messages below.
        const int k = multi ? kMaxTicked : 1;
        for (int i = 0; i < m_selection.size() && i < k; ++i)
            ticked.emplace_back(m_selection[i]->devId, m_selection[i]->channel);
    }
    if (ticked.empty()) {
        Message(QT_TR_NOOP("Tip.Please select channel to play!"));
        return 0;
    }
    int filled = 0;
    for (const auto &[devId, channel] : ticked) {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        // Only channels with a query in the playback store can be played by time; others are
        // skipped without a message while at least one remains.
        if (!device || !CPlaybackDataCenter::Instance()->IsDeviceChannlQueryID(static_cast<uint64_t>(devId), channel))
            continue;
        // Filled without gaps: if the second of three ticks is skipped, the third goes to infos[1]
        // and 2 is returned.
        Time_Play_Info &info = infos[filled++];
        info.devId = devId;
        info.channel = static_cast<uint32_t>(channel);
        // begin is the start of the day and position the picked time: for 10:30 position lies
        // 37800 seconds after begin, clock changes aside.
        info.begin = dayStart;
        info.position = from;
        info.end = until;
    }
    // Goes by what was filled, so multi mode with one usable channel reports false.
    multi = filled > 1;
    if (filled == 0)
        Message(QT_TR_NOOP("Tip.Please make sure you have searched the record!"));
    return filled;
}
