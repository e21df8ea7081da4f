#pragma once

#include <KQSDKRecords.h>

#include <QString>
#include <cstdint>

struct _DEVICE_INFO;

// A device's channel as the program shows it everywhere (trees, pane titles,
// record search lists, status lines): the name the device gave it, or
// "Channel N" (its number from 1) while that is unknown: the device's names
// never read, refused or held, an empty name, or a channel past the 32 names
// a device reports.
QString ChannelLabel(const RQ_CHANNELNAME_CFG *names, int channel);
// The same from the names the store keeps for the device.
QString ChannelLabel(int64_t devId, int channel);
// "<device>:<channel>", the title of a pane showing the channel: the device's
// name (its address without one) and the channel's label.
QString DeviceChannelTitle(const _DEVICE_INFO &device, int channel);
