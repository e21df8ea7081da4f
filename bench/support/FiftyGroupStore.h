#pragma once

// The device benchmarks' store: on a staged tree (skin pictures loaded), the
// top group, 7 sites and 7 rooms per site (50 groups) with `devices` devices
// spread over the rooms. With channels, every tenth device is a decoder and
// each has 4 channels and 2 alarm inputs. Filled once per process.
#include "FilledOnce.h"
#include "StoredDevice.h"

namespace benchstore {

constexpr int kSites = 7;
constexpr int kRooms = kSites * kSites;

inline bool StageFiftyGroupStore(int devices, bool withChannels)
{
    return FilledOnce([devices, withChannels] {
        wdtest::StoreGroup(1, 1, "top");
        for (int s = 0; s < kSites; ++s) {
            const int64_t site = 100 + s;
            wdtest::StoreGroup(site, 1, QByteArray("site ") + QByteArray::number(s));
            for (int g = 0; g < kSites; ++g) {
                const int64_t room = 1000 + s * kSites + g;
                wdtest::StoreGroup(room, site, QByteArray("room ") + QByteArray::number(static_cast<qlonglong>(room)));
            }
        }
        for (int d = 0; d < devices; ++d) {
            wdtest::StoredDevice device(1 + d);
            device.Group(1000 + d % kRooms)
                .Name(QByteArray("camera ") + QByteArray::number(d))
                .Address("10.1.0.1")
                .Port(10000 + d);
            if (withChannels)
                device.Type(d % 10 == 0 ? 4 : 1).Channels(4).AlarmInputs(2);
            device.Store();
        }
        return true;
    });
}

} // namespace benchstore
