/*
 * Holds the backup plan in memory and turns it into XML and back. loadFile empties the lists,
 * remembers the path and lets parseXmlInside fill the object; saveFile builds a new document from
 * the members and writes it to that same path, so a load has to come before the first save.
 * Channels and disks are owned lists, each with its own cursor for first/next walks.
 */
#include "XmlBackUpManager.h"

#include "FixedText.h"
#include "XmlModelFile.h"

#include <tinyxml2.h>

int CXmlBackUpManager::loadFile(const char *path)
{
    if (!path)
        return -101;
    // Emptied before reading because parseXmlInside only appends; a failed load therefore leaves
    // both lists empty instead of keeping the entries of the previous file.
    clearChannels();
    clearDisks();
    // Remembered before the read, so that after a -102 saveFile still has a target and writes the
    // settings then in memory.
    m_path = path;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    return parseXmlInside(doc);
}

int CXmlBackUpManager::saveFile()
{
    if (m_path.empty())
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    return XmlModelFile::SaveXmlModel(doc, m_path.c_str());
}

void CXmlBackUpManager::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "BackupManager");
    tinyxml2::XMLElement *main = root->InsertNewChildElement("Maininfo");
    // Cut at this point because m_planName is a public member and may have been set to any length.
    main->SetAttribute("Name", FixedText::Cut(m_planName, kMaxPlanNameBytes).c_str());
    XmlModelFile::SetXmlNumber(main, "PacketTime", m_packetTime);
    XmlModelFile::SetXmlNumber(main, "Cover", m_cover ? 1 : 0);
    XmlModelFile::SetXmlNumber(main, "Reservetime", m_reserveTime);
    XmlModelFile::SetXmlNumber(main, "Linkpackettime", m_linkPacketTime);
    for (const auto &disk : m_disks)
        XmlModelFile::SetXmlNumber(main->InsertNewChildElement("Disk"), "Diskid", disk->m_diskId);

    if (!m_channels.empty()) {
        tinyxml2::XMLElement *channels = root->InsertNewChildElement("ChannelS");
        for (const auto &channel : m_channels) {
            tinyxml2::XMLElement *c = channels->InsertNewChildElement("Channel");
            XmlModelFile::SetXmlNumber(c, "DevID", channel->m_deviceId);
            XmlModelFile::SetXmlNumber(c, "ChannelNo", channel->m_channelNo);
            c->SetAttribute("Name", channel->name().c_str());
            XmlModelFile::SetXmlNumber(c, "channeltype", channel->m_channelType);
        }
    }
}

int CXmlBackUpManager::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return -201;

    // Without Maininfo the settings keep their values. With it, an absent number becomes 0 and not
    // the member's default: a missing PacketTime gives 0, not 15.
    if (const tinyxml2::XMLElement *main = root->FirstChildElement("Maininfo")) {
        m_packetTime = XmlModelFile::XmlToInt(main->Attribute("PacketTime"));
        m_reserveTime = XmlModelFile::XmlToInt(main->Attribute("Reservetime"));
        m_linkPacketTime = XmlModelFile::XmlToInt(main->Attribute("Linkpackettime"));
        m_cover = XmlModelFile::XmlToInt(main->Attribute("Cover")) != 0;
        // Unlike the numbers, an absent Name leaves the earlier plan name in place.
        if (const char *name = main->Attribute("Name"))
            m_planName = FixedText::Cut(name, kMaxPlanNameBytes);
        for (const tinyxml2::XMLElement *d = main->FirstChildElement("Disk"); d;
             d = d->NextSiblingElement("Disk"))
            addDisk(XmlModelFile::XmlToInt(d->Attribute("Diskid")));
    }

    if (const tinyxml2::XMLElement *channels = root->FirstChildElement("ChannelS")) {
        for (const tinyxml2::XMLElement *c = channels->FirstChildElement("Channel"); c;
             c = c->NextSiblingElement("Channel")) {
            const char *name = c->Attribute("Name");
            // Settings and disks have been taken over by now, so -202 leaves a partly loaded plan.
            if (!name)
                return -202;
            addChannel(XmlModelFile::XmlToInt64(c->Attribute("DevID")),
                       XmlModelFile::XmlToInt(c->Attribute("ChannelNo")), name,
                       XmlModelFile::XmlToInt(c->Attribute("channeltype")));
        }
    }
    return 0;
}

CXmlBackupChannel *CXmlBackUpManager::addChannel(int64_t deviceId, int channelNo, const char *name, int channelType)
{
    // Each channel is a separate heap object, so the returned pointer stays valid while the list
    // grows, until clearChannels or the next loadFile destroys it.
    m_channels.push_back(std::make_unique<CXmlBackupChannel>(deviceId, channelNo, name, channelType));
    return m_channels.back().get();
}

CXmlBackupChannel *CXmlBackUpManager::firstChannel()
{
    return m_channelCursor.First(m_channels);
}

CXmlBackupChannel *CXmlBackUpManager::nextChannel()
{
    return m_channelCursor.Next(m_channels);
}

bool CXmlBackUpManager::isChannelExist(int64_t deviceId, int channelNo) const
{
    for (const auto &channel : m_channels) {
        if (channel->m_deviceId == deviceId && channel->m_channelNo == channelNo)
            return true;
    }
    return false;
}

void CXmlBackUpManager::clearChannels()
{
    m_channels.clear();
    m_channelCursor.Reset();
}

CXmlBackupDisk *CXmlBackUpManager::addDisk(int diskId)
{
    m_disks.push_back(std::make_unique<CXmlBackupDisk>(diskId));
    return m_disks.back().get();
}

CXmlBackupDisk *CXmlBackUpManager::firstDisk()
{
    return m_diskCursor.First(m_disks);
}

CXmlBackupDisk *CXmlBackUpManager::nextDisk()
{
    return m_diskCursor.Next(m_disks);
}

bool CXmlBackUpManager::isDiskExist(int diskId) const
{
    for (const auto &disk : m_disks) {
        if (disk->m_diskId == diskId)
            return true;
    }
    return false;
}

int CXmlBackUpManager::deleteDisk(int diskId)
{
    for (std::size_t i = 0; i < m_disks.size(); ++i) {
        if (m_disks[i]->m_diskId == diskId) {
            m_disks.erase(m_disks.begin() + static_cast<std::ptrdiff_t>(i));
            // The cursor learns which index went, because the disks behind it have moved down by
            // one.
            m_diskCursor.Removed(i);
            // Stops at the first match: with ids 3, 5, 3, deleting 3 leaves 5, 3 and
            // isDiskExist(3) still returns true.
            break;
        }
    }
    return 0;
}

void CXmlBackUpManager::clearDisks()
{
    m_disks.clear();
    m_diskCursor.Reset();
}
