#pragma once
// Reads and writes of a device's configuration through a channel of its own
// per call, waiting on the caller's thread for the one reply.

#include <cstdint>

class CDvrChannel;
class CDvrDevice;

class Cdeviceconfig {
public:
    // Reads command/sub-type for a channel (-1 all) into buffer. With wait
    // false the request is sent and nothing is awaited. 0, or: -10002 null
    // buffer or length pointer, or a record longer than length (nothing is
    // copied), -11200 no channel or request not sent, -11201 channel not
    // closed, -10005 no reply within wait_ms, -11000 a reply without result,
    // the mapped device error for a refusal.
    int QueryConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                    unsigned char *buffer, uint32_t length, int *returnedLength, bool wait,
                    int wait_ms);
    // Writes a record; the same results (data may be null only for 1632).
    int SetupConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                    const uint8_t *data, uint32_t length, int wait_ms);

    // Reply callbacks, on the connection's I/O thread.
    static int QueryConfigFunc(CDvrChannel *channel, unsigned char *data, int length, int *result,
                               void *slot);
    static int SetupConfigFunc(CDvrChannel *channel, unsigned char *data, int length, int *result,
                               void *slot);
};
