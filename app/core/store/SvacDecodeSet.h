#pragma once

#include <cstdint>

// The SVAC live-decode settings of one channel. The configuration module
// composes it; the store keeps and returns it whole and reads no field.
struct __SVACREAL_DECODESET
{
    alignas(8) unsigned char data[280] = {};
};

static_assert(sizeof(__SVACREAL_DECODESET) == 280, "SVAC decode settings size");

// The SVAC playback decode settings of a playback pane. The playback module
// composes it; the playback store keeps and returns it whole.
struct __SVACPLAYBACK_DECODESET {
    char text[256] = {};
    uint8_t flag = 0;
    int32_t showType = 0; // display type
};

static_assert(sizeof(__SVACPLAYBACK_DECODESET) == 264, "SVAC playback decode settings size");
