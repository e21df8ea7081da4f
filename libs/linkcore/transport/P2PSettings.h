#pragma once
// Settings of the P2P channels: the login the kit's channels use and the
// 16-byte check packet every channel begins with. Taken from the
// environment (WD_P2P_CHANNEL_USER, WD_P2P_CHANNEL_PASSWORD, WD_P2P_CHECK as
// 32 hexadecimal digits); the defaults are what devices expect unless
// configured otherwise. The password is a secret: never logged.

#include <array>
#include <cstdint>
#include <string>

struct P2PSettings {
    std::string channelUser;
    std::string channelPassword;
    std::array<uint8_t, 16> check;
};

// Read once, on first use; a WD_P2P_CHECK that is not 32 hexadecimal digits
// is ignored (with a line on the standard error stream).
const P2PSettings &GetP2PSettings();
