/*
 * Builds a device tree from a mode's bits and rebuilds it when the mode changes. The constructor
 * fills the tree before it connects the signals that keep it current.
 */
#include "MyDeviceListModeModel.h"

#include "DeviceEvents.h"
#include "PageHost.h"

CMyDeviceListModeModel::CMyDeviceListModeModel(ListMode mode, QObject *parent)
    : CDeviceTreeModel(ShapeOf(mode), parent), m_mode(mode)
{
    BuildTree();
    ConnectChannelNameSignals();
    ConnectMainWindow(parent);
}

CMyDeviceListModeModel::~CMyDeviceListModeModel() = default;

CDeviceTreeModel::Shape CMyDeviceListModeModel::ShapeOf(ListMode mode)
{
    Shape shape;
    // Either bit brings in the encoders, because channel rows need a device row to hang under:
    // mode 4 gives encoders with channels, mode 2 decoders alone.
    shape.encoders = (mode & (ListEncoders | ListEncoderChannels)) != 0;
    shape.decoders = (mode & ListDecoders) != 0;
    shape.channels = (mode & ListEncoderChannels) != 0;
    shape.alarmInputs = (mode & ListAlarmInputs) != 0;
    shape.channelTypes = true;
    return shape;
}

void CMyDeviceListModeModel::ConnectMainWindow(QObject *parent)
{
    auto *host = HostOf<IDeviceEventsHost>(parent);
    // Without a host the tree is still built, but no device announcement reaches it.
    if (!host)
        return;
    CDeviceEvents *events = host->DeviceEvents();
    connect(events, &CDeviceEvents::sig_AddDevice, this, &CMyDeviceListModeModel::slot_AddDevice);
    connect(events, &CDeviceEvents::sig_DelDevice, this, &CMyDeviceListModeModel::slot_DelDevice);
    connect(events, &CDeviceEvents::sig_UpdateDevice, this, &CMyDeviceListModeModel::slot_UpDateDevice);
}

void CMyDeviceListModeModel::slot_changeListMode(CMyDeviceListModeModel::ListMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    SetShape(ShapeOf(mode));
    ClearTree();
    BuildTree();
}
