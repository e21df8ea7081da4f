#pragma once
// A query channel (kind 2): one request whose reply is converted into the
// library's record and handed to the channel's callback.

#include "session/DvrChannel.h"

class CDvrSearchChannel : public CDvrChannel {
public:
    CDvrSearchChannel(CDvrDevice *device, const afk_search_channel_param_s &param);

    // The callback's result; -1 when no callback is set or the reply is
    // refused (a refused reply reaches no callback). The callback gets the
    // converted record and, through its result pointer, the device's result:
    // a record search by name hands {u32 files in the reply, the files as
    // NET_SDK_FILE_DATA}.
    int OnRespond(unsigned char *data, int length) override;

    const afk_search_channel_param_s &Param() const { return m_param; }

private:
    int OnConfigRead(unsigned char *data, int length);

    afk_search_channel_param_s m_param;
};
