/*
 * Holds the device records by id and finds them by login handle, connection, serial or cloud ID
 * through ordered indexes of key and id pairs. Records are counted by reference: the list owns one
 * reference, and each lookup that returns a pointer adds one for its caller. A change of fields
 * puts a fresh record in place of the old one, so holders of the old one keep a consistent view.
 * One read-write lock guards the map and the indexes together, and methods ending in Locked need
 * it held. The list drops its references after unlocking.
 */
#include "DeviceList.h"

#include "FixedText.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace {

using Read = std::shared_lock<CReadMostlyMutex>;
using Write = std::unique_lock<CReadMostlyMutex>;

// The serial and cloud-ID lookups compare on the first 32 bytes of the key.
constexpr size_t kShortKeyBytes = 32;

// Ends at the first zero byte, at max or at 32 bytes, whichever comes first, so a field that fills
// its array is not read past its end. Two serials that differ only from byte 33 on get the same
// key.
std::string ShortKey(const char *text, size_t max)
{
    return std::string(text, strnlen(text, std::min(max, kShortKeyBytes)));
}

std::string ConnectionKey(const QByteArray &address, uint64_t port)
{
    std::string key(address.constData(), static_cast<size_t>(address.size()));
    key += '\0';
    key += std::to_string(port);
    return key;
}

std::string ConnectionKey(const DeviceInfoFields &info)
{
    return ConnectionKey(FixedText::Get(info.address), static_cast<uint64_t>(info.port));
}

// The port of a connection key: the unsigned decimal as keys print it, so a
// text with a sign, a leading zero or anything else matches no port.
std::optional<uint64_t> KeyPort(const QByteArray &text)
{
    // "0" alone passes, while "08000" is refused, since no key is ever printed that way.
    if (text.isEmpty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    // Checked by hand because toULongLong would also take a plus sign or surrounding blanks.
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Digits alone can still overflow: 18446744073709551616 is one above the largest value and
    // matches no port.
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

// Must run under the lock of the lookup; otherwise the list could drop its own reference before
// the caller's is counted.
_DEVICE_INFO *WithReference(_DEVICE_INFO *info)
{
    AddRefDevInfo(info);
    return info;
}

} // namespace

// Gives up the list's own references only. No lock is taken, so no other thread may be using the
// list by now.
CDeviceList::~CDeviceList()
{
    for (auto &entry : m_devices)
        ReleaseDevInfo(entry.second);
}

void CDeviceList::TerminateTexts(DeviceInfoFields &info)
{
    FixedText::Terminate(info.name);
    FixedText::Terminate(info.address);
    FixedText::Terminate(info.userName);
    FixedText::Terminate(info.password);
    FixedText::Terminate(info.mac);
}

// Every record is indexed by handle and connection, type 2 also by serial and type 3 also by cloud
// ID. UnindexLocked builds the same keys again from the record, so none of the fields used here
// may change while the record is indexed.
void CDeviceList::IndexLocked(_DEVICE_INFO *info)
{
    m_byHandle.emplace(info->loginHandle, info->id);
    m_byConnection.emplace(ConnectionKey(*info), info->id);
    if (info->loginType == 2)
        m_bySerial.emplace(ShortKey(info->mac, sizeof info->mac), info->id);
    if (info->loginType == 3)
        m_byCloudId.emplace(ShortKey(info->address, sizeof info->address), info->id);
}

void CDeviceList::UnindexLocked(const _DEVICE_INFO *info)
{
    m_byHandle.erase({info->loginHandle, info->id});
    m_byConnection.erase({ConnectionKey(*info), info->id});
    if (info->loginType == 2)
        m_bySerial.erase({ShortKey(info->mac, sizeof info->mac), info->id});
    if (info->loginType == 3)
        m_byCloudId.erase({ShortKey(info->address, sizeof info->address), info->id});
}

// Returns the old record with the list's reference still on it; the caller must release it once
// the lock is gone.
_DEVICE_INFO *CDeviceList::ReplaceLocked(Map::iterator it, const DeviceInfoFields &fields)
{
    _DEVICE_INFO *old = it->second;
    auto *fresh = new _DEVICE_INFO;
    fresh->AssignFields(fields);
    // The map's key wins over any id in the fields, so a change cannot move a record to another
    // id.
    fresh->id = it->first;
    fresh->refCount = 1;
    // The old entries must go first. With an unchanged key both records have the same key and id
    // pair, so indexing first would add nothing and the removal would then take the new record out
    // of the index.
    UnindexLocked(old);
    it->second = fresh;
    IndexLocked(fresh);
    return old;
}

_DEVICE_INFO *CDeviceList::FindLocked(int64_t id) const
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second;
}

