/*
 * Holds the devices and the group tree in maps ordered by id and passes changes on to the user's
 * device XML. One recursive mutex guards both maps and the two walk cursors, so a method holding
 * it can call another that locks it again. The map owns one reference to each device record, and a
 * lookup adds another before returning the pointer, which the caller has to release. Groups are
 * handed out as copies instead. Removing a device or a group also drops the data cached for the
 * devices concerned.
 */
#include "DataCenter.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "LazyInstance.h"

#include <algorithm>
#include <cstring>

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
    // A lone "0" passes, while "080" is refused, so that each port has a single spelling.
    if (text.isEmpty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    // Digits alone can still exceed 64 bits; the conversion then clears ok and the text matches no
    // port.
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

bool SameText(const char *field, size_t fieldSize, const QByteArray &text)
{
    const size_t len = static_cast<size_t>(text.size());
    return len < fieldSize && std::memcmp(field, text.constData(), len) == 0 && field[len] == '\0';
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

// The save threads are stopped before anything is torn down. The loop then gives up the map's own
// reference to each record.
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
}

bool CDataCenter::SetUser(const QString &name)
{
    QString folderName;
    // A name that yields no folder name leaves the current user, folder and log setting as they
    // were.
    if (!CAppPaths::UserFolderName(name, &folderName))
        return false;
    m_userName = folderName;
    m_userDir = CAppPaths::UserFolder(name);
    m_logDb.SetUserName(m_userName);
    return true;
}

// --- Devices ---------------------------------------------------------------

int64_t CDataCenter::AddDevInfo(_DEVICE_INFO *info, bool)
{
    if (!info)
        return -1;
    // Only the existence of the group matters here; the copy read into the local is not used
    // further. Failure is -1, whereas a duplicate connection is answered with 0, so callers can
    // tell the two apart.
    ORGINFO group;
    if (GetOrgInfo(static_cast<uint64_t>(info->groupId), group) != 0)
        return -1;

    // The work is done on a copy, so that the caller's record changes in nothing but its id.
    _DEVICE_INFO copy = *info;
    TerminateTexts(copy);
    // Login type 2 is identified by its mac text, each other type by address and port together.
    const bool duplicate = copy.loginType == 2
        ? m_userDevXml.ISDeviceExistByMacSerial(copy.mac)
        : m_userDevXml.ISDeviceExistByIPPORT(copy.address, static_cast<int32_t>(copy.port));
    if (duplicate)
        return 0;

    // The id is read from the copy only after the XML node has been added, then reported through
    // both the caller's record and the return value.
    copy.refCount = 0;
    m_userDevXml.AddXmlDeviceNode(copy);
    info->id = copy.id;

    auto *stored = new _DEVICE_INFO(copy);
    // This first reference belongs to the map. If the id is already present, emplace inserts
    // nothing and the new record is deleted, leaving the existing one in place.
    stored->refCount = 1;
    {
        DevLock lock(m_devMutex);
        if (!m_devices.emplace(stored->id, stored).second)
            delete stored;
    }
    m_userDevXml.SaveSoon();
    return copy.id;
}

// Tells whether another device already uses the connection in info. The login type picks the key:
// address and port for 0 and 1, mac for 2, address for 3; further types never conflict. A hit on
// the device's own id does not count, so an edit that keeps its connection is let through.
bool CDataCenter::ConnectionTaken(int64_t id, const _DEVICE_INFO &info)
{
    CDeviceRef hit;
    switch (info.loginType) {
    case 0:
    case 1: {
        const QString key = QStringLiteral("%1:%2").arg(QString::fromUtf8(FixedText::Get(info.address)),
                                                          QString::number(static_cast<qulonglong>(info.port)));
        hit = CDeviceRef(GetDevcInfobyIPPort(key));
        return hit && hit->id != id && (hit->loginType == 0 || hit->loginType == 1);
    }
    case 2:
        hit = CDeviceRef(GetDevcInfobySerioID(QString::fromUtf8(FixedText::Get(info.mac))));
        return hit && hit->id != id;
    case 3:
        hit = CDeviceRef(GetDevcInfobyLTP2PID(QString::fromUtf8(FixedText::Get(info.address))));
        return hit && hit->id != id;
    default:
        return false;
    }
}

int CDataCenter::EditDevInfo(int64_t id, const _DEVICE_INFO *info)
{
    if (!info)
        return -1;
    // The id argument overrides whatever id the caller's record holds.
    _DEVICE_INFO record = *info;
    TerminateTexts(record);
    record.id = id;
    // Tested before anything is written, so a refused edit leaves both the map and the XML
    // unchanged.
    if (ConnectionTaken(id, record))
        return -1;
    {
        DevLock lock(m_devMutex);
        auto it = m_devices.find(id);
        // The fields are assigned into the existing record, which keeps its address, so pointers
        // already handed out see the new values. An id missing from the map is no error: the XML
        // update below still runs and the result is 0.
        if (it != m_devices.end())
            it->second->AssignFields(record);
    }
    m_userDevXml.UpDataXmlDeviceNode(id, record);
    return 0;
}

int CDataCenter::DelDevInfo(int64_t id)
{
    {
        DevLock lock(m_devMutex);
        auto it = m_devices.find(id);
        if (it != m_devices.end()) {
            _DEVICE_INFO *info = it->second;
            // Others may still hold a reference after the record leaves the map, so its link to
            // the tree row is cut first.
            info->treeItem = nullptr;
            m_devices.erase(it);
            ReleaseDevInfo(info);
        }
    }
    // Runs for an unknown id too, which clears leftovers in the caches and the XML; the result is
    // 0 either way.
    DelDataInfoOnDev(id);
    m_userDevXml.DealXmlDeviceNode(id);
    return 0;
}

int CDataCenter::RemoveDevByOrgID(int64_t groupId)
{
    // Covers the devices directly in this group, not those of its subgroups, and leaves the XML
    // alone. The ids are gathered during the erasing because the caches are cleared by id after
    // the records are gone.
    std::vector<int64_t> removed;
    {
        DevLock lock(m_devMutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            if (it->second->groupId == groupId) {
                removed.push_back(it->first);
                ReleaseDevInfo(it->second);
                // Erasing invalidates the current iterator, so the loop continues from the one
                // erase returns. The release comes first, while the entry can still be read.
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int64_t id : removed)
        DelDataInfoOnDev(id);
    return 0;
}

void CDataCenter::OnUpdateDevXml(int64_t id)
{
    // The fields are copied under the lock and written after it is let go, so the XML update works
    // on a consistent record without this method holding up other users of the maps.
    DeviceInfoFields record;
    {
        DevLock lock(m_devMutex);
        auto it = m_devices.find(id);
        if (it == m_devices.end())
            return;
        record = *it->second;
    }
    m_userDevXml.UpDataXmlDeviceNode(id, record);
}

// Ranks the difference between two records: 2 for another vendor, 1 for another connection or
// login, 0 for neither. Only fields the login type uses are compared: a port changed from 8000 to
// 8001 gives 1 under login type 0 but 0 under type 3. Differences in other fields, such as the
// name, are not reported.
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

// Returns the match with the lowest id, or null. The reference is added while the lock is still
// held; otherwise another thread could remove the record between finding it and handing it out.
template <typename Match>
_DEVICE_INFO *CDataCenter::FindDevice(Match match)
{
    DevLock lock(m_devMutex);
    for (auto &entry : m_devices) {
        if (match(*entry.second)) {
            AddRefDevInfo(entry.second);
            return entry.second;
        }
    }
    return nullptr;
}

_DEVICE_INFO *CDataCenter::GetDevcInfo(int id)
{
    DevLock lock(m_devMutex);
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return nullptr;
    AddRefDevInfo(it->second);
    return it->second;
}

_DEVICE_INFO *CDataCenter::GetDevcInfobyLoginID(int64_t loginHandle)
{
    return FindDevice([loginHandle](const _DEVICE_INFO &info) { return info.loginHandle == loginHandle; });
}

_DEVICE_INFO *CDataCenter::GetDevcInfobyIPPort(const QString &key)
{
    // "<address>:<port>": the port holds no colon, so the last one splits it.
    const QByteArray text = key.toUtf8();
    const int colon = text.lastIndexOf(':');
    // With "fe80::1:8000" the last colon leaves the address "fe80::1" and the port 8000. A key
    // without a colon, or with a port KeyPort refuses, ends here without a search.
    if (colon < 0)
        return nullptr;
    const QByteArray address = text.left(colon);
    const std::optional<uint64_t> port = KeyPort(text.mid(colon + 1));
    if (!port)
        return nullptr;
    return FindDevice([&](const _DEVICE_INFO &info) {
        return static_cast<uint64_t>(info.port) == *port && SameText(info.address, sizeof info.address, address);
    });
}

// Only devices of login type 2 are considered. At most 32 bytes are compared, so texts that agree
// that far count as equal.
_DEVICE_INFO *CDataCenter::GetDevcInfobySerioID(const QString &key)
{
    const QByteArray text = key.toUtf8();
    return FindDevice([&](const _DEVICE_INFO &info) {
        return info.loginType == 2 && std::strncmp(info.mac, text.constData(), 32) == 0;
    });
}

// For login type 3 the address field holds the identifier, compared over at most 32 bytes.
_DEVICE_INFO *CDataCenter::GetDevcInfobyLTP2PID(const QString &key)
{
    const QByteArray text = key.toUtf8();
    return FindDevice([&](const _DEVICE_INFO &info) {
        return info.loginType == 3 && std::strncmp(info.address, text.constData(), 32) == 0;
    });
}

// Starts a walk in ascending id order that GetNextDevInfo continues. The store has a single device
// cursor, so a second walk begun before the first ends moves the first one too. Each record
// returned carries its own reference.
_DEVICE_INFO *CDataCenter::GetFirstDevInfo()
{
    DevLock lock(m_devMutex);
    m_devCursor.reset();
    if (m_devices.empty())
        return nullptr;
    auto it = m_devices.begin();
    m_devCursor = it->first;
    AddRefDevInfo(it->second);
    return it->second;
}

_DEVICE_INFO *CDataCenter::GetNextDevInfo()
{
    DevLock lock(m_devMutex);
    if (!m_devCursor)
        return nullptr;
    // By id rather than by iterator: the record last returned may be gone.
    auto it = m_devices.upper_bound(*m_devCursor);
    // With ids 3, 7 and 9 and the cursor at 7, the walk goes on to 9 even if 7 has been deleted
    // meanwhile. Past the last id the cursor is cleared, and further calls return null until a new
    // walk starts.
    if (it == m_devices.end()) {
        m_devCursor.reset();
        return nullptr;
    }
    m_devCursor = it->first;
    AddRefDevInfo(it->second);
    return it->second;
}

int CDataCenter::GetSearchDeviceByIP(_DEVICE_INFO &info)
{
    // Search results have a mutex of their own, separate from the one for devices and groups.
    std::lock_guard<std::mutex> lock(m_searchMutex);
    const QByteArray address = FixedText::Get(info.address);
    for (const auto &family : m_searchResults) {
        for (const Qon_DevSearchInfo &found : family.second) {
            if (FixedText::Get(found.ip) != address)
                continue;
            // The first result with the same address text wins. Only the fields assigned here are
            // overwritten, so the caller's id and group stay; without a match nothing is changed
            // and -1 is returned.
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
    DevLock lock(m_devMutex);
    // The first record stored under an id stays; a later one with the same id is dropped and
    // reported as false.
    if (m_devices.emplace(stored->id, stored).second)
        return true;
    delete stored;
    return false;
}

void CDataCenter::StoreLoadedGroup(const ORGINFO &org)
{
    ORGINFO copy = org;
    FixedText::Terminate(copy.name);
    DevLock lock(m_devMutex);
    // Unlike a loaded device, a group loaded again under the same id replaces the earlier one.
    m_groups[copy.id] = std::move(copy);
}

// --- Group tree ------------------------------------------------------------

int CDataCenter::AddOrgInfo(ORGINFO &org)
{
    FixedText::Terminate(org.name);
    DevLock lock(m_devMutex);
    // The XML node comes first: if it is refused, neither the group map nor the parent's child
    // list has been touched.
    if (!m_userDevXml.AddXmlORGNode(org))
        return -1;
    // A group that is its own parent is not entered among its own children, which would make the
    // tree loop back on itself.
    if (org.parentId != org.id) {
        auto parent = m_groups.find(org.parentId);
        if (parent != m_groups.end())
            parent->second.children.push_back(org.id);
    }
    m_groups[org.id] = org;
    return static_cast<int>(org.id);
}

int CDataCenter::EditOrgInfo(const ORGINFO &org)
{
    DevLock lock(m_devMutex);
    auto it = m_groups.find(org.id);
    if (it == m_groups.end())
        return 0;
    // Only the tree item and the name are taken over; a different parent or child list in org does
    // not alter the stored group. The XML is updated only when the name really differs.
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
    // The result speaks for the XML alone: the groups in memory are removed whatever it is, and it
    // stays 0 when the file is not to be changed.
    if (removeFromFile)
        result = m_userDevXml.DealXmlORGNode(groupId, groupId != 0);
    std::vector<int64_t> visited;
    RemoveGroupLocked(groupId, visited);
    return result;
}

// Removes a group from the bottom up: its subgroups, then its devices, then the group itself. The
// caller holds the mutex, and visited is shared by the whole recursion.
void CDataCenter::RemoveGroupLocked(int64_t id, std::vector<int64_t> &visited)
{
    // Children lists come from files and callers; never walk a cycle twice.
    if (std::find(visited.begin(), visited.end(), id) != visited.end())
        return;
    visited.push_back(id);
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    // A copy is walked because each removed child erases itself from the stored list, which would
    // invalidate the loop's iterators.
    const std::vector<int64_t> children = it->second.children;
    for (int64_t child : children)
        RemoveGroupLocked(child, visited);
    RemoveDevByOrgID(id);
    // Group 0 is emptied but stays in the map.
    if (id == 0)
        return;
    // Looked up again because the recursion above erases entries from this same map.
    it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    const int64_t parentId = it->second.parentId;
    m_groups.erase(it);
    auto parent = m_groups.find(parentId);
    if (parent != m_groups.end()) {
        auto &list = parent->second.children;
        // Drops every occurrence of the id: removing 4 turns a parent's list 4, 5 into 5.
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

// Walks the groups as GetFirstDevInfo does the devices, but fills a copy that needs no release.
// Its cursor is separate, so a device walk can run inside a group walk.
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
    // An exact comparison of the UTF-8 bytes, so names differing only in case are different.
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const auto &entry) { return FixedText::Get(entry.second.name) == text; });
}

int CDataCenter::GetDevVecByOrgID(int64_t groupId, std::vector<int64_t> &ids)
{
    DevLock lock(m_devMutex);
    // Ids are appended to what the caller's vector already holds. The result is -1 both for a
    // group without devices of its own and for an unknown group.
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
    // Only an unknown group fails; an existing one without devices returns 0 and adds nothing. The
    // lock lasts for the whole walk, so the list reflects one state of the tree.
    if (m_groups.find(groupId) == m_groups.end())
        return -1;
    std::vector<int64_t> visited;
    CollectGroupDevices(groupId, out, visited);
    return 0;
}

// Appends the group's own devices in ascending id order, then those of each subgroup in child-list
// order. The visited list ends a cycle and keeps a group listed twice from adding its devices
// twice. The caller holds the mutex.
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
