#pragma once

#include "DeviceTreeModel.h"

// The shared device tree (group -> device -> channel) of the pages that pick
// devices or channels. Each row carries a tag in role 42 ("R" group, "D"
// decoder, "E" other device, "C" channel); device rows are editable in the
// view only, the model reacting to no edit. The main window creates it after
// login, connects its device and group signals to the slots, and destroys it
// at shutdown.
class CMyDeviceListModel : public CDeviceTreeModel
{
    Q_OBJECT
public:
    // The singleton, made (without a parent, tree built) on first use.
    static CMyDeviceListModel *Instance();
    // Deletes the singleton with all its rows; nothing without one.
    static void UnInstance();

private:
    CMyDeviceListModel();
    ~CMyDeviceListModel() override;
};
