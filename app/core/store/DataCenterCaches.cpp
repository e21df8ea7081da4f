/*
 * Keeps what the devices report, and what a LAN search finds, in memory maps, each with a mutex of
 * its own. Setters overwrite a whole value under that mutex and the public getters copy it out
 * under the same one, so a caller never holds a pointer into a map. Where a call needs several
 * maps it takes their mutexes one after another, never nested. The walks over SDK families,
 * recording flags and search results keep their position in the store, so a First call must come
 * before the Next calls, and callers share that position.
 */
#include "DataCenter.h"

#include "FixedText.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstring>

// Per-device live state and the small caches the logic engine fills: status,
// channel states, channel names, talk formats, SDK families, SVAC settings,
// local-recording flags, TV-wall screen divisions and LAN search results.

namespace {

using Lock = std::lock_guard<std::mutex>;

// The closing colon keeps ids apart: "12:" begins "12:0" and "12:31" but not "123:0". Channel
// state keys must start with the decimal device id and a colon, or the per-device calls below pass
// them by.
std::string DevicePrefix(int64_t devId)
{
    return std::to_string(devId) + ':';
}

bool HasPrefix(const std::string &key, const std::string &prefix)
{
    // A key shorter than the prefix is compared as it stands and gives false; position 0 is valid
    // even for an empty key.
    return key.compare(0, prefix.size(), prefix) == 0;
}

bool SameIp(const char *a, const char *b)
{
    return std::strncmp(a, b, 32) == 0;
}

} // namespace

// --- Device status -----------------------------------------------------------

void CDataCenter::SetDevStatus(int64_t devId, DEV_STATUS status)
{
    Lock lock(m_statusMutex);
    m_devStatus[devId] = status;
}

DEV_STATUS CDataCenter::GetDevStatus(int64_t devId)
{
    Lock lock(m_statusMutex);
    auto it = m_devStatus.find(devId);
    // Looks up with find instead of operator[], so asking about an unknown device does not add an
    // entry.
    return it == m_devStatus.end() ? DEV_STATUS_LOGGED_OUT : it->second;
}

void CDataCenter::DelDevStatus(int64_t devId)
{
    Lock lock(m_statusMutex);
    m_devStatus.erase(devId);
}

void CDataCenter::SetDevChanStatus(int64_t devId, const __CHANEL_STATUS &status)
{
    const std::string prefix = DevicePrefix(devId);
    Lock lock(m_chnStatusMutex);
    // The map is sorted by key text, so the keys of one device stand together. The walk starts at
    // the first key not below the prefix and ends at the first one without it.
    for (auto it = m_chnStatus.lower_bound(prefix); it != m_chnStatus.end() && HasPrefix(it->first, prefix); ++it)
        it->second = status;
}

QString CDataCenter::GetDevChannelName(uint64_t devId, int channel)
{
    // Must come before the table access, because the channel number indexes a fixed array
    // directly.
    if (channel < 0 || channel >= RQ_CHANNELNAME_MAX)
        return QString();
    // The entry is copied out under the lock and turned into a QString after it is released, which
    // keeps the locked part short.
    RQ_CHANNELNAME_ENTRY entry;
    {
        Lock lock(m_channelNameMutex);
        auto it = m_channelNames.find(devId);
        if (it == m_channelNames.end())
            return QString();
        entry = it->second.entries[channel];
    }
    return QString::fromUtf8(FixedText::Get(entry.name));
}

int CDataCenter::GetDisplaySplit(uint64_t devId)
{
    // GetDevStatus takes and releases the status mutex before the split mutex is taken. The stored
    // division survives an offline spell: a split of 4 reads as 0 while offline and as 4 once the
    // device is online again.
    if (GetDevStatus(static_cast<int64_t>(devId)) != DEV_STATUS_ONLINE)
        return 0;
    Lock lock(m_displaySplitMutex);
    auto it = m_displaySplit.find(devId);
    return it == m_displaySplit.end() ? 0 : it->second;
}

void CDataCenter::SetDisplaySplit(uint64_t devId, int split)
{
    Lock lock(m_displaySplitMutex);
    m_displaySplit[devId] = split;
}

