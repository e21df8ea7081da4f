#pragma once
// The device's disks: the disk information read (1020 selector 1) and the
// disk control write (1460 sub-type 6): a partition's type, recovery,
// format, and a new division of a disk, which the device answers as needing
// a reboot (603) and carries out at the reboot command (1450 sub-type 0) that
// follows: then it drops every connection and takes logins again. A control
// block with an action it does not know is kept and changes nothing; a bare
// read returns the last block kept. Record files of --disk are never touched.
// The control command "hdd" replaces the disks between reads.
#include <cstdint>
#include <string>
#include <vector>

#include "DevSimOptions.h"
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CStorageService : public ISimService {
public:
    explicit CStorageService(CSimDevice &device);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    // "hdd [DISK]...": the disks change, as a device's do when one is taken
    // out, added or moved; a division waiting for its reboot is dropped.
    bool Command(const std::vector<std::string> &words) override;

    // The 2,500-byte disk information as the device holds it now.
    std::string DiskBlock() const;

private:
    void Control(CSimConnection &conn, const SFrame &frame);

    CSimDevice &m_device;
    std::vector<SSimDiskConfig> m_disks;
    // The last control block taken, as a bare read of it returns.
    std::string m_lastControl;
    // A division waiting for the reboot: disk index, record and picture MB.
    bool m_divisionPending = false;
    size_t m_divideDisk = 0;
    uint32_t m_divideRecordMb = 0;
    uint32_t m_dividePictureMb = 0;
};

}  // namespace devsim
