#pragma once

#include <ConfigCodes.h>

#include <QString>

namespace wdconf {

// The disk information record of code 138: a count, then 8 disks of up to
// 2 partitions each.
constexpr int kDiskRecordBytes = sizeof(RQ_CFG_DISKS);
constexpr int kDiskMaxDisks = 8;
constexpr int kDiskEntryBytes = 312;
constexpr int kDiskFirstEntry = 4;
constexpr int kDiskMaxPartitions = 2;
constexpr int kDiskPartitionBytes = 152;
constexpr int kDiskFirstPartition = 8;
// Within a partition entry.
constexpr int kPartType = 0;
constexpr int kPartTotalMb = 8;
constexpr int kPartFreeMb = 12;
constexpr int kPartStatus = 16;
constexpr int kPartStartDate = 24;
constexpr int kPartStartTime = 40;
constexpr int kPartEndDate = 56;
constexpr int kPartEndTime = 72;
// Partition types.
constexpr int kPartReadWrite = 0;
constexpr int kPartSnapshot = 4;

// The disk count and a disk's partition count, held to what the record holds.
int DiskCount(const unsigned char *record);
int DiskPartitionCount(const unsigned char *disk);
const unsigned char *DiskEntry(const unsigned char *record, int index);
const unsigned char *DiskPartition(const unsigned char *disk, int index);
// Translated texts of a partition's type and status.
QString DiskTypeText(int type);
QString DiskStatusText(int status);
// "yyyy-MM-dd hh:mm:ss" of a date (year, month, day; 0 month or day read as
// 1) and a time (hour, minute, second); "-" when it is no calendar time.
QString DiskTimeText(const unsigned char *date, const unsigned char *time);

} // namespace wdconf
