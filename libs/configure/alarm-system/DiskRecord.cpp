/*
 * Reads the raw disk record: counts, entry addresses and display texts. Callers take a count
 * first, then walk the entries below it, since the address functions do not check their index.
 */
#include "DiskRecord.h"

#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wdconf {

// A count outside 0 to 8 is clamped, so a loop over it stays within the record.
int DiskCount(const unsigned char *record)
{
    return std::clamp(ConfLoad<std::int32_t>(record), 0, kDiskMaxDisks);
}

int DiskPartitionCount(const unsigned char *disk)
{
    return std::clamp(ConfLoad<std::int32_t>(disk + 4), 0, kDiskMaxPartitions);
}

// Partition 1 of disk 2 starts at 4 + 2 * 312 + 8 + 1 * 152 = 788.
const unsigned char *DiskEntry(const unsigned char *record, int index)
{
    return record + kDiskFirstEntry + index * kDiskEntryBytes;
}

const unsigned char *DiskPartition(const unsigned char *disk, int index)
{
    return disk + kDiskFirstPartition + index * kDiskPartitionBytes;
}

// Types outside 0 to 4 get the read-write text.
QString DiskTypeText(int type)
{
    static const char *const keys[] = {"Config.HDDManager.ReadWriteDriver", "Config.HDDManager.ReadOnlyDriver",
                                       "Config.HDDManager.EventDriver", "Config.HDDManager.ReduDriver",
                                       "Config.HDDManager.SnapShotDriver"};
    const char *key = type >= 0 && type < static_cast<int>(std::size(keys)) ? keys[type] : keys[0];
    return ConfTr(key);
}

QString DiskStatusText(int status)
{
    return CMultiLanguage::ConvertString(status == 0 ? QStringLiteral("Config.HDDManager.StateOK")
                                                     : QStringLiteral("Config.HDDManager.StateErr"));
}

QString DiskTimeText(const unsigned char *date, const unsigned char *time)
{
    const int month = ConfLoad<std::int32_t>(date + 4);
    const int day = ConfLoad<std::int32_t>(date + 8);
    // 2024 with month 0 and day 0 becomes 2024-01-01.
    const QDate when(ConfLoad<std::int32_t>(date), month == 0 ? 1 : month, day == 0 ? 1 : day);
    const QTime at(ConfLoad<std::int32_t>(time), ConfLoad<std::int32_t>(time + 4),
                   ConfLoad<std::int32_t>(time + 8));
    // QDate accepts negative years, so the year needs its own test.
    if (!when.isValid() || !at.isValid() || when.year() <= 0)
        return QStringLiteral("-");
    return QDateTime(when, at).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace wdconf
