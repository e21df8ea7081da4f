/*
 * Keeps the rows, a private working model and the store's model in step. A refresh copies the
 * store's model and builds rows that point into the copy. An added source starts in m_uncommitted,
 * moves into the working model and is cloned into the store at once, while a removal or save
 * replaces the store's whole model and writes the file. Row pointers must be cleared before the
 * source behind them goes, because selection handling follows them. The store's model is touched
 * here only with m_alarmLinkMutex held.
 */
#include "AlarmSourceList.h"

#include "AddAlarmSourceDlg.h"
#include "AlarmLinkHelpers.h"
#include "DataCenter.h"
#include "InitLanguage.h"
#include "MyListItem.h"
#include "controls/TipsDlg.h"
#include "XMLAlarmLink.h"

#include <mutex>
#include <vector>

CAlarmSourceList::CAlarmSourceList(QWidget *parent)
    : CListManageBase(parent)
    , m_model(std::make_unique<XMLAlarmLink>())
{
    connect(this, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), this,
            &CAlarmSourceList::slot_currentitemChanged);
}

CAlarmSourceList::~CAlarmSourceList()
{
    // Rows go later; none may point into the model once it is gone.
    for (CMyListItem *row : std::as_const(m_items))
        row->m_pUserData = nullptr;
}

void CAlarmSourceList::Tip(const char *key)
{
    TipsDlg::Warn(this, Tr(key));
}

QString CAlarmSourceList::RowText(const XMLAlarmSource &source) const
{
    QString device;
    {
        const CDeviceRef info(CDataCenter::Instance()->GetDevcInfo(source.m_deviceId));
        if (info)
            device = alarmlink::DeviceTitle(*info.get());
    }
    // Channels are stored from 0 and shown from 1, so channel 3 of an alarm input reads as the
    // device title, a colon, the alarm channel word and 4. If the store has no such device the
    // title part stays empty.
    const QString kind =
        source.m_channelType == kAlarmSourceAlarmInput ? Tr("Alarm.Alarm Channel") : Tr("Alarm.Channel");
    return QStringLiteral("%1:%2%3").arg(device, kind).arg(source.m_channel + 1);
}

void CAlarmSourceList::InitAllAlarmSource()
{
    // Drops any half-finished add and the remembered row first, since both belong to the list
    // being replaced.
    m_pendingAdd = false;
    m_uncommitted.reset();
    m_lastSelected = nullptr;
    auto copy = std::make_unique<XMLAlarmLink>();
    {
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        copy->copy(&store->m_alarmLink);
    }
    m_model = std::move(copy);
    CDataCenter *store = CDataCenter::Instance();
    // Sources without a device are only collected during the walk and deleted after it, so
    // getNextSource does not step through a model that is changing under it.
    std::vector<XMLAlarmSource *> gone;
    for (XMLAlarmSource *source = m_model->getFirstSource(); source; source = m_model->getNextSource()) {
        const CDeviceRef device(store->GetDevcInfo(source->m_deviceId));
        if (!device) {
            gone.push_back(source);
            continue;
        }
        CMyListItem *row = addItem(RowText(*source));
        row->m_pUserData = source;
    }
    for (XMLAlarmSource *source : gone)
        m_model->delSource(static_cast<uint64_t>(source->m_deviceId), source->m_channel, source->m_channelType);
}

void CAlarmSourceList::slot_refreshAllAlarmList()
{
    // The linkage page points into the model about to be replaced.
    emit sig_ShowAlarmPage(false);
    // Cleared before ClearAll, so a selection change raised while rows are going finds no source
    // and slot_currentitemChanged returns early.
    for (CMyListItem *row : std::as_const(m_items))
        row->m_pUserData = nullptr;
    ClearAll();
    InitAllAlarmSource();
}

void CAlarmSourceList::newItem()
{
    if (m_pendingAdd) {
        Tip(QT_TR_NOOP("Tip.Please first complete the last add item!"));
        return;
    }
    int64_t deviceId = 0;
    int channel = 0;
    int kind = 0;
    {
        CAddAlarmSourceDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        deviceId = dialog.DeviceId();
        channel = dialog.Channel();
        kind = dialog.Kind();
    }
    {
        // The dialog runs its own event loop, so the device may have left the store by the time it
        // is accepted.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(deviceId));
        if (!device)
            return;
    }
    CListManageBase::newItem();
    CMyListItem *row = currentItem();
    if (!row)
        return;
    // The pointer, m_lastSelected and the pending flag must be set before slot_setAlarmSource,
    // which recognises a new source by comparing the row's pointer with m_uncommitted and then
    // ends the pending state.
    m_uncommitted = std::make_unique<XMLAlarmSource>(deviceId, channel, kind);
    row->m_pUserData = m_uncommitted.get();
    m_lastSelected = row;
    m_pendingAdd = true;
    slot_setAlarmSource(RowText(*m_uncommitted));
    emit sig_ShowCurrentAlarmLinkInfo(0, row);
}

