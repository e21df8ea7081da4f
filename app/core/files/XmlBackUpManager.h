#pragma once

#include "ListCursor.h"
#include "XmlBackupChannel.h"
#include "XmlBackupDisk.h"

#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 { class XMLDocument; }

// The backup plan's general settings, disks and channels, and its file
// backup.xml, which the external backup program reads: the element and
// attribute names and their order are part of that program's interface.
// No locks: used on the GUI thread and during login.
class CXmlBackUpManager
{
public:
    static constexpr std::size_t kMaxPlanNameBytes = 255;

    // -101 null path. Otherwise destroys channels and disks (settings and plan
    // name stay), remembers the path and loads it: -102 when it cannot be
    // read or parsed, else parseXmlInside.
    int loadFile(const char *path);
    // Rewrites the remembered file whole: 0; -101 no path; -102 not written.
    int saveFile();
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no BackupManager root; -202 a Channel without "Name" (the
    // channels before it stay). Absent numbers read 0.
    int parseXmlInside(tinyxml2::XMLDocument &doc);

    // Appends a channel (no duplicate check) and returns it.
    CXmlBackupChannel *addChannel(int64_t deviceId, int channelNo, const char *name, int channelType);
    CXmlBackupChannel *firstChannel();
    CXmlBackupChannel *nextChannel();
    bool isChannelExist(int64_t deviceId, int channelNo) const;
    void clearChannels();

    CXmlBackupDisk *addDisk(int diskId);
    CXmlBackupDisk *firstDisk();
    CXmlBackupDisk *nextDisk();
    bool isDiskExist(int diskId) const;
    // Removes the first disk of that id; 0 whether or not there was one.
    int deleteDisk(int diskId);
    void clearDisks();

    int m_packetTime = 15;     // minutes per recording packet: 15, 30, 45 or 60
    bool m_cover = false;      // overwrite old recordings
    int m_linkPacketTime = 1;  // alarm recording time
    int m_reserveTime = 5;
    std::string m_planName;    // UTF-8; written cut to kMaxPlanNameBytes

private:
    std::vector<std::unique_ptr<CXmlBackupChannel>> m_channels;
    CListCursor m_channelCursor;
    std::string m_path;
    std::vector<std::unique_ptr<CXmlBackupDisk>> m_disks;
    CListCursor m_diskCursor;
};