void CDataCenter::DelDataInfoOnDev(int64_t devId)
{
    // Each map is cleaned under its own short lock. Another thread can therefore see a device half
    // forgotten, for example without a status but still with channel names.
    DelDevStatus(devId);
    {
        Lock lock(m_talkFormatMutex);
        m_talkFormats.erase(static_cast<uint64_t>(devId));
    }
    {
        Lock lock(m_channelNameMutex);
        m_channelNames.erase(static_cast<uint64_t>(devId));
    }
    const std::string prefix = DevicePrefix(devId);
    Lock lock(m_chnStatusMutex);
    auto it = m_chnStatus.lower_bound(prefix);
    // erase returns the following entry, so the loop must not advance the iterator itself.
    while (it != m_chnStatus.end() && HasPrefix(it->first, prefix))
        it = m_chnStatus.erase(it);
}

// --- SDK families --------------------------------------------------------------

void CDataCenter::SetSDKFacInfo(int vendor, const _SDK_ENABEL &info)
{
    // The caller's record is const, so the label gets its terminator in a copy, before the lock is
    // taken.
    _SDK_ENABEL copy = info;
    FixedText::Terminate(copy.label);
    Lock lock(m_sdkMutex);
    m_sdkFamilies[vendor] = copy;
}

int CDataCenter::GetSDKFacInfo(int vendor, _SDK_ENABEL &info)
{
    Lock lock(m_sdkMutex);
    auto it = m_sdkFamilies.find(vendor);
    if (it == m_sdkFamilies.end())
        return -1;
    info = it->second;
    return 0;
}

int CDataCenter::GetFirstSDKFac(_SDK_ENABEL &info)
{
    {
        // This scope has to end before GetNetxtSDKFac is called: it locks the same mutex, and
        // std::mutex cannot be taken twice by one thread.
        Lock lock(m_sdkMutex);
        m_sdkCursor.reset();
        if (m_sdkFamilies.empty())
            return -1;
        m_sdkCursor = m_sdkFamilies.begin()->first;
    }
    return GetNetxtSDKFac(info);
}

// The cursor holds the key of the family to return next. With families 1, 4 and 7, the first call
// returns 1 and leaves 4; returning 7 clears the cursor, and the call after that gives -1.
int CDataCenter::GetNetxtSDKFac(_SDK_ENABEL &info)
{
    Lock lock(m_sdkMutex);
    if (!m_sdkCursor)
        return -1;
    // lower_bound rather than find: if the remembered key were gone, the walk would go on with the
    // next higher one.
    auto it = m_sdkFamilies.lower_bound(*m_sdkCursor);
    if (it == m_sdkFamilies.end()) {
        m_sdkCursor.reset();
        return -1;
    }
    info = it->second;
    auto next = std::next(it);
    if (next == m_sdkFamilies.end())
        m_sdkCursor.reset();
    else
        m_sdkCursor = next->first;
    return 0;
}

// --- SVAC settings -------------------------------------------------------------

void CDataCenter::AddChannelSVACDecodeTye(long devId, int channel, const __SVACREAL_DECODESET &set)
{
    Lock lock(m_svacMutex);
    m_svac[ChannelKey(devId, channel)] = set;
}

int CDataCenter::GetChannelSVACDecodeTye(long devId, int channel, __SVACREAL_DECODESET &set)
{
    Lock lock(m_svacMutex);
    auto it = m_svac.find(ChannelKey(devId, channel));
    if (it == m_svac.end())
        return -1;
    set = it->second;
    return 0;
}

// --- Local-recording flags -----------------------------------------------------

int CDataCenter::SetLocalRecord(std::string key, bool recording)
{
    Lock lock(m_localRecordMutex);
    // Setting false keeps the entry, so the First/Next walk still returns the key, with recording
    // false.
    m_localRecords[std::move(key)] = recording;
    return 0;
}

bool CDataCenter::GetLocalRecord(std::string key)
{
    Lock lock(m_localRecordMutex);
    auto it = m_localRecords.find(key);
    return it != m_localRecords.end() && it->second;
}

int CDataCenter::GetFirstLocalRecord(bool &recording, std::string &key)
{
    Lock lock(m_localRecordMutex);
    m_localRecordCursor.reset();
    if (m_localRecords.empty())
        return -1;
    auto it = m_localRecords.begin();
    m_localRecordCursor = it->first;
    key = it->first;
    recording = it->second;
    return 0;
}

