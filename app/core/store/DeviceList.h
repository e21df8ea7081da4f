#pragma once

#include "ReadMostlyMutex.h"
#include "StoreRecords.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The devices of the logged-in operator in memory, by id, with the indexes
// their lookups use (login handle, address and port, serial, cloud ID). The
// device file is not its business: the store writes it.
//
// Records are counted (see StoreRecords.h): every lookup that returns one adds
// a reference for the caller. A stored record is never written: a change puts
// an edited copy in its place. One read-mostly lock: lookups take it shared,
// so readers on several threads do not wait for each other.
class CDeviceList
{
public:
    CDeviceList() = default;
    ~CDeviceList();
    CDeviceList(const CDeviceList &) = delete;
    CDeviceList &operator=(const CDeviceList &) = delete;

    // Texts of a record filled by a caller may use every byte of their field.
    static void TerminateTexts(DeviceInfoFields &info);

    // Stores a copy under its id; false when the id is taken.
    bool Insert(const DeviceInfoFields &info);
    // Replaces the record stored under id by record. False, nothing changed,
    // when another device has the same connection key (address and port,
    // serial, or cloud ID by login type); true also for an unknown id.
    bool Replace(int64_t id, const DeviceInfoFields &record);
    // Changes fields of a stored record through an edited copy; change runs
    // without the lock. False for an unknown id.
    bool Update(int64_t id, const std::function<void(DeviceInfoFields &)> &change);
    // Removes the device; holders see its tree item cleared. False if unknown.
    bool Remove(int64_t id);
    // Removes every device of the group; their ids.
    std::vector<int64_t> RemoveGroup(int64_t groupId);
    // A copy of the stored fields; false for an unknown id.
    bool Fields(int64_t id, DeviceInfoFields &out) const;

    // Lookups: the record with a reference for the caller, or null.
    _DEVICE_INFO *Get(int64_t id) const;
    _DEVICE_INFO *ByLoginHandle(int64_t loginHandle) const;
    // key: "<address>:<port>" with the port in unsigned decimal.
    _DEVICE_INFO *ByConnection(const QString &key) const;
    // Login type 2 by MAC/serial, type 3 by cloud ID, on the key's first 32 bytes.
    _DEVICE_INFO *BySerial(const QString &key) const;
    _DEVICE_INFO *ByCloudId(const QString &key) const;
    // Ascending id order; one cursor. Interleaved walks disturb each other's
    // position, never memory.
    _DEVICE_INFO *First();
    _DEVICE_INFO *Next();

    // Appends the ids of the group's devices; false when it has none.
    bool IdsInGroup(int64_t groupId, std::vector<int64_t> &ids) const;
    // Appends the devices of each group in turn, by ascending id; the status
    // is left for the caller.
    void ListGroups(const std::vector<int64_t> &groupIds, std::vector<__SIMPLE_DEV> &out) const;

private:
    using Index = std::set<std::pair<std::string, int64_t>>;
    using Map = std::map<int64_t, _DEVICE_INFO *>;

    _DEVICE_INFO *FindLocked(int64_t id) const;
    _DEVICE_INFO *FirstInIndexLocked(const Index &index, const std::string &key) const;
    _DEVICE_INFO *ByConnectionLocked(const QString &key) const;
    _DEVICE_INFO *BySerialLocked(const QString &key) const;
    _DEVICE_INFO *ByCloudIdLocked(const QString &key) const;
    bool ConnectionTakenLocked(int64_t id, const DeviceInfoFields &info) const;
    void IndexLocked(_DEVICE_INFO *info);
    void UnindexLocked(const _DEVICE_INFO *info);
    // Puts a copy of fields with the map's reference in place of the record;
    // returns the old one, whose reference the caller releases after unlocking.
    _DEVICE_INFO *ReplaceLocked(Map::iterator it, const DeviceInfoFields &fields);

    mutable CReadMostlyMutex m_mutex;
    Map m_devices;
    std::set<std::pair<int64_t, int64_t>> m_byHandle; // login handle, id
    Index m_byConnection;  // address, NUL, port in decimal
    Index m_bySerial;      // login type 2: MAC/serial up to 32 bytes
    Index m_byCloudId;     // login type 3: address up to 32 bytes
    // Id last returned by the walk; kNoCursor when none.
    static constexpr int64_t kNoCursor = INT64_MIN;
    std::atomic<int64_t> m_cursor{kNoCursor};
};
