/*
 * Builds the channel settings from the environment, with a built-in default for each value. Load
 * runs on the first GetP2PSettings call, and the result is then shared unchanged, so variables set
 * later have no effect.
 */
#include "transport/P2PSettings.h"

#include "Log.h"

#include <cstdlib>

namespace {

constexpr const char *kDefaultUser = "admin";
constexpr const char *kDefaultPassword = "80975";
constexpr std::array<uint8_t, 16> kDefaultCheck = {0x57, 0x44, 0x50, 0x32, 0x50, 0x01, 0x00, 0x10,
                                                   0x9C, 0x3E, 0x51, 0xA7, 0x0D, 0x62, 0xF4, 0x18};

std::string Setting(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value && *value ? value : fallback;
}

bool ParseCheck(const std::string &hex, std::array<uint8_t, 16> &out)
{
    if (hex.size() != 32)
        return false;
    for (size_t i = 0; i < 16; ++i) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = hex[2 * i + k];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            // The first digit is the high half: "5A" gives 5 * 16 + 10 = 90.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

P2PSettings Load()
{
    P2PSettings settings;
    settings.channelUser = Setting("WD_P2P_CHANNEL_USER", kDefaultUser);
    settings.channelPassword = Setting("WD_P2P_CHANNEL_PASSWORD", kDefaultPassword);
    settings.check = kDefaultCheck;
    const std::string check = Setting("WD_P2P_CHECK", "");
    if (!check.empty() && !ParseCheck(check, settings.check)) {
        // ParseCheck may have overwritten the first bytes before it met a bad digit, so the whole
        // default is put back.
        settings.check = kDefaultCheck;
        LcLog("WD_P2P_CHECK is not 32 hexadecimal digits; the default check packet is used");
    }
    return settings;
}

} // namespace

const P2PSettings &GetP2PSettings()
{
    // A local static is initialised once even when several threads call first, and the reference
    // stays good until the program ends.
    static const P2PSettings settings = Load();
    return settings;
}