int CDataCenter::GetNextLocalRecord(bool &recording, std::string &key)
{
    Lock lock(m_localRecordMutex);
    if (!m_localRecordCursor)
        return -1;
    // Unlike the SDK cursor, this one holds the key returned last, hence upper_bound. A key added
    // meanwhile is still met if it sorts after that one.
    auto it = m_localRecords.upper_bound(*m_localRecordCursor);
    if (it == m_localRecords.end()) {
        // Once the end is reached, further calls give -1 until GetFirstLocalRecord starts a new
        // walk.
        m_localRecordCursor.reset();
        return -1;
    }
    m_localRecordCursor = it->first;
    key = it->first;
    recording = it->second;
    return 0;
}

// --- Channel names and talk formats --------------------------------------------

void CDataCenter::SetDevChannelName(uint64_t devId, const RQ_CHANNELNAME_CFG &names)
{
    Lock lock(m_channelNameMutex);
    m_channelNames[devId] = names;
}

int CDataCenter::GetDevChannelName(uint64_t devId, RQ_CHANNELNAME_CFG &names)
{
    Lock lock(m_channelNameMutex);
    auto it = m_channelNames.find(devId);
    if (it == m_channelNames.end())
        return -1;
    names = it->second;
    return 0;
}

void CDataCenter::SetDevAccTalkFormat(uint64_t devId, const RQ_TALKFORMAT_LIST &formats)
{
    Lock lock(m_talkFormatMutex);
    m_talkFormats[devId] = formats;
}

int CDataCenter::GetDevAccTalkFormat(uint64_t devId, RQ_TALKFORMAT_LIST &formats)
{
    Lock lock(m_talkFormatMutex);
    auto it = m_talkFormats.find(devId);
    if (it == m_talkFormats.end())
        return -1;
    formats = it->second;
    return 0;
}

int CDataCenter::GetDevTalkTypeInfo(uint64_t devId, RQ_TALK_CODING_TYPE type, RQ_TALKDECODE_INFO &format)
{
    Lock lock(m_talkFormatMutex);
    auto it = m_talkFormats.find(devId);
    if (it == m_talkFormats.end())
        return -1;
    const RQ_TALKFORMAT_LIST &list = it->second;
    // The count comes from the device: never walk past the 68 entries.
    const int count = std::clamp(list.count, 0, RQ_TALKFORMAT_MAX);
    // A reported count of 100 is searched as 68 entries, and a negative one as none.
    for (int i = 0; i < count; ++i) {
        if (list.formats[i].codingType == type) {
            format = list.formats[i];
            return 0;
        }
    }
    // Without a single reported format there is nothing to fall back on, and entry 0 would hold no
    // meaningful data.
    if (list.count <= 0)
        return -1;
    // Success does not mean the type matched: the caller must read codingType in the result to
    // learn which format it got.
    format = list.formats[0];
    return 0;
}

// --- Channel states -------------------------------------------------------------

void CDataCenter::SetChnStatus(std::string key, const __CHANEL_STATUS &status)
{
    Lock lock(m_chnStatusMutex);
    m_chnStatus[std::move(key)] = status;
}

bool CDataCenter::GetChnStatus(std::string key, __CHANEL_STATUS &status)
{
    Lock lock(m_chnStatusMutex);
    auto it = m_chnStatus.find(key);
    if (it == m_chnStatus.end())
        return false;
    status = it->second;
    return true;
}

// --- LAN search results ---------------------------------------------------------

void CDataCenter::ClearSearchDevice()
{
    Lock lock(m_searchMutex);
    m_searchResults.clear();
    m_searchCursor.reset();
}

void CDataCenter::AddSearchDevice(const Qon_DevSearchInfo &info)
{
    Qon_DevSearchInfo record = info;
    FixedText::Terminate(record.ip);
    const int64_t family = record.vendor;
    Lock lock(m_searchMutex);
    // Family 1 answers for devices the other plug-ins may also find: a device
    // already listed under any family is not listed again.
    if (family == 1) {
        // The earlier entry stays as it is, even when this answer carries newer values. The check
        // works in this direction only: another family that finds the address later is still
        // listed beside the family 1 entry.
        if (FindSearchResultLocked(record.ip))
            return;
        m_searchResults[1].push_back(record);
        return;
    }
    std::vector<Qon_DevSearchInfo> &list = m_searchResults[family];
    // Family 0 skips the address check, so repeated answers from one address each get an entry.
    if (family != 0) {
        for (Qon_DevSearchInfo &found : list) {
            if (SameIp(found.ip, record.ip)) {
                // Overwriting in place keeps the number and order of the results, so a walk in
                // progress neither skips nor repeats one.
                found = record;
                return;
            }
        }
    }
    list.push_back(record);
}

