/*
 * Builds a channel record whose name passes through setName even at construction, so the byte
 * limit holds throughout.
 */
#include "XmlBackupChannel.h"

#include "FixedText.h"

CXmlBackupChannel::CXmlBackupChannel(int64_t deviceId, int channelNo, const char *name, int channelType)
    : m_channelType(channelType), m_deviceId(deviceId), m_channelNo(channelNo)
{
    setName(name);
}

void CXmlBackupChannel::setName(const char *name)
{
    m_name = FixedText::Cut(name, kMaxNameBytes);
}
