#pragma once
// A control channel (kind 7) of a download or playback: one start or stop
// request of a file, whose answer carries the device's result.

#include "session/DvrChannel.h"

class CDvrFileControlChannel : public CDvrChannel {
public:
    CDvrFileControlChannel(CDvrDevice *device, const afk_file_control_param_s &param);

    // The callback gets (channel, null, 0, the result word at payload offset
    // 4); an answer too short to hold it reaches no callback.
    int OnRespond(unsigned char *data, int length) override;
};
