#pragma once

#include "AlarmType.h"

#include <cstddef>
#include <cstdint>

// The records the user interface and the logic modules exchange. Both are
// plain, copied whole at every hand-over and start zeroed, so a field a
// message type does not use reads 0.

// Kind of a message.
enum LogicMsgKind : int32_t {
    LOGIC_MSG_REQUEST = 0,
    LOGIC_MSG_RESPONSE = 1,
    LOGIC_MSG_NOTIFY = 2,
};

// Module ids, as src and dst of a Logic_Msg. 5 names no module.
enum LogicModuleId : int32_t {
    MODULE_LOGIC_HUB = 0,
    MODULE_REAL_PLAY = 1,
    MODULE_DEV_TALK = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIGURE = 4,
    MODULE_APPLICATION = 6,
    MODULE_LOGIN_DEVICE = 7,
};

// Message type codes. 1-15 are notifies to the application; the other
// ranges select the module: 152-199 live view, 202-249 device login,
// 252-349 configuration and PTZ, 352-399 voice talk, 402-499 playback.
enum LogicMsgType : int32_t {
    MSG_DEV_STATUS = 1,
    MSG_ALARM = 2,
    MSG_OPEN_VIDEO_RESULT = 3,
    MSG_ALARM_LINK_VIDEO = 4,
    MSG_PROMPT_INFO = 5,
    MSG_VIDEO_EXCEPTION = 6,
    MSG_PLAYBACK_RUNTIME = 7,
    MSG_UPDATE_DEV_XML = 8,
    MSG_SEARCH_RESULT = 9,
    MSG_LOCAL_RECORD_STOP = 10,
    MSG_LOCAL_RECORD_DISK_FULL = 11,
    MSG_AUDIO_VOICE = 12,
    MSG_NEED_DECODE_PASSWORD = 13,
    MSG_CAPTURE_RESULT = 14,
    MSG_COLOR_VALUE = 15,

    MSG_DEVICE_BROKEN = 101,

    MSG_CLOSE_VIDEO_BY_WND = 152,
    MSG_CLOSE_VIDEO_BY_CAMERA = 153,
    MSG_CLOSE_VIDEO_BY_DEV = 154,
    MSG_EXCHANGE_VIDEO = 156,
    MSG_START_LOCAL_RECORD = 157,
    MSG_STOP_LOCAL_RECORD = 158,
    MSG_CHANGE_SHOW_TYPE = 159,
    MSG_OPEN_VIDEO = 160,
    MSG_CAPTURE_PICTURE = 162,
    MSG_OPEN_AUDIO = 163,
    MSG_SET_COLOR = 164,
    MSG_GET_COLOR = 165,
    MSG_SET_VOICE = 166,
    MSG_GET_VOICE = 167,
    MSG_DRAW_RECTANGLE = 168,
    MSG_REGION_ENLARGE = 169,
    MSG_CHECK_SESSION = 170,

    MSG_LOGIN_DEVICE = 202,
    MSG_ADD_DEVICE = 203,
    MSG_DEL_DEVICE = 204,
    MSG_CHANGE_DEVICE = 205,
    MSG_LOGOUT_DEVICE = 206,

    MSG_QUERY_DEV_POINT = 252,
    MSG_ADD_DEV_POINT = 253,
    MSG_DEL_DEV_POINT = 254,
    MSG_QUERY_DEV_CRUISE = 255,
    MSG_ADD_CRUISE_POINT = 256,
    MSG_DEL_CRUISE_POINT = 257,
    MSG_CLEAR_CRUISE = 258,
    MSG_PTZ_DIRECTION = 259,
    MSG_PTZ_CAMERA = 260,
    MSG_PTZ_FUNCTION_EXTERN = 261,
    MSG_GET_DEV_CONFIG = 262,
    MSG_SET_DEV_CONFIG = 263,
    MSG_GET_CHANNEL_NAME = 264,
    MSG_GET_DIGI_CH_TOUR = 266,
    MSG_SET_DIGI_CH_TOUR = 267,
    MSG_SET_LINK_WALL = 268,
    MSG_GET_DECODE_SCREEN_DIV = 269,
    MSG_SET_DECODE_SCREEN_DIV = 270,
    MSG_GET_ENCODE_CONFIG = 271,
    MSG_IO_CONTROL = 272,
    MSG_SET_DEV_NET_INFO = 273,
    MSG_OVERNET_SET_DEV_NET_INFO = 274,
    MSG_SYN_DEVICE_TIME = 275,
    MSG_SEARCH_DEVICE = 276,

