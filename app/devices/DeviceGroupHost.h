#pragma once

#include "PageHost.h"
#include "StoreRecords.h"

#include <QString>

// The device and group services of the main window, which sits above the
// device pages in the link order and implements this. A device page or
// dialog finds it with HostOf<IDeviceGroupHost>: the first of its parents
// that is one, else a top-level window that is one (a dialog without a
// parent). GUI thread.
class IDeviceGroupHost {
public:
    virtual ~IDeviceGroupHost() = default;

    // Stores a new device and announces it. 0, or -1 when the store refuses
    // the record.
    virtual int AddDevice(_DEVICE_INFO info) = 0;
    // Stores a device's changed record: the store's result, 0 when the
    // device is unknown.
    virtual int ModifyDevice(_DEVICE_INFO info) = 0;
    // Removes a device, logging it out when it is logged in.
    virtual void DelDevice(_DEVICE_INFO info) = 0;
    // A tip pop-up with text (false shows nothing). Any thread.
    virtual void ShowTipMessage(QString text, bool show) = 0;

    // Adds the group under org.parentId and fills in org.id. 0, or -1 when a
    // group of that name exists or the store refuses the record.
    virtual int AddGroupOrg(ORGINFO &org) = 0;
    // Removes the group with its sub-groups and their devices (the top group
    // itself stays), logging out the devices that are logged in.
    virtual int DelGroupOrg(ORGINFO org) = 0;
};
