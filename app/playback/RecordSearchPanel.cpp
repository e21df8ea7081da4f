/*
 * Builds the form and the device tree that record search panels share, and reads the day and times
 * to search. InsertDevice takes a device from the store, lets CreateParentItem add the groups the
 * tree lacks, then adds the device item, whose channels the derived class fills in through
 * slot_refreshChannel. Items carry their kind and id in data roles, and lookups go by these and
 * not by the text. m_root is the one top group where the device lookups start; it stays null until
 * the first device is inserted.
 */
#include "RecordSearchPanel.h"

#include "ui_RecordSearchPanel.h"

#include "AppSkin.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PlaybackCalendar.h"
#include "controls/TipsDlg.h"

#include <QButtonGroup>

#include <vector>

CRecordSearchPanel::CRecordSearchPanel(QWidget *parent, const QString &objectName, const char *titleKey) :
    QWidget(parent), m_ui(std::make_unique<Ui_CRecordSearchPanel>()), m_titleKey(titleKey)
{
    setObjectName(objectName);
    m_ui->setupUi(this);
    CGlobalAppData *app = CGlobalAppData::Instance();

    PlaybackCalendar::Prepare(m_ui->m_calendar);
    m_ui->m_timeBeg->setTime(QTime(0, 0, 0));
    m_ui->m_timeEnd->setTime(QTime(23, 59, 59));

    // The group's ids tell the two kinds of search apart: 0 for recordings, 1 for pictures.
    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->addButton(m_ui->m_radioRecord, 0);
    m_kindGroup->addButton(m_ui->m_radioPicture, 1);
    m_ui->m_radioRecord->setChecked(true);

    translations();

    const CSkinValues &skin = app->Skin();
    // The panel takes the side bar's width less its margins: 300 with margins of 10 on either side
    // gives 280. Without a positive width in the skin the layout decides.
    if (skin.playbackSideWidth > 0)
        setFixedWidth(skin.playbackSideWidth - skin.playbackSideMargins.left() - skin.playbackSideMargins.right());
    app->SetBtnPicState(m_ui->m_btnSearch, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
    app->SetBtnPicState(m_ui->m_btnSearchResult, QStringLiteral("UIInside_Operate_Chk"),
                        CAppSkin::kPictureFile);
    m_ui->m_backWidget->setStyleSheet(QStringLiteral("QWidget#m_backWidget{%1}").arg(app->GetBorderStyle(1)));
}

CRecordSearchPanel::~CRecordSearchPanel() = default;

void CRecordSearchPanel::translations()
{
    m_ui->m_gbDevice->setTitle(Tr("Playback.Device"));
    m_ui->m_checkMulti->setText(Tr("Playback.Multi-Channel"));
    m_ui->m_lbStartTime->setText(Tr("Playback.StartTime"));
    m_ui->m_lbEndTime->setText(Tr("Playback.EndTime"));
    m_ui->groupBox->setTitle(Tr("Playback.Type"));
    m_ui->m_radioRecord->setText(Tr("Playback.Record"));
    m_ui->m_radioPicture->setText(Tr("Playback.Picture"));
    m_ui->m_lbtype->setText(Tr("Playback.Search Type"));
    m_ui->m_btnSearch->setText(Tr("Playback.Query"));
    m_ui->m_btnSearchResult->setText(Tr("Playback.ShowSearchResult"));
}

void CRecordSearchPanel::Message(const char *key)
{
    TipsDlg::Warn(this, Tr(key), Tr(m_titleKey));
}

// Both times fall on the selected day, so a window cannot run past midnight. Equal times are
// refused too, at a precision of whole seconds. m_begin and m_end are overwritten even when this
// returns false.
bool CRecordSearchPanel::ReadSearchTimes()
{
    const QDate day = m_ui->m_calendar->selectedDate();
    m_begin = QDateTime(day, m_ui->m_timeBeg->time());
    m_end = QDateTime(day, m_ui->m_timeEnd->time());
    if (m_begin.toSecsSinceEpoch() >= m_end.toSecsSinceEpoch()) {
        Message(QT_TR_NOOP("Tip.The set time is error!"));
        return false;
    }
    return true;
}

// ---- The tree -------------------------------------------------------------------

int CRecordSearchPanel::ItemKind(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kRoleKind).toInt() : -1;
}

