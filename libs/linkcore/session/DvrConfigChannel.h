#pragma once
// A configuration-write channel (kind 8): hands the result word of its one
// reply to the callback.

#include "session/DvrChannel.h"

class CDvrConfigChannel : public CDvrChannel {
public:
    CDvrConfigChannel(CDvrDevice *device, const afk_config_channel_param_s &param);

    // The callback gets payload bytes 4-7 (the device's result word), or no
    // data for a reply too short to hold it.
    int OnRespond(unsigned char *data, int length) override;

    uint16_t Command() const { return m_command; }
    uint32_t SubType() const { return m_subType; }

private:
    uint16_t m_command;
    uint32_t m_subType;
};
