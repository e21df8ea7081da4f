/*
 * Keeps a small ring of notice lines and hands them out one after another for display. A new line
 * is written at the current index, so it comes up next, and reading a line moves the index on.
 * Lines are checked for expiry when they are read, not by a timer: an outdated one is marked
 * invalid and skipped on later rounds. The pool owns its items and reuses them once it is full.
 */
#include "RollingPool.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogRecords.h"

#include <QDateTime>
#include <cstring>

namespace {

// Type texts of alarm codes 0 to 6; 7 the line builds itself.
const char *const kRollingTypeKeys[] = {
    QT_TR_NOOP("Alarm.AlarmSensor"), QT_TR_NOOP("Alarm.Motion"),    QT_TR_NOOP("Alarm.Shelter"),
    QT_TR_NOOP("Alarm.Lost"),        QT_TR_NOOP("Alarm.DiskFul"),   QT_TR_NOOP("Alarm.DiskError"),
    QT_TR_NOOP("Alarm.SoundDetect"),
};
// Bounds the index into the key table, so codes 0 to 6 are looked up and 7 falls outside.
constexpr int kRollingTypeKeyCount = static_cast<int>(sizeof(kRollingTypeKeys) / sizeof(kRollingTypeKeys[0]));
constexpr int kRollingDisconnectType = 7;

void FillRollingItem(STATICITEM &item, const Prompt_Info &entry, const QString &text)
{
    FixedText::Copy(item.szText, text.toUtf8());
    item.nInfoID = entry.nInfoID;
    item.bValid = 1;
    item.tTime = entry.tTime;
    item.lDeviceID = entry.lDeviceID;
    item.nChannel = entry.nChannel;
    item.nAlarmType = entry.nAlarmType;
}

} // namespace

CRollingPool::CRollingPool(int capacity) : m_capacity(capacity > 0 ? capacity : kDefaultCapacity)
{
    // An invalid placeholder keeps the ring from being empty, so the index is valid from the start
    // and Step never divides by zero. It counts towards the capacity: with 5, four inserts fill
    // the ring and the fifth overwrites a line.
    m_items.append(new STATICITEM);
}

CRollingPool::~CRollingPool()
{
    qDeleteAll(m_items);
}

void CRollingPool::insetMessage(const Prompt_Info *entry, QString text)
{
    if (!entry)
        return;
    // For an alarm the caller's text is discarded and built anew from the entry.
    if (entry->nAlarmType != PROMPT_OPERATION_LINE)
        text = GetAlarmInfoString(entry);
    // With 5 lines and index 0 on a valid line, the index moves to (0 + 5 - 1) % 5 = 4 and that
    // line is overwritten. If the current line is already invalid, its own slot is reused.
    if (m_items.size() >= m_capacity) {
        // A line still to be shown stays; the one before it gives way.
        if (m_items[m_nCurIndex]->bValid)
            m_nCurIndex = (m_nCurIndex + m_items.size() - 1) % m_items.size();
        FillRollingItem(*m_items[m_nCurIndex], *entry, text);
        return;
    }
    auto *item = new STATICITEM;
    FillRollingItem(*item, *entry, text);
    // Inserting at the index pushes the current line one place back, so the index now names the
    // new one.
    m_items.insert(m_nCurIndex, item);
}

bool CRollingPool::StillShown(const STATICITEM &item) const
{
    // A copy taken under the registry's lock: the trim thread may hand the
    // record back meanwhile.
    Prompt_Info entry;
    if (!CGlobalAppData::Instance()->CopyPromptInfo(item.nInfoID, entry) || entry.bDealed != 0)
        return false;
    // The id names a newer entry: the line's own entry was handed back.
    if (entry.tTime != item.tTime || entry.lDeviceID != item.lDeviceID || entry.nChannel != item.nChannel
        || entry.nAlarmType != item.nAlarmType)
        return false;
    const qint64 now = CAppClock::Seconds();
    // A line aged exactly 120 seconds still counts as shown, one aged 121 does not. An event time
    // ahead of the clock gives a negative age and passes.
    return now - item.tTime <= kShowSeconds;
}

STATICITEM *CRollingPool::GetNextItem()
{
    STATICITEM *found = nullptr;
    // Looks at each line once at most. If none is valid, the index has gone full circle and stands
    // where it began.
    for (int looked = 0; looked < m_items.size(); ++looked) {
        if (m_items[m_nCurIndex]->bValid) {
            found = m_items[m_nCurIndex];
            break;
        }
        Step();
    }
    if (!found)
        return nullptr;
    if (!StillShown(*found))
        found->bValid = 0;
    Step();
    // The item stays owned by the pool, and a later insetMessage may overwrite it, so the caller
    // should not keep the pointer.
    return found;
}

QString CRollingPool::GetAlarmTypeString(int type)
{
    if (type < 0 || type >= kRollingTypeKeyCount)
        return QString();
    return QStringLiteral("[%1]").arg(Tr(kRollingTypeKeys[type]));
}

QString CRollingPool::GetAlarmInfoString(const Prompt_Info *entry) const
{
    if (!entry)
        return QString();
    QString type;
    QString name;
    QString channel;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(entry->lDeviceID)));
    // When the device is not found, type, name and channel stay empty and the line carries just
    // the time.
    if (device.get()) {
        type = entry->nAlarmType == kRollingDisconnectType
            ? QStringLiteral("[%1]").arg(Tr("Alarm.Disconnect"))
            : GetAlarmTypeString(entry->nAlarmType);
        name = FixedText::TextOr(device->name, device->address);
        // Channels are stored from 0 and shown from 1, so channel 0 reads as 1. Codes 0 to 3 get a
        // channel suffix; the others concern no single channel in the text.
        const int shown = entry->nChannel + 1;
        if (entry->nAlarmType == 0)
            channel = QStringLiteral("_%1%2").arg(Tr("Alarm.Alarm Channel")).arg(shown);
        else if (entry->nAlarmType >= 1 && entry->nAlarmType <= 3)
            channel = QStringLiteral("_%1%2").arg(Tr("Alarm.ChannelNo")).arg(shown);
    }
    const QString time = QDateTime::fromSecsSinceEpoch(entry->tTime).toString(QStringLiteral("hh:mm:ss"));
    return type + QLatin1Char(' ') + time + QLatin1Char(' ') + name + channel;
}
