#pragma once

#include "LogicMsg.h"

#include <cstdint>

// A message of that type with its first payload word set.
inline Inner_Msg TestMessage(int32_t type, int32_t channel = 0)
{
    Inner_Msg msg;
    msg.type = type;
    msg.channel = channel;
    return msg;
}
