/*
 * Holds the answers of a LAN search in one list per vendor number, all behind one mutex. Add files
 * an answer, First and Next walk one family through a shared cursor, and the Find calls scan the
 * families in ascending number and copy the hit out. The Change calls rewrite an entry in place,
 * so later lookups find it under its new address. FindLocked takes no lock itself: its caller must
 * already hold m_mutex, which cannot be locked twice.
 */
#include "LanSearchResults.h"

#include "FixedText.h"
#include "PluginFamily.h"

#include <QList>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

bool SameIp(const char *a, const char *b)
{
    return std::strncmp(a, b, 32) == 0;
}

} // namespace

void CLanSearchResults::Clear()
{
    Lock lock(m_mutex);
    m_results.clear();
    // A cursor left standing would let Next resume in the middle of a list filled later.
    m_cursor.reset();
}

void CLanSearchResults::Add(const Qon_DevSearchInfo &info)
{
    Qon_DevSearchInfo record = info;
    FixedText::Terminate(record.ip);
    const int64_t family = record.vendor;
    Lock lock(m_mutex);
    // ONVIF answers for devices the other plug-ins may also find: a device
    // already listed under any family is not listed again.
    if (family == ToInt(PluginFamily::Onvif)) {
        if (FindLocked(record.ip))
            return;
        m_results[family].push_back(record);
        return;
    }
    std::vector<Qon_DevSearchInfo> &list = m_results[family];
    if (family != ToInt(PluginFamily::Own)) {
        // The new answer takes the old one's slot, so the order and a walk's index stay valid.
        for (Qon_DevSearchInfo &found : list) {
            if (SameIp(found.ip, record.ip)) {
                found = record;
                return;
            }
        }
    }
    list.push_back(record);
}

int CLanSearchResults::First(Qon_DevSearchInfo &info, long vendor)
{
    Lock lock(m_mutex);
    auto it = m_results.find(vendor);
    if (it == m_results.end())
        return -1;
    // An index, unlike an iterator, survives the list growing between calls. It names the entry
    // last returned, here 0.
    m_cursor = std::make_pair(static_cast<int64_t>(vendor), size_t(0));
    if (it->second.empty())
        return -1;
    info = it->second.front();
    return 0;
}

int CLanSearchResults::Next(Qon_DevSearchInfo &info, long vendor)
{
    Lock lock(m_mutex);
    auto it = m_results.find(vendor);
    if (it == m_results.end())
        return -1;
    // The cursor belongs to the last GetFirstSearchDevice; another family's
    // walk, or a cleared list, ends this one.
    if (!m_cursor || m_cursor->first != vendor)
        return -1;
    // With three entries and the cursor at 2, next is 3: the walk ends and the cursor stays at 2.
    const size_t next = m_cursor->second + 1;
    if (next >= it->second.size())
        return -1;
    m_cursor->second = next;
    info = it->second[next];
    return 0;
}

const Qon_DevSearchInfo *CLanSearchResults::FindLocked(const char *ip) const
{
    for (const auto &family : m_results)
        for (const Qon_DevSearchInfo &found : family.second)
            if (SameIp(found.ip, ip))
                return &found;
    return nullptr;
}

Qon_DevSearchInfo *CLanSearchResults::FindLocked(const char *ip)
{
    // std::as_const picks the const overload; without it this function would call itself forever.
    // The cast is sound because this object is not const here.
    return const_cast<Qon_DevSearchInfo *>(std::as_const(*this).FindLocked(ip));
}

bool CLanSearchResults::FindByAddress(const QByteArray &address, Qon_DevSearchInfo &found) const
{
    Lock lock(m_mutex);
    for (const auto &family : m_results) {
        for (const Qon_DevSearchInfo &entry : family.second) {
            if (FixedText::Get(entry.ip) == address) {
                found = entry;
                return true;
            }
        }
    }
    return false;
}

int CLanSearchResults::FindByIp(Qon_DevSearchInfo &info) const
{
    Lock lock(m_mutex);
    const Qon_DevSearchInfo *found = FindLocked(info.ip);
    if (!found)
        return -1;
    // Copied while the lock is held, since the pointer refers into the list.
    info = *found;
    return 0;
}

int CLanSearchResults::ChangeOverNet(const char *oldIp, const RQ_CONFIG_NET_COMMON *net)
{
    if (!oldIp || !net)
        return -1;
    Lock lock(m_mutex);
    Qon_DevSearchInfo *found = FindLocked(oldIp);
    if (!found)
        return -1;
    char ip[32];
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", net->ip[0], net->ip[1], net->ip[2], net->ip[3]);
    FixedText::Copy(found->ip, ip);
    found->net = *net;
    return 0;
}

int CLanSearchResults::ChangeNet(const char *oldIp, const RQ_NET_CONFIGURE &net)
{
    if (!oldIp)
        return -1;
    Lock lock(m_mutex);
    Qon_DevSearchInfo *found = FindLocked(oldIp);
    if (!found)
        return -1;
    const QByteArray ip = FixedText::Get(net.ip);
    FixedText::Copy(found->ip, ip);
    found->port = net.tcpPort;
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
    parts.append(ip.mid(start));
    for (int i = 0; i < 4; ++i)
        found->net.ip[i] = i < parts.size() ? static_cast<uint8_t>(parts[i].trimmed().toInt()) : 0;
    return 0;
}
