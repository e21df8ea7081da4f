#pragma once
// The records behind the SVAC play parameters of a decode port
// (CDecodeChannel::SetPlayParam), laid out as the play plug-ins read them.
#include <cstddef>
#include <cstdint>
#include <cstring>

enum : long {
    kPlayParamSvacShowType = 10,
    kPlayParamSvacText = 11,
};

// Kind 10: the display type (0, 1 or 2) in the first of two 64-bit words.
struct SvacShowTypeParam
{
    int64_t displayType = 0;
    int64_t reserved = 0;

    // The settings' display type 2 shows as 1 and 3 as 2; any other as 0.
    explicit SvacShowTypeParam(int showType) : displayType(showType == 2 ? 1 : showType == 3 ? 2 : 0) {}
};
static_assert(sizeof(SvacShowTypeParam) == 16, "play parameter 10 record");

// Kind 11: a zeroed block holding the 256 bytes of text the user interface
// supplied from byte 12.
struct SvacTextParam
{
    static constexpr size_t kTextOffset = 12;
    static constexpr size_t kTextBytes = 256;
    unsigned char block[1040] = {};

    explicit SvacTextParam(const char *text)
    {
        if (text)
            std::memcpy(block + kTextOffset, text, kTextBytes);
    }
};
static_assert(sizeof(SvacTextParam) == 1040, "play parameter 11 record");
