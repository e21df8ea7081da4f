/*
 * Answers the disk information request, the disk control commands and the reboot that completes a
 * division, all on one list of disks in memory. Handle picks out its own requests and returns
 * false for the rest, which lets the device ask its later services. Control changes partitions at
 * once, except for a division, which it only notes; the next reboot command then rebuilds that
 * disk's partitions and restarts the device. Command can replace the whole list, which also
 * cancels a noted division.
 */
#include "StorageService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

#include <utility>

namespace devsim {

namespace {

// The sizes fit together: an entry of 312 bytes is 8 bytes of head and two partitions of 152, and
// 2500 bytes are the count word and eight entries. Raising a limit on disks or partitions means
// changing these too.
constexpr size_t kStorageInfoBytes = 2500;
constexpr size_t kStorageEntryBytes = 312;
constexpr size_t kStoragePartitionBytes = 152;
constexpr size_t kStorageControlBytes = 24;
constexpr uint32_t kStorageInfoSelector = 1;
constexpr uint32_t kStorageControlSubType = 6;
constexpr uint32_t kStorageRebootSubType = 0;
constexpr uint32_t kStorageNeedsReboot = 603;
constexpr uint32_t kStoragePictureType = 4;

// The disk a device has unless --hdd says otherwise: recordings and pictures.
std::vector<SSimDiskConfig> StorageFixedDisks()
{
    SSimDiskConfig disk;
    SSimPartitionConfig record, pictures;
    record.totalMb = 900000;
    record.freeMb = 412345;
    pictures.type = kStoragePictureType;
    pictures.totalMb = 100000;
    pictures.freeMb = 99000;
    disk.partitions = {record, pictures};
    return {disk};
}

// Indexed by the action number, so the order must match the cases in Control.
const char *const kStorageActionNames[] = {"type", "recover", "divide", "format"};

}  // namespace

// The list is the service's own copy, so formatting or dividing a disk does not alter the device's
// configuration.
CStorageService::CStorageService(CSimDevice &device) :
    m_device(device), m_disks(device.Config().disks.empty() ? StorageFixedDisks() : device.Config().disks)
{
}

// The block has its full size however few disks there are; unused entries stay zero.
std::string CStorageService::DiskBlock() const
{
    std::string block(kStorageInfoBytes, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&block[0]);
    WriteU32(p, uint32_t(m_disks.size()));
    for (size_t d = 0; d < m_disks.size() && d < kMaxSimDisks; ++d) {
        // The second partition of the second disk, for example, starts at 4 + 312 + 8 + 152 = 476.
        uint8_t *disk = p + 4 + kStorageEntryBytes * d;
        WriteU32(disk, m_disks[d].number);
        WriteU32(disk + 4, uint32_t(m_disks[d].partitions.size()));
        for (size_t i = 0; i < m_disks[d].partitions.size() && i < kMaxSimPartitions; ++i) {
            const SSimPartitionConfig &part = m_disks[d].partitions[i];
            uint8_t *at = disk + 8 + kStoragePartitionBytes * i;
            WriteU32(at, part.type);
            WriteU32(at + 8, part.totalMb);
            WriteU32(at + 12, part.freeMb);
            WriteU32(at + 16, part.status);
            // Dates {year, month, day, spare} at 24 and 56, times at 40 and 72.
            for (int end = 0; end < 2; ++end)
                for (int k = 0; k < 3; ++k) {
                    // span[end] holds year, month and day, then hour, minute and second, with end
                    // 0 for the start and 1 for the end. The day of the end goes to 24 + 32 + 8 =
                    // 64 and its second to 40 + 32 + 8 = 80.
                    WriteU32(at + 24 + 32 * end + 4 * k, uint32_t(part.span[end][k]));
                    WriteU32(at + 40 + 32 * end + 4 * k, uint32_t(part.span[end][3 + k]));
                }
        }
    }
    return block;
}

bool CStorageService::Handle(CSimConnection &conn, const SFrame &frame)
{
    const uint16_t command = frame.header.command;
    if (command != cmd::kDeviceInfo && command != cmd::kDiskControl && command != cmd::kDeviceCommand)
        return false;
    // Checked before the sub-type is read at offset 4. A short payload is left to the services
    // asked later.
    if (frame.payloadSize < 12)
        return false;
    const uint32_t subType = ReadU32(frame.payload + 4);
    const uint32_t session = frame.header.session;
    if (command == cmd::kDeviceInfo) {
        if (subType != kStorageInfoSelector)
            return false;
        conn.Send(CSimDevice::Reply(frame, cmd::kDeviceInfoReply,
                                    CSimDevice::ResultBlock(session, kResultOk) + DiskBlock()));
        return true;
    }
    if (command == cmd::kDiskControl) {
        if (subType != kStorageControlSubType)
            return false;
        if (frame.payloadSize == 12) {
            // A bare preamble reads back the last control block.
            std::string data = m_lastControl;
            // Until a control block has been kept, the answer is a fixed pattern: the low byte of
            // the command first, then each byte 7 higher than the last, wrapping at 256. It is the
            // same on every read.
            if (data.empty()) {
                data.assign(kStorageControlBytes, '\0');
                for (size_t k = 0; k < data.size(); ++k)
                    data[k] = char((k * 7 + command) & 0xFF);
            }
            conn.Send(CSimDevice::Reply(frame, cmd::kDiskControl + 1,
                                        CSimDevice::ResultBlock(session, kResultOk) + data));
            return true;
        }
        // Control reads six words without checking again, so exactly 24 bytes must follow the
        // preamble here.
        if (frame.payloadSize != 12 + kStorageControlBytes)
            return false;
        Control(conn, frame);
        return true;
    }
    // Only a reboot that carries out a division is this service's; other
    // reboot commands stay as the configuration service keeps them.
    if (subType != kStorageRebootSubType || !m_divisionPending)
        return false;
    // Cleared at once, so the division is carried out a single time and a second reboot command
    // goes on to the later services.
    m_divisionPending = false;
    // The index is still in range: Control checked it, and Command cancels the division whenever
    // it replaces the list.
    SSimDiskConfig &disk = m_disks[m_divideDisk];
    SSimPartitionConfig record, pictures;
    // The type has to be taken over before the old partitions are cleared. If there are several
    // that do not hold pictures, the last one counts.
    for (const SSimPartitionConfig &part : disk.partitions)
        if (part.type != kStoragePictureType)
            record.type = part.type;
    record.totalMb = record.freeMb = m_divideRecordMb;
    pictures.type = kStoragePictureType;
    pictures.totalMb = pictures.freeMb = m_dividePictureMb;
    disk.partitions.clear();
    // A share of 0 MB makes no partition, so a division into 0 and 1000000 leaves the picture
    // partition alone. The new ones start out empty, with default status and dates.
    if (record.totalMb)
        disk.partitions.push_back(record);
    if (pictures.totalMb)
        disk.partitions.push_back(pictures);
    // The reply is queued before the restart is requested. Reboot only sets a flag, which the
    // server picks up later.
    conn.Send(CSimDevice::Reply(frame, uint16_t(command + 1), CSimDevice::ResultBlock(session, kResultOk)));
    m_device.Trace().Event("REBOOT", m_device.Name(), conn.Id(),
                           " disk=" + std::to_string(m_divideDisk) + " record=" + std::to_string(m_divideRecordMb) +
                               " picture=" + std::to_string(m_dividePictureMb));
    m_device.Reboot();
    return true;
}

bool CStorageService::Command(const std::vector<std::string> &words)
{
    if (words.empty() || words[0] != "hdd" || words.size() > 1 + kMaxSimDisks)
        return false;
    // All words are parsed into a new list first, so one bad word leaves the present disks and any
    // noted division untouched. "hdd" with no further words leaves the device without disks.
    std::vector<SSimDiskConfig> disks(words.size() - 1);
    for (size_t i = 1; i < words.size(); ++i)
        if (!ParseSimDisk(words[i], disks[i - 1]))
            return false;
    m_disks = std::move(disks);
    // The division named a disk by its place in the list that is gone.
    m_divisionPending = false;
    return true;
}

void CStorageService::Control(CSimConnection &conn, const SFrame &frame)
{
    const uint8_t *control = frame.payload + 12;
    const uint32_t action = ReadU32(control);
    const uint32_t diskIndex = ReadU32(control + 4);
    const uint32_t partIndex = ReadU32(control + 8);
    const uint32_t type = ReadU32(control + 12);
    const uint32_t recordMb = ReadU32(control + 16);
    const uint32_t pictureMb = ReadU32(control + 20);
    // Failure is the starting value, so a case that finds its conditions unmet just breaks.
    uint32_t result = kResultFailed;
    SSimPartitionConfig *part = nullptr;
    // A disk or partition index out of range leaves part null, which makes the actions that need a
    // partition fail. Dividing needs only the disk.
    if (diskIndex < m_disks.size() && partIndex < m_disks[diskIndex].partitions.size())
        part = &m_disks[diskIndex].partitions[partIndex];
    switch (action) {
    case 0:
        // The picture type 4 is not accepted, so a partition cannot be turned into a picture
        // partition this way.
        if (part && (type == 0 || type == 1 || type == 3)) {
            part->type = type;
            result = kResultOk;
        }
        break;
    case 1:
        if (part) {
            part->status = 0;
            result = kResultOk;
        }
        break;
    case 2:
        if (diskIndex < m_disks.size()) {
            uint64_t total = 0;
            for (const SSimPartitionConfig &p : m_disks[diskIndex].partitions)
                total += p.totalMb;
            // The two shares must add up to the disk's exact size: on the built-in disk of 1000000
            // MB, 600000 and 400000 pass, 600000 and 300000 fail. The sum is made in 64 bits,
            // since 3000000000 + 2000000000 would wrap to 705032704 in 32.
            if (uint64_t(recordMb) + pictureMb == total) {
                // Nothing on the disk changes yet. Another valid division before the reboot
                // replaces this one.
                m_divisionPending = true;
                m_divideDisk = diskIndex;
                m_divideRecordMb = recordMb;
                m_dividePictureMb = pictureMb;
                result = kStorageNeedsReboot;
            }
        }
        break;
    case 3:
        if (part) {
            // Formatting frees all the space and clears the start and end times of the recordings,
            // but keeps the type and size.
            part->freeMb = part->totalMb;
            for (auto &end : part->span)
                for (int &field : end)
                    field = 0;
            result = kResultOk;
        }
        break;
    default:
        // An action this device does not know is kept and changes nothing.
        result = kResultOk;
        break;
    }
    // A failed command does not replace the block that a bare preamble reads back; a division
    // waiting for its reboot does.
    if (result != kResultFailed)
        m_lastControl.assign(reinterpret_cast<const char *>(control), kStorageControlBytes);
    // The names cover 0 to 3, and any other action is traced as its number.
    std::string text = " action=" + (action < 4 ? std::string(kStorageActionNames[action]) : std::to_string(action)) +
                       " disk=" + std::to_string(diskIndex) + " part=" + std::to_string(partIndex) +
                       " type=" + std::to_string(type) + " record=" + std::to_string(recordMb) +
                       " picture=" + std::to_string(pictureMb) + " result=" + std::to_string(result);
    m_device.Trace().Event("DISK", m_device.Name(), conn.Id(), text);
    conn.Send(CSimDevice::Reply(frame, cmd::kDiskControl + 1, CSimDevice::ResultBlock(frame.header.session, result)));
}

}  // namespace devsim
