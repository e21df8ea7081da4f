#pragma once

// The NetSDK plug-in interface (the KQRv_* functions, their records and
// callbacks) is the one KQSDK.h declares: every NetSDK plug-in exports those
// functions with those types, and watchdesk calls them and is called back
// through pointers of exactly those types. This header adds what only the
// application names.
#include <KQSDK.h>

#include <cstdint>

// The vendor family: keys device records, NetSDK plug-ins and PlaySDK types.
typedef int32_t DEVC_FAC;

// Kinds of application callback registered with KQRv_SetMessageCallback.
enum : CALLBACK_TYPE {
    CALLBACK_DEVICE_MESSAGE = KQ_CALLBACK_DEVICE_MESSAGE, // KQ_DeviceMsgCallBack: alarm states
    CALLBACK_DISCONNECT = KQ_CALLBACK_DISCONNECT,         // KQ_DisConnectCallBack
    CALLBACK_VIDEO_EXCEPTION = KQ_CALLBACK_VIDEO_EXCEPTION, // KQ_VideoExceptionCallBack
};
