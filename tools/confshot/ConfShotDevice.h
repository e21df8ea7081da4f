#pragma once

// Simulated devices for a picture tool, logged in through the device
// plug-in (libKQSDK), and the library's host on them: every get and set
// goes to the device in use (the first, or the one Use names), as the
// program's host forwards them. Build it after the tool's CConfShot and
// before the window; it logs out and ends the plug-in when it goes, and
// the simulator stops with it.
#include "ConfShot.h"
#include "ConfTestHost.h"
#include "DevSimProcess.h"

#include <KQSDK.h>

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

class CConfShotDevice {
public:
    // The device summary (code 0): answered by the host from what the
    // login told (channels, alarm inputs and outputs, local and digital
    // channels), or read from the device.
    enum class Summary { FromLogin, FromDevice };
    // Saves: sent to the device, or refused (for a tool whose pictures
    // must not change the device).
    enum class Saves { ToDevice, Refused };

    // shot: the tool, which tells what fails.
    CConfShotDevice(CConfShot &shot, Summary summary, Saves saves);
    ~CConfShotDevice();
    CConfShotDevice(const CConfShotDevice &) = delete;
    CConfShotDevice &operator=(const CConfShotDevice &) = delete;

    // A file for the simulator's options, holding bytes, in a folder that
    // lasts as long as the simulator; its path, or empty after the tool
    // said why.
    std::string File(const QString &name, const QByteArray &bytes);
    // Starts the simulator with args and logs in to each of devices with
    // the simulator's default account; false after the tool said why.
    bool Start(const std::vector<std::string> &args, const std::vector<std::string> &devices = {"dvr1"});

    // The devices logged in, counted in the order Start named them.
    int Devices() const { return static_cast<int>(m_devices.size()); }
    // Puts a device in use.
    void Use(int device);
    // The login of the device in use.
    int64_t Login() const { return m_host.login; }

private:
    CConfShot &m_shot;
    Summary m_summary;
    QTemporaryDir m_files;
    DevSimProcess m_sim;
    ConfPluginHost m_host;
    bool m_sdk = false;
    struct Device {
        int64_t login;
        QByteArray summary;
    };
    std::vector<Device> m_devices;
};
