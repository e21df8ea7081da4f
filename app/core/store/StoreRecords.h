#pragma once

#include "GuiToken.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Records of the device store (CDataCenter).

// The device record without its reference count: everything that is copied
// when a record is edited.
struct DeviceInfoFields
{
    int64_t id = 0;               // 0 until the store assigns one
    char name[64] = {};
    char address[256] = {};       // IPv4 text, domain name or cloud ID, by loginType
    char userName[64] = {};
    char password[64] = {};       // plain in memory; encrypted in the device file
    char mac[40] = {};            // MAC address or serial number
    int32_t channelCount = 0;     // video channels in all, from the last login
    int32_t alarmInputs = 0;
    int32_t alarmOutputs = 0;
    int32_t channelBound = 0;     // highest usable channel number, from the last login
    int32_t digitalChannels = 0;
    int32_t loginExtra = 0;
    int64_t loginHandle = 0;      // 0 while logged out
    int64_t port = 0;             // TCP port; 0 for cloud IDs
    int64_t groupId = 0;
    // The token of the device's item in the live device tree, null while it
    // has none. The tree sets it and DelDevInfo clears it on a record that
    // holders on other threads may be copying.
    AtomicGuiToken<GuiTokenKind::TreeItem> treeItemToken;
    int32_t devType = 0;
    int32_t vendor = 0;           // vendor family; selects the NetSDK plug-in
    int32_t loginType = 0;        // 0 IP, 1 domain, 2 MAC/serial, 3-5 cloud ID
    uint8_t versionHigh = 0;
    uint8_t versionLow = 0;
    // The device file holds a password no key of this installation reads:
    // the record holds none, the file keeps the stored text, and the device
    // is not logged in until its password is typed again.
    bool passwordUnreadable = false;
};

// A device record. Records in the store live on the heap with a counted
// reference: every lookup that returns one adds a reference, and the holder
// gives it back with ReleaseDevInfo (or holds it in a CDeviceRef). A holder
// only reads it: changes go through the store (EditDevInfo, UpdateDevFields),
// which puts an edited copy in its place.
struct _DEVICE_INFO : DeviceInfoFields
{
    std::atomic<int32_t> refCount{0};

    _DEVICE_INFO() = default;
    _DEVICE_INFO(const _DEVICE_INFO &other)
        : DeviceInfoFields(other), refCount(other.refCount.load(std::memory_order_relaxed)) {}
    _DEVICE_INFO &operator=(const _DEVICE_INFO &other)
    {
        DeviceInfoFields::operator=(other);
        refCount.store(other.refCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    // Copies every field except the reference count.
    void AssignFields(const DeviceInfoFields &other) { DeviceInfoFields::operator=(other); }
};

inline void AddRefDevInfo(_DEVICE_INFO *info)
{
    if (info)
        info->refCount.fetch_add(1, std::memory_order_relaxed);
}

// Gives one reference back; the last one frees the record.
inline void ReleaseDevInfo(_DEVICE_INFO *info)
{
    if (info && info->refCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete info;
}

// Holds one reference taken by a store lookup and gives it back on scope exit.
class CDeviceRef
{
public:
    explicit CDeviceRef(_DEVICE_INFO *info = nullptr) : m_info(info) {}
    ~CDeviceRef() { ReleaseDevInfo(m_info); }
    CDeviceRef(CDeviceRef &&other) noexcept : m_info(other.m_info) { other.m_info = nullptr; }
    CDeviceRef &operator=(CDeviceRef &&other) noexcept
    {
        if (this != &other) {
            ReleaseDevInfo(m_info);
            m_info = other.m_info;
            other.m_info = nullptr;
        }
        return *this;
    }
    CDeviceRef(const CDeviceRef &) = delete;
    CDeviceRef &operator=(const CDeviceRef &) = delete;

    _DEVICE_INFO *get() const { return m_info; }
    _DEVICE_INFO *operator->() const { return m_info; }
    explicit operator bool() const { return m_info != nullptr; }

private:
    _DEVICE_INFO *m_info;
};

// A device group (organisation) of the group tree.
struct ORGINFO
{
    int64_t parentId = 0;
    int64_t id = 0;               // 0 on an add: the store assigns one
    TreeItemToken treeItemToken;  // the group's item in the live device tree; null while it has none
    char name[64] = {};
    std::vector<int64_t> children; // direct sub-groups, in the order added or read
};

// Connection status of a device.
enum DEV_STATUS : int32_t {
    DEV_STATUS_LOGGED_OUT = 0,
    DEV_STATUS_ONLINE = 2,
    DEV_STATUS_DISCONNECTED = 3,
};

// Device summary listed by CDataCenter::GetAllGroupDevice.
struct __SIMPLE_DEV
{
    int64_t devId = 0;
    int64_t groupId = 0;
    int64_t loginHandle = 0;
    int32_t vendor = 0;
    int32_t status = DEV_STATUS_LOGGED_OUT;
};

// Live state of one channel.
struct __CHANEL_STATUS
{
    int32_t opened = 0;           // 1 while a live stream is open
    int32_t streamType = 0;
    int32_t videoKinds = 0;       // bit k-1 set while video kind k (1 to 3) has it open
    int32_t openAnswered = 0;     // 1 when no open request waits for its answer
};

// One vendor family of the NetSDK plug-ins.
struct _SDK_ENABEL
{
    bool enabled = false;
    int32_t vendor = 0;
    char label[256] = {};
};

// The PTZ function that runs on a channel.
struct _PTZ_Station
{
    int32_t state = 0;            // 0 none, 1 line scan, 2 pattern, 3 cruise, 4 auto scan
    uint8_t toggle = 0;           // shown as the state of the panel's toggle button
    uint8_t flag = 0;
    int64_t devId = 0;
    uintptr_t user = 0;
};

// The key of the per-channel caches: "<device id>:<channel>".
inline std::string ChannelKey(int64_t devId, int channel)
{
    return std::to_string(devId) + ':' + std::to_string(channel);
}
