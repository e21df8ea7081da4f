#pragma once

#include <KQSDKRecords.h>

#include <cstddef>
#include <cstdint>

// The records and callback shapes of the NetSDK plug-in functions (KQRv_*)
// that KQSDKRecords.h does not hold. The layouts cross a library boundary:
// little-endian, 64-bit pointers, offsets checked below.

// The vendor family: keys device records, NetSDK plug-ins and PlaySDK types.
typedef int32_t DEVC_FAC;

// Kind of application callback registered with KQRv_SetMessageCallback.
typedef int32_t CALLBACK_TYPE;
enum : CALLBACK_TYPE {
    CALLBACK_DEVICE_MESSAGE = 0,  // alarm states
    CALLBACK_DISCONNECT = 3,      // a logged-in device's connection broke
    CALLBACK_VIDEO_EXCEPTION = 10,
};

// Selector of KQRv_IoControl; 1 switches an alarm output.
typedef int32_t RQ_IO_TYPE;

// Device facts of KQRv_LoginDevice: the caller fills what it knows, the
// plug-in overwrites what it learns.
struct _Out_DevInfo
{
    int32_t channels;         // 0: analog + digital
    int32_t alarmInputs;      // 4
    int32_t alarmOutputs;     // 8
    int32_t infoWord12;       // 12: a device information word (the channel bound)
    int32_t digitalChannels;  // 16
    int32_t infoWord20;       // 20: a further device information word
    int32_t reserved24;       // 24
    int32_t deviceType;       // 28: 1 DVR, 2 IPC, 3 marked, 4 NVR, 5 HVR; -1 unknown
    uint8_t callerBytes[2];   // 32: the caller's two flag bytes, left as they are
};

// Parameters of one PTZ command, 48 bytes.
struct Qon_PtzCfgParam
{
    int64_t value1;           // 0
    int64_t value2;           // 8
    int64_t value3;           // 16
    int64_t reserved24;       // 24
    int64_t reserved32;       // 32
    uint8_t stop;             // 40: bool
    uint8_t listRequest;      // 41: 1 when asking for the preset or cruise lists
    uint8_t pad[6];
};

// Callbacks the plug-ins call, on threads of their own.
typedef void (*KQ_DeviceMessageCallback)(long loginHandle, long alarmType, unsigned char *state,
                                         unsigned long length, unsigned long user);
typedef void (*KQ_DisconnectCallback)(long loginHandle, char *address, unsigned long port, unsigned long user);
typedef void (*KQ_LiveDataCallback)(unsigned long playHandle, unsigned long frameKind, unsigned char *data,
                                    unsigned long length, unsigned long user);
typedef void (*KQ_TalkDataCallback)(unsigned long talkHandle, char *data, unsigned long length,
                                    unsigned char dataType, unsigned long user);
typedef void (*KQ_RecordQueryCallback)(void *records, int count, unsigned long user);
typedef void (*KQ_PositionCallback)(long handle, unsigned long, unsigned long, unsigned long user);
typedef KQ_LiveDataCallback KQ_PlaybackDataCallback;

static_assert(offsetof(_Out_DevInfo, infoWord12) == 12 && offsetof(_Out_DevInfo, digitalChannels) == 16
                  && offsetof(_Out_DevInfo, infoWord20) == 20 && offsetof(_Out_DevInfo, deviceType) == 28
                  && offsetof(_Out_DevInfo, callerBytes) == 32,
              "_Out_DevInfo layout");
static_assert(sizeof(Qon_PtzCfgParam) == 48 && offsetof(Qon_PtzCfgParam, stop) == 40, "Qon_PtzCfgParam layout");
