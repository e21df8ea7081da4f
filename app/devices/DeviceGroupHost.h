#pragma once

#include "StoreRecords.h"

// The group services of the main window, which sits above the device pages in
// the link order and implements this. GUI thread.
class IDeviceGroupHost {
public:
    virtual ~IDeviceGroupHost() = default;

    // Adds the group under org.parentId and fills in org.id. 0, or -1 when a
    // group of that name exists or the store refuses the record.
    virtual int AddGroupOrg(ORGINFO &org) = 0;
    // Removes the group with its sub-groups and their devices (the top group
    // itself stays), logging out the devices that are logged in.
    virtual int DelGroupOrg(ORGINFO org) = 0;
};
