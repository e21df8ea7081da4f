/*
 * Works out the text that stands for a channel or a device's pane, falling back from the stored
 * name to a number and from the device name to its address.
 */
#include "ChannelLabel.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "InitLanguage.h"

QString ChannelLabel(const RQ_CHANNELNAME_CFG *names, int channel)
{
    if (names && channel >= 0 && channel < RQ_CHANNELNAME_MAX) {
        const QString name = FixedText::Text(names->entries[channel].name);
        if (!name.isEmpty())
            return name;
    }
    // Channels count from 0 in the code and from 1 on screen: index 4 shows the number 5.
    return QStringLiteral("%1%2").arg(Tr("Channel")).arg(channel + 1);
}

QString ChannelLabel(int64_t devId, int channel)
{
    RQ_CHANNELNAME_CFG names{};
    const bool stored = CDataCenter::Instance()->GetDevChannelName(static_cast<uint64_t>(devId), names) == 0;
    return ChannelLabel(stored ? &names : nullptr, channel);
}

QString DeviceChannelTitle(const _DEVICE_INFO &device, int channel)
{
    return QStringLiteral("%1:%2").arg(FixedText::TextOr(device.name, device.address),
                                       ChannelLabel(device.id, channel));
}