_DEVICE_INFO *CDeviceList::FirstInIndexLocked(const Index &index, const std::string &key) const
{
    // Pairs sort by key and then id, so searching from the smallest id finds the lowest one under
    // the key: with ids 12 and 7 it is 7.
    auto it = index.lower_bound({key, std::numeric_limits<int64_t>::min()});
    return it != index.end() && it->first == key ? FindLocked(it->second) : nullptr;
}

_DEVICE_INFO *CDeviceList::ByConnectionLocked(const QString &key) const
{
    // "<address>:<port>": the port holds no colon, so the last one splits it.
    const QByteArray text = key.toUtf8();
    // In "fe80::1:8000" this gives the address "fe80::1" and the port 8000.
    const int colon = text.lastIndexOf(':');
    if (colon < 0)
        return nullptr;
    const QByteArray address = text.left(colon);
    const std::optional<uint64_t> port = KeyPort(text.mid(colon + 1));
    if (!port || address.contains('\0'))
        return nullptr;
    return FirstInIndexLocked(m_byConnection, ConnectionKey(address, *port));
}

_DEVICE_INFO *CDeviceList::BySerialLocked(const QString &key) const
{
    const QByteArray text = key.toUtf8();
    // The search text is cut as the stored keys are, so a full serial of 40 bytes still finds its
    // device.
    return FirstInIndexLocked(m_bySerial, ShortKey(text.constData(), kShortKeyBytes));
}

_DEVICE_INFO *CDeviceList::ByCloudIdLocked(const QString &key) const
{
    const QByteArray text = key.toUtf8();
    return FirstInIndexLocked(m_byCloudId, ShortKey(text.constData(), kShortKeyBytes));
}

// Tells whether another device already uses what this one logs in with: address and port for types
// 0 and 1, the serial for 2, the cloud ID for 3. Finding the record's own id is no conflict, so
// saving it unchanged passes.
bool CDeviceList::ConnectionTakenLocked(int64_t id, const DeviceInfoFields &info) const
{
    const _DEVICE_INFO *hit = nullptr;
    switch (info.loginType) {
    case 0:
    case 1: {
        // The two-argument arg() fills both places in one go, so a "%2" within the address stays
        // plain text.
        const QString key = QStringLiteral("%1:%2").arg(QString::fromUtf8(FixedText::Get(info.address)),
                                                          QString::number(static_cast<qulonglong>(info.port)));
        hit = ByConnectionLocked(key);
        return hit && hit->id != id && (hit->loginType == 0 || hit->loginType == 1);
    }
    case 2:
        hit = BySerialLocked(QString::fromUtf8(FixedText::Get(info.mac)));
        return hit && hit->id != id;
    case 3:
        hit = ByCloudIdLocked(QString::fromUtf8(FixedText::Get(info.address)));
        return hit && hit->id != id;
    default:
        return false;
    }
}

// The record is made ready before locking, to keep the exclusive section short. An id already in
// the list is refused and its record stays as it was.
bool CDeviceList::Insert(const DeviceInfoFields &info)
{
    auto *stored = new _DEVICE_INFO;
    stored->AssignFields(info);
    TerminateTexts(*stored);
    stored->refCount = 1;
    {
        Write lock(m_mutex);
        if (m_devices.emplace(stored->id, stored).second) {
            IndexLocked(stored);
            return true;
        }
    }
    // Deleted directly, without the reference count, because no one else has seen this record.
    delete stored;
    return false;
}

// Returns false only for a connection conflict; an id that is not in the list changes nothing and
// still gives true.
bool CDeviceList::Replace(int64_t id, const DeviceInfoFields &record)
{
    _DEVICE_INFO *old = nullptr;
    {
        Write lock(m_mutex);
        // Checked under the same write lock as the swap, so no other device can take the
        // connection in between.
        if (ConnectionTakenLocked(id, record))
            return false;
        auto it = m_devices.find(id);
        if (it != m_devices.end())
            old = ReplaceLocked(it, record);
    }
    ReleaseDevInfo(old);
    return true;
}

bool CDeviceList::Update(int64_t id, const std::function<void(DeviceInfoFields &)> &change)
{
    // The change runs without the lock; a record replaced meanwhile by
    // another change is read again, so no change is lost.
    for (;;) {
        // Held, so that its address cannot come back as another record's.
        CDeviceRef seen(Get(id));
        if (!seen)
            return false;
        DeviceInfoFields fields = *seen.get();
        // May run several times for one update, each time on a new copy, so it should depend on
        // nothing but the fields it is given. As no lock is held, it may call the list itself.
        change(fields);
        TerminateTexts(fields);
        _DEVICE_INFO *old = nullptr;
        {
            Write lock(m_mutex);
            auto it = m_devices.find(id);
            if (it == m_devices.end())
                return false;
            // If one thread renames the device while another changes its port, the later one finds
            // a different record here and applies its change again on top of the first.
            if (it->second != seen.get())
                continue;
            old = ReplaceLocked(it, fields);
        }
        ReleaseDevInfo(old);
        return true;
    }
}

