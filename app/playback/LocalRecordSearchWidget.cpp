/*
 * Lets the user pick a channel, a time span and a type, then searches the local storage for
 * recordings or pictures and hands the result on by signals. The device tree is filled from the
 * data center, and its item roles carry the device and channel that a search reads back. The type
 * box and the record/picture buttons together keep m_recordType, which goes into the query. Apart
 * from searching, a timer reports how far the local file in the active playback pane has played.
 */
#include "LocalRecordSearchWidget.h"

#include "ui_RecordSearchPanel.h"

#include "ChannelLabel.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PlayWndInfo.h"
#include "PlaybackHandle.h"
#include "SearchSource.h"
#include "StoryageManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QTimerEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The type entries by combo index, recordings and pictures, with their codes.
struct LocalSearchTypeEntry
{
    // Kept untranslated; Tr is applied when the box is filled.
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
// Both fallback codes equal the first entry of their table, and slot_btnRecordOrPic relies on that
// when it selects index 0. Keep them in step when the tables are reordered.
constexpr int kLocalPictureFallbackCode = 14;
// Records carry the channel in one byte.
constexpr int kLocalMaxChannels = 256;

} // namespace

CLocalRecordSearchWidget::CLocalRecordSearchWidget(QWidget *parent)
    : CRecordSearchPanel(parent, QStringLiteral("CLocalRecordSearchWidget"), QT_TR_NOOP("System.Prompt"))
{
    RegisterPlaybackMetaTypes();
    // Entry 1, code 4, matches the index selected at the end of the constructor.
    m_recordType = kLocalRecordTypes[1].code;
    m_ui->m_checkMulti->hide();

    QTreeWidget *tree = m_ui->m_deviceTree;
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);

    // The timer runs for the widget's whole life; ReportLocalPosition decides at each tick whether
    // there is anything to report.
    m_timerId = startTimer(kPositionIntervalMs);

    for (const LocalSearchTypeEntry &entry : kLocalRecordTypes)
        m_ui->m_cmbsearchtype->addItem(Tr(entry.key));
    // Filled once styled and sized: the tree sizes its column to every item
    // at each style or size change.
    CreateTree();

    // Connected after the box is filled, because adding the first entry makes it current and would
    // already call slot_OnChangeType.
    connect(m_kindGroup, &QButtonGroup::idClicked, this, &CLocalRecordSearchWidget::slot_btnRecordOrPic);
    connect(m_ui->m_cmbsearchtype, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLocalRecordSearchWidget::slot_OnChangeType);
    connect(m_ui->m_btnSearch, &QAbstractButton::clicked, this, &CLocalRecordSearchWidget::slot_btnSearch);
    connect(m_ui->m_btnSearchResult, &QAbstractButton::clicked, this,
            &CLocalRecordSearchWidget::sig_showSearchResult);
    m_ui->m_btnSearchResult->hide();
    // Moves the box from index 0 to 1, which runs slot_OnChangeType and sets code 4 again.
    m_ui->m_cmbsearchtype->setCurrentIndex(1);
}

CLocalRecordSearchWidget::~CLocalRecordSearchWidget()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    // The items go with the tree.
    m_root = nullptr;
}

// ---- The tree -------------------------------------------------------------------

void CLocalRecordSearchWidget::CreateTree()
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        ORGINFO org;
        // A device whose group cannot be read gets no item in the tree.
        if (store->GetOrgInfo(static_cast<uint64_t>(device->groupId), org) != 0)
            continue;
        QTreeWidgetItem *groupItem = nullptr;
        if (CreateParentItem(org, groupItem) != 0 || !groupItem)
            continue;
        CreateDeviceItem(groupItem, device.get());
    }
}

void CLocalRecordSearchWidget::UpDateDevice(long devId)
{
    QTreeWidgetItem *item = nullptr;
    {
        // The device reference ends with this block, before slot_refreshChannel takes its own.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
        // The item is looked for under the device's present group; when it is not found there,
        // nothing is updated.
        item = FindDeviceNodeByID(devId, static_cast<long>(device->groupId));
        if (!item)
            return;
        const QString text = FixedText::TextOr(device->name, device->address);
        if (item->text(0) != text)
            item->setText(0, text);
    }
    slot_refreshChannel(item);
}

void CLocalRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    if (!deviceItem)
        return;
    const long devId = ItemId(deviceItem);
    CDataCenter *store = CDataCenter::Instance();
    int channels = 0;
    {
        const CDeviceRef device(store->GetDevcInfo(devId));
        if (!device)
            return;
        // A count of 300 becomes 256 and a negative one 0, so channel numbers stay within 0 to
        // 255.
        channels = std::clamp(static_cast<int>(device->channelCount), 0, kLocalMaxChannels);
    }
    RQ_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    // When the names cannot be read, ChannelLabel gets a null table instead of the zeroed one.
    const bool named = store->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    const RQ_CHANNELNAME_CFG *table = named ? &names : nullptr;

    // The first channel items stay where they are, so that the chosen one
    // stays current; only their texts are taken again.
    while (deviceItem->childCount() > channels)
        delete deviceItem->takeChild(deviceItem->childCount() - 1);
    // The smaller of the old and the new count. With 4 items and 8 channels, the loops renew 0 to
    // 3 and add 4 to 7; with 16 items and 8 channels, items 15 down to 8 were deleted above and
    // none is added.
    const int kept = deviceItem->childCount();
    for (int i = 0; i < kept; ++i) {
        QTreeWidgetItem *item = deviceItem->child(i);
        item->setText(0, ChannelLabel(table, i));
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
    }
    for (int i = kept; i < channels; ++i) {
        // The 1 is the item's type, not a column count. What marks a channel for the search is
        // kind 2 under kRoleKind.
        auto *item = new QTreeWidgetItem(1);
        item->setText(0, ChannelLabel(table, i));
        item->setData(0, kRoleId, i);
        item->setData(0, kRoleDevice, static_cast<qlonglong>(devId));
        item->setData(0, kRoleKind, 2);
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(2, 0));
        // Added only once its data is complete; from here the device item owns it. Appending in
        // order keeps child position and channel number equal, which ChannelItem depends on.
        deviceItem->addChild(item);
    }
}

