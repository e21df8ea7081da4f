#pragma once

// The device benchmarks' store: on a staged tree (skin pictures loaded), the
// top group, 7 sites and 7 rooms per site (50 groups) with `devices` devices
// spread over the rooms. With channels, every tenth device is a decoder and
// each has 4 channels and 2 alarm inputs. Filled once per process.
#include "DataCenter.h"
#include "FixedText.h"
#include "ShellStage.h"

namespace benchstore {

constexpr int kSites = 7;
constexpr int kRooms = kSites * kSites;

inline bool StageFiftyGroupStore(int devices, bool withChannels)
{
    static CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    static bool filled = false;
    if (!stage.IsValid())
        return false;
    if (filled)
        return true;
    CDataCenter *store = CDataCenter::Instance();
    ORGINFO top;
    top.id = 1;
    top.parentId = 1;
    FixedText::Copy(top.name, "top");
    store->StoreLoadedGroup(top);
    for (int s = 0; s < kSites; ++s) {
        ORGINFO site;
        site.id = 100 + s;
        site.parentId = 1;
        FixedText::Copy(site.name, QByteArray("site ") + QByteArray::number(s));
        store->StoreLoadedGroup(site);
        for (int g = 0; g < kSites; ++g) {
            ORGINFO room;
            room.id = 1000 + s * kSites + g;
            room.parentId = site.id;
            FixedText::Copy(room.name, QByteArray("room ") + QByteArray::number(static_cast<qlonglong>(room.id)));
            store->StoreLoadedGroup(room);
        }
    }
    for (int d = 0; d < devices; ++d) {
        _DEVICE_INFO info;
        info.id = 1 + d;
        info.groupId = 1000 + d % kRooms;
        FixedText::Copy(info.name, QByteArray("camera ") + QByteArray::number(d));
        FixedText::Copy(info.address, "10.1.0.1");
        info.port = 10000 + d;
        if (withChannels) {
            info.devType = d % 10 == 0 ? 4 : 1;
            info.channelCount = 4;
            info.alarmInputs = 2;
        }
        store->StoreLoadedDevice(info);
    }
    filled = true;
    return true;
}

} // namespace benchstore
