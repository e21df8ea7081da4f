#include "DiskRecord.h"

#include "MultiLanguage.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wdconf {

int DiskReadI32(const unsigned char *at)
{
    std::int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int DiskCount(const unsigned char *record)
{
    return std::clamp(DiskReadI32(record), 0, kDiskMaxDisks);
}

int DiskPartitionCount(const unsigned char *disk)
{
    return std::clamp(DiskReadI32(disk + 4), 0, kDiskMaxPartitions);
}

const unsigned char *DiskEntry(const unsigned char *record, int index)
{
    return record + kDiskFirstEntry + index * kDiskEntryBytes;
}

const unsigned char *DiskPartition(const unsigned char *disk, int index)
{
    return disk + kDiskFirstPartition + index * kDiskPartitionBytes;
}

QString DiskTypeText(int type)
{
    static const char *const keys[] = {"Config.HDDManager.ReadWriteDriver", "Config.HDDManager.ReadOnlyDriver",
                                       "Config.HDDManager.EventDriver", "Config.HDDManager.ReduDriver",
                                       "Config.HDDManager.SnapShotDriver"};
    const char *key = type >= 0 && type < static_cast<int>(std::size(keys)) ? keys[type] : keys[0];
    return CMultiLanguage::ConvertString(QLatin1String(key));
}

QString DiskStatusText(int status)
{
    return CMultiLanguage::ConvertString(status == 0 ? QStringLiteral("Config.HDDManager.StateOK")
                                                     : QStringLiteral("Config.HDDManager.StateErr"));
}

QString DiskTimeText(const unsigned char *date, const unsigned char *time)
{
    const int month = DiskReadI32(date + 4);
    const int day = DiskReadI32(date + 8);
    const QDate when(DiskReadI32(date), month == 0 ? 1 : month, day == 0 ? 1 : day);
    const QTime at(DiskReadI32(time), DiskReadI32(time + 4), DiskReadI32(time + 8));
    if (!when.isValid() || !at.isValid() || when.year() <= 0)
        return QStringLiteral("-");
    return QDateTime(when, at).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace wdconf
