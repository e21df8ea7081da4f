#include "DataCenter.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "LazyInstance.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <shared_mutex>

// Devices and the group tree. The per-device caches are in
// DataCenterCaches.cpp, the PTZ cache in DataCenterPtz.cpp, the settings in
// DataCenterSettings.cpp, users and passwords in DataCenterUsers.cpp, and the
// loading at login with the other files of the user in DataCenterLogin.cpp.

namespace {

CLazyInstance<CDataCenter> g_store;

using DevLock = std::lock_guard<std::recursive_mutex>;

// Texts of a record filled by a caller may use every byte of their field.
void TerminateTexts(DeviceInfoFields &info)
{
    FixedText::Terminate(info.name);
    FixedText::Terminate(info.address);
    FixedText::Terminate(info.userName);
    FixedText::Terminate(info.password);
    FixedText::Terminate(info.mac);
}

// The port of a connection key: the unsigned decimal as keys print it, so a
// text with a sign, a leading zero or anything else matches no port.
std::optional<uint64_t> KeyPort(const QByteArray &text)
{
    if (text.isEmpty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

} // namespace

CDataCenter *CDataCenter::Instance()
{
    return g_store.Get([] { return new CDataCenter; });
}

void CDataCenter::UnInstance()
{
    delete g_store.Take();
}

CDataCenter::CDataCenter()
{
    LoadServerDefaults(m_sysConfig);
}

CDataCenter::~CDataCenter()
{
    m_userDevXml.StopSaveThread();
    m_adminDevXml.StopSaveThread();
    ClearAllPreset();
    ClearAllTourInfo();
    m_logDb.StopRemoveFileThread();
    m_logDb.UninitSqlDataBase();
    for (auto &entry : m_devices)
        ReleaseDevInfo(entry.second);
    m_devices.clear();
    m_devByHandle.clear();
    m_devByConnection.clear();
    m_devBySerial.clear();
    m_devByCloudId.clear();
}

bool CDataCenter::SetUser(const QString &name)
{
    QString folderName;
    if (!CAppPaths::UserFolderName(name, &folderName))
        return false;
    m_userName = folderName;
    m_userDir = CAppPaths::UserFolder(name);
    m_logDb.SetUserName(m_userName);
    return true;
}

// --- Devices ---------------------------------------------------------------

namespace {

using IndexRead = std::shared_lock<CReadMostlyMutex>;
using IndexWrite = std::unique_lock<CReadMostlyMutex>;

// The serial and cloud-ID lookups compare on the first 32 bytes of the key.
constexpr size_t kShortKeyBytes = 32;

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

} // namespace

void CDataCenter::IndexLocked(_DEVICE_INFO *info)
{
    m_devByHandle.emplace(info->loginHandle, info->id);
    m_devByConnection.emplace(ConnectionKey(*info), info->id);
    if (info->loginType == 2)
        m_devBySerial.emplace(ShortKey(info->mac, sizeof info->mac), info->id);
    if (info->loginType == 3)
        m_devByCloudId.emplace(ShortKey(info->address, sizeof info->address), info->id);
}

void CDataCenter::UnindexLocked(const _DEVICE_INFO *info)
{
    m_devByHandle.erase({info->loginHandle, info->id});
    m_devByConnection.erase({ConnectionKey(*info), info->id});
    if (info->loginType == 2)
        m_devBySerial.erase({ShortKey(info->mac, sizeof info->mac), info->id});
    if (info->loginType == 3)
        m_devByCloudId.erase({ShortKey(info->address, sizeof info->address), info->id});
}

_DEVICE_INFO *CDataCenter::ReplaceLocked(std::map<int64_t, _DEVICE_INFO *>::iterator it,
                                         const DeviceInfoFields &fields)
{
    _DEVICE_INFO *old = it->second;
    auto *fresh = new _DEVICE_INFO;
    fresh->AssignFields(fields);
    fresh->id = it->first;
    fresh->refCount = 1;
    UnindexLocked(old);
    it->second = fresh;
    IndexLocked(fresh);
    return old;
}

_DEVICE_INFO *CDataCenter::FindLocked(int64_t id) const
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second;
}

_DEVICE_INFO *CDataCenter::FirstInIndexLocked(const DeviceIndex &index, const std::string &key) const
{
    auto it = index.lower_bound({key, std::numeric_limits<int64_t>::min()});
    return it != index.end() && it->first == key ? FindLocked(it->second) : nullptr;
}

_DEVICE_INFO *CDataCenter::FindByConnectionLocked(const QString &key) const
{
    // "<address>:<port>": the port holds no colon, so the last one splits it.
    const QByteArray text = key.toUtf8();
    const int colon = text.lastIndexOf(':');
    if (colon < 0)
        return nullptr;
    const QByteArray address = text.left(colon);
    const std::optional<uint64_t> port = KeyPort(text.mid(colon + 1));
    if (!port || address.contains('\0'))
        return nullptr;
    return FirstInIndexLocked(m_devByConnection, ConnectionKey(address, *port));
}

_DEVICE_INFO *CDataCenter::FindBySerialLocked(const QString &key) const
{
    const QByteArray text = key.toUtf8();
    return FirstInIndexLocked(m_devBySerial, ShortKey(text.constData(), kShortKeyBytes));
}

_DEVICE_INFO *CDataCenter::FindByCloudIdLocked(const QString &key) const
{
    const QByteArray text = key.toUtf8();
    return FirstInIndexLocked(m_devByCloudId, ShortKey(text.constData(), kShortKeyBytes));
}

int64_t CDataCenter::AddDevInfo(_DEVICE_INFO *info, bool)
{
    if (!info)
        return -1;
    ORGINFO group;
    if (GetOrgInfo(static_cast<uint64_t>(info->groupId), group) != 0)
        return -1;

    _DEVICE_INFO copy = *info;
    TerminateTexts(copy);
    const bool duplicate = copy.loginType == 2
        ? m_userDevXml.ISDeviceExistByMacSerial(copy.mac)
        : m_userDevXml.ISDeviceExistByIPPORT(copy.address, copy.port);
    if (duplicate)
        return 0;

    copy.refCount = 0;
    m_userDevXml.AddXmlDeviceNode(copy);
    info->id = copy.id;

    auto *stored = new _DEVICE_INFO(copy);
    stored->refCount = 1;
    {
        IndexWrite lock(m_devIndexMutex);
        if (m_devices.emplace(stored->id, stored).second) {
            IndexLocked(stored);
            stored = nullptr;
        }
    }
    delete stored;
    m_userDevXml.SaveSoon();
    return copy.id;
}

bool CDataCenter::ConnectionTakenLocked(int64_t id, const DeviceInfoFields &info) const
{
    const _DEVICE_INFO *hit = nullptr;
    switch (info.loginType) {
    case 0:
    case 1: {
        const QString key = QStringLiteral("%1:%2").arg(QString::fromUtf8(FixedText::Get(info.address)),
                                                          QString::number(static_cast<qulonglong>(info.port)));
        hit = FindByConnectionLocked(key);
        return hit && hit->id != id && (hit->loginType == 0 || hit->loginType == 1);
    }
    case 2:
        hit = FindBySerialLocked(QString::fromUtf8(FixedText::Get(info.mac)));
        return hit && hit->id != id;
    case 3:
        hit = FindByCloudIdLocked(QString::fromUtf8(FixedText::Get(info.address)));
        return hit && hit->id != id;
    default:
        return false;
    }
}

int CDataCenter::EditDevInfo(int64_t id, const _DEVICE_INFO *info)
{
    if (!info)
        return -1;
    _DEVICE_INFO record = *info;
    TerminateTexts(record);
    record.id = id;
    _DEVICE_INFO *old = nullptr;
    {
        IndexWrite lock(m_devIndexMutex);
        if (ConnectionTakenLocked(id, record))
            return -1;
        auto it = m_devices.find(id);
        if (it != m_devices.end())
            old = ReplaceLocked(it, record);
    }
    ReleaseDevInfo(old);
    m_userDevXml.UpDataXmlDeviceNode(id, record);
    return 0;
}

int CDataCenter::UpdateDevFields(int64_t id, const std::function<void(DeviceInfoFields &)> &change)
{
    // The change runs without the lock; a record replaced meanwhile by
    // another change is read again, so no change is lost.
    for (;;) {
        // Held, so that its address cannot come back as another record's.
        CDeviceRef seen(GetDevcInfo(id));
        if (!seen)
            return -1;
        DeviceInfoFields fields = *seen.get();
        change(fields);
        TerminateTexts(fields);
        _DEVICE_INFO *old = nullptr;
        {
            IndexWrite lock(m_devIndexMutex);
            auto it = m_devices.find(id);
            if (it == m_devices.end())
                return -1;
            if (it->second != seen.get())
                continue;
            old = ReplaceLocked(it, fields);
        }
        ReleaseDevInfo(old);
        return 0;
    }
}

int CDataCenter::DelDevInfo(int64_t id)
{
    _DEVICE_INFO *removed = nullptr;
    {
        IndexWrite lock(m_devIndexMutex);
        auto it = m_devices.find(id);
        if (it != m_devices.end()) {
            removed = it->second;
            // Holders see that the device has left the tree.
            removed->treeItem = nullptr;
            UnindexLocked(removed);
            m_devices.erase(it);
        }
    }
    ReleaseDevInfo(removed);
    DelDataInfoOnDev(id);
    m_userDevXml.DealXmlDeviceNode(id);
    return 0;
}

int CDataCenter::RemoveDevByOrgID(int64_t groupId)
{
    std::vector<_DEVICE_INFO *> removed;
    {
        IndexWrite lock(m_devIndexMutex);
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
    for (_DEVICE_INFO *info : removed) {
        const int64_t id = info->id;
        ReleaseDevInfo(info);
        DelDataInfoOnDev(id);
    }
    return 0;
}

void CDataCenter::OnUpdateDevXml(int64_t id)
{
    DeviceInfoFields record;
    {
        IndexRead lock(m_devIndexMutex);
        const _DEVICE_INFO *info = FindLocked(id);
        if (!info)
            return;
        record = *info;
    }
    m_userDevXml.UpDataXmlDeviceNode(id, record);
}

int CDataCenter::CheckDeviceDifferent(const _DEVICE_INFO &a, const _DEVICE_INFO &b)
{
    if (a.vendor != b.vendor)
        return 2;
    const auto differ = [](const auto &x, const auto &y) { return FixedText::Get(x) != FixedText::Get(y); };
    if (a.loginType != b.loginType)
        return 1;
    if ((a.loginType == 0 || a.loginType == 1) && (differ(a.address, b.address) || a.port != b.port))
        return 1;
    if (a.loginType == 2 && differ(a.mac, b.mac))
        return 1;
    if (a.loginType == 3 && differ(a.address, b.address))
        return 1;
    if (differ(a.userName, b.userName) || differ(a.password, b.password))
        return 1;
    return 0;
}

int CDataCenter::SoonSaveDevInfo()
{
    return m_userDevXml.saveFile();
}

namespace {

_DEVICE_INFO *WithReference(_DEVICE_INFO *info)
{
    AddRefDevInfo(info);
    return info;
}

} // namespace

_DEVICE_INFO *CDataCenter::GetDevcInfo(int64_t id)
{
    IndexRead lock(m_devIndexMutex);
    return WithReference(FindLocked(id));
}

_DEVICE_INFO *CDataCenter::GetDevcInfobyLoginID(int64_t loginHandle)
{
    IndexRead lock(m_devIndexMutex);
    auto it = m_devByHandle.lower_bound({loginHandle, std::numeric_limits<int64_t>::min()});
    if (it == m_devByHandle.end() || it->first != loginHandle)
        return nullptr;
    return WithReference(FindLocked(it->second));
}

_DEVICE_INFO *CDataCenter::GetDevcInfobyIPPort(const QString &key)
{
    IndexRead lock(m_devIndexMutex);
    return WithReference(FindByConnectionLocked(key));
}

_DEVICE_INFO *CDataCenter::GetDevcInfobySerioID(const QString &key)
{
    IndexRead lock(m_devIndexMutex);
    return WithReference(FindBySerialLocked(key));
}

_DEVICE_INFO *CDataCenter::GetDevcInfobyLTP2PID(const QString &key)
{
    IndexRead lock(m_devIndexMutex);
    return WithReference(FindByCloudIdLocked(key));
}

_DEVICE_INFO *CDataCenter::GetFirstDevInfo()
{
    std::lock_guard<std::mutex> cursor(m_devCursorMutex);
    IndexRead lock(m_devIndexMutex);
    m_devCursor.reset();
    if (m_devices.empty())
        return nullptr;
    auto it = m_devices.begin();
    m_devCursor = it->first;
    return WithReference(it->second);
}

_DEVICE_INFO *CDataCenter::GetNextDevInfo()
{
    std::lock_guard<std::mutex> cursor(m_devCursorMutex);
    IndexRead lock(m_devIndexMutex);
    if (!m_devCursor)
        return nullptr;
    // By id rather than by iterator: the record last returned may be gone.
    auto it = m_devices.upper_bound(*m_devCursor);
    if (it == m_devices.end()) {
        m_devCursor.reset();
        return nullptr;
    }
    m_devCursor = it->first;
    return WithReference(it->second);
}

int CDataCenter::GetSearchDeviceByIP(_DEVICE_INFO &info)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    const QByteArray address = FixedText::Get(info.address);
    for (const auto &family : m_searchResults) {
        for (const Qon_DevSearchInfo &found : family.second) {
            if (FixedText::Get(found.ip) != address)
                continue;
            FixedText::Copy(info.name, FixedText::Get(found.name));
            FixedText::Copy(info.address, FixedText::Get(found.ip));
            FixedText::Copy(info.userName, FixedText::Get(found.userName));
            FixedText::Copy(info.password, FixedText::Get(found.password));
            info.port = found.port;
            FixedText::Copy(info.mac, FixedText::Get(found.mac));
            info.devType = found.deviceType;
            info.vendor = found.vendor;
            return 0;
        }
    }
    return -1;
}

bool CDataCenter::StoreLoadedDevice(const _DEVICE_INFO &info)
{
    auto *stored = new _DEVICE_INFO(info);
    TerminateTexts(*stored);
    stored->refCount = 1;
    {
        IndexWrite lock(m_devIndexMutex);
        if (m_devices.emplace(stored->id, stored).second) {
            IndexLocked(stored);
            return true;
        }
    }
    delete stored;
    return false;
}

void CDataCenter::StoreLoadedGroup(const ORGINFO &org)
{
    ORGINFO copy = org;
    FixedText::Terminate(copy.name);
    DevLock lock(m_devMutex);
    m_groups[copy.id] = std::move(copy);
}

// --- Group tree ------------------------------------------------------------

int64_t CDataCenter::AddOrgInfo(ORGINFO &org)
{
    FixedText::Terminate(org.name);
    DevLock lock(m_devMutex);
    if (!m_userDevXml.AddXmlORGNode(org))
        return -1;
    if (org.parentId != org.id) {
        auto parent = m_groups.find(org.parentId);
        if (parent != m_groups.end())
            parent->second.children.push_back(org.id);
    }
    m_groups[org.id] = org;
    return org.id;
}

int CDataCenter::EditOrgInfo(const ORGINFO &org)
{
    DevLock lock(m_devMutex);
    auto it = m_groups.find(org.id);
    if (it == m_groups.end())
        return 0;
    ORGINFO &stored = it->second;
    stored.treeItem = org.treeItem;
    ORGINFO renamed = org;
    FixedText::Terminate(renamed.name);
    if (std::strcmp(stored.name, renamed.name) != 0) {
        std::memcpy(stored.name, renamed.name, sizeof stored.name);
        m_userDevXml.UpDataXmlORGNode(renamed);
    }
    return 0;
}

int CDataCenter::RemoveOrgInfo(uint64_t id, bool removeFromFile)
{
    const auto groupId = static_cast<int64_t>(id);
    DevLock lock(m_devMutex);
    int result = 0;
    if (removeFromFile)
        result = m_userDevXml.DealXmlORGNode(groupId, groupId != 0);
    std::vector<int64_t> visited;
    RemoveGroupLocked(groupId, visited);
    return result;
}

void CDataCenter::RemoveGroupLocked(int64_t id, std::vector<int64_t> &visited)
{
    // Children lists come from files and callers; never walk a cycle twice.
    if (std::find(visited.begin(), visited.end(), id) != visited.end())
        return;
    visited.push_back(id);
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    const std::vector<int64_t> children = it->second.children;
    for (int64_t child : children)
        RemoveGroupLocked(child, visited);
    RemoveDevByOrgID(id);
    if (id == 0)
        return;
    it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    const int64_t parentId = it->second.parentId;
    m_groups.erase(it);
    auto parent = m_groups.find(parentId);
    if (parent != m_groups.end()) {
        auto &list = parent->second.children;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
}

int CDataCenter::GetOrgInfo(uint64_t id, ORGINFO &org)
{
    DevLock lock(m_devMutex);
    auto it = m_groups.find(static_cast<int64_t>(id));
    if (it == m_groups.end())
        return -1;
    org = it->second;
    return 0;
}

int CDataCenter::ReadFirstOrgInfo(ORGINFO &org)
{
    DevLock lock(m_devMutex);
    m_orgCursor.reset();
    if (m_groups.empty())
        return -1;
    auto it = m_groups.begin();
    m_orgCursor = it->first;
    org = it->second;
    return 0;
}

int CDataCenter::ReadNextOrgInfo(ORGINFO &org)
{
    DevLock lock(m_devMutex);
    if (!m_orgCursor)
        return -1;
    auto it = m_groups.upper_bound(*m_orgCursor);
    if (it == m_groups.end()) {
        m_orgCursor.reset();
        return -1;
    }
    m_orgCursor = it->first;
    org = it->second;
    return 0;
}

bool CDataCenter::GroupFindByName(const QString &name)
{
    const QByteArray text = name.toUtf8();
    DevLock lock(m_devMutex);
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const auto &entry) { return FixedText::Get(entry.second.name) == text; });
}

