/*
 * Describes the logic messages by number, name, handling module and kind, and picks the module an
 * application message goes to. One static table serves the lookups by number and by name as well
 * as the listing. LogicMsgRoute does not read that table but tests number ranges, so it also
 * answers for types the table lacks, and a new message has to fit both. Two of the types carry a
 * password inside text, which WipeLogicMsgSecret clears.
 */
#include "LogicMsgTable.h"

#include <cstring>
#include <string.h>

namespace {

// Kind bits that can be combined: MSG_STOP_TALK is listed as R | N because it may come as a
// request or as a notify.
constexpr uint8_t R = KIND_MASK_REQUEST;
constexpr uint8_t N = KIND_MASK_NOTIFY;

// #code makes the constant's own name the text that FindLogicMsgTypeByName compares, so number and
// name cannot drift apart.
#define WD_MSG(code, module, kinds) {code, #code, module, kinds}

// Entries must stay in ascending order of type, because FindLogicMsgType searches by halving; one
// out of place may not be found.
const LogicMsgTypeInfo kTypes[] = {
    WD_MSG(MSG_DEV_STATUS, MODULE_APPLICATION, N),
    WD_MSG(MSG_ALARM, MODULE_APPLICATION, N),
    WD_MSG(MSG_OPEN_VIDEO_RESULT, MODULE_APPLICATION, N),
    WD_MSG(MSG_ALARM_LINK_VIDEO, MODULE_APPLICATION, N),
    WD_MSG(MSG_PROMPT_INFO, MODULE_APPLICATION, N),
    WD_MSG(MSG_VIDEO_EXCEPTION, MODULE_APPLICATION, N),
    WD_MSG(MSG_PLAYBACK_RUNTIME, MODULE_APPLICATION, N),
    WD_MSG(MSG_UPDATE_DEV_XML, MODULE_APPLICATION, N),
    WD_MSG(MSG_SEARCH_RESULT, MODULE_APPLICATION, N),
    WD_MSG(MSG_LOCAL_RECORD_STOP, MODULE_APPLICATION, N),
    WD_MSG(MSG_LOCAL_RECORD_DISK_FULL, MODULE_APPLICATION, N),
    WD_MSG(MSG_AUDIO_VOICE, MODULE_APPLICATION, N),
    WD_MSG(MSG_NEED_DECODE_PASSWORD, MODULE_APPLICATION, N),
    WD_MSG(MSG_CAPTURE_RESULT, MODULE_APPLICATION, N),
    WD_MSG(MSG_COLOR_VALUE, MODULE_APPLICATION, N),
    WD_MSG(MSG_DEVICE_BROKEN, MODULE_LOGIC_HUB, N),
    WD_MSG(MSG_CLOSE_VIDEO_BY_WND, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_CLOSE_VIDEO_BY_CAMERA, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_CLOSE_VIDEO_BY_DEV, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_EXCHANGE_VIDEO, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_START_LOCAL_RECORD, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_STOP_LOCAL_RECORD, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_CHANGE_SHOW_TYPE, MODULE_REAL_PLAY, R),
    WD_MSG(MSG_OPEN_VIDEO, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_CAPTURE_PICTURE, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_OPEN_AUDIO, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_SET_COLOR, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_GET_COLOR, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_SET_VOICE, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_GET_VOICE, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_DRAW_RECTANGLE, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_REGION_ENLARGE, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_CHECK_SESSION, MODULE_REAL_PLAY, N),
    WD_MSG(MSG_LOGIN_DEVICE, MODULE_LOGIN_DEVICE, R),
    WD_MSG(MSG_ADD_DEVICE, MODULE_LOGIN_DEVICE, N),
    WD_MSG(MSG_DEL_DEVICE, MODULE_LOGIN_DEVICE, N),
    WD_MSG(MSG_CHANGE_DEVICE, MODULE_LOGIN_DEVICE, N),
    WD_MSG(MSG_LOGOUT_DEVICE, MODULE_LOGIN_DEVICE, N),
    WD_MSG(MSG_QUERY_DEV_POINT, MODULE_CONFIGURE, R),
    WD_MSG(MSG_ADD_DEV_POINT, MODULE_CONFIGURE, R),
    WD_MSG(MSG_DEL_DEV_POINT, MODULE_CONFIGURE, R),
    WD_MSG(MSG_QUERY_DEV_CRUISE, MODULE_CONFIGURE, R),
    WD_MSG(MSG_ADD_CRUISE_POINT, MODULE_CONFIGURE, R),
    WD_MSG(MSG_DEL_CRUISE_POINT, MODULE_CONFIGURE, R),
    WD_MSG(MSG_CLEAR_CRUISE, MODULE_CONFIGURE, R),
    WD_MSG(MSG_PTZ_DIRECTION, MODULE_CONFIGURE, R),
    WD_MSG(MSG_PTZ_CAMERA, MODULE_CONFIGURE, R),
    WD_MSG(MSG_PTZ_FUNCTION_EXTERN, MODULE_CONFIGURE, R),
    WD_MSG(MSG_GET_DEV_CONFIG, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SET_DEV_CONFIG, MODULE_CONFIGURE, R),
    WD_MSG(MSG_GET_CHANNEL_NAME, MODULE_CONFIGURE, R),
    WD_MSG(MSG_GET_DIGI_CH_TOUR, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SET_DIGI_CH_TOUR, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SET_LINK_WALL, MODULE_CONFIGURE, R),
    WD_MSG(MSG_GET_DECODE_SCREEN_DIV, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SET_DECODE_SCREEN_DIV, MODULE_CONFIGURE, R),
    WD_MSG(MSG_GET_ENCODE_CONFIG, MODULE_CONFIGURE, R),
    WD_MSG(MSG_IO_CONTROL, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SET_DEV_NET_INFO, MODULE_CONFIGURE, R),
    WD_MSG(MSG_OVERNET_SET_DEV_NET_INFO, MODULE_CONFIGURE, R),
    WD_MSG(MSG_SYN_DEVICE_TIME, MODULE_CONFIGURE, N),
    WD_MSG(MSG_SEARCH_DEVICE, MODULE_CONFIGURE, N),
    WD_MSG(MSG_START_TALK, MODULE_DEV_TALK, R),
    WD_MSG(MSG_STOP_TALK, MODULE_DEV_TALK, R | N),
    WD_MSG(MSG_TALK_CHECK_SESSION, MODULE_DEV_TALK, N),
    WD_MSG(MSG_QUERY_RECORD, MODULE_PLAYBACK, R),
    WD_MSG(MSG_START_PLAYBACK, MODULE_PLAYBACK, R),
    WD_MSG(MSG_STOP_PLAYBACK, MODULE_PLAYBACK, R),
    WD_MSG(MSG_PAUSE_PLAYBACK, MODULE_PLAYBACK, R),
    WD_MSG(MSG_SEEK_PLAYBACK, MODULE_PLAYBACK, R),
    WD_MSG(MSG_CONTROL_PLAYBACK, MODULE_PLAYBACK, R),
    WD_MSG(MSG_PLAYBACK_CHANGE_SHOW_TYPE, MODULE_PLAYBACK, R),
};

#undef WD_MSG

constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

// The device login record of 273 and 274 sits at record offset 336 (inside
// text); its password field at 104 of that record, 64 bytes.
constexpr size_t kLoginRecordInText = 336 - offsetof(Inner_Msg, text);
// Counted from the start of the message, the password begins at 336 + 104 = 440 and ends before
// 504. Subtracting the offset of text above turns this into an index into text.
constexpr size_t kPasswordInLoginRecord = 104;
constexpr size_t kPasswordSize = 64;
// Stops the build if a change to Inner_Msg would let the wipe run past the end of text.
static_assert(kLoginRecordInText + kPasswordInLoginRecord + kPasswordSize <= sizeof(Inner_Msg::text),
              "the login record lies inside text");

} // namespace

