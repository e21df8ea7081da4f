#pragma once

#include "GuiToken.h"

#include <QObject>

// The main window's announcements of device changes, for the device trees
// and pages below it in the link order. The main window owns one and emits
// each of its own device signals through it, on the thread that emits that
// signal (the message thread for the tree's icons), so a receiver connects
// to it as it would to the main window: a receiver on another thread gets the
// call queued. Tree items are the tokens of the live device tree's items, as
// a device's and a group's records keep them (treeItemToken).
class CDeviceEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void sig_AddDevice(long devId);
    void sig_DelDevice(long devId, long groupId);
    void sig_UpdateDevice(long devId);
    void sig_DelDevTreeItem(TreeItemToken item, bool deleteItem);
    void sig_SetDevImage(TreeItemToken devItem, int image, bool ipCamera);
    void sig_CreateDevChannelItem(TreeItemToken devItem, long devId, int channels, int alarmOutputs,
                                  bool ipCamera);
    void sig_SetChannelImage(TreeItemToken devItem, int channel, int image, bool ipCamera, bool alarm);
};

// What hands the device announcements out: the main window. A model or page
// finds it with HostOf<IDeviceEventsHost> (PageHost.h) or as its parent.
class IDeviceEventsHost
{
public:
    virtual ~IDeviceEventsHost() = default;
    // Lives as long as the host.
    virtual CDeviceEvents *DeviceEvents() = 0;
};