void CAlarmSourceList::slot_setAlarmSource(QString text)
{
    CMyListItem *row = currentItem();
    if (!row)
        return;
    row->setText(text);
    row->update();
    // True only for a source not yet in the working model; for other rows just the text changes.
    // The store receives a clone, so the two models share no source object, and the file is not
    // written at this point.
    if (row->m_pUserData && row->m_pUserData == m_uncommitted.get()) {
        XMLAlarmSource *source = m_model->addSource(std::move(m_uncommitted));
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        store->m_alarmLink.addSource(source->clone());
    }
    m_pendingAdd = false;
}

void CAlarmSourceList::slot_currentitemChanged(CMyListItem *row)
{
    if (!row || !row->m_pUserData)
        return;
    // While an add is pending the selection is put back on the row being added, and the linkage
    // page is not told of the change.
    if (m_pendingAdd) {
        if (m_lastSelected && m_lastSelected != row)
            setCurrentItem(m_lastSelected, false);
        Tip(QT_TR_NOOP("Tip.Please first complete the last add item!"));
        return;
    }
    m_lastSelected = row;
    emit sig_ShowCurrentAlarmLinkInfo(1, row);
}

void CAlarmSourceList::slot_removeItem(CMyListItem *row)
{
    if (!row)
        return;
    if (auto *source = static_cast<XMLAlarmSource *>(row->m_pUserData)) {
        row->m_pUserData = nullptr;
        // An uncommitted source is owned by this list and not by the model, so it is freed here
        // instead of being looked up by its key.
        if (source == m_uncommitted.get())
            m_uncommitted.reset();
        else
            m_model->delSource(static_cast<uint64_t>(source->m_deviceId), source->m_channel, source->m_channelType);
    }
    PublishModel();
}

void CAlarmSourceList::removeItem(int row)
{
    CMyListItem *item = this->item(row);
    if (!item)
        return;
    // During a pending add only the last row, the one being added, may be removed: with 4 rows
    // that is row 3. Removing it also ends the pending state.
    if (m_pendingAdd) {
        if (row != count() - 1) {
            Tip(QT_TR_NOOP("Tip.Please first complete the last add item!"));
            return;
        }
        m_pendingAdd = false;
    }
    if (m_lastSelected == item)
        m_lastSelected = nullptr;
    // The source goes while the row still exists, because its pointer is read from the row.
    slot_removeItem(item);
    CMyCtrlList::removeItem(row);
    if (count() == 0)
        emit sig_ShowAlarmPage(false);
}

void CAlarmSourceList::DelDevice(long deviceId)
{
    // Runs from the end because each removal shifts the rows after it. With matches at rows 1 and
    // 2, row 2 goes first and row 1 keeps its index.
    for (int row = count() - 1; row >= 0; --row) {
        const auto *source = static_cast<const XMLAlarmSource *>(item(row)->m_pUserData);
        if (source && source->m_deviceId == deviceId)
            removeItem(row);
    }
}

void CAlarmSourceList::slot_saveAlarmSource()
{
    PublishModel();
}

void CAlarmSourceList::PublishModel()
{
    // The copy is made and the old model freed outside the lock, so the alarm
    // handle's lookups wait only for the exchange.
    std::unique_ptr<XMLAlarmLink> copy = m_model->clone();
    CDataCenter *store = CDataCenter::Instance();
    {
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        std::swap(store->m_alarmLink, *copy);
    }
    copy.reset();
    // The working model equals what the store now holds; only this thread
    // touches it, so the file is written from it without the lock.
    int result = -101;
    if (!store->m_userDir.isEmpty())
        result = m_model->saveFile((store->m_userDir + QStringLiteral("/alarmlink.xml")).toUtf8().constData());
    if (result != 0)
        Tip(QT_TR_NOOP("Tip.The alarm linkage could not be saved to its file!"));
}