void CLocalRecordSearchWidget::DelDevice(long devId, long groupId)
{
    if (QTreeWidgetItem *item = LeavingDeviceItem(devId, groupId))
        delete RemovedWith(item);
}

QTreeWidgetItem *CLocalRecordSearchWidget::DeviceItem(long devId) const
{
    // Gives null once the data center no longer knows the device, even if its item is still in the
    // tree. DelDevice is handed the group instead.
    const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    return device ? FindDeviceNodeByID(devId, static_cast<long>(device->groupId)) : nullptr;
}

QTreeWidgetItem *CLocalRecordSearchWidget::ChannelItem(long devId, int channel) const
{
    QTreeWidgetItem *device = DeviceItem(devId);
    // The channel number is used as the child position, so a number past the last child gives
    // null.
    return device && channel >= 0 && channel < device->childCount() ? device->child(channel) : nullptr;
}

// ---- Record type ----------------------------------------------------------------

void CLocalRecordSearchWidget::slot_OnChangeType(int index)
{
    // The same index means different codes in the two modes: index 1 is 4 for recordings and 11
    // for pictures. An index of -1, as an emptied box reports, takes the fallback.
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
    // Button id 1 stands for pictures and every other id for recordings.
    m_picture = id == 1 ? 1 : 0;
    QComboBox *combo = m_ui->m_cmbsearchtype;
    {
        // Filled whole before the code is set once, below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        if (m_picture) {
            for (const LocalSearchTypeEntry &entry : kLocalPictureTypes)
                combo->addItem(Tr(entry.key));
        } else {
            for (const LocalSearchTypeEntry &entry : kLocalRecordTypes)
                combo->addItem(Tr(entry.key));
        }
        // Signals are still blocked here, so slot_OnChangeType does not run and the code has to be
        // set by hand below.
        combo->setCurrentIndex(0);
    }
    m_recordType = m_picture ? kLocalPictureFallbackCode : kLocalRecordFallbackCode;
}

// ---- Searching ------------------------------------------------------------------

bool CLocalRecordSearchWidget::GetSingleSearchInfo()
{
    // Comes first because m_begin and m_end are used for the query below.
    if (!ReadSearchTimes())
        return false;
    QTreeWidgetItem *item = m_ui->m_deviceTree->currentItem();
    // The item is used without a null check after this, so ItemKind must not give 2 when nothing
    // is selected.
    if (ItemKind(item) != 2) {
        Message(QT_TR_NOOP("Tip.Please select one channel to search!"));
        return false;
    }
    const int channel = item->data(0, kRoleId).toInt();
    const long devId = static_cast<long>(item->data(0, kRoleDevice).toLongLong());
    {
        // Only checks that the device still exists; a vanished one ends the search without a
        // message.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return false;
    }
    // Filled only after every check has passed, so a refused search leaves the previous query
    // whole.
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
    // Sent before the input is checked, so old results are cleared even when the search is then
    // refused.
    emit sig_ClearResult();
    if (!GetSingleSearchInfo())
        return;

    // The result table keeps the list while its rows show it.
    auto records = std::make_shared<std::vector<RQ_RECORD_INFO>>(static_cast<size_t>(kMaxRecords));
    int found = CStoryageManager::Instance()->SearchRecordFile(m_query, records->data(), kMaxRecords);
    // Keeps the resize below from growing the list past the records the search was given room for.
    // A negative result is left as it is and counts as nothing found.
    found = std::min(found, kMaxRecords);
    if (found > 0) {
        // Must come before the move below, which leaves this pointer empty. Cutting the list to
        // the count drops the unused records at its end.
        records->resize(static_cast<size_t>(found));
        RQ_Record_Result_Info result;
        result.count = found;
        result.batch = 0;
        result.records = std::move(records);
        emit sig_InsertRecords(result);
    } else {
        Message(m_picture ? QT_TR_NOOP("Tip.There is no picture!") : QT_TR_NOOP("Tip.There is no record!"));
    }

    // Looked up again, since whatever ran on the signal or the message may have changed the
    // selection or the tree.
    QTreeWidgetItem *item = m_ui->m_deviceTree->currentItem();
    if (ItemKind(item) != 2)
        return;
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    // Sent for an empty result as well, with the searched span as text; only the switch to the
    // result view below needs a hit.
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
        // The lock covers just the state check and is released before LocalFilePosition is called.
        // The state can change in between, so that call's own result is checked too.
        auto lock = record->Lock();
        if (record->state != CPlayWndInfo::STATE_FILE_PLAYBACK)
            return;
    }
    float fraction = 0.0f;
    if (!CPlaybackHandle::LocalFilePosition(pane, fraction))
        return;
    unsigned long position = 0;
    // Infinite and NaN fractions, and those outside the range, are reported as position 0. The
    // range is tested before the cast, because converting a double that does not fit an unsigned
    // long is undefined.
    if (std::isfinite(fraction)) {
        // Cuts to whole thousandths without rounding up: 0.4567 gives 456, and 1000 is reached
        // only at the full length.
        const double thousandths = std::trunc(static_cast<double>(fraction) * 1000.0);
        if (thousandths >= 0.0 && thousandths <= 1000.0)
            position = static_cast<unsigned long>(thousandths);
    }
    emit sig_setWndPose(pane, position, false);
}