bool CDeviceList::Remove(int64_t id)
{
    _DEVICE_INFO *removed = nullptr;
    {
        Write lock(m_mutex);
        auto it = m_devices.find(id);
        if (it == m_devices.end())
            return false;
        removed = it->second;
        // Holders see that the device has left the tree.
        removed->treeItemToken.Store(TreeItemToken());
        UnindexLocked(removed);
        m_devices.erase(it);
    }
    // Drops the list's reference; whoever still holds the record keeps it alive.
    ReleaseDevInfo(removed);
    return true;
}

// The whole group goes under one lock, so no reader sees half of it.
std::vector<int64_t> CDeviceList::RemoveGroup(int64_t groupId)
{
    std::vector<_DEVICE_INFO *> removed;
    {
        Write lock(m_mutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            if (it->second->groupId == groupId) {
                removed.push_back(it->second);
                UnindexLocked(it->second);
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<int64_t> ids;
    for (_DEVICE_INFO *info : removed) {
        // The id is read before the release, which may free the record.
        ids.push_back(info->id);
        ReleaseDevInfo(info);
    }
    return ids;
}

// Copies the fields, so the caller has no reference to release; out stays untouched when the id is
// unknown.
bool CDeviceList::Fields(int64_t id, DeviceInfoFields &out) const
{
    Read lock(m_mutex);
    const _DEVICE_INFO *info = FindLocked(id);
    if (!info)
        return false;
    out = *info;
    return true;
}

_DEVICE_INFO *CDeviceList::Get(int64_t id) const
{
    Read lock(m_mutex);
    return WithReference(FindLocked(id));
}

// Several devices may share a handle; the one with the lowest id is returned.
_DEVICE_INFO *CDeviceList::ByLoginHandle(int64_t loginHandle) const
{
    Read lock(m_mutex);
    auto it = m_byHandle.lower_bound({loginHandle, std::numeric_limits<int64_t>::min()});
    if (it == m_byHandle.end() || it->first != loginHandle)
        return nullptr;
    return WithReference(FindLocked(it->second));
}

_DEVICE_INFO *CDeviceList::ByConnection(const QString &key) const
{
    Read lock(m_mutex);
    return WithReference(ByConnectionLocked(key));
}

_DEVICE_INFO *CDeviceList::BySerial(const QString &key) const
{
    Read lock(m_mutex);
    return WithReference(BySerialLocked(key));
}

_DEVICE_INFO *CDeviceList::ByCloudId(const QString &key) const
{
    Read lock(m_mutex);
    return WithReference(ByCloudIdLocked(key));
}

// Starts a walk by id that Next() continues. The list has a single cursor, so another call to
// First() restarts the walk.
_DEVICE_INFO *CDeviceList::First()
{
    Read lock(m_mutex);
    if (m_devices.empty()) {
        m_cursor = kNoCursor;
        return nullptr;
    }
    auto it = m_devices.begin();
    m_cursor = it->first;
    return WithReference(it->second);
}

_DEVICE_INFO *CDeviceList::Next()
{
    Read lock(m_mutex);
    const int64_t last = m_cursor;
    if (last == kNoCursor)
        return nullptr;
    // By id rather than by iterator: the record last returned may be gone.
    auto it = m_devices.upper_bound(last);
    if (it == m_devices.end()) {
        // Further calls return null until First() is called again.
        m_cursor = kNoCursor;
        return nullptr;
    }
    m_cursor = it->first;
    return WithReference(it->second);
}

// Appends to ids without clearing it; the result tells whether this call added anything.
bool CDeviceList::IdsInGroup(int64_t groupId, std::vector<int64_t> &ids) const
{
    Read lock(m_mutex);
    bool any = false;
    for (const auto &entry : m_devices) {
        if (entry.second->groupId == groupId) {
            ids.push_back(entry.first);
            any = true;
        }
    }
    return any;
}

void CDeviceList::ListGroups(const std::vector<int64_t> &groupIds, std::vector<__SIMPLE_DEV> &out) const
{
    Read lock(m_mutex);
    // The output follows the order of groupIds, and an id given twice lists its devices twice.
    // Subgroups are not followed, so the caller has to pass their ids too.
    for (int64_t groupId : groupIds) {
        for (const auto &entry : m_devices) {
            const _DEVICE_INFO &info = *entry.second;
            if (info.groupId != groupId)
                continue;
            __SIMPLE_DEV dev;
            dev.devId = info.id;
            dev.groupId = info.groupId;
            dev.loginHandle = info.loginHandle;
            dev.vendor = info.vendor;
            out.push_back(dev);
        }
    }
}