int CDataCenter::GetFirstSearchDevice(Qon_DevSearchInfo &info, long vendor)
{
    Lock lock(m_searchMutex);
    auto it = m_searchResults.find(vendor);
    if (it == m_searchResults.end())
        return -1;
    // The cursor is the family plus the index of the result returned last. A vendor without a list
    // returns above and leaves an earlier walk untouched.
    m_searchCursor = std::make_pair(static_cast<int64_t>(vendor), size_t(0));
    if (it->second.empty())
        return -1;
    info = it->second.front();
    return 0;
}

int CDataCenter::GetNestSearchDevice(Qon_DevSearchInfo &info, long vendor)
{
    Lock lock(m_searchMutex);
    auto it = m_searchResults.find(vendor);
    if (it == m_searchResults.end())
        return -1;
    // The cursor belongs to the last GetFirstSearchDevice; another family's
    // walk, or a cleared list, ends this one.
    if (!m_searchCursor || m_searchCursor->first != vendor)
        return -1;
    const size_t next = m_searchCursor->second + 1;
    // The cursor stays on the last result here, so one appended later is returned by the next
    // call. With two results the index stays 1 until a third arrives.
    if (next >= it->second.size())
        return -1;
    m_searchCursor->second = next;
    info = it->second[next];
    return 0;
}

// The caller must hold m_searchMutex and use the pointer only while holding it: a later push_back
// may move the records, and ClearSearchDevice destroys them.
Qon_DevSearchInfo *CDataCenter::FindSearchResultLocked(const char *ip)
{
    for (auto &family : m_searchResults)
        for (Qon_DevSearchInfo &found : family.second)
            if (SameIp(found.ip, ip))
                return &found;
    return nullptr;
}

int CDataCenter::GetSearchDeviceByIP2(Qon_DevSearchInfo &info)
{
    Lock lock(m_searchMutex);
    const Qon_DevSearchInfo *found = FindSearchResultLocked(info.ip);
    if (!found)
        return -1;
    info = *found;
    return 0;
}

int CDataCenter::ChangeSearchDeviceOverNetInfo(const char *oldIp, const RQ_CONFIG_NET_COMMON *net)
{
    if (!oldIp || !net)
        return -1;
    Lock lock(m_searchMutex);
    Qon_DevSearchInfo *found = FindSearchResultLocked(oldIp);
    if (!found)
        return -1;
    // Four numbers of up to 255 with their dots need at most 15 characters and a terminator.
    char ip[32];
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", net->ip[0], net->ip[1], net->ip[2], net->ip[3]);
    // From here on the result is found under its new address, so the next change must pass that
    // one as oldIp.
    FixedText::Copy(found->ip, ip);
    found->net = *net;
    return 0;
}

int CDataCenter::ChangeSearchDeviceNetInfo(const char *oldIp, const RQ_NET_CONFIGURE &net)
{
    if (!oldIp)
        return -1;
    Lock lock(m_searchMutex);
    Qon_DevSearchInfo *found = FindSearchResultLocked(oldIp);
    if (!found)
        return -1;
    const QByteArray ip = FixedText::Get(net.ip);
    FixedText::Copy(found->ip, ip);
    found->port = net.tcpPort;
    // The port is kept twice in a result, in the record and in its network block; both are set so
    // that they agree.
    found->net.tcpPort = static_cast<uint32_t>(net.tcpPort);
    // The first three dots split the text into the four address bytes; a
    // part that is no number gives 0.
    QList<QByteArray> parts;
    int start = 0;
    for (int i = 0; i < 3; ++i) {
        const int dot = ip.indexOf('.', start);
        if (dot < 0)
            break;
        parts.append(ip.mid(start, dot - start));
        start = dot + 1;
    }
    // Everything after the last dot used becomes the final part, so there is always at least one.
    // In "1.2.3.4.5" the fourth part is "4.5", which is no number and gives 0.
    parts.append(ip.mid(start));
    // Missing parts are filled with 0: "10.5" becomes 10, 5, 0, 0, so no byte of the old address
    // remains.
    for (int i = 0; i < 4; ++i)
        found->net.ip[i] = i < parts.size() ? static_cast<uint8_t>(parts[i].trimmed().toInt()) : 0;
    return 0;
}
