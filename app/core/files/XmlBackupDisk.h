#pragma once

// A disk the external backup program records to.
struct CXmlBackupDisk
{
    explicit CXmlBackupDisk(int diskId) : m_diskId(diskId) {}
    int m_diskId;
};
