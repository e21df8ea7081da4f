/*
 * Stores the channel-name table and talk-format list of each device as whole copies: a new report
 * replaces the old one, and callers get copies, not pointers into the maps. One mutex covers both
 * maps. The templates do the plain store and fetch, while the lookups of one name or one format
 * take the lock themselves.
 */
#include "DeviceReports.h"

#include "FixedText.h"

#include <algorithm>

template <typename Value>
void CDeviceReports::Put(std::map<uint64_t, Value> &map, uint64_t devId, const Value &value)
{
    Lock lock(m_mutex);
    map[devId] = value;
}

template <typename Value>
int CDeviceReports::CopyOut(const std::map<uint64_t, Value> &map, uint64_t devId, Value &out) const
{
    Lock lock(m_mutex);
    auto it = map.find(devId);
    if (it == map.end())
        return -1;
    out = it->second;
    return 0;
}

void CDeviceReports::SetChannelNames(uint64_t devId, const RQ_CHANNELNAME_CFG &names)
{
    Put(m_channelNames, devId, names);
}

int CDeviceReports::ChannelNames(uint64_t devId, RQ_CHANNELNAME_CFG &names) const
{
    return CopyOut(m_channelNames, devId, names);
}

QString CDeviceReports::ChannelName(uint64_t devId, int channel) const
{
    if (channel < 0 || channel >= RQ_CHANNELNAME_MAX)
        return QString();
    RQ_CHANNELNAME_ENTRY entry;
    {
        // The entry is copied out under the lock, so the text conversion after this block runs
        // without holding up other threads.
        Lock lock(m_mutex);
        auto it = m_channelNames.find(devId);
        if (it == m_channelNames.end())
            return QString();
        entry = it->second.entries[channel];
    }
    return QString::fromUtf8(FixedText::Get(entry.name));
}

void CDeviceReports::SetTalkFormats(uint64_t devId, const RQ_TALKFORMAT_LIST &formats)
{
    Put(m_talkFormats, devId, formats);
}

int CDeviceReports::TalkFormats(uint64_t devId, RQ_TALKFORMAT_LIST &formats) const
{
    return CopyOut(m_talkFormats, devId, formats);
}

int CDeviceReports::TalkFormat(uint64_t devId, RQ_TALK_CODING_TYPE type, RQ_TALKDECODE_INFO &format) const
{
    Lock lock(m_mutex);
    auto it = m_talkFormats.find(devId);
    if (it == m_talkFormats.end())
        return -1;
    const RQ_TALKFORMAT_LIST &list = it->second;
    // The count comes from the device: never walk past the 68 entries.
    const int count = std::clamp(list.count, 0, RQ_TALKFORMAT_MAX);
    for (int i = 0; i < count; ++i) {
        if (list.formats[i].codingType == type) {
            format = list.formats[i];
            return 0;
        }
    }
    // No entry has the wanted type: a list with count 3 falls back to formats[0], while one with
    // count 0 or less gives -1 and leaves format untouched.
    if (list.count <= 0)
        return -1;
    format = list.formats[0];
    return 0;
}

void CDeviceReports::ForgetDevice(uint64_t devId)
{
    Lock lock(m_mutex);
    m_channelNames.erase(devId);
    m_talkFormats.erase(devId);
}