long CRecordSearchPanel::ItemId(const QTreeWidgetItem *item)
{
    return static_cast<long>(item->data(0, kRoleId).toLongLong());
}

// Searches depth first and turns back at anything that is not a group. The kind test also matters
// for the result, as a device or channel may carry the same number as a group.
QTreeWidgetItem *CRecordSearchPanel::FindOrgNodeByID(QTreeWidgetItem *from, long groupId) const
{
    if (!from || ItemKind(from) != 0)
        return nullptr;
    if (ItemId(from) == groupId)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem *found = FindOrgNodeByID(from->child(i), groupId))
            return found;
    return nullptr;
}

QTreeWidgetItem *CRecordSearchPanel::FindDeviceNodeByID(long devId, long groupId) const
{
    QTreeWidgetItem *group = FindOrgNodeByID(m_root, groupId);
    if (!group)
        return nullptr;
    // Only direct children are looked at, so a device in a subgroup is not found under the
    // parent's id.
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *child = group->child(i);
        if (ItemKind(child) == 1 && ItemId(child) == devId)
            return child;
    }
    return nullptr;
}

// Climbs from org to the first group already in the tree, collecting the missing ones, then
// creates them from the top down. With group 1 in the tree and org 5 under 3 under 1, the chain is
// 5, 3; item 3 goes under 1, then 5 under 3, and groupItem is 5. Items are made only after the
// climb has succeeded, so -1 leaves the tree as it was.
int CRecordSearchPanel::CreateParentItem(const ORGINFO &org, QTreeWidgetItem *&groupItem)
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
        // A group that is its own parent is the top of the store's groups, so the climb ends
        // without a failure.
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
        item->setText(0, FixedText::Text(group.name));
        item->setData(0, kRoleKind, 0);
        item->setData(0, kRoleId, static_cast<qlonglong>(group.id));
        item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(0, 0));
        return item;
    };
    // The chain runs from the child up, hence the reverse walk: a parent's item must exist before
    // its child is attached. If org was already in the tree the chain is empty and its own item is
    // returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QTreeWidgetItem *item = makeItem(*it);
        if (attachTo) {
            attachTo->addChild(item);
        } else {
            m_root = item;
            m_ui->m_deviceTree->addTopLevelItem(item);
        }
        item->setExpanded(true);
        attachTo = item;
    }
    groupItem = attachTo;
    return 0;
}

void CRecordSearchPanel::CreateDeviceItem(QTreeWidgetItem *groupItem, const _DEVICE_INFO *device)
{
    auto *item = new QTreeWidgetItem(0);
    item->setText(0, FixedText::TextOr(device->name, device->address));
    item->setData(0, kRoleKind, 1);
    item->setData(0, kRoleId, static_cast<qlonglong>(device->id));
    item->setIcon(0, CGlobalAppData::Instance()->GetDevTreeImage(1, 0));
    groupItem->addChild(item);
    // The item is already in the tree when the derived class fills it, so its slot can reach the
    // group through the parent.
    slot_refreshChannel(item);
    item->setExpanded(true);
}

void CRecordSearchPanel::InsertDevice(long devId)
{
    CDataCenter *store = CDataCenter::Instance();
    const CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return;
    // A repeated insert is ignored, but only under the group the store names now; an item under a
    // former group is not noticed here.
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

// The store's group wins over groupId, which is the fallback for a device already deleted there.
// The reference to the device lives only in the inner block and is given up before the tree is
// searched.
QTreeWidgetItem *CRecordSearchPanel::LeavingDeviceItem(long devId, long groupId) const
{
    long group = groupId;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (device)
            group = static_cast<long>(device->groupId);
    }
    return FindDeviceNodeByID(devId, group);
}

// Climbs while the parent is a group with a single child. If group A holds only group B, and B
// only this device, the result is A; with a second device in B it is the device's own item.
// Nothing is removed here.
QTreeWidgetItem *CRecordSearchPanel::RemovedWith(QTreeWidgetItem *deviceItem) const
{
    QTreeWidgetItem *removed = deviceItem;
    for (QTreeWidgetItem *parent = deviceItem->parent();
         parent && parent != m_root && ItemKind(parent) == 0 && parent->childCount() == 1; parent = parent->parent())
        removed = parent;
    return removed;
}