    MSG_START_TALK = 352,
    MSG_STOP_TALK = 353,
    MSG_TALK_CHECK_SESSION = 354,

    MSG_QUERY_RECORD = 402,
    MSG_START_PLAYBACK = 403,
    MSG_STOP_PLAYBACK = 404,
    MSG_PAUSE_PLAYBACK = 405,
    MSG_SEEK_PLAYBACK = 406,
    MSG_CONTROL_PLAYBACK = 407,
    MSG_PLAYBACK_CHANGE_SHOW_TYPE = 408,
};

// alarm type (param) of a MSG_PROMPT_INFO notify that carries an
// operation-log line rather than an alarm-list entry.
constexpr int32_t PROMPT_PARAM_OPERATION_LOG = 10;

// result of a device login answer (MSG_LOGIN_DEVICE) whose attempt failed
// while the device stays queued for the login module's own retries: it comes
// online later without another request.
constexpr int32_t LOGIN_RESULT_RETRYING = -3;

// The 600-byte message of the application and the modules. What each field
// holds depends on the type; the names say what most types put there.
struct Inner_Msg
{
    int32_t type = 0;         // LogicMsgType
    int32_t kind = 0;         // LogicMsgKind
    uint32_t seq = 0;         // a request's sequence number, copied into its response
    int32_t result = 0;       // 0 success, a negative code on failure
    int32_t channel = 0;      // first payload word, usually a 0-based channel
    int32_t param = 0;        // second payload word: sub-type, alarm type, result code ...
    int32_t param2 = 0;       // third payload word: start/stop flag, window number ...
    int32_t param3 = 0;       // fourth payload word
    void *handle = nullptr;   // a pane's label token (WindowToken::Handle), or the caller's result buffer
    void *handle2 = nullptr;  // a second window handle, or the caller's input buffer
    int64_t devId = 0;        // device id
    int64_t value = 0;        // login handle, time in seconds since 1970, size ...
    int64_t value2 = 0;
    int64_t value3 = 0;
    char text[512] = {};      // NUL-terminated UTF-8, or a copied record
    uint32_t parkKey = 0;     // key of a parked message, or a window number
    uint32_t reserved = 0;    // always 0
};

// A message of that type and kind for a device, every other field empty.
inline Inner_Msg NewInnerMsg(int32_t type, int32_t kind, int64_t devId)
{
    Inner_Msg msg;
    msg.type = type;
    msg.kind = kind;
    msg.devId = devId;
    return msg;
}

// An Inner_Msg with the sender's and the receiver's module ids.
struct Logic_Msg
{
    Inner_Msg msg;
    int32_t src = 0;          // LogicModuleId
    int32_t dst = 0;          // LogicModuleId
};

static_assert(sizeof(void *) == 8, "the message layout assumes 64-bit pointers");
static_assert(sizeof(Inner_Msg) == 600, "Inner_Msg size");
static_assert(sizeof(Logic_Msg) == 608, "Logic_Msg size");
static_assert(offsetof(Inner_Msg, type) == 0 && offsetof(Inner_Msg, kind) == 4 && offsetof(Inner_Msg, seq) == 8
                  && offsetof(Inner_Msg, result) == 12,
              "Inner_Msg header offsets");
static_assert(offsetof(Inner_Msg, channel) == 16 && offsetof(Inner_Msg, param) == 20
                  && offsetof(Inner_Msg, param2) == 24 && offsetof(Inner_Msg, param3) == 28,
              "Inner_Msg payload word offsets");
static_assert(offsetof(Inner_Msg, handle) == 32 && offsetof(Inner_Msg, handle2) == 40, "Inner_Msg handle offsets");
static_assert(offsetof(Inner_Msg, devId) == 48 && offsetof(Inner_Msg, value) == 56
                  && offsetof(Inner_Msg, value2) == 64 && offsetof(Inner_Msg, value3) == 72,
              "Inner_Msg value offsets");
static_assert(offsetof(Inner_Msg, text) == 80 && offsetof(Inner_Msg, parkKey) == 592
                  && offsetof(Inner_Msg, reserved) == 596,
              "Inner_Msg text and key offsets");
static_assert(offsetof(Logic_Msg, msg) == 0 && offsetof(Logic_Msg, src) == 600 && offsetof(Logic_Msg, dst) == 604,
              "Logic_Msg offsets");
