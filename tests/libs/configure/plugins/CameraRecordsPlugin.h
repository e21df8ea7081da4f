#pragma once

// The camera records plug-in (wdtest_netsdk_camera) as a test or tool uses it.
//
// The plug-in is a NetSDK plug-in: it keeps the camera image record (code 10,
// 24 bytes), the SVAC record (code 6, 224 bytes, one channel's record for
// whatever channel is asked) and the camera ability (code 110 on channel 1,
// 64 bytes) per device ("address:port" of the login made through it) and
// channel; any other code and channel that a test preloads is answered from
// its store as well. Everything else goes to libKQSDK, so codes 47, 50 and
// the device ability (110, channel 0) come from the device simulator unless
// preloaded. A kept code that nothing was preloaded for fails a read; a write
// stores the record. The kept codes move exactly their sizes above; any other
// preloaded code moves the preloaded size, so preload it at the size its
// callers lend.
//
// In CMake: include(${CMAKE_SOURCE_DIR}/tests/libs/configure/plugins/CameraRecordsPlugin.cmake)
// and wd_use_camera_plugin(<target>): the target then depends on the plug-in
// and has WD_CAMERA_PLUGIN (its path) and this header's folder.
//
// In the test:
//   camtest::CameraRecordsPlugin plugin;            // dlopen(WD_CAMERA_PLUGIN)
//   plugin.InitSDK(7);
//   plugin.Login("127.0.0.1", sim.Port("dvr1"));    // admin / 123456
//   plugin.Preload(110, 1, camtest::CameraAbility(camtest::Type5CameraAbility()));
//   plugin.Preload(10, -1, record);
//   ConfPluginHost host(plugin.GetDevConfig, plugin.SetDevConfig);   // tests/support/ConfTestHost.h
//   host.login = plugin.LoginHandle();
//   host.summary = ConfBytes(plugin.HostSummary());
//   Configure_Init(&parent); Configure_Refresh();
//   wdconf::g_configWidget->slot_CfgBtnClicked(10);   // the camera image page, read
//   ... the page reads and writes through the plug-in ...
//   plugin.Stored(10, -1) is what the page wrote; plugin.Served(10, -1, true) counts its writes.
//   plugin.Logout(); plugin.UnInitSDK();
// For the program's path instead, copy the plug-in into the SDK folder (beside
// libKQSDK.so), catalogue it in place of libKQSDK.so, load it by its canonical
// path first (CameraRecordsPlugin(path)) so the program's load finds the same
// instance, and name the device with ForDevice (see tests/app/mainwindow/VideoCaptureHostSimUiTest.cpp).