int CDataCenter::GetDevVecByOrgID(int64_t groupId, std::vector<int64_t> &ids)
{
    IndexRead lock(m_devIndexMutex);
    bool any = false;
    for (const auto &entry : m_devices) {
        if (entry.second->groupId == groupId) {
            ids.push_back(entry.first);
            any = true;
        }
    }
    return any ? 0 : -1;
}

int CDataCenter::GetAllGroupDevice(int64_t groupId, std::vector<__SIMPLE_DEV> &out)
{
    DevLock lock(m_devMutex);
    if (m_groups.find(groupId) == m_groups.end())
        return -1;
    std::vector<int64_t> visited;
    IndexRead devices(m_devIndexMutex);
    CollectGroupDevices(groupId, out, visited);
    return 0;
}

void CDataCenter::CollectGroupDevices(int64_t groupId, std::vector<__SIMPLE_DEV> &out,
                                      std::vector<int64_t> &visited)
{
    if (std::find(visited.begin(), visited.end(), groupId) != visited.end())
        return;
    visited.push_back(groupId);
    auto group = m_groups.find(groupId);
    if (group == m_groups.end())
        return;
    for (const auto &entry : m_devices) {
        const _DEVICE_INFO &info = *entry.second;
        if (info.groupId != groupId)
            continue;
        __SIMPLE_DEV dev;
        dev.devId = info.id;
        dev.groupId = info.groupId;
        dev.loginHandle = info.loginHandle;
        dev.vendor = info.vendor;
        dev.status = GetDevStatus(info.id);
        out.push_back(dev);
    }
    const std::vector<int64_t> children = group->second.children;
    for (int64_t child : children)
        CollectGroupDevices(child, out, visited);
}
