#pragma once

#include <QObject>

// The main window's announcements of device changes, for the device trees
// and pages below it in the link order. The main window owns one and emits
// each of its own device signals through it, on the thread that emits that
// signal (the message thread for the tree's icons), so a receiver connects
// to it as it would to the main window: a receiver on another thread gets the
// call queued. Tree items are the tokens of the live device tree's items, as
// CDeviceRef::treeItem and ORGINFO::treeItem keep them.
class CDeviceEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void sig_AddDevice(long devId);
    void sig_DelDevice(long devId, long groupId);
    void sig_UpdateDevice(long devId);
    void sig_DelDevTreeItem(void *item, bool deleteItem);
    void sig_SetDevImage(void *devItem, int image, bool ipCamera);
    void sig_CreateDevChannelItem(void *devItem, long devId, int channels, int alarmOutputs, bool ipCamera);
    void sig_SetChannelImage(void *devItem, int channel, int image, bool ipCamera, bool alarm);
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
