#pragma once

#include "LogicMsg.h"

#include <cstdint>

// The vocabulary of the logic messages: every type code with its name, the
// module that receives it and the kinds it travels as, and the routing of
// application messages by type range.

// Kinds a type travels as (bit per LogicMsgKind).
enum LogicMsgKindMask : uint8_t {
    KIND_MASK_REQUEST = 1u << LOGIC_MSG_REQUEST,
    KIND_MASK_NOTIFY = 1u << LOGIC_MSG_NOTIFY,
};

struct LogicMsgTypeInfo
{
    int32_t type;
    const char *name;   // "MSG_DEV_STATUS"
    int32_t module;     // LogicModuleId of the receiver
    uint8_t kinds;      // LogicMsgKindMask
};

// The entry of a type code, or null for a code that does not exist.
const LogicMsgTypeInfo *FindLogicMsgType(int32_t type);
// The entry of a name ("MSG_LOGIN_DEVICE"), or null.
const LogicMsgTypeInfo *FindLogicMsgTypeByName(const char *name);
// Every entry in ascending code order; count receives their number.
const LogicMsgTypeInfo *LogicMsgTypes(int &count);

// The module an application message goes to, by unsigned range of its type:
// 152-199 live view, 202-249 login, 252-349 configuration, 352-399 talk,
// 402-499 playback, anything else the hub.
int32_t LogicMsgRoute(int32_t type);

// Whether messages of the type carry a secret (the device login record of a
// network change), which copies must not keep.
bool LogicMsgCarriesSecret(int32_t type);
// Overwrites the secret a message of such a type carries; nothing for other
// types.
void WipeLogicMsgSecret(Inner_Msg &msg);
