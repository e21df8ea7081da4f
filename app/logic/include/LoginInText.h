#pragma once

#include "LogicMsg.h"
#include "LoginInfo.h"

#include <cstddef>
#include <cstring>

// Where requests 273 and 274 carry their login record inside text.
constexpr size_t kLoginInText = 336 - offsetof(Inner_Msg, text);
static_assert(kLoginInText + sizeof(LOGININFO) <= sizeof(Inner_Msg::text), "the login record lies inside text");

// What request 273 (RQ_NET_CONFIGURE) or 274 (RQ_CONFIG_NET_COMMON) carries:
// the network record at the start of text and the login of the device it
// was sent for, as the reader of its answer keeps them: without a password.
template <class Net>
struct NetChangeSent {
    Net net;
    LOGININFO login;
};

template <class Net>
NetChangeSent<Net> ReadNetChangeSent(const Inner_Msg &request)
{
    static_assert(sizeof(Net) <= kLoginInText, "the network record lies before the login record");
    NetChangeSent<Net> sent;
    std::memcpy(&sent.net, request.text, sizeof sent.net);
    std::memcpy(&sent.login, request.text + kLoginInText, sizeof sent.login);
    explicit_bzero(sent.login.password, sizeof sent.login.password);
    return sent;
}
