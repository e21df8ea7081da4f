#pragma once

#include "LogicMsg.h"
#include "LoginInfo.h"

#include <cstddef>

// Where requests 273 and 274 carry their login record inside text.
constexpr size_t kLoginInText = 336 - offsetof(Inner_Msg, text);
static_assert(kLoginInText + sizeof(LOGININFO) <= sizeof(Inner_Msg::text), "the login record lies inside text");
