#pragma once
// Ability tables of the network services page and the list each gives, and
// the ways out of a service dialog, for the scripted host and the simulator
// alike.
#include "NetServiceRtsp.h"
#include "ui_NetServiceRtsp.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace wdconf {

struct NsAbilityCase {
    const char *name;
    std::map<int, int32_t> ability; // index -> value; the others 0
    QStringList entries;
};

// The ability table of code 48 as a host answers it: 32 values of 4 bytes,
// those given set, the others 0.
inline QByteArray NsAbilityTable(const std::map<int, int32_t> &entries)
{
    QByteArray table(128, '\0');
    for (const auto &e : entries)
        std::memcpy(table.data() + 4 * e.first, &e.second, 4);
    return table;
}

inline const NsAbilityCase kNsAbilityCases[] = {
    {"27 = 1: cloud ID", {{27, 1}}, {"ConfigNet.QRNELL"}},
    {"27 = 0: cloud service", {}, {"ConfigNet.CloudConfig"}},
    {"27 other", {{27, 2}}, {}},
    {"28 with the cloud service", {{28, 1}}, {"ConfigNet.CloudConfig", "ConfigNet.CloudConfig"}},
    {"4 and 5 together", {{4, 1}, {5, 7}, {27, -1}}, {"ConfigNet.MulticastConfig", "ConfigNet.NtpConfig"}},
    {"unlisted indexes", {{1, 1}, {7, 1}, {15, 1}, {20, 1}, {26, 1}, {29, 1}, {31, 1}, {27, 9}}, {}},
    {"in index order",
     {{19, 1}, {0, 1}, {14, 1}, {3, 1}, {2, 1}, {6, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {27, 4}},
     {"ConfigNet.IPSetting", "ConfigNet.DDNS", "ConfigNet.EmailConfig", "ConfigNet.PPPoE", "ConfigNet.ARSPConfig",
      "ConfigNet.Wireless", "ConfigNet.MobileConfig", "ConfigNet.UPNP", "ConfigNet.FTP", "ConfigNet.Wifi",
      "ConfigNet.AlarmCenter", "ConfigNet.RTSP"}},
};

// A way out of a service dialog, done to the dialog shown.
struct NsDialogWay {
    const char *name;
    std::function<void(QDialog &)> script;
};

// The ways out of the RTSP dialog that change nothing.
inline std::vector<NsDialogWay> NsRtspUnchangedWays()
{
    return {
        {"cancel", [](QDialog &d) { static_cast<NetServiceRtsp &>(d).ui->m_cancel_btn->click(); }},
        {"close button", [](QDialog &d) { static_cast<CTitleDialog &>(d).slot_Closewindow(); }},
        {"unchanged OK", [](QDialog &d) { static_cast<NetServiceRtsp &>(d).ui->m_save_btn->click(); }},
    };
}

} // namespace wdconf
