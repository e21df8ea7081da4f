#pragma once
// Reads and writes of a device's configuration, record searches, the device
// log and the remote device search: each through a channel of its own per
// call, waiting on the caller's thread for the one reply. Results are 0 or a
// negative SDK error code.

#include <LinkCore.h>

#include "session/ChannelParams.h"

#include <mortar/OSEvent.h>

#include <cstdint>

class CDvrChannel;
class CDvrDevice;

class Cdeviceconfig {
public:
    explicit Cdeviceconfig(ReplyWait wait = nullptr);

    // Configuration by id (see NET_SDK_GetDevConfig / NET_SDK_SetDevConfig).
    int GetDevConfig(CDvrDevice *device, unsigned long id, int channel, char *buffer, unsigned long length,
                     unsigned long *returned, int wait);
    int SetDevConfig(CDvrDevice *device, unsigned long id, int channel, const char *data,
                     unsigned long length, int wait_ms);

    // Sets the record mode (the word at 12 of each channel's record schedule)
    // of one channel or all (-1): read, change, write back.
    int SetRecordMode(CDvrDevice *device, int channel, int mode);

    // Record searches, the device log and the remote search. Replies the
    // device refused give its mapped error.
    int QueryRecordFileByName(CDvrDevice *device, const NET_SDK_FINDINFO &find, NET_SDK_FILE_DATA *files,
                              int capacity, int *count, int wait_ms);
    int QueryRecordFileByTime(CDvrDevice *device, const NET_SDK_SearchByTime &find,
                              NET_SDK_SearchByTimeResult *result, int wait_ms);
    int QueryLog(CDvrDevice *device, const NET_SDK_LogSearchCondition &condition, NET_SDK_LogList *list,
                 int wait_ms);
    // Pages through the log into list (zeroed first) until 128 entries or a
    // page with fewer.
    int FindDVRLog(CDvrDevice *device, NET_SDK_LogSearchCondition condition, NET_SDK_LogList *list);
    int SearchDeviceByRemote(CDvrDevice *device, int protocol, NET_SDK_SearchByRemote_DeviceAll *result,
                             int wait_ms);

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
    static int QueryRecordFileInfoFunc(CDvrChannel *channel, unsigned char *data, int length, int *result,
                                       void *slot);

private:
    int GetUserInfo(CDvrDevice *device, NET_SDK_USER_MANAGER_INFO *info, bool wait);
    int GetGeneral(CDvrDevice *device, int channel, unsigned char *record, bool wait);
    int SetGeneral(CDvrDevice *device, int channel, const unsigned char *record);
    // kind: what the request asks, for the device's choice of the question a
    // give-up asks (searches can never be one and need not say).
    int Await(CDvrChannel *channel, struct receivedata_s &slot, int wait_ms, bool checkResult,
              const RequestKind &kind = {});
    // A query whose converted reply fills out (size bytes, zeroed first and
    // on failure).
    int Search(CDvrDevice *device, struct afk_search_channel_param_s &param, void *out, uint32_t size,
               int wait_ms);

    ReplyWait m_wait;
};
