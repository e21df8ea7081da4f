#pragma once

// Groups and simulated devices registered through the main window, as the
// device pages register them.

#include "DataCenter.h"
#include "DevSimProcess.h"
#include "FixedText.h"
#include "MainWidget.h"

#include <cstdint>

namespace apptest {

// The new group's id, or -1 when the window refused it.
inline int64_t AddGroupThroughWindow(CMainWidget &window, const char *name, int64_t parent)
{
    ORGINFO group;
    group.parentId = parent;
    FixedText::Copy(group.name, name);
    return window.AddGroupOrg(group) == 0 ? group.id : -1;
}

// A device on 127.0.0.1:port with the simulator's login, in group; its id,
// or 0 when the window refused it.
inline long AddSimDeviceThroughWindow(CMainWidget &window, const char *name, int64_t group, uint16_t port)
{
    _DEVICE_INFO device;
    device.groupId = group;
    FixedText::Copy(device.name, name);
    FixedText::Copy(device.address, "127.0.0.1");
    FixedText::Copy(device.userName, DevSimProcess::kDefaultUser);
    FixedText::Copy(device.password, DevSimProcess::kDefaultPassword);
    device.port = port;
    if (window.AddDevice(device) != 0)
        return 0;
    CDeviceRef stored(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:%1").arg(port)));
    return stored ? static_cast<long>(stored->id) : 0;
}

} // namespace apptest
