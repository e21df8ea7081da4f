#pragma once

#include <cstdint>

// Plug-in family (DEVC_FAC): keys device records, NetSDK plug-ins and the
// decode table. Its numbers are stored in the device files, carried in
// messages and passed to the plug-ins, so each value is fixed. Each family
// is named as the plug-in catalogue names it; what sets it apart is said
// where that is used. Numbers without a name here behave like any other
// family.
enum class PluginFamily : int32_t {
    Own = 0,           // the maker's own (KQ): libKQSDK
    Onvif = 1,         // the ONVIF standard camera protocol
    OwnOlderBrand = 2, // the maker's older brand (RQ)
    Dh = 3,
    Hik = 4,
    Xm = 5,
    Tek = 6,
    Yoko = 7,
    Gt = 9,
};

// The one crossing between a code shared with the plug-ins (the family
// above, and those of the logic's PluginCodes.h) and its number.
template <class Code>
constexpr int32_t ToInt(Code code)
{
    return static_cast<int32_t>(code);
}

template <class Code>
constexpr Code FromInt(int32_t value)
{
    return static_cast<Code>(value);
}