// Binary search over the sorted table, null for an unlisted type. With 72 entries the first probe
// is index 35; a larger type goes on in 36 to 71, a smaller one in 0 to 34, so seven probes are
// enough.
const LogicMsgTypeInfo *FindLogicMsgType(int32_t type)
{
    int lo = 0, hi = kTypeCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (kTypes[mid].type == type)
            return &kTypes[mid];
        if (kTypes[mid].type < type)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

const LogicMsgTypeInfo *FindLogicMsgTypeByName(const char *name)
{
    if (!name)
        return nullptr;
    // The table is sorted by number, not by name, so it is scanned from the start. The match is
    // exact, including upper and lower case.
    for (const LogicMsgTypeInfo &info : kTypes)
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

// Hands out the static table itself, which lives as long as the program; the caller must not free
// it.
const LogicMsgTypeInfo *LogicMsgTypes(int &count)
{
    count = kTypeCount;
    return kTypes;
}

// Never returns MODULE_APPLICATION, although the table lists types for it: PushAppMsg uses this
// for messages that come from the application.
int32_t LogicMsgRoute(int32_t type)
{
    const uint32_t t = static_cast<uint32_t>(type);
    // One unsigned comparison checks both ends of a range, since a type below the lower bound
    // wraps to a huge value. Type 160 gives 8, which is within 47, so it goes to live view; 151
    // gives 4294967295 and fails, as negative types do.
    if (t - 152u <= 199u - 152u)
        return MODULE_REAL_PLAY;
    if (t - 202u <= 249u - 202u)
        return MODULE_LOGIN_DEVICE;
    if (t - 252u <= 349u - 252u)
        return MODULE_CONFIGURE;
    if (t - 352u <= 399u - 352u)
        return MODULE_DEV_TALK;
    if (t - 402u <= 499u - 402u)
        return MODULE_PLAYBACK;
    // Also the answer for the gaps between the ranges, such as 200 and 201.
    return MODULE_LOGIC_HUB;
}

// A new type that carries a login record must be added here, or WipeLogicMsgSecret leaves its
// password in place.
bool LogicMsgCarriesSecret(int32_t type)
{
    return type == MSG_SET_DEV_NET_INFO || type == MSG_OVERNET_SET_DEV_NET_INFO;
}

// Does nothing for types without a secret, so callers need not check first. Only the 64 password
// bytes are cleared; the rest of the record stays readable.
void WipeLogicMsgSecret(Inner_Msg &msg)
{
    if (LogicMsgCarriesSecret(msg.type))
        explicit_bzero(msg.text + kLoginRecordInText + kPasswordInLoginRecord, kPasswordSize);
}
