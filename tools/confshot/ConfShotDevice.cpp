/*
 * Starts the simulator, logs in to the named devices through the plug-in and points the library's
 * host at one of them. File comes before Start when its path goes into the simulator's arguments.
 * Failures are told to the tool's CConfShot, so they also reach its exit status.
 */
#include "ConfShotDevice.h"

#include <QFile>

#include <array>

namespace {

// Takes the place of the plug-in's set call when saves are refused, so the device is never
// written.
bool RefusedSave(int64_t, int64_t, int32_t, void *, uint64_t, bool)
{
    return false;
}

} // namespace

CConfShotDevice::CConfShotDevice(CConfShot &shot, Summary summary, Saves saves) :
    m_shot(shot),
    m_summary(summary),
    m_host(&KQRv_GetDevConfig, saves == Saves::ToDevice ? &KQRv_SetDevConfig : &RefusedSave)
{
}

CConfShotDevice::~CConfShotDevice()
{
    // Logins end before the SDK they belong to. After a Start that failed half-way, this logs out
    // just the devices that got in.
    for (const Device &device : m_devices)
        KQRv_Logout(device.login);
    if (m_sdk)
        KQRv_UnInitSDK();
}

std::string CConfShotDevice::File(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!m_files.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        m_shot.Fail(QStringLiteral("cannot write ") + path);
        return std::string();
    }
    return path.toStdString();
}

bool CConfShotDevice::Start(const std::vector<std::string> &args, const std::vector<std::string> &devices)
{
    if (!m_sim.Start(args)) {
        m_shot.Fail(QString::fromStdString(m_sim.LastError()));
        return false;
    }
    m_sdk = KQRv_InitSDK(7);
    if (!m_sdk) {
        m_shot.Fail(QStringLiteral("the device plug-in did not start"));
        return false;
    }
    for (const std::string &name : devices) {
        _Out_DevInfo info{};
        // Only the simulator this tool started, on loopback.
        const int64_t login = KQRv_LoginDevice("127.0.0.1", m_sim.Port(name), DevSimProcess::kDefaultUser,
                                               DevSimProcess::kDefaultPassword, &info, 0);
        if (login == 0) {
            m_shot.Fail(QStringLiteral("no login to %1").arg(QString::fromStdString(name)));
            return false;
        }
        Device device{login, QByteArray()};
        // With 8 channels, 4 of them digital, the words are 8, the alarm inputs, the alarm
        // outputs, 4 local, 4 digital, then zeros.
        if (m_summary == Summary::FromLogin)
            device.summary = ConfBytes(std::array<int32_t, 9>{
                info.channels, info.alarmInputs, info.alarmOutputs, info.channels - info.digitalChannels,
                info.digitalChannels, 0, 0, 0, 0});
        m_devices.push_back(device);
    }
    Use(0);
    return true;
}

void CConfShotDevice::Use(int device)
{
    // An index out of range keeps the device in use.
    if (device < 0 || device >= Devices())
        return;
    m_host.login = m_devices[static_cast<size_t>(device)].login;
    m_host.summary = m_devices[static_cast<size_t>(device)].summary;
}
