#pragma once

// The SVAC live-decode settings of one channel. The configuration module
// composes it; the store keeps and returns it whole and reads no field.
struct __SVACREAL_DECODESET
{
    alignas(8) unsigned char data[280] = {};
};

static_assert(sizeof(__SVACREAL_DECODESET) == 280, "SVAC decode settings size");
