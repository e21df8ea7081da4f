#pragma once

// Groups and simulated devices registered through the main window, as the
// device pages register them.

#include "DataCenter.h"
#include "DevSimProcess.h"
#include "AppTree.h"
#include "FixedText.h"
#include "LanguageManage.h"
#include "MainWidget.h"

#include <cstdint>
#include <memory>

namespace apptest {

// The main window of the administrator, logged in now, 1280 x 800 and
// shown, its operation-log lines collected in logLines; null (and the test
// failed) when he cannot log in.
inline std::unique_ptr<CMainWidget> AdminWindow(QStringList &logLines)
{
    if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword) != USER_PASSWORD_OK) {
        ADD_FAILURE() << "the administrator's login was refused";
        return nullptr;
    }
    auto window = std::make_unique<CMainWidget>(CLanguageManage::Instance());
    window->resize(1280, 800);
    window->show();
    QObject::connect(&window->Dispatch(), &CAppMsgDispatch::sig_InsertOperateInfo, window.get(),
                     [&logLines](long, const QString &text) { logLines << text; });
    return window;
}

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