#include <ConfigCodes.h>
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace camtest {

constexpr size_t kCameraAbilityBytes = sizeof(RQ_CFG_CAMERA_ABILITY);
constexpr size_t kCameraImageBytes = sizeof(RQ_CFG_CAMERA_IMAGE);
constexpr size_t kSvacRecordBytes = sizeof(RQ_CFG_SVAC);

// The fields of the 64-byte camera ability that the camera image page reads.
struct CameraAbilityFields {
    uint32_t capFlags = 0;
    int32_t exposureVariant = 0;
    uint32_t aeSensitivityMax = 0;
    uint32_t backLightMax = 0;
    uint32_t whiteBalanceMask = 0;
    uint32_t cameraType = 0;
};

inline std::vector<unsigned char> CameraAbility(const CameraAbilityFields &f)
{
    std::vector<unsigned char> bytes(kCameraAbilityBytes, 0);
    std::memcpy(bytes.data() + 0, &f.capFlags, 4);
    std::memcpy(bytes.data() + 4, &f.exposureVariant, 4);
    std::memcpy(bytes.data() + 8, &f.aeSensitivityMax, 4);
    std::memcpy(bytes.data() + 12, &f.backLightMax, 4);
    std::memcpy(bytes.data() + 28, &f.whiteBalanceMask, 4);
    std::memcpy(bytes.data() + 32, &f.cameraType, 4);
    return bytes;
}

// Every feature bit the camera image page knows.
constexpr uint32_t kCameraAllCapFlags = 0x027E7FFFu;

// A type-5 camera that shows most rows of the camera image page (the
// shading edit disabled, as the manual gain owns its byte), for pictures.
inline CameraAbilityFields Type5CameraAbility()
{
    CameraAbilityFields f;
    f.capFlags = kCameraAllCapFlags;
    f.exposureVariant = 29;
    f.aeSensitivityMax = 100;
    f.backLightMax = 100;
    f.whiteBalanceMask = 0xFFF;
    f.cameraType = 5;
    return f;
}

// The device facts a login through the plug-in returns (the plug-in API's
// 36-byte record), kept here so that this header needs none of the API's.
struct CameraDevInfo {
    int32_t channels;
    int32_t alarmInputs;
    int32_t alarmOutputs;
    int32_t value12;
    int32_t digitalChannels;
    int32_t value20;
    int32_t reserved24;
    int32_t deviceType;
    uint8_t callerValues[2];
    uint8_t reserved34[2];
};
static_assert(sizeof(CameraDevInfo) == 36, "login facts size");

class CameraRecordsPlugin {
public:
#ifdef WD_CAMERA_PLUGIN
    CameraRecordsPlugin()
    {
        Open(WD_CAMERA_PLUGIN);
    }
#endif
    explicit CameraRecordsPlugin(const char *path)
    {
        Open(path);
    }
    ~CameraRecordsPlugin()
    {
        if (m_library)
            dlclose(m_library);
    }
    CameraRecordsPlugin(const CameraRecordsPlugin &) = delete;
    CameraRecordsPlugin &operator=(const CameraRecordsPlugin &) = delete;

    // True when the plug-in and every function below were found.
    bool Ok() const
    {
        return m_ok;
    }

    // The plug-in API, through the plug-in.
    bool (*InitSDK)(int32_t family) = nullptr;
    void (*UnInitSDK)() = nullptr;
    // KQRv_LoginDevice, through the plug-in's own entry typed with void *, so
    // that a call checked for its function type matches the definition.
    int64_t (*LoginDevice)(const char *address, int32_t port, const char *user, const char *password, void *info,
                           int32_t mode) = nullptr;
    bool (*LogoutDevice)(int64_t login) = nullptr;
    bool (*GetDevConfig)(int64_t login, int64_t code, int32_t channel, void *in, void *out, int32_t wait_ms,
                         uint64_t outSize, bool passThrough) = nullptr;
    bool (*SetDevConfig)(int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
                         bool passThrough) = nullptr;

    // Logs in through the plug-in; the login the host callbacks use.
    bool Login(const char *address, int32_t port, const char *user = "admin", const char *password = "123456")
    {
        m_info = CameraDevInfo{};
        m_address = address;
        m_port = port;
        m_login = LoginDevice ? LoginDevice(address, port, user, password, &m_info, 0) : 0;
        return m_login != 0;
    }
    void Logout()
    {
        if (m_login)
            LogoutDevice(m_login);
        m_login = 0;
    }
    int64_t LoginHandle() const
    {
        return m_login;
    }
    // The device the controls below name, when another caller (the program)
    // logs in through the plug-in.
    void ForDevice(const char *address, int32_t port)
    {
        m_address = address;
        m_port = port;
    }

    // Controls for the device of Login or ForDevice.
    void Preload(int64_t code, int32_t channel, const std::vector<unsigned char> &record)
    {
        m_preload(m_address.c_str(), m_port, code, channel, record.data(), record.size());
    }
    // What the store holds; empty when nothing.
    std::vector<unsigned char> Stored(int64_t code, int32_t channel)
    {
        const int64_t size = m_stored(m_address.c_str(), m_port, code, channel, nullptr, 0);
        if (size < 0)
            return {};
        std::vector<unsigned char> record(static_cast<size_t>(size));
        m_stored(m_address.c_str(), m_port, code, channel, record.data(), record.size());
        return record;
    }
    // Reads (write false) or writes of a stored code that reached the plug-in.
    int Served(int64_t code, int32_t channel, bool write)
    {
        return m_served(m_address.c_str(), m_port, code, channel, write ? 1 : 0);
    }
    // Makes every read or write of a code fail (refuse false lifts it).
    void Refuse(int64_t code, bool write, bool refuse = true)
    {
        m_refuse(code, write ? 1 : 0, refuse ? 1 : 0);
    }
    // Forgets every record, count and refusal.
    void Reset()
    {
        m_reset();
    }

    // The device summary (code 0) as the program's host answers it from what
    // the login told: channels, alarm inputs and outputs, local channels and
    // digital channels.
    std::array<int32_t, 9> HostSummary() const
    {
        return {m_info.channels,
                m_info.alarmInputs,
                m_info.alarmOutputs,
                m_info.channels - m_info.digitalChannels,
                m_info.digitalChannels,
                0,
                0,
                0,
                0};
    }

    void Open(const char *path)
    {
        m_library = dlopen(path, RTLD_NOW);
        if (!m_library)
            return;
        m_ok = Find(InitSDK, "KQRv_InitSDK") && Find(UnInitSDK, "KQRv_UnInitSDK") &&
            Find(LoginDevice, "WdTestCamera_LoginDevice") && Find(LogoutDevice, "KQRv_Logout") &&
            Find(GetDevConfig, "KQRv_GetDevConfig") && Find(SetDevConfig, "KQRv_SetDevConfig") &&
            Find(m_preload, "WdTestCamera_Preload") && Find(m_stored, "WdTestCamera_Stored") &&
            Find(m_served, "WdTestCamera_Served") && Find(m_refuse, "WdTestCamera_Refuse") &&
            Find(m_reset, "WdTestCamera_Reset");
    }

private:
    template <typename F>
    bool Find(F &function, const char *name)
    {
        function = reinterpret_cast<F>(dlsym(m_library, name));
        return function != nullptr;
    }

    void *m_library = nullptr;
    bool m_ok = false;
    std::string m_address;
    int32_t m_port = 0;
    int64_t m_login = 0;
    CameraDevInfo m_info{};
    void (*m_preload)(const char *, int32_t, int64_t, int32_t, const void *, uint64_t) = nullptr;
    int64_t (*m_stored)(const char *, int32_t, int64_t, int32_t, void *, uint64_t) = nullptr;
    int32_t (*m_served)(const char *, int32_t, int64_t, int32_t, int32_t) = nullptr;
    void (*m_refuse)(int64_t, int32_t, int32_t) = nullptr;
    void (*m_reset)(void) = nullptr;
};

} // namespace camtest
