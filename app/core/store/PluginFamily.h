#pragma once

#include <cstdint>

// Plug-in family (DEVC_FAC): keys device records, NetSDK plug-ins and the
// decode table. Its numbers are stored in the device files, carried in
// messages and passed to the plug-ins, so each value is fixed. The maker's
// own families and the standard protocol are named for what they are; the
// other makers' families are known by their number alone (the plug-in
// catalogue names each), and what sets one apart is said where that is used.
// Numbers without a name here behave like any other family.
enum class PluginFamily : int32_t {
    Own = 0,           // the maker's own (KQ): libKQSDK
    Onvif = 1,         // the ONVIF standard camera protocol
    OwnOlderBrand = 2, // the maker's older brand (RQ)
    OtherMaker3 = 3,
    OtherMaker4 = 4,
    OtherMaker5 = 5,
    OtherMaker6 = 6,
    OtherMaker7 = 7,
    OtherMaker9 = 9,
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
