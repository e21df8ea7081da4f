#pragma once

#include "DeviceTreeModel.h"

// A device tree showing the node kinds its list mode selects; one per view
// (TV wall: modes 2 and 5, e-map editor: mode 15). Device, channel and
// alarm-input rows can be dragged; kind-2 records carry the channel type (1
// video channel, 0 alarm input). Follows the main window's device
// announcements and the configuration handle's channel-name signals; the
// owner may connect the group slots too.
class CMyDeviceListModeModel : public CDeviceTreeModel
{
    Q_OBJECT
public:
    // Bits of a list mode.
    enum ListMode {
        ListEncoders = 1,        // devices of every type but 4
        ListDecoders = 2,        // devices of type 4
        ListEncoderChannels = 4, // devices of every type but 4, and channel rows under every shown device
        ListAlarmInputs = 8,     // alarm-input rows after the channel rows
    };

    // Builds the tree for the mode. The main window's device announcements
    // are found up the parent chain (or among the top-level widgets):
    // HostOf<IDeviceEventsHost>.
    CMyDeviceListModeModel(ListMode mode, QObject *parent);
    ~CMyDeviceListModeModel() override;

    ListMode Mode() const { return m_mode; }

public slots:
    // Another mode rebuilds the whole tree; the same mode does nothing.
    void slot_changeListMode(CMyDeviceListModeModel::ListMode mode);

private:
    static Shape ShapeOf(ListMode mode);
    void ConnectMainWindow(QObject *parent);

    ListMode m_mode;
};
